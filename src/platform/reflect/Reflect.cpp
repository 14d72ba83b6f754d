/*
 * Carries out what the type descriptions promise: it reads and writes described fields, looks up
 * fields and operations by name, checks class layouts and runs bound calls. Lookups start at the
 * most derived TypeInfo and follow base pointers, while field walks run from the root base down. A
 * described member is reached by address and goes straight through its codec; a property goes
 * through its get and set functions. JSON arguments are converted strictly, and a value that does
 * not fit throws DataError, which BoundCall::Invoke turns into a false result with a reason.
 */
#include "platform/reflect/Reflect.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace nf {

// Falls back to the mangled text when demangling fails. The demangler allocates its result with
// malloc, so it is released with free once copied.
std::string DemangledTypeName(const char* mangled) {
  int status = 0;
  char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && text ? text : mangled;
  std::free(text);
  // Keep the last component of a qualified name, but not inside template arguments.
  size_t depth = 0, cut = 0;
  // Only a :: at depth 0 moves the cut, so nf::List<nf::Item> becomes List<nf::Item>: the
  // qualifier inside the angle brackets stays.
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<')
      ++depth;
    else if (name[i] == '>')
      --depth;
    else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
      cut = i + 2;
  }
  return name.substr(cut);
}

// Walks the members in offset order and examines each gap between them, from begin to the end of
// the object. The spans are taken by value because they are sorted here.
std::string FindUndescribedBytes(std::vector<MemberSpan> spans, size_t begin, size_t objectSize,
                                 size_t objectAlign, const std::vector<bool>& written) {
  std::sort(spans.begin(), spans.end(),
            [](const MemberSpan& a, const MemberSpan& b) { return a.offset < b.offset; });
  auto alignUp = [](size_t at, size_t align) { return (at + align - 1) / align * align; };
  std::string problem;
  auto report = [&](size_t from, size_t to, const MemberSpan* before, const MemberSpan* after) {
    problem += (problem.empty() ? "" : "; ") + std::string("bytes ") + std::to_string(from) + "-" +
               std::to_string(to - 1);
    if (before) problem += std::string(" after \"") + before->name + "\"";
    if (after) problem += std::string(before ? " and" : "") + " before \"" + after->name + "\"";
  };
  size_t cursor = begin;
  const MemberSpan* previous = nullptr;
  // Runs one step past the last span, with next null, so that the tail up to objectSize is
  // examined like any other gap.
  for (size_t i = 0; i <= spans.size(); ++i) {
    const MemberSpan* next = i < spans.size() ? &spans[i] : nullptr;
    const size_t end = next ? next->offset : objectSize;
    if (end > cursor) {
      // A gap is padding when the next member (or the object's end) merely aligns after it,
      // and the constructor wrote none of it.
      bool member = alignUp(cursor, next ? next->align : objectAlign) < end;
      // With the cursor at 5 and a 4-aligned member at 8, aligning gives 8, so bytes 5-7 count as
      // padding unless the constructor wrote one of them. Were that member at 12, the gap would
      // hold a whole aligned slot and be reported at once.
      for (size_t b = cursor; b < end && !member; ++b)
        member = written[b];
      if (member) report(cursor, end, previous, next);
    }
    if (next) {
      // The maximum keeps the cursor from moving back when a span lies inside or overlaps an
      // earlier one.
      cursor = std::max(cursor, next->offset + next->size);
      previous = next;
    }
  }
  if (problem.empty()) return "";
  return problem +
         " are not described: name every member in Describe (NF_FIELD, NF_STATE or "
         "NF_INTERNAL)";
}

Json FieldInfo::Read(const void* self) const {
  if (address) return codec->Save(address(const_cast<void*>(self)));
  return get(self);
}

// The written hook runs only after a direct write through the address; a property's setter is
// trusted to do its own follow-up work.
void FieldInfo::Write(void* self, const Json& value, LoadContext& ctx) const {
  if (address) {
    codec->Load(address(self), value, ctx);
    if (written) written(self);
  } else if (set) {
    set(self, value, ctx);
  } else {
    ctx.Fail("\"" + name + "\" is read-only");
  }
}

bool MethodInfo::bindable() const {
  if (params.size() > 1) return false;
  return params.empty() || params[0] != ParamKind::Other;
}

