#include "platform/scene/DataFile.h"

#include "platform/app/Application.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

namespace nf {

namespace fs = std::filesystem;

namespace {

// The number of levels of objects from `root` down to its deepest descendant (1 for a lone
// object), without recursion.
int Height(Transform& root) {
  int height = 0;
  // Each object waits here with its own level, so siblings get the same number: a root with one
  // child and one grandchild gives 3.
  std::vector<std::pair<Transform*, int>> stack{{&root, 1}};
  while (!stack.empty()) {
    const auto [t, depth] = stack.back();
    stack.pop_back();
    height = std::max(height, depth);
    for (Transform* child : t->children())
      stack.push_back({child, depth + 1});
  }
  return height;
}

// Builds objects from entries of a data file into one scene.
class Builder {
 public:
  /// `rootDepth` is the depth of the file's top-level objects in the finished tree; `onRoot`
  /// sees each top-level object as soon as it exists.
  Builder(Scene& scene, LoadContext& ctx, Resources& resources, const TypeRegistry& types,
          int rootDepth = 1, std::function<void(GameObject&)> onRoot = nullptr)
      : scene_(scene),
        ctx_(ctx),
        resources_(resources),
        types_(types),
        depth_(rootDepth - 1),
        onRoot_(std::move(onRoot)) {}

  /// Builds an entry and everything below it. The tree is walked with a list of its own
  /// rather than by recursion, so a deep file costs no stack.
  GameObject& Build(const Json& j, Transform* parent) {
    // An entry is seen twice: first with a null object, when it is built and its children are put
    // on top of it, and again when those are gone, when it is finished. PushObject and PopObject
    // therefore nest just as the tree does.
    struct Step {
      const Json* entry;
      Transform* parent;
      GameObject* object;  // null until built
    };
    std::vector<Step> todo{{&j, parent, nullptr}};
    GameObject* first = nullptr;
    while (!todo.empty()) {
      if (todo.back().object) {
        // Every child is built: what comes after them.
        FinishObject(*todo.back().object, *todo.back().entry);
        todo.pop_back();
        continue;
      }
      // A copy, because pushing the children below may move the list's elements.
      const Step step = todo.back();
      GameObject& object = StartObject(*step.entry, step.parent);
      // Must come before the children are pushed, while back() is still this entry; otherwise the
      // entry would be built a second time.
      todo.back().object = &object;
      if (!first) first = &object;
      if (const Json* children = ChildrenOf(*step.entry)) {
        // Reversed, so that the first child is taken (and made) first.
        for (auto it = children->rbegin(); it != children->rend(); ++it)
          todo.push_back({&*it, &object.transform(), nullptr});
      }
    }
    // The first pass of the loop either sets this or throws, so it is not null here.
    return *first;
  }

  /// Builds an entry of a scene file's top level: an object, or a scene part that it includes.
  void BuildTopLevel(const Json& j) {
    if (j.is_object() && j.contains("include"))
      Include(j);
    else
      Build(j, nullptr);
  }

