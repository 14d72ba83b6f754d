/*
 * Converts between JSON data and typed fields behind void pointers, and words the errors raised
 * when data does not fit. LoadFields finds the FieldInfo for a JSON key and hands the value to it,
 * while a LoadContext tracks the object and field path so that a DataError can say where the bad
 * value stands. References take two steps: loading queues them with AddReference, and
 * ResolveReferences later finds the targets and stores them through AssignReference. The queue
 * holds raw field addresses, so loaded fields must not move between the two steps. The codecs have
 * no state of their own and are shared as single objects.
 */
#include "platform/reflect/Codecs.h"

#include "platform/scene/GameObject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace nf {

Json FloatJson(float v) {
  // JSON has no infinity or NaN, so these are written as null.
  if (!std::isfinite(v)) return nullptr;
  char buf[32];
  // Nine significant digits are enough for any float, so the last pass needs no fallback. 0.1f
  // stops at six digits as "0.1", while 16777216 needs eight, since six give 1.67772e+07, which is
  // another float.
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  // Parsed as a double so that the JSON number prints in the short form. Converting 0.1f to double
  // directly would give 0.10000000149011612.
  return std::strtod(buf, nullptr);
}

namespace {

// Long enough to recognise a value, short enough for one line of a message.
constexpr size_t kShortJsonLength = 60;
// Values nested deeper are written as [...] or {...}: a message never walks a deep value.
constexpr int kShortJsonDepth = 8;

// Appends to `out` until it passes kShortJsonLength, then every deeper call returns at once, so
// the cost depends on the limit and not on the size of the value. The result may overshoot, by
// closing brackets for example, and ShortJson trims it.
void AppendShort(const Json& j, int depth, std::string& out) {
  // One character past the cut is enough to know that the value was cut.
  if (out.size() > kShortJsonLength) return;
  if (j.is_array() || j.is_object()) {
    const bool array = j.is_array();
    // Tested before the depth, so an empty container is shown as such even at the depth limit.
    if (j.empty()) {
      out += array ? "[]" : "{}";
      return;
    }
    if (depth >= kShortJsonDepth) {
      out += array ? "[...]" : "{...}";
      return;
    }
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= kShortJsonLength; ++it) {
      if (!first) out += ',';
      first = false;
      if (!array) {
        // Wrapping the key in a Json sends it through the string branch, which adds the quotes and
        // escapes.
        AppendShort(Json(it.key().substr(0, kShortJsonLength + 1)), depth + 1, out);
        out += ':';
      }
      AppendShort(it.value(), depth + 1, out);
    }
    out += array ? ']' : '}';
  } else if (j.is_string()) {
    // Only the start of a long text is written out; the replacement keeps a cut inside a
    // multi-byte character from making the message invalid UTF-8.
    const std::string& text = j.get_ref<const std::string&>();
    out += Json(text.substr(0, kShortJsonLength + 1))
               .dump(-1, ' ', false, Json::error_handler_t::replace);
  } else {
    out += j.dump();
  }
}

}  // namespace

std::string ShortJson(const Json& j) {
  std::string s;
  AppendShort(j, 0, s);
  if (s.size() > kShortJsonLength) {
    // Leaves room for the three dots: at most 57 bytes are kept, so the result never exceeds 60.
    size_t cut = kShortJsonLength - 3;
    // Never inside a multi-byte character.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
      --cut;
    s = s.substr(0, cut) + "...";
  }
  return s;
}

// Control bytes are written as escapes, so a line feed becomes the four characters \x0A and the
// message stays on one line. The limit is tested against the output, so escapes use it up faster,
// and the last character or escape may run past it. A shortened text ends with the byte count of
// the whole input.
std::string ShortText(std::string_view text) {
  std::string out;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Cut only between characters, never inside a multi-byte one.
    if (out.size() >= kShortTextLength && (c & 0xC0) != 0x80) break;
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::optional<int32_t> WholeNumberOf(const Json& j) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The unsigned test has to come first, because is_number_integer is also true for unsigned
  // numbers, and a value above the int64 range would turn negative when read as int64_t.
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    if (v <= static_cast<uint64_t>(kMax)) return static_cast<int32_t>(v);
  } else if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if (v >= kMin && v <= kMax) return static_cast<int32_t>(v);
  } else if (j.is_number_float()) {
    // Compared as a double first: converting one beyond the range of int is undefined.
    const double v = j.get<double>();
    if (v >= kMin && v <= kMax && v == std::trunc(v)) return static_cast<int32_t>(v);
  }
  return std::nullopt;
}

