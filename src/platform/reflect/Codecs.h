#pragma once
// The field kinds that reflection knows: plain values, vectors, rotations, colours, enums,
// references, lists, records and bound operations.

#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/Reflect.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nf {

class GameObject;

/// A codec whose copy is plain assignment.
template <class T>
class ValueCodec : public Codec {
 public:
  void Copy(void* dst, const void* src, const CloneMap&) const override {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
  }
};

/// JSON for a float: the shortest decimal that reads back as the same float.
Json FloatJson(float v);

/// Codecs of the basic kinds, defined once in Codecs.cpp.
const Codec& BoolCodec();
const Codec& IntCodec();
const Codec& FloatCodec();
const Codec& StringCodec();
const Codec& Vec2Codec();
const Codec& Vec3Codec();
const Codec& QuatCodec();
const Codec& ColorCodec();
const Codec& BoundCallCodec();

/// The whole number a JSON number holds exactly (1 and 1.0 alike) when it fits a 32-bit
/// integer; none for anything else (1.5, 2147483648, a text).
std::optional<int32_t> WholeNumberOf(const Json& j);

/// The named values of E, from the `EnumNames(E)` declared next to E.
template <class E>
std::span<const EnumEntry> EnumNamesOf() {
  if constexpr (requires(E e) { EnumNames(e); }) {
    return EnumNames(E{});
  } else {
    return {};
  }
}

/// Whether the values of E combine as bits (E declares `bool EnumCombines(E)`), so that a sum
/// of them is a value too.
template <class E>
constexpr bool EnumCombinesBits() {
  return requires(E e) {
    EnumCombines(e);
  };
}

/// The value of E that data names, by name or number, or none when it names no value of E.
template <class E>
std::optional<E> EnumValueOf(const Json& j) {
  const std::span<const EnumEntry> names = EnumNamesOf<E>();
  if (j.is_string()) {
    for (const EnumEntry& e : names)
      if (j.get_ref<const std::string&>() == e.name) return static_cast<E>(e.value);
    return std::nullopt;
  }
  const std::optional<int32_t> n = WholeNumberOf(j);
  if (!n) return std::nullopt;
  if constexpr (EnumCombinesBits<E>()) {
    int32_t bits = 0;
    for (const EnumEntry& e : names)
      bits |= e.value;
    if (*n >= 0 && (*n & ~bits) == 0) return static_cast<E>(*n);
  } else {
    for (const EnumEntry& e : names)
      if (e.value == *n) return static_cast<E>(*n);
  }
  return std::nullopt;
}

/// "Directional (0), Point (1)": the values of an enumeration for messages.
std::string EnumValuesText(std::span<const EnumEntry> names);

/// An enumeration field: data gives one of its values by name or by number, and nothing else
/// (an out-of-range value would index past the tables the engine keeps per value).
template <class E>
class EnumCodec : public ValueCodec<E> {
  static_assert(
      requires(E e) { EnumNames(e); },
      "an enumeration used as a field needs EnumNames(E), the names of its values");

 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    const std::optional<E> value = EnumValueOf<E>(j);
    if (!value) ctx.FailExpected(*this, j);
    *static_cast<E*>(field) = *value;
  }
  Json Save(const void* field) const override {
    return static_cast<int>(*static_cast<const E*>(field));
  }
  std::string Expected() const override {
    return std::string(EnumCombinesBits<E>() ? "a combination (a sum) of " : "one of ") +
           EnumValuesText(EnumNamesOf<E>());
  }
};

/// The data form of an object reference: "@Path/To:Type" or a template's resource path.
std::string ReferencePathOf(const Object* target);

/// Finds what a reference names, as a component of type `wanted` (null: the object itself).
bool AssignReference(void* field, Object* found, std::string& error, const TypeInfo* wanted,
                     void (*store)(void* field, Object* value));

template <class T>
class RefCodec : public Codec {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    if (j.is_null()) {
      *static_cast<Ref<T>*>(field) = nullptr;
      return;
    }
    if (!j.is_string() || j.get<std::string>().empty()) ctx.FailExpected(*this, j);
    ctx.AddReference(j.get<std::string>(), field, &Assign);
  }
  Json Save(const void* field) const override {
    const T* target = static_cast<const Ref<T>*>(field)->get();
    if (!target) return nullptr;
    return ReferencePathOf(target);
  }
  bool Missing(const void* field) const override {
    return !static_cast<const Ref<T>*>(field)->get();
  }
  void Copy(void* dst, const void* src, const CloneMap& map) const override {
    T* original = static_cast<const Ref<T>*>(src)->get();
    *static_cast<Ref<T>*>(dst) = original ? static_cast<T*>(map.Map(original)) : nullptr;
  }
  std::string Expected() const override {
    return std::is_same_v<T, GameObject>
               ? "a reference (\"@Path/To/Object\" or a template path) or null"
               : "a reference to a " + TypeOf<T>().name + " or null";
  }

 private:
  static bool Assign(void* field, Object* found, std::string& error) {
    const TypeInfo* wanted = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) wanted = &TypeOf<T>();
    return AssignReference(field, found, error, wanted, [](void* f, Object* value) {
      *static_cast<Ref<T>*>(f) = static_cast<T*>(value);
    });
  }
};