 private:
  // An entry { "include": "Prefabs/Map/MapCore", "overrides": {...} }: the top-level objects of
  // that scene part are built here as if the scene listed them, so their references resolve
  // among the scene's objects, and then the overrides apply to them, each key's path starting
  // with the name of one of them.
  void Include(const Json& j) {
    CheckKeys(j, {"include", "overrides"});
    const Json& path = j["include"];
    ctx_.PushField("include");
    if (!path.is_string() || !Resources::IsSafePath(path.get_ref<const std::string&>()))
      Expect("the resource path of a scene part (\"Prefabs/Map/MapCore\")", path);
    const std::string partPath = path.get<std::string>();
    Json part;
    try {
      part = ParseDataFile(resources_.FileFor(partPath, ".json"));
    } catch (const DataError& e) {
      ctx_.Fail(e.what());
    }
    if (!part.is_object() || !part.contains("objects") || !part["objects"].is_array() ||
        part.size() != 1)
      ctx_.Fail("the scene part \"" + partPath + "\" must be {\"objects\": [...]}");
    ctx_.PopField();
    // Messages about the part's objects name it before their paths.
    const std::string label = "[" + partPath + "]";
    const size_t first = created_.size();
    ctx_.PushObject(label);
    for (const Json& entry : part["objects"]) {
      if (entry.is_object() && entry.contains("include"))
        ctx_.Fail("a scene part cannot include another (" + ShortJson(entry["include"]) + ")");
      Build(entry, nullptr);
    }
    ctx_.PopObject();
    if (!j.contains("overrides")) return;
    const std::vector<GameObject*> roots(created_.begin() + static_cast<ptrdiff_t>(first),
                                         created_.end());
    ctx_.PushObject(label);
    ApplyOverrides(j["overrides"], [&](const std::string& target) -> GameObject* {
      const size_t slash = target.find('/');
      const std::string rootName = target.substr(0, slash);
      for (GameObject* root : roots) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform().Find(target.substr(slash + 1)))
          return &t->gameObject();
      }
      ctx_.Fail("the scene part \"" + partPath + "\" has no object \"" + target + "\"");
    });
    ctx_.PopObject();
  }

  // Makes one object from its entry with its keys and components; its children come next.
  GameObject& StartObject(const Json& j, Transform* parent) {
    // A failed load drops the builder, so the depth needs no restoring on the way out.
    if (++depth_ > kMaxObjectDepth)
      ctx_.Fail("objects nest more than " + std::to_string(kMaxObjectDepth) +
                " levels deep (counting the objects of placed templates)");
    if (!j.is_object())
      ctx_.Fail("an object entry must be a JSON object {...}, got " + ShortJson(j));
    // A name that is not a text gets the default for now and is refused in ApplyObjectKeys. For a
    // placed template this value goes unused: the copy is made from the prototype, and a "name"
    // key is applied afterwards.
    const std::string name = j.contains("name") && j["name"].is_string()
                                 ? j["name"].get<std::string>()
                                 : (j.contains("template") ? "" : "GameObject");
    GameObject* object = nullptr;
    if (j.contains("template")) {
      object = &PlaceTemplate(j, parent);
    } else {
      object = &scene_.NewUnbuilt(name, parent);
    }
    // Recorded before the entry's keys, components and children are read, so that an object whose
    // loading fails later can still be taken back.
    if (!parent) {
      created_.push_back(object);
      if (onRoot_) onRoot_(*object);
    }
    // Stays pushed until FinishObject, so an error in a child is reported beneath its parents.
    ctx_.PushObject(object->name());
    // "overrides" is let through here for every entry; FinishObject refuses it where there is no
    // "template".
    CheckKeys(j, {"name", "tag", "layer", "active", "transform", "components", "children",
                  "template", "overrides"});
    ApplyObjectKeys(*object, j);
    if (j.contains("components")) {
      const Json& list = j["components"];
      if (!list.is_array()) Field("components", [&] { Expect("a list of components", list); });
      for (size_t i = 0; i < list.size(); ++i)
        AddComponent(*object, list[i], i);
    }
    return *object;
  }

  // The entry's list of children, or null when it has none.
  const Json* ChildrenOf(const Json& j) {
    if (!j.contains("children")) return nullptr;
    const Json& list = j["children"];
    if (!list.is_array()) Field("children", [&] { Expect("a list of object entries", list); });
    return &list;
  }

  // What applies once an object's children are built: a placed template's overrides may name
  // them.
  void FinishObject(GameObject& object, const Json& j) {
    if (j.contains("overrides")) {
      if (!j.contains("template")) ctx_.Fail("\"overrides\" applies to a placed template only");
      ApplyOverrides(object, j["overrides"]);
    }
    ctx_.PopObject();
    // Balances the increment in StartObject, so siblings count the same depth. With a root depth
    // of 1, depth_ starts at 0, is 1 while the root is built, 2 for each of its children, and 0
    // again at the end.
    --depth_;
  }