std::string EnumValuesText(std::span<const EnumEntry> names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i)
    s += std::string(i ? ", " : "") + names[i].name + " (" + std::to_string(names[i].value) + ")";
  return s;
}

std::string LoadContext::Where() const {
  std::string where;
  if (!objects_.empty()) {
    // A deep object is named by the start and the end of its path.
    constexpr size_t kHead = 3, kTail = 4;
    std::string path;
    for (size_t i = 0; i < objects_.size(); ++i) {
      // Paths of up to eight names are written in full, as the dots would replace just one name.
      // With ten objects, i jumps from 3 to 5 and the loop's increment makes it 6, so names 0 to 2
      // and 6 to 9 remain around "/...".
      if (objects_.size() > kHead + kTail + 1 && i == kHead) {
        path += "/...";
        i = objects_.size() - kTail - 1;
        continue;
      }
      path += (i ? "/" : "") + objects_[i];
    }
    where = "object \"" + path + "\"";
  }
  if (!fields_.empty()) {
    std::string field;
    for (size_t i = 0; i < fields_.size(); ++i) {
      // An index attaches to the name before it without a dot, so the entries "waves", "[2]" and
      // "speed" give waves[2].speed.
      if (i && fields_[i][0] != '[') field += '.';
      field += fields_[i];
    }
    where += (where.empty() ? "" : ", ") + std::string("field \"") + field + "\"";
  }
  return where;
}

// Always throws. The codecs rely on this: after a failed check they go straight on to use the
// value. The path entries pushed so far are not popped on this way out.
void LoadContext::Fail(const std::string& message) const {
  std::string where = Where();
  throw DataError(file_ + ": " + (where.empty() ? "" : where + ": ") + message);
}

void LoadContext::FailExpected(const Codec& codec, const Json& got) const {
  FailExpected(codec.Expected(), got);
}

// Where() is taken now, because the object and field path will have been popped by the time the
// reference is resolved. `field` must stay valid until then.
void LoadContext::AddReference(const std::string& ref, void* field, AssignFn assign) {
  pending_.push_back({ref, field, assign, Where()});
}

void LoadContext::ResolveReferences(const ResolveFn& resolve) {
  // Resolving may load templates, which never add to this context; the list is stable.
  for (size_t i = 0; i < pending_.size(); ++i) {
    const Pending& p = pending_[i];
    std::string error;
    // `error` is filled either by the lookup or by the assignment, whichever fails first, and ends
    // the message below. The first failure throws, so later references stay unassigned and the
    // queue is kept.
    Object* found = resolve(p.ref, error);
    if (found && p.assign(p.field, found, error)) continue;
    throw DataError(file_ + ": " + (p.where.empty() ? "" : p.where + ": ") + "reference \"" +
                    p.ref + "\": " + error);
  }
  pending_.clear();
}

// `store` casts the Object pointer to the field's own type without a check, so it may run only
// after the type has been tested here. On failure the field is left as it was and `error` says
// why.
bool AssignReference(void* field, Object* found, std::string& error, const TypeInfo* wanted,
                     void (*store)(void* field, Object* value)) {
  auto* object = dynamic_cast<GameObject*>(found);
  auto* component = dynamic_cast<Component*>(found);
  if (!wanted) {
    // A reference to a plain object accepts a component as well and stores the object that owns
    // it.
    store(field, object ? object : &component->gameObject());
    return true;
  }
  if (object) {
    // When several components fit, the first in the object's order is taken.
    for (const auto& c : object->components()) {
      if (c->type().Is(*wanted)) {
        store(field, c.get());
        return true;
      }
    }
    error = "\"" + object->name() + "\" has no " + wanted->name;
    return false;
  }
  // A component named directly must itself be of the wanted type; its siblings are not searched.
  if (component && component->type().Is(*wanted)) {
    store(field, component);
    return true;
  }
  error =
      "a " + (component ? component->type().name : std::string("?")) + " is not a " + wanted->name;
  return false;
}

// Fields that the data does not mention keep their present values, so defaults must be in place
// before the call. `j` must be an object, as the loop reads keys.
void LoadFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    const FieldInfo* f = type.FindField(it.key());
    // Pushed before the check, so that the message for an unknown field also carries its path.
    ctx.PushField(it.key());
    if (!f || !f->serialized) ctx.Fail(type.name + " has no field \"" + it.key() + "\"");
    f->Write(self, it.value(), ctx);
    ctx.PopField();
  }
}

