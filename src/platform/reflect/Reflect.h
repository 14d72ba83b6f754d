#pragma once
// Reflection: each type describes its fields and operations once, and that description drives
// data files, template copies and the console.
//
//   static void Describe(TypeBuilder<WaveSpawner>& b) {
//     b.Field("spawnRate", &WaveSpawner::spawnRate);
//     b.Method("SpawnWave", &WaveSpawner::SpawnWave);
//   }

#include "platform/scene/Component.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nf {

using Json = nlohmann::json;

class LoadContext;
class CloneMap;
class TypeRegistry;

/// A data file, console input or argument that cannot be used; the message says where and why.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How one kind of field reads from data, writes to data and copies into a template's copy.
class Codec {
 public:
  virtual ~Codec() = default;
  virtual void Load(void* field, const Json& data, LoadContext& ctx) const = 0;
  virtual Json Save(const void* field) const = 0;
  virtual void Copy(void* dst, const void* src, const CloneMap& map) const = 0;
  /// What the data must look like, for error messages ("a number", "a list of 3-vectors").
  virtual std::string Expected() const = 0;
};

/// The codec of a field type; defined in Codecs.h.
template <class T>
const Codec& CodecOf();

struct TypeInfo;
/// The description of T, built on first use.
template <class T>
const TypeInfo& TypeOf();

/// One described field (or property, when it is reached through a getter and a setter).
struct FieldInfo {
  std::string name;
  const Codec* codec = nullptr;
  std::function<void*(void* self)> address;  // null for a property
  std::function<Json(const void* self)> get;
  std::function<void(void* self, const Json&, LoadContext&)> set;  // null when read-only
  bool serialized = true;  // read from data files and copied into template copies

  bool isProperty() const { return !address; }
  Json Read(const void* self) const;
  void Write(void* self, const Json& value, LoadContext& ctx) const;
};

/// The kinds an argument of a described operation can have.
enum class ParamKind { Bool, Int, Float, String, Enum, Other };

/// One described operation.
struct MethodInfo {
  std::string name;
  std::vector<ParamKind> params;
  bool returnsValue = false;
  std::function<Json(void* self, std::span<const Json> args)> invoke;  // throws DataError

  /// Operations with no argument or one simple argument can be bound to buttons in data.
  bool bindable() const;
};

/// What the engine knows about a component or record type.
struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool isComponent = false;
  uint32_t hooks = 0;
  Component* (*create)() = nullptr;
  bool (*isInstance)(const Component*) = nullptr;

  /// Looks in this type, then in its bases.
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  bool Is(const TypeInfo& other) const;
  /// Calls f for each field, the bases' fields first.
  void ForEachField(const std::function<void(const FieldInfo&)>& f) const;
};

/// The name of a type without its namespace, as data files and the console write it.
std::string DemangledTypeName(const char* mangled);

/// Converts an argument given as JSON (a number, a boolean, or a string as typed on the console).
template <class A>
A ArgFromJson(const Json& j);
template <>
bool ArgFromJson<bool>(const Json& j);
template <>
int ArgFromJson<int>(const Json& j);
template <>
float ArgFromJson<float>(const Json& j);
template <>
std::string ArgFromJson<std::string>(const Json& j);

template <class A>
constexpr ParamKind ParamKindOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ParamKind::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ParamKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ParamKind::Float;
  else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
    return ParamKind::String;
  else if constexpr (std::is_enum_v<D>)
    return ParamKind::Enum;
  else
    return ParamKind::Other;
}

template <class A>
std::decay_t<A> ArgAs(const Json& j) {
  using D = std::decay_t<A>;
  if constexpr (std::is_enum_v<D>)
    return static_cast<D>(ArgFromJson<int>(j));
  else if constexpr (std::is_same_v<D, std::string_view>)
    return D{};  // not supported
  else
    return ArgFromJson<D>(j);
}