  // Callers go on as if the value had the right kind, so this must not return.
  [[noreturn]] void Expect(const std::string& what, const Json& got) {
    ctx_.Fail("expected " + what + ", got " + ShortJson(got));
  }

  // Runs f with the field named as the current place. An exception skips PopField, which leaves
  // the place standing for GuardJson to report when the JSON library threw it.
  template <class F>
  void Field(const std::string& name, F&& f) {
    ctx_.PushField(name);
    f();
    ctx_.PopField();
  }

  // A misspelt key fails the load instead of being silently ignored.
  void CheckKeys(const Json& j, std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed)
        ok = ok || it.key() == a;
      if (!ok) Field(it.key(), [&] { ctx_.Fail("unknown key \"" + it.key() + "\""); });
    }
  }

  GameObject& PlaceTemplate(const Json& j, Transform* parent) {
    const Json& path = j["template"];
    ctx_.PushField("template");
    if (!path.is_string()) Expect("a template path", path);
    const std::string& templatePath = path.get_ref<const std::string&>();
    std::string error;
    GameObject* prototype = resources_.TemplateToPlace(templatePath, depth_, &error);
    if (!prototype) ctx_.Fail(error);
    // The prototype's root takes the current level itself, hence the minus one: at depth 3, a
    // prototype 2 levels high reaches level 3 - 1 + 2 = 4. The copy skips StartObject for its
    // descendants, so their levels have to be checked here.
    if (depth_ - 1 + Height(prototype->transform()) > kMaxObjectDepth)
      ctx_.Fail("a copy of \"" + templatePath + "\" here would nest objects more than " +
                std::to_string(kMaxObjectDepth) + " levels deep");
    ctx_.PopField();
    CloneMap map;
    return scene_.CloneUnbuilt(*prototype, parent, map);
  }

  // Serves both fresh entries and overrides. A key that is absent leaves the object as it is, so a
  // placed copy keeps its template's value for everything the data does not mention.
  void ApplyObjectKeys(GameObject& object, const Json& j) {
    if (j.contains("name")) {
      Field("name", [&] {
        if (!j["name"].is_string()) Expect("a text", j["name"]);
        object.SetName(j["name"].get<std::string>());
      });
    }
    if (j.contains("tag")) {
      Field("tag", [&] {
        if (!j["tag"].is_string()) Expect("a text", j["tag"]);
        object.SetTag(j["tag"].get<std::string>());
      });
    }
    if (j.contains("layer")) {
      Field("layer", [&] {
        const Json& v = j["layer"];
        if (v.is_string()) {
          // A name goes through the project's layer table, while a number is used directly,
          // whether or not the table names that layer.
          auto layer = resources_.app().layers().Find(v.get<std::string>());
          if (!layer)
            ctx_.Fail("no layer named \"" + v.get<std::string>() + "\" (see assets/Project.json)");
          object.SetLayer(*layer);
          return;
        }
        const std::optional<int32_t> layer = WholeNumberOf(v);
        // 31 is the highest accepted number; 32, -1 or a value that is not a whole number fails
        // with the same message.
        if (!layer || *layer < 0 || *layer > 31)
          Expect("a layer number from 0 to 31 or a layer name", v);
        object.SetLayer(*layer);
      });
    }
    if (j.contains("active")) {
      Field("active", [&] {
        if (!j["active"].is_boolean()) Expect("true or false", j["active"]);
        object.SetActive(j["active"].get<bool>());
      });
    }
    if (j.contains("transform")) ApplyTransform(object.transform(), j["transform"]);
  }

  // Parts that are not listed keep their present value, so an override may move a template's
  // object without touching its rotation or scale.
  void ApplyTransform(Transform& t, const Json& j) {
    ctx_.PushField("transform");
    if (!j.is_object())
      Expect("{\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z]}", j);
    for (auto it = j.begin(); it != j.end(); ++it) {
      ctx_.PushField(it.key());
      if (it.key() == "position") {
        Vec3 v{};
        CodecOf<Vec3>().Load(&v, it.value(), ctx_);
        t.SetLocalPosition(v);
      } else if (it.key() == "rotation") {
        Quat q = IdentityQuat();
        CodecOf<Quat>().Load(&q, it.value(), ctx_);
        t.SetLocalRotation(q);
      } else if (it.key() == "scale") {
        Vec3 v{1, 1, 1};
        CodecOf<Vec3>().Load(&v, it.value(), ctx_);
        t.SetLocalScale(v);
      } else if (const FieldInfo* f = t.type().FindField(it.key());
                 f && f->serialized && t.type().name != "Transform") {
        // Transforms of user-interface elements carry more fields (anchors, sizes).
        f->Write(static_cast<Component*>(&t), it.value(), ctx_);
      } else {
        // Also reached for a field that exists but is not serialized, and on a plain Transform for
        // every key but the three above.
        ctx_.Fail("unknown key \"" + it.key() + "\"");
      }
      ctx_.PopField();
    }
    ctx_.PopField();
  }

  void AddComponent(GameObject& object, const Json& j, size_t index) {
    // The index is the only way to name the entry until its type is known; from then on errors in
    // its fields are reported under the type name.
    ctx_.PushField("components[" + std::to_string(index) + "]");
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
      Expect("a component {\"type\": \"Name\", ...fields}", j);
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = types_.Find(typeName);
    if (!type || !type->isComponent) ctx_.Fail("unknown component type \"" + typeName + "\"");
    if (!type->create) ctx_.Fail("component type \"" + typeName + "\" cannot be created from data");
    ctx_.PopField();
    // Comes after the type checks, because the type's create function is what makes the component
    // possible.
    Component& c = scene_.AddUnbuilt(object, *type);
    ctx_.PushField(typeName);
    LoadFields(*type, static_cast<Component*>(&c), j, ctx_);
    ctx_.PopField();
  }

  // A placed template's overrides: paths from the template's root, "" for the root itself.
  void ApplyOverrides(GameObject& root, const Json& overrides) {
    ApplyOverrides(overrides, [&](const std::string& path) -> GameObject* {
      if (path.empty()) return &root;
      Transform* t = root.transform().Find(path);
      if (!t) ctx_.Fail("the template has no object \"" + path + "\"");
      return &t->gameObject();
    });
  }

  // Overrides { "Path:Type": {fields}, "Path": {object keys} } on the objects `find` names.
  void ApplyOverrides(const Json& overrides,
                      const std::function<GameObject*(const std::string& path)>& find) {
    ctx_.PushField("overrides");
    if (!overrides.is_object())
      Expect("{\"Path:Type\": {fields}, \"Path\": {object keys}}", overrides);
    ctx_.PopField();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      const std::string& key = it.key();
      const size_t colon = key.find(':');
      const std::string path = key.substr(0, colon);
      ctx_.PushField("overrides[\"" + key + "\"]");
      GameObject* target = find(path);
      if (!it.value().is_object()) Expect("an object {...}", it.value());
      if (colon == std::string::npos) {
        CheckKeys(it.value(), {"name", "tag", "layer", "active", "transform"});
        ApplyObjectKeys(*target, it.value());
      } else {
        const std::string typeName = key.substr(colon + 1);
        Component* c = target->FindComponent(typeName);
        if (!c) ctx_.Fail("\"" + target->name() + "\" has no " + typeName);
        LoadFields(c->type(), c, it.value(), ctx_);
      }
      ctx_.PopField();
    }
  }

  Scene& scene_;
  LoadContext& ctx_;
  Resources& resources_;
  const TypeRegistry& types_;
  // The depth of the object being built, 1 for a root of the finished tree.
  int depth_;
  std::function<void(GameObject&)> onRoot_;

 public:
  /// The top-level objects this builder made, to take back when a load fails.
  std::vector<GameObject*> created_;
};