Json SaveFields(const TypeInfo& type, const void* self) {
  Json out = Json::object();
  type.ForEachField([&](const FieldInfo& f) { out[f.name] = f.Read(self); });
  return out;
}

// Fields with an address are copied by their codec, which can use `map` to redirect references to
// the cloned objects. Properties have no address and go through their getter and setter instead. A
// serialized field with neither an address nor a setter is skipped.
void CopyFields(const TypeInfo& type, void* dst, const void* src, const CloneMap& map) {
  type.ForEachField([&](const FieldInfo& f) {
    if (!f.serialized) return;
    if (f.address) {
      f.codec->Copy(f.address(dst), f.address(const_cast<void*>(src)), map);
      // The codec writes straight into memory, so the owner has to be told of the change
      // afterwards.
      if (f.written) f.written(dst);
    } else if (f.set) {
      // Serialized properties hold plain values, so a round trip through data is a copy.
      static const TypeRegistry kNoTypes;
      // This context is dropped without resolving anything, so a reference queued in it would
      // never be assigned. "(copy)" stands in for the file name in errors.
      LoadContext ctx("(copy)", kNoTypes, nullptr);
      f.set(dst, f.get(src), ctx);
    }
  });
}

namespace {

// A number as a float; false for anything else, and for a number beyond the range of a float
// (an infinity would spread through the game: a speed that never stops a loop).
bool ReadFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(v);
  return true;
}

class BoolCodecImpl final : public ValueCodec<bool> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    if (!j.is_boolean()) ctx.FailExpected(*this, j);
    *static_cast<bool*>(field) = j.get<bool>();
  }
  Json Save(const void* field) const override { return *static_cast<const bool*>(field); }
  std::string Expected() const override { return "true or false"; }
};

class IntCodecImpl final : public ValueCodec<int32_t> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    const std::optional<int32_t> v = WholeNumberOf(j);
    if (!v) {
      // Only picks the message: 3000000000 is whole but does not fit, while 1.5 or a text is the
      // wrong kind of value.
      const bool whole = j.is_number_integer() ||
                         (j.is_number_float() && j.get<double>() == std::trunc(j.get<double>()));
      if (whole) ctx.Fail("value " + ShortJson(j) + " does not fit a 32-bit integer");
      ctx.FailExpected(*this, j);
    }
    *static_cast<int32_t*>(field) = *v;
  }
  Json Save(const void* field) const override { return *static_cast<const int32_t*>(field); }
  std::string Expected() const override { return "a whole number"; }
};

class FloatCodecImpl final : public ValueCodec<float> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    float v = 0;
    // Tested apart from ReadFloat, which gives false in both cases, so that a text is reported as
    // the wrong kind and 1e39 as too large.
    if (!j.is_number()) ctx.FailExpected(*this, j);
    if (!ReadFloat(j, v)) ctx.Fail("value " + ShortJson(j) + " is too large for a float");
    *static_cast<float*>(field) = v;
  }
  Json Save(const void* field) const override {
    return FloatJson(*static_cast<const float*>(field));
  }
  std::string Expected() const override { return "a number"; }
};

class StringCodecImpl final : public ValueCodec<std::string> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    if (!j.is_string()) ctx.FailExpected(*this, j);
    *static_cast<std::string*>(field) = j.get<std::string>();
  }
  Json Save(const void* field) const override { return *static_cast<const std::string*>(field); }
  std::string Expected() const override { return "a text in double quotes"; }
};

// Reads an array of N numbers into `out`; false when the value is not one.
template <size_t N>
bool ReadNumbers(const Json& j, float (&out)[N], size_t minCount = N) {
  // Elements beyond the end of a shorter array keep what the caller put in `out`. On failure `out`
  // may be partly overwritten, so callers read into a local array and assign the field only after
  // success.
  if (!j.is_array() || j.size() < minCount || j.size() > N) return false;
  for (size_t i = 0; i < j.size(); ++i)
    if (!ReadFloat(j[i], out[i])) return false;
  return true;
}

class Vec2CodecImpl final : public ValueCodec<Vec2> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    float v[2];
    if (!ReadNumbers(j, v)) ctx.FailExpected(*this, j);
    *static_cast<Vec2*>(field) = {v[0], v[1]};
  }
  Json Save(const void* field) const override {
    const Vec2& v = *static_cast<const Vec2*>(field);
    return Json::array({FloatJson(v.x), FloatJson(v.y)});
  }
  std::string Expected() const override { return "a 2-vector [x, y]"; }
};