template <class T>
class ListCodec : public Codec {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    if (!j.is_array()) ctx.FailExpected(*this, j);
    auto& list = *static_cast<std::vector<T>*>(field);
    // Sized first so that element addresses stay put for references resolved later.
    list.clear();
    list.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.PushField("[" + std::to_string(i) + "]");
      CodecOf<T>().Load(&list[i], j[i], ctx);
      ctx.PopField();
    }
  }
  Json Save(const void* field) const override {
    Json out = Json::array();
    for (const T& v : *static_cast<const std::vector<T>*>(field))
      out.push_back(CodecOf<T>().Save(&v));
    return out;
  }
  void Copy(void* dst, const void* src, const CloneMap& map) const override {
    const auto& from = *static_cast<const std::vector<T>*>(src);
    auto& to = *static_cast<std::vector<T>*>(dst);
    to.clear();
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i)
      CodecOf<T>().Copy(&to[i], &from[i], map);
  }
  std::string Expected() const override { return "a list of " + Strip(CodecOf<T>().Expected()); }
  const TypeInfo* record() const override { return CodecOf<T>().record(); }
  bool Missing(const void* field) const override {
    const auto& list = *static_cast<const std::vector<T>*>(field);
    if (list.empty()) return true;
    for (const T& v : list)
      if (CodecOf<T>().Missing(&v)) return true;
    return false;
  }
  std::string FindMissing(const void* field) const override {
    const auto& list = *static_cast<const std::vector<T>*>(field);
    for (size_t i = 0; i < list.size(); ++i)
      if (std::string inner = CodecOf<T>().FindMissing(&list[i]); !inner.empty())
        return "[" + std::to_string(i) + "]" + inner;
    return "";
  }

 private:
  static std::string Strip(std::string s) {
    if (s.rfind("a ", 0) == 0) return s.substr(2) + "s";
    return s;
  }
};

template <class T, size_t N>
class ArrayCodec : public Codec {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    if (!j.is_array() || j.size() != N) ctx.FailExpected(*this, j);
    auto& a = *static_cast<std::array<T, N>*>(field);
    for (size_t i = 0; i < N; ++i) {
      ctx.PushField("[" + std::to_string(i) + "]");
      CodecOf<T>().Load(&a[i], j[i], ctx);
      ctx.PopField();
    }
  }
  Json Save(const void* field) const override {
    Json out = Json::array();
    for (const T& v : *static_cast<const std::array<T, N>*>(field))
      out.push_back(CodecOf<T>().Save(&v));
    return out;
  }
  void Copy(void* dst, const void* src, const CloneMap& map) const override {
    for (size_t i = 0; i < N; ++i)
      CodecOf<T>().Copy(&(*static_cast<std::array<T, N>*>(dst))[i],
                        &(*static_cast<const std::array<T, N>*>(src))[i], map);
  }
  std::string Expected() const override {
    return "a list of exactly " + std::to_string(N) + " values";
  }
  const TypeInfo* record() const override { return CodecOf<T>().record(); }
};

/// Loads, saves and copies the described fields of a record or component.
void LoadFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx);
Json SaveFields(const TypeInfo& type, const void* self);
void CopyFields(const TypeInfo& type, void* dst, const void* src, const CloneMap& map);

/// A plain record (a struct with a Describe) held by value.
template <class T>
class RecordCodec : public Codec {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    if (!j.is_object()) ctx.FailExpected(*this, j);
    LoadFields(TypeOf<T>(), field, j, ctx);
  }
  Json Save(const void* field) const override { return SaveFields(TypeOf<T>(), field); }
  void Copy(void* dst, const void* src, const CloneMap& map) const override {
    CopyFields(TypeOf<T>(), dst, src, map);
  }
  std::string Expected() const override { return "a " + TypeOf<T>().name + " record {...}"; }
  const TypeInfo* record() const override { return &TypeOf<T>(); }
  std::string FindMissing(const void* field) const override {
    std::string inner = TypeOf<T>().FindMissing(field);
    return inner.empty() ? "" : "." + inner;
  }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

/// A type may bring its own codec with `static const Codec& DataCodec()`.
template <class T>
concept HasOwnCodec = requires {
  { T::DataCodec() } -> std::same_as<const Codec&>;
};

/// A shared resource (a material, a picture) is named by path in data through the codec its
/// type gives with `static const Codec& SharedCodec()`.
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

template <class T>
const Codec& CodecOf() {
  if constexpr (std::is_same_v<T, bool>)
    return BoolCodec();
  else if constexpr (std::is_same_v<T, int32_t>)
    return IntCodec();
  else if constexpr (std::is_same_v<T, float>)
    return FloatCodec();
  else if constexpr (std::is_same_v<T, std::string>)
    return StringCodec();
  else if constexpr (std::is_same_v<T, Vec2>)
    return Vec2Codec();
  else if constexpr (std::is_same_v<T, Vec3>)
    return Vec3Codec();
  else if constexpr (std::is_same_v<T, Quat>)
    return QuatCodec();
  else if constexpr (std::is_same_v<T, Color>)
    return ColorCodec();
  else if constexpr (std::is_same_v<T, BoundCall>)
    return BoundCallCodec();
  else if constexpr (HasOwnCodec<T>)
    return T::DataCodec();
  else if constexpr (IsShared<T>::value)
    return T::element_type::SharedCodec();
  else if constexpr (std::is_enum_v<T>) {
    static const EnumCodec<T> codec;
    return codec;
  } else if constexpr (IsRef<T>::value) {
    static const RefCodec<std::remove_pointer_t<decltype(T().get())>> codec;
    return codec;
  } else if constexpr (IsVector<T>::value) {
    static const ListCodec<typename T::value_type> codec;
    return codec;
  } else if constexpr (IsArray<T>::value) {
    static const ArrayCodec<typename T::value_type, std::tuple_size_v<T>> codec;
    return codec;
  } else if constexpr (Described<T>) {
    static const RecordCodec<T> codec;
    return codec;
  } else {
    static_assert(sizeof(T) == 0,
                  "no codec for this field type: describe it or give it DataCodec()");
  }
}

}  // namespace nf