// Every reference that a behaviour cannot work without must name something once all of a
// file's references are resolved; the first that does not fails the load.
void CheckRequired(GameObject& object, LoadContext& ctx) {
  // Recursion is fine here, since Builder has already refused trees deeper than kMaxObjectDepth.
  ctx.PushObject(object.name());
  for (const auto& c : object.components()) {
    // An empty result means that nothing is missing in this component; otherwise it names the
    // field to report.
    const std::string missing = c->type().FindMissing(static_cast<const Component*>(c.get()));
    if (missing.empty()) continue;
    ctx.PushField(c->type().name + "." + missing);
    ctx.Fail("a required reference names nothing (set it to an object)");
  }
  for (Transform* child : object.transform().children())
    CheckRequired(child->gameObject(), ctx);
  ctx.PopObject();
}

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where in the text the first error of the JSON library lies: the library's exceptions other
// than parse errors carry no position, its event interface does.
class ErrorPosition final : public nlohmann::json_sax<Json> {
 public:
  // Stays npos when the parse reports no error; ParseDataFile then leaves the position out of its
  // message.
  size_t byte = std::string::npos;

  // This handler and the others like it drop the value and return true, which tells the parser to
  // go on; only parse_error records anything.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // For example, a position of 12 with a token of 5 characters gives byte 7; a token longer than
  // the position gives 0 instead of wrapping around.
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const Json::exception&) override {
    // `position` is just past the offending token; point at its start.
    byte = position >= lastToken.size() ? position - lastToken.size() : 0;
    // Stops the parse, so the first error is the one kept.
    return false;
  }
};