class Vec3CodecImpl final : public ValueCodec<Vec3> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    float v[3];
    if (!ReadNumbers(j, v)) ctx.FailExpected(*this, j);
    *static_cast<Vec3*>(field) = {v[0], v[1], v[2]};
  }
  Json Save(const void* field) const override {
    const Vec3& v = *static_cast<const Vec3*>(field);
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
  }
  std::string Expected() const override { return "a 3-vector [x, y, z]"; }
};

// Data holds Euler angles while the field holds a quaternion, so saving may give different angles
// from those loaded, though they describe the same rotation within rounding.
class QuatCodecImpl final : public ValueCodec<Quat> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    float v[3];
    if (!ReadNumbers(j, v)) ctx.FailExpected(*this, j);
    *static_cast<Quat*>(field) = QuatFromEuler({v[0], v[1], v[2]});
  }
  Json Save(const void* field) const override {
    Vec3 e = EulerFromQuat(*static_cast<const Quat*>(field));
    return Json::array({Round(e.x), Round(e.y), Round(e.z)});
  }
  std::string Expected() const override { return "Euler angles [x, y, z] in degrees"; }

 private:
  // Angles read back from a quaternion carry float noise; a thousandth of a degree is plenty.
  static double Round(float v) {
    double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    // Rounding can reach a full turn: 359.9996 becomes 360.0 and is written as 0.
    if (r >= 360.0) r -= 360.0;
    return r == 0 ? 0.0 : r;  // no "-0"
  }
};

class ColorCodecImpl final : public ValueCodec<Color> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    // Starts as opaque white, so [r, g, b] and "#RRGGBB", which set three channels, leave alpha at
    // 1.
    float v[4] = {1, 1, 1, 1};
    if (j.is_string()) {
      if (!ParseHex(j.get<std::string>(), v)) ctx.FailExpected(*this, j);
    } else if (!ReadNumbers(j, v, 3)) {
      ctx.FailExpected(*this, j);
    }
    *static_cast<Color*>(field) = {v[0], v[1], v[2], v[3]};
  }
  Json Save(const void* field) const override {
    const Color& c = *static_cast<const Color*>(field);
    return Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
  }
  std::string Expected() const override {
    return "a colour [r, g, b] or [r, g, b, a] in 0..1, or \"#RRGGBB\" / \"#RRGGBBAA\"";
  }

 private:
  static bool ParseHex(const std::string& s, float (&v)[4]) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Checked up front because std::stoi is more lenient: it would accept a pair such as "+5" or "
    // 5", and would throw its own exception on "zz".
    for (size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    // Seven characters give three pairs and nine give four. "#FF8000" becomes 1, 128/255 (about
    // 0.502) and 0.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i)
      v[i] = static_cast<float>(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
    return true;
  }
};

