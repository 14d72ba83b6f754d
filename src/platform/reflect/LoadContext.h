#pragma once
// The state of one load from data (a scene, a template, a console `set`): where it is, for
// messages, and the references that wait until every object exists.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

using Json = nlohmann::json;

class Codec;
class Object;
class Resources;
class TypeRegistry;

class LoadContext {
 public:
  /// Sets a reference field to a found object; returns false with a reason when the object
  /// does not fit the field's type.
  using AssignFn = bool (*)(void* field, Object* found, std::string& error);
  /// Finds the object or component that a reference string names, or null with a reason.
  using ResolveFn = std::function<Object*(const std::string& ref, std::string& error)>;

  LoadContext(std::string file, const TypeRegistry& types, Resources* resources)
      : file_(std::move(file)), types_(types), resources_(resources) {}

  const std::string& file() const { return file_; }
  const TypeRegistry& types() const { return types_; }
  Resources* resources() const { return resources_; }

  /// Scopes for messages: the object path, then the field path within it.
  void PushObject(const std::string& name) { objects_.push_back(name); }
  void PopObject() { objects_.pop_back(); }
  void PushField(const std::string& name) { fields_.push_back(name); }
  void PopField() { fields_.pop_back(); }
  /// "object "Canvas/Panel", field "Image.color"", or "" at the top of the file.
  std::string Where() const;

  /// Throws a DataError naming the file, the object path and the field.
  [[noreturn]] void Fail(const std::string& message) const;
  [[noreturn]] void FailExpected(const Codec& codec, const Json& got) const;
  /// Fails with "expected WHAT, got VALUE", for data that no codec reads.
  [[noreturn]] void FailExpected(const std::string& what, const Json& got) const;

  /// Records a reference to resolve once every object exists.
  void AddReference(const std::string& ref, void* field, AssignFn assign);
  /// Resolves the recorded references through `resolve`; fails at the first that cannot be.
  void ResolveReferences(const ResolveFn& resolve);

 private:
  struct Pending {
    std::string ref;
    void* field;
    AssignFn assign;
    std::string where;
  };
  std::string file_;
  const TypeRegistry& types_;
  Resources* resources_;
  std::vector<std::string> objects_;
  std::vector<std::string> fields_;
  std::vector<Pending> pending_;
};

/// A short rendering of a JSON value for messages.
std::string ShortJson(const Json& j);

/// How many bytes of a text a message quotes at most.
inline constexpr size_t kShortTextLength = 60;
/// A text as a message quotes it: whole when short, else its first kShortTextLength bytes (cut
/// between characters) and how long it was; control bytes show as \xNN.
std::string ShortText(std::string_view text);

}  // namespace nf