// Runs one load; an error of the JSON library inside it fails the load at the place reached.
template <class F>
void GuardJson(LoadContext& ctx, F&& load) {
  try {
    load();
  } catch (const Json::exception& e) {
    // The context still holds the objects and fields pushed when the exception left, which gives
    // the message its place. It also turns the exception into the DataError that callers catch.
    ctx.Fail(JsonErrorText(e));
  }
}

}  // namespace

// The library's parser copes with any depth, but copying, comparing or writing out such a value
// recurses once a level and would exhaust the stack.
size_t FindTooDeep(const std::string& text) {
  // Counts open brackets in the raw text, before any JSON value exists, and gives the offset of
  // the first bracket beyond the limit, or npos when the text stays within it.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Brackets inside a string do not nest anything. A backslash takes the next character with
      // it, so an escaped quote does not end the string.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // Comments are skipped because ParseDataFile lets the parser accept them, and a bracket in
      // one must not count. When a comment runs to the end of the text, there is nothing left to
      // count.
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxValueDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The condition above keeps a stray closing bracket from taking the depth below zero;
      // reporting it is left to the parser.
      --depth;
    }
  }
  return std::string::npos;
}

std::string JsonErrorText(const Json::exception& e) {
  // The library puts its own tag in front: "[json.exception.type_error.302] type must be string"
  // becomes "type must be string". A message without a tag is kept whole.
  std::string what = e.what();
  const size_t bracket = what.find("] ");
  return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

bool IsValidSceneName(std::string_view name) {
  // Accepts 1 to 100 characters. As only letters, digits, "_" and "-" pass below, a name cannot
  // hold a slash or a dot and so cannot lead into another folder.
  if (name.empty() || name.size() > 100) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::vector<std::string> NumberedSceneNames(const fs::path& scenesFolder, std::string_view prefix) {
  std::vector<std::pair<uint64_t, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(scenesFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.extension() != ".json" || !it->is_regular_file(ec)) continue;
    const std::string name = file.stem().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Up to 18 digits always fit; a longer number names no scene of a series.
    if (digits.size() > 18 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    found.emplace_back(std::stoull(digits), name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [number, name] : found)
    names.push_back(std::move(name));
  return names;
}

std::string DataFileProblem(const fs::path& file, uintmax_t maxBytes) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    const bool danglingLink = fs::is_symlink(fs::symlink_status(file, ec));
    return file.string() + (danglingLink ? ": is a link to nothing" : ": does not exist");
  }
  if (ec) {
    if (ec == std::errc::too_many_symbolic_link_levels)
      return file.string() + ": is a loop of links (or too many links in a row)";
    return file.string() + ": cannot be looked at (" + ec.message() + ")";
  }
  switch (status.type()) {
    case fs::file_type::regular: {
      const uintmax_t bytes = fs::file_size(file, ec);
      if (ec) return file.string() + ": cannot be looked at (" + ec.message() + ")";
      if (bytes > maxBytes)
        return file.string() + ": is " + std::to_string(bytes) + " bytes, more than the " +
               std::to_string(maxBytes) + " it may hold";
      return "";
    }
    case fs::file_type::directory:
      return file.string() + ": is a folder, not a file";
    case fs::file_type::fifo:
      return file.string() + ": is a pipe, not a file";
    default:
      return file.string() + ": is not a regular file (a device or a socket)";
  }
}

std::string ReadDataFile(const fs::path& file, uintmax_t maxBytes) {
  if (std::string problem = DataFileProblem(file, maxBytes); !problem.empty())
    throw DataError(problem);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": cannot be read");
  // The size was looked at before the read; a file that grows meanwhile (or a file of the
  // system's that tells no size) is still cut at the ceiling, one block past it to tell.
  std::string text;
  char block[8192];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<size_t>(in.gcount()));
    if (text.size() > maxBytes)
      throw DataError(file.string() + ": holds more than the " + std::to_string(maxBytes) +
                      " bytes it may hold");
  }
  if (in.bad()) throw DataError(file.string() + ": cannot be read");
  return text;
}