// { "target": "@Obj", "component": "Type", "method": "Name", "arg": value }, or with
// "targetTag": "Tag" in place of the target.
class BoundCallCodecImpl final : public Codec {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    // The equality refuses data that has both kinds of target as well as data that has neither.
    if (!j.is_object() || j.contains("target") == j.contains("targetTag") ||
        !j.contains("component") || !j.contains("method"))
      ctx.FailExpected(*this, j);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k != "target" && k != "targetTag" && k != "component" && k != "method" && k != "arg")
        ctx.Fail("a bound operation has no key \"" + k + "\"");
    }
    // The call is filled in while the checks run, so a failure below leaves it partly changed.
    auto& call = *static_cast<BoundCall*>(field);
    if (!j["component"].is_string() || !j["method"].is_string()) ctx.FailExpected(*this, j);
    call.component = j["component"].get<std::string>();
    call.method = j["method"].get<std::string>();
    // A missing "arg" and an explicit null both become null, and the checks below treat them
    // alike.
    call.arg = j.contains("arg") ? j["arg"] : Json();

    // The operation is checked against the described component types at load time, so a misspelt
    // name fails here with its path and not when the call is made.
    const TypeInfo* type = ctx.types().Find(call.component);
    if (!type || !type->isComponent) ctx.Fail("unknown component type \"" + call.component + "\"");
    const MethodInfo* m = type->FindMethod(call.method);
    if (!m) ctx.Fail(call.component + " has no operation \"" + call.method + "\"");
    if (!m->bindable())
      ctx.Fail(call.component + "." + call.method +
               " cannot be bound: it takes more than one "
               "argument or an argument that is not a number, a boolean or a text");
    if (m->params.size() == 1 && call.arg.is_null())
      ctx.Fail(call.component + "." + call.method + " needs an \"arg\"");
    if (m->params.empty() && !call.arg.is_null())
      ctx.Fail(call.component + "." + call.method + " takes no argument");
    if (m->params.size() == 1) CheckArg(m->params[0], call.arg, ctx);
    if (j.contains("targetTag")) {
      ctx.PushField("targetTag");
      if (!j["targetTag"].is_string() || j["targetTag"].get_ref<const std::string&>().empty())
        ctx.Fail("expected the tag of the target object, got " + j["targetTag"].dump());
      call.targetTag = j["targetTag"].get<std::string>();
      // A target left from an earlier load must go, since the call names its target in one way
      // only.
      call.target = nullptr;
      ctx.PopField();
      return;
    }
    call.targetTag.clear();
    // Borrows the ordinary reference codec, so the path is queued and call.target is set only when
    // references are resolved. A null target is accepted and stays null.
    static const RefCodec<GameObject> targetCodec;
    ctx.PushField("target");
    targetCodec.Load(&call.target, j["target"], ctx);
    ctx.PopField();
  }
  Json Save(const void* field) const override {
    const auto& call = *static_cast<const BoundCall*>(field);
    Json out = {{"component", call.component}, {"method", call.method}};
    // An empty tag means that the call names its target directly. Load keeps to this by refusing
    // an empty "targetTag" and clearing the tag in the other case.
    if (call.targetTag.empty())
      out["target"] = call.target ? Json(ReferencePathOf(call.target.get())) : Json();
    else
      out["targetTag"] = call.targetTag;
    if (!call.arg.is_null()) out["arg"] = call.arg;
    return out;
  }
  // Plain assignment would leave the copy aimed at the original's target, so after the names and
  // the argument are copied the target is replaced with the one `map` gives.
  void Copy(void* dst, const void* src, const CloneMap& map) const override {
    auto& to = *static_cast<BoundCall*>(dst);
    const auto& from = *static_cast<const BoundCall*>(src);
    to = from;
    to.target = from.target ? static_cast<GameObject*>(map.Map(from.target.get())) : nullptr;
  }
  std::string Expected() const override {
    return "a bound operation {\"target\": \"@Object\" or \"targetTag\": \"Tag\", "
           "\"component\": \"Type\", \"method\": \"Name\", \"arg\": value}";
  }

 private:
  // Problems are thrown as a bare DataError and caught below, so that Fail can add the file and
  // the field path. "arg" is therefore popped only after a successful check.
  static void CheckArg(ParamKind kind, const Json& arg, LoadContext& ctx) {
    ctx.PushField("arg");
    try {
      switch (kind) {
        case ParamKind::Bool:
          if (!arg.is_boolean()) throw DataError("expected true or false, got " + ShortJson(arg));
          break;
        case ParamKind::Int:
        case ParamKind::Enum:
          if (!arg.is_number()) throw DataError("expected a whole number, got " + ShortJson(arg));
          // The result is discarded; the conversion runs only so that a number it rejects with a
          // DataError is reported at load.
          ArgFromJson<int>(arg);
          break;
        case ParamKind::Float:
          if (!arg.is_number()) throw DataError("expected a number, got " + ShortJson(arg));
          break;
        case ParamKind::String:
          if (!arg.is_string()) throw DataError("expected a text, got " + ShortJson(arg));
          break;
        case ParamKind::Other:
          break;
      }
    } catch (const DataError& e) {
      ctx.Fail(e.what());
    }
    ctx.PopField();
  }
};

}  // namespace

// Each codec is one immutable object for the life of the program.
template <class C>
const Codec& The() {
  // Created on first use, so a codec can be asked for during the static initialisation of another
  // source file, and its address stays valid for those who keep it.
  static const C codec;
  return codec;
}

// The Impl classes are local to this source file, and other code reaches them only through these
// functions. A new basic kind needs its class, a function here with its declaration, and a branch
// in CodecOf.
const Codec& BoolCodec() {
  return The<BoolCodecImpl>();
}
const Codec& IntCodec() {
  return The<IntCodecImpl>();
}
const Codec& FloatCodec() {
  return The<FloatCodecImpl>();
}
const Codec& StringCodec() {
  return The<StringCodecImpl>();
}
const Codec& Vec2Codec() {
  return The<Vec2CodecImpl>();
}
const Codec& Vec3Codec() {
  return The<Vec3CodecImpl>();
}
const Codec& QuatCodec() {
  return The<QuatCodecImpl>();
}
const Codec& ColorCodec() {
  return The<ColorCodecImpl>();
}
const Codec& BoundCallCodec() {
  return The<BoundCallCodecImpl>();
}

}  // namespace nf