/// Builds the TypeInfo of T; handed to T::Describe.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A field reached through a member pointer (of T or of one of its bases).
  template <class C, class M>
  FieldInfo& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.codec = &CodecOf<M>();
    f.address = [member](void* self) -> void* { return &(Self<C>(self)->*member); };
    info_.fields.push_back(std::move(f));
    return info_.fields.back();
  }

  /// A read-only value computed by a getter; shown by the console, not stored in data.
  template <class C, class R>
  FieldInfo& Property(const char* name, R (C::*getter)() const) {
    using V = std::decay_t<R>;
    FieldInfo f;
    f.name = name;
    f.codec = &CodecOf<V>();
    f.serialized = false;
    f.get = [getter](const void* self) {
      V v = (Self<C>(const_cast<void*>(self))->*getter)();
      return CodecOf<V>().Save(&v);
    };
    info_.fields.push_back(std::move(f));
    return info_.fields.back();
  }

  /// A value reached through a getter and a setter. Serialized properties are read from data
  /// and copied into template copies through the setter.
  template <class C, class R, class S>
  FieldInfo& Property(const char* name, R (C::*getter)() const, void (C::*setter)(S),
                      bool serialized = false) {
    FieldInfo& f = Property(name, getter);
    using V = std::decay_t<S>;
    f.serialized = serialized;
    f.set = [setter](void* self, const Json& j, LoadContext& ctx) {
      V v{};
      CodecOf<V>().Load(&v, j, ctx);
      (Self<C>(self)->*setter)(v);
    };
    return f;
  }

  /// A public operation, callable from the console and, when bindable, from data.
  template <class C, class R, class... Args>
  MethodInfo& Method(const char* name, R (C::*fn)(Args...)) {
    MethodInfo m;
    m.name = name;
    m.params = {ParamKindOf<Args>()...};
    m.returnsValue = !std::is_void_v<R>;
    m.invoke = [fn](void* self, std::span<const Json> args) -> Json {
      if (args.size() != sizeof...(Args)) {
        throw DataError("takes " + std::to_string(sizeof...(Args)) + " argument" +
                        (sizeof...(Args) == 1 ? "" : "s") + ", got " + std::to_string(args.size()));
      }
      return Call(Self<C>(self), fn, args, std::index_sequence_for<Args...>{});
    };
    info_.methods.push_back(std::move(m));
    return info_.methods.back();
  }

  /// Makes the fields and operations of base type B part of this type.
  template <class B>
  void Inherit() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = &TypeOf<B>();
  }

 private:
  template <class C>
  static C* Self(void* self) {
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<C*>(static_cast<T*>(static_cast<Component*>(self)));
    } else {
      return static_cast<C*>(static_cast<T*>(self));
    }
  }

  template <class C, class R, class... Args, size_t... I>
  static Json Call(C* obj, R (C::*fn)(Args...), std::span<const Json> args,
                   std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      (obj->*fn)(ArgAs<Args>(args[I])...);
      return Json();
    } else {
      std::decay_t<R> r = (obj->*fn)(ArgAs<Args>(args[I])...);
      return CodecOf<std::decay_t<R>>().Save(&r);
    }
  }

  TypeInfo& info_;
};

template <class T>
concept Described = requires(TypeBuilder<T>& b) {
  T::Describe(b);
};

template <class T>
TypeInfo BuildTypeInfo() {
  TypeInfo info;
  info.name = DemangledTypeName(typeid(T).name());
  if constexpr (std::is_base_of_v<Component, T>) {
    info.isComponent = true;
    info.hooks = HookMaskOf<T>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.create = []() -> Component* { return new T(); };
    }
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if constexpr (!std::is_same_v<T, Component> && !std::is_same_v<T, Behaviour>) {
      if constexpr (std::is_base_of_v<Behaviour, T>)
        info.base = &TypeOf<Behaviour>();
      else
        info.base = &TypeOf<Component>();
    }
  }
  if constexpr (Described<T>) {
    TypeBuilder<T> b(info);
    T::Describe(b);
  }
  return info;
}

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = BuildTypeInfo<T>();
  return info;
}

/// The types that data files and the console can name.
class TypeRegistry {
 public:
  template <class T>
  void Register() {
    Add(TypeOf<T>());
  }
  void Add(const TypeInfo& type);
  /// The type with this name, or null.
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::unordered_map<std::string, const TypeInfo*> byName_;
};

/// Object-to-copy pairs while a template is copied; references into the original are redirected.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  Object* Map(Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

/// An operation bound in data or code: a button's click handler, an animation event.
struct BoundCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  Json arg;  // null when the operation takes no argument

  /// Calls the operation on the target's first component of that type. False (with a reason)
  /// when the target is gone or lacks the component.
  bool Invoke(std::string* error = nullptr) const;
};

}  // namespace nf

#include "platform/reflect/Codecs.h"