Json ParseDataFile(const fs::path& file) {
  const std::string text = ReadDataFile(file);
  // Has to precede the parse, so that no value deep enough to exhaust the stack is ever made.
  if (const size_t at = FindTooDeep(text); at != std::string::npos)
    throw DataError(file.string() + ": " + LineAndColumn(text, at) +
                    ": arrays and objects nest more than " + std::to_string(kMaxValueDepth) +
                    " levels deep");
  try {
    // The flags ask for exceptions on errors and for comments to be ignored; FindTooDeep skips the
    // same comments.
    return Json::parse(text, nullptr, true, true);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's message starts with its own "[json.exception.parse_error.101] parse error at
    // line 1, column 2: "; keep what follows.
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    // The library counts bytes from 1 and LineAndColumn from 0, so byte 5 becomes offset 4. Zero
    // is kept as it is, since subtracting from it would wrap around to a huge number.
    throw DataError(file.string() + ": " + LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1) +
                    ": not valid JSON: " + what);
  } catch (const Json::exception& e) {
    // A number too large for a double, for one.
    ErrorPosition position;
    // Parses the text a second time, with the same settings for comments, only to learn where the
    // error lies.
    Json::sax_parse(text, &position, Json::input_format_t::json, true, true);
    const std::string where =
        position.byte == std::string::npos ? "" : LineAndColumn(text, position.byte) + ": ";
    throw DataError(file.string() + ": " + where + JsonErrorText(e));
  }
}

