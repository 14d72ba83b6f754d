/*
 * Turns each object's local position, rotation and scale into a world pose on demand, and edits
 * the tree of parents and children. Local writes mark cached world poses stale downwards; reads
 * rebuild them upwards, parents first, so a write does no matrix work. World setters convert into
 * the parent's space, because only local values last. Reparenting finishes by telling the scene
 * which parent was left. Storage comes from one mutex-guarded pool shared by the program.
 */
#include "platform/scene/Transform.h"

#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>

namespace nf {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer watches each transform on its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Blocks of transform-sized slots, each on a cache line of its own, handed out from a list of
// free ones (the last freed first, so a figure made after one was removed takes its places).
// The blocks stay until the program ends.
class TransformPool {
 public:
  static constexpr size_t kLine = 64;
  // Rounds up to whole cache lines: a 200-byte object would take (200 + 63) / 64 * 64 = 256 bytes.
  static constexpr size_t kSlot = (sizeof(Transform) + kLine - 1) / kLine * kLine;
  static constexpr size_t kPerBlock = 256;

  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_) Grow();
    FreeSlot* slot = free_;
    free_ = slot->next;
    return slot;
  }
  // The object must already be destroyed, since the list link overwrites the first bytes of its
  // slot.
  void Give(void* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* slot = static_cast<FreeSlot*>(p);
    slot->next = free_;
    free_ = slot;
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  // Runs with the mutex held by Take and the free list empty.
  void Grow() {
    auto* block =
        static_cast<std::byte*>(::operator new (kSlot* kPerBlock, std::align_val_t{kLine}));
    blocks_.push_back(block);
    // Pushed last to first, so that the slots are handed out in address order.
    for (size_t i = kPerBlock; i-- > 0;) {
      auto* slot = reinterpret_cast<FreeSlot*>(block + i * kSlot);
      slot->next = free_;
      free_ = slot;
    }
  }
  std::mutex mutex_;
  FreeSlot* free_ = nullptr;
  std::vector<std::byte*> blocks_;
};

TransformPool& Pool() {
  static TransformPool* pool = new TransformPool;  // outlives every static that holds transforms
  return *pool;
}

}  // namespace

void* Transform::operator new(size_t size) {
  if (!kPooled || size != sizeof(Transform)) return ::operator new(size);
  return Pool().Take();
}

void Transform::operator delete(void* p, size_t size) {
  // Must mirror the test in operator new, so that memory goes back to where it came from; a
  // derived class of another size uses the general heap.
  if (!kPooled || size != sizeof(Transform)) {
    ::operator delete(p);
    return;
  }
  Pool().Give(p);
}

void Transform::Describe(TypeBuilder<Transform>& b) {
  b.AfterWrite(NF_FIELD_AS(b, "localPosition", localPosition_), &Transform::MarkWorldDirty);
  b.AfterWrite(NF_FIELD_AS(b, "localRotation", localRotation_), &Transform::MarkWorldDirty);
  b.AfterWrite(NF_FIELD_AS(b, "localScale", localScale_), &Transform::MarkWorldDirty);
  b.Property("position", &Transform::position, &Transform::SetPosition);
  b.Property("rotation", &Transform::eulerAngles, &Transform::SetEulerAngles);
  b.Property("childCount", &Transform::childCount);
  NF_INTERNAL(b, parent_);
  NF_INTERNAL(b, children_);
  NF_INTERNAL(b, world_);
  NF_INTERNAL(b, worldRotation_);
  NF_INTERNAL(b, worldDirty_);
  NF_INTERNAL(b, keepsWorld_);
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkWorldDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  // Repeated products, as in Rotate, drift from unit length, and the matrix conversion expects a
  // unit quaternion.
  localRotation_ = glm::normalize(q);
  MarkWorldDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
  // Ten moves in a row with no read between them walk the subtree once at most.
  if (worldDirty_) return;
  worldDirty_ = true;
  for (Transform* child : children_)
    child->MarkWorldDirty();
}

// Const, yet it writes the cached fields, so threads reading poses of one tree at once need a lock
// of their own.
void Transform::RefreshWorld() const {
  if (!worldDirty_) return;
  // Applied right to left: with scale 2 and position 5 on x, a point at 1 lands at 2 * 1 + 5 = 7,
  // not at 12.
  const Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1), localScale_);
  if (parent_) {
    parent_->RefreshWorld();
    world_ = parent_->world_ * local;
    // Kept apart from the matrix, whose axes also carry scale.
    worldRotation_ = parent_->worldRotation_ * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  // Switched-off parts (a zombie's fire until it burns) keep nothing: their world pose is
  // worked out whenever asked, so a change above them need not visit them.
  worldDirty_ = !keepsWorld_;
}

Mat4 Transform::localToWorldMatrix() const {
  RefreshWorld();
  return world_;
}

Mat4 Transform::worldToLocalMatrix() const {
  // Inverted anew on each call; the inverse exists only while no scale from here up to the root is
  // zero.
  return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
  // Needs the parent's matrix only, so moving a leaf and reading it back does not rebuild its own.
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  RefreshWorld();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1));
}

void Transform::SetPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  MarkWorldDirty();
}

void Transform::SetRotation(const Quat& world) {
  // World is parent times local, so the parent's turn is taken off on the left: 120 degrees wanted
  // under a parent at 90, about the same axis, stores 30.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
  MarkWorldDirty();
}

void Transform::SetPositionAndRotation(const Vec3& world, const Quat& rotation) {
  SetPosition(world);
  SetRotation(rotation);
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // Closer than 1e-6 units there is no usable direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // The index counts places after the removal: moving A to 2 in A, B, C leaves B, C, then gives B,
  // C, A. Values out of range go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// An empty path answers this transform. The first live child with a matching name is taken without
// going back: if it lacks the next name, a later sibling of the same name is not tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : at->children_) {
      if (!child->gameObject().isRemoved() && child->gameObject().name() == name) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

// Counts a transform as its own child, which SetParent relies on to refuse moving one under
// itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Changes the links only; the caller must mark the world pose stale and tell the scene.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  // A transform cannot move under itself or its own descendants, nor into another scene.
  if (parent && (parent->IsChildOf(*this) || &parent->scene() != &scene())) return;
  // Read before the links change, while the old parent still defines the world pose.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  Transform* old = parent_;
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  MarkWorldDirty();
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    // Divides axis by axis: world scale 6 under a parent at 2 stores 3, and a parent axis at 0
    // stores 0 instead of dividing by it.
    localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0);
    MarkWorldDirty();
  }
  scene().OnParentChanged(gameObject(), old);
}

}  // namespace nf