// The nearest type wins: a field described again under the same name in a derived type hides the
// base's.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    for (const MethodInfo& m : t->methods)
      if (m.name == n) return &m;
  }
  return nullptr;
}

bool TypeInfo::Is(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& f) const {
  if (base) base->ForEachField(f);
  for (const FieldInfo& field : fields)
    f(field);
}

// The walk cannot stop early, so once a name is found the remaining fields return at once.
// Properties are skipped, having no address to inspect. A nested path is appended as it comes:
// itemsDrop plus [1].item.
std::string TypeInfo::FindMissing(const void* self) const {
  std::string missing;
  ForEachField([&](const FieldInfo& f) {
    if (!missing.empty() || !f.address) return;
    const void* at = f.address(const_cast<void*>(self));
    if (f.required && f.codec->Missing(at))
      missing = f.name;
    else if (std::string inner = f.codec->FindMissing(at); !inner.empty())
      missing = f.name + inner;
  });
  return missing;
}

// Stores only a pointer, so the TypeInfo must outlive the registry; those from TypeOf are function
// statics. A second type of the same name replaces the first.
void TypeRegistry::Add(const TypeInfo& type) {
  byName_[type.name] = &type;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> all;
  for (const auto& [name, type] : byName_)
    all.push_back(type);
  return all;
}

template <>
bool ArgFromJson<bool>(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_string()) {
    if (j.get<std::string>() == "true") return true;
    if (j.get<std::string>() == "false") return false;
  }
  throw DataError("expected true or false, got " + ShortJson(j));
}

template <>
int ArgFromJson<int>(const Json& j) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  if (j.is_number_unsigned() && j.get<uint64_t>() <= static_cast<uint64_t>(kMax))
    return static_cast<int>(j.get<uint64_t>());
  // The library counts unsigned numbers as integers too, so they are excluded here: one above
  // int's range must not be read as a signed 64-bit value.
  if (j.is_number_integer() && !j.is_number_unsigned() && j.get<int64_t>() >= kMin &&
      j.get<int64_t>() <= kMax)
    return static_cast<int>(j.get<int64_t>());
  // Compared as doubles first: converting one beyond the range of int is undefined.
  if (j.is_number_float()) {
    const double v = j.get<double>();
    // A float is taken only when it is whole: 3.0 gives 3, while 3.5 falls through to the error.
    if (v >= kMin && v <= kMax && v == std::trunc(v)) return static_cast<int>(v);
  }
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be consumed, so "12" gives 12 and "12x" is refused.
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return v;
  }
  throw DataError("expected a whole number, got " + ShortJson(j));
}

template <>
float ArgFromJson<float>(const Json& j) {
  double v = 0;
  bool number = j.is_number();
  if (number) {
    v = j.get<double>();
  } else if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    number = !s.empty() && end == s.c_str() + s.size();
  }
  if (!number) throw DataError("expected a number, got " + ShortJson(j));
  // A NaN or an infinity would spread through the game (health that never reaches zero).
  if (!(std::abs(v) <= std::numeric_limits<float>::max()))
    throw DataError("expected a finite number that fits a float, got " + ShortJson(j));
  return static_cast<float>(v);
}

template <>
std::string ArgFromJson<std::string>(const Json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_null()) throw DataError("expected a text, got null");
  return j.dump();
}

// A non-empty tag overrides the fixed target and needs a scene. Each failed step fills error, if
// given, and returns false; exceptions other than DataError pass through to the caller.
bool BoundCall::Invoke(std::string* error, const Scene* scene) const {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  GameObject* object = target.get();
  if (!targetTag.empty()) {
    object = scene ? scene->FindWithTag(targetTag) : nullptr;
    if (!object)
      return fail("no object tagged \"" + targetTag + "\" for " + component + "." + method);
  }
  if (!object) return fail("the target of " + component + "." + method + " is gone");
  Component* c = object->FindComponent(component);
  if (!c) return fail(object->name() + " has no " + component);
  const MethodInfo* m = c->type().FindMethod(method);
  if (!m) return fail(component + " has no operation " + method);
  try {
    // A null argument means an empty list, so an operation that takes one parameter rejects it by
    // its argument count.
    if (arg.is_null()) {
      m->invoke(c, {});
    } else {
      m->invoke(c, std::span<const Json>(&arg, 1));
    }
  } catch (const DataError& e) {
    return fail(component + "." + method + ": " + e.what());
  }
  return true;
}

}  // namespace nf
