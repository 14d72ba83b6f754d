#pragma once
// The base of everything that a Ref can point at, and the handle table behind Ref.

#include <cstdint>
#include <vector>

namespace nf {

/// An index into the handle table plus the generation of the slot; zero is null.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object;

/// The table that turns ObjectIds into live objects. A slot's generation rises each time it is
/// freed, so a stale id reads as null. It is the engine's one process-wide service: handles must
/// resolve without a context, like a pointer would.
class ObjectTable {
 public:
  static ObjectId Add(Object* object);
  static void Remove(ObjectId id);
  static Object* Get(ObjectId id) {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot> slots_;
  static std::vector<uint32_t> free_;
};

/// Scene objects and components derive from Object so that Refs can point at them.
class Object {
 public:
  virtual ~Object() { ObjectTable::Remove(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId objectId() const { return id_; }

 protected:
  Object() : id_(ObjectTable::Add(this)) {}

 private:
  ObjectId id_;
};

/// The one reference to an object or component that may be removed: reads as null once its
/// target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Object*>(target)->objectId() : ObjectId{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return static_cast<T*>(ObjectTable::Get(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace nf
