#pragma once
// Reflection: each type describes its fields and operations once, and that description drives
// data files, template copies and the console.
//
//   static void Describe(TypeBuilder<WaveSpawner>& b) {
//     NF_FIELD(b, spawnRate);
//     NF_FIELD(b, spawnPos).Required();
//     NF_STATE(b, gameLogic);
//     b.Method("SpawnWave", &WaveSpawner::SpawnWave);
//   }
//
// Every data member of a described type is named in its Describe, as a field (data), as state
// (found or computed at run time: the console reads it, data does not set it) or as internal;
// a member left out is reported by `TypeInfo::layoutProblem`, which a test checks for every
// registered type.

#include "platform/scene/Component.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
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
  /// The record type this codec loads (itself or as the elements of a list), or null.
  virtual const TypeInfo* record() const { return nullptr; }
  /// Whether a reference (or a list of them) names nothing: null, empty, or holding a null.
  virtual bool Missing(const void* field) const {
    (void)field;
    return false;
  }
  /// Inside a record or a list of records: the path of the first required reference that names
  /// nothing (".item", "[2].item"), or "".
  virtual std::string FindMissing(const void* field) const {
    (void)field;
    return "";
  }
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
  bool required = false;   // a reference (or list of them) that must name something once loaded
  // Runs on the object after data, the console or a template copy wrote the member directly.
  std::function<void(void* self)> written;

  /// Marks a reference field, or a list of references, that the behaviour cannot work without:
  /// a load that leaves it null or empty fails.
  FieldInfo& Required() {
    required = true;
    return *this;
  }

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
  /// Names the bytes of the type that no field, state or internal member covers: a member
  /// that its Describe forgot. Empty when every member is described.
  std::string layoutProblem;

  /// Looks in this type, then in its bases.
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  bool Is(const TypeInfo& other) const;
  /// Calls f for each field, the bases' fields first.
  void ForEachField(const std::function<void(const FieldInfo&)>& f) const;
  /// The first required reference of an object of this type that names nothing, as a field
  /// path ("spawnPos", "itemsDrop[1].item"), or "".
  std::string FindMissing(const void* self) const;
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

/// Where a class derived from B may place its first member: B's size without its tail padding,
/// which the compiler may hand to the derived class's members.
template <class B>
size_t DataSizeOf() {
  if constexpr (std::is_abstract_v<B>) {
    return sizeof(B);
  } else {
    struct Tail : B {
      char next;
    };
    Tail probe;
    return static_cast<size_t>(reinterpret_cast<const char*>(&probe.next) -
                               reinterpret_cast<const char*>(static_cast<const B*>(&probe)));
  }
}

/// A described member's place in its object, for the check that none was forgotten.
struct MemberSpan {
  const char* name;
  size_t offset, size, align;
};

/// The bytes of [begin, end) of an object of `objectSize` and `objectAlign` that no span covers
/// and that are not padding, as a message naming the neighbouring members; empty when none.
/// `written` tells which bytes the constructor wrote (so are members, whatever their alignment).
std::string FindUndescribedBytes(std::vector<MemberSpan> spans, size_t begin, size_t objectSize,
                                 size_t objectAlign, const std::vector<bool>& written);