// Splits a reference into template, object path and component type:
// "Prefabs/Turret@Base/Gun:Light" gives "Prefabs/Turret", "Base/Gun" and "Light". With nothing
// before the "@", the path is looked up in the template being loaded if there is one, else in the
// scene. On failure the result is null and error holds the reason.
Object* ResolveReference(const std::string& ref, Scene* scene, GameObject* templateRoot,
                         Resources& resources, const TypeRegistry& types, std::string& error) {
  const size_t colon = ref.rfind(':');
  const std::string objectPart = ref.substr(0, colon);
  const std::string typeName = colon == std::string::npos ? "" : ref.substr(colon + 1);
  const size_t at = objectPart.find('@');
  const std::string resourcePath = objectPart.substr(0, at);
  const bool hasPath = at != std::string::npos;
  const std::string path = hasPath ? objectPart.substr(at + 1) : "";

  GameObject* object = nullptr;
  if (!resourcePath.empty()) {
    GameObject* root = resources.LoadTemplate(resourcePath, &error);
    if (!root) return nullptr;
    object = root;
    if (!path.empty()) {
      Transform* t = root->transform().Find(path);
      if (!t) {
        error = "template \"" + resourcePath + "\" has no object \"" + path + "\"";
        return nullptr;
      }
      object = &t->gameObject();
    }
  } else if (!hasPath) {
    // Reached by a reference with neither a template path nor an "@", such as an empty text or
    // ":Light".
    error = "a reference is \"@Path/To/Object\" or a template path, optionally with \":Type\"";
    return nullptr;
  } else if (templateRoot) {
    // Inside a template, "@" alone names its root.
    object = templateRoot;
    if (!path.empty()) {
      Transform* t = templateRoot->transform().Find(path);
      if (!t) {
        error = "the template has no object \"" + path + "\"";
        return nullptr;
      }
      object = &t->gameObject();
    }
  } else {
    // A scene has no single root, so "@" alone names nothing here and gets its own message.
    object = path.empty() || !scene ? nullptr : scene->Find(path);
    if (!object) {
      error = path.empty() ? "\"@\" needs a path of object names"
                           : "no object \"" + path + "\" in the scene";
      return nullptr;
    }
  }
  // Without a type the reference means the object itself, not one of its components.
  if (typeName.empty()) return object;
  const TypeInfo* type = types.Find(typeName);
  if (!type || !type->isComponent) {
    error = "unknown component type \"" + typeName + "\"";
    return nullptr;
  }
  // If several components match, the first in the object's list is taken.
  for (const auto& c : object->components())
    if (c->type().Is(*type)) return c.get();
  error = "\"" + object->name() + "\" has no " + typeName;
  return nullptr;
}

void LoadSceneFile(const fs::path& file, Scene& scene, Resources& resources,
                   const TypeRegistry& types) {
  const Json j = ParseDataFile(file);
  LoadContext ctx(file.string(), types, &resources);
  GuardJson(ctx, [&] {
    if (!j.is_object()) ctx.Fail("a scene file is {\"objects\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "objects")
        ctx.Fail("unknown key \"" + it.key() + "\" (a scene file has \"objects\")");
    if (!j.contains("objects") || !j["objects"].is_array())
      ctx.Fail("a scene file is {\"objects\": [...]}");
    Builder builder(scene, ctx, resources, types);
    for (const Json& entry : j["objects"])
      builder.BuildTopLevel(entry);
    ctx.ResolveReferences([&](const std::string& ref, std::string& error) {
      return ResolveReference(ref, &scene, nullptr, resources, types, error);
    });
    for (GameObject* root : builder.created_)
      CheckRequired(*root, ctx);
  });
}

GameObject& LoadTemplateFile(const fs::path& file, const std::string& resourcePath,
                             Resources& resources, const TypeRegistry& types,
                             const std::function<void(GameObject&)>& onBuilt, int depth) {
  const Json j = ParseDataFile(file);
  LoadContext ctx(file.string(), types, &resources);
  Scene& store = resources.templates();
  // Runs as soon as the root exists, before its components, children and references are loaded.
  // onBuilt therefore gets an unfinished object: it may keep the address but must not count on the
  // contents, and the object is removed again if the load fails.
  Builder builder(store, ctx, resources, types, depth, [&](GameObject& root) {
    store.SetTemplatePath(root, resourcePath);
    onBuilt(root);
  });
  GameObject* root = nullptr;
  try {
    GuardJson(ctx, [&] {
      root = &builder.Build(j, nullptr);
      ctx.ResolveReferences([&](const std::string& ref, std::string& error) {
        // With no scene given and root already set by Build, "@" paths are looked up inside this
        // template.
        return ResolveReference(ref, nullptr, root, resources, types, error);
      });
      CheckRequired(*root, ctx);
    });
  } catch (const DataError&) {
    // Leave nothing half-built in the store.
    for (GameObject* r : builder.created_)
      store.Destroy(*r);
    // Destroy only marks objects for removal at the end of a frame; this carries it out before the
    // error goes on to the caller.
    store.FlushRemovals();
    throw;
  }
  // Reached only when the build, the references and the required fields have all succeeded, so a
  // failed template is never finished.
  store.FinishBuilding(*root);
  return *root;
}

}  // namespace nf