/// Builds the TypeInfo of T; handed to T::Describe.
template <class T>
class TypeBuilder {
 public:
  using Type = T;

  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A field reached through a member pointer (of T or of one of its bases): read from data,
  /// copied into template copies and shown by the console. See NF_FIELD.
  template <class C, class M>
  FieldInfo& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.codec = &CodecOf<M>();
    f.address = [member](void* self) -> void* { return &(Self<C>(self)->*member); };
    Track(name, member);
    info_.fields.push_back(std::move(f));
    return info_.fields.back();
  }

  /// Has `hook` run on the object each time `field`'s member is written directly (by data, the
  /// console or a template copy): for a member that a cache of the object depends on.
  template <class C>
  void AfterWrite(FieldInfo& field, void (C::*hook)()) {
    static_assert(std::is_base_of_v<C, T>);
    field.written = [hook](void* self) { (Self<C>(self)->*hook)(); };
  }

  /// A member found or computed at run time: the console reads and writes it, data files do
  /// not set it and template copies do not copy it. See NF_STATE.
  template <class C, class M>
  FieldInfo& State(const char* name, M C::*member) {
    FieldInfo& f = Field(name, member);
    f.serialized = false;
    return f;
  }

  /// A member that is no business of data or the console (caches, handles, bookkeeping);
  /// named so that the check for forgotten members knows it. See NF_INTERNAL.
  template <class C, class M>
  void Internal(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    Track(name, member);
  }

  /// A second base class of T that is no described type (an interface), so its bytes are no
  /// forgotten member.
  template <class B>
  void OtherBase() {
    static_assert(std::is_base_of_v<B, T>);
    tracked_.push_back({"(base)", sizeof(B), alignof(B),
                        [](const T& self) -> const void* { return static_cast<const B*>(&self); }});
  }

  /// Where the members of T itself may begin: after the base's own bytes.
  void SetBaseSize(size_t size) { baseSize_ = size; }

  /// The members that Describe did not name, or "" (see TypeInfo::layoutProblem).
  std::string CheckLayout() const {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
      return "";
    } else {
      std::vector<bool> written(sizeof(T), false);
      std::vector<MemberSpan> spans;
      for (unsigned char fill : {0x00, 0xA5}) {
        auto* buffer =
            static_cast<unsigned char*>(::operator new(sizeof(T), std::align_val_t(alignof(T))));
        std::memset(buffer, fill, sizeof(T));
        T* probe = ::new (buffer) T;  // default-initialised, so padding keeps the fill
        for (size_t i = 0; i < sizeof(T); ++i)
          if (buffer[i] != fill) written[i] = true;
        if (spans.empty()) {
          for (const Tracked& m : tracked_) {
            const auto* at = static_cast<const unsigned char*>(m.locate(*probe));
            spans.push_back({m.name, static_cast<size_t>(at - buffer), m.size, m.align});
          }
        }
        probe->~T();
        ::operator delete(buffer, std::align_val_t(alignof(T)));
      }
      return FindUndescribedBytes(std::move(spans), baseSize_, sizeof(T), alignof(T), written);
    }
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
    baseSize_ = DataSizeOf<B>();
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

  struct Tracked {
    const char* name;
    size_t size, align;
    std::function<const void*(const T&)> locate;
  };

  template <class C, class M>
  void Track(const char* name, M C::*member) {
    tracked_.push_back({name, sizeof(M), alignof(M), [member](const T& self) -> const void* {
                          return &(static_cast<const C&>(self).*member);
                        }});
  }

  TypeInfo& info_;
  std::vector<Tracked> tracked_;
  size_t baseSize_ = 0;
};

/// Describes a member under its own name: NF_FIELD(b, spawnRate) is
/// b.Field("spawnRate", &WaveSpawner::spawnRate).
#define NF_FIELD(b, member) (b).Field(#member, &std::remove_reference_t<decltype(b)>::Type::member)
/// Describes a member whose name in data differs: NF_FIELD_AS(b, "lightType", type).
#define NF_FIELD_AS(b, name, member) \
  (b).Field(name, &std::remove_reference_t<decltype(b)>::Type::member)
/// Describes run-time state under its own name (see TypeBuilder::State).
#define NF_STATE(b, member) (b).State(#member, &std::remove_reference_t<decltype(b)>::Type::member)
/// Names an internal member (see TypeBuilder::Internal).
#define NF_INTERNAL(b, member) \
  (b).Internal(#member, &std::remove_reference_t<decltype(b)>::Type::member)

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
    if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<T, Behaviour>)
      b.SetBaseSize(DataSizeOf<Behaviour>());
    else if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>)
      b.SetBaseSize(DataSizeOf<Component>());
    T::Describe(b);
    info.layoutProblem = b.CheckLayout();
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
  /// Instead of a fixed target: the scene object with this tag, found at each call. Templates
  /// shared by several scenes (an interface placed in every map) reach the scene's own objects
  /// this way.
  std::string targetTag = {};

  /// Calls the operation on the target's first component of that type; a tagged target is
  /// looked for in `scene`. False (with a reason) when the target is gone or lacks the
  /// component.
  bool Invoke(std::string* error = nullptr, const Scene* scene = nullptr) const;
};

}  // namespace nf

#include "platform/reflect/Codecs.h"
