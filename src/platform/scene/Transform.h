#pragma once
// Position, rotation and scale of a scene object, and its place among parent and children.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nf {

template <class T>
class TypeBuilder;

class Transform : public Component {
 public:
  Transform() = default;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  /// The world scale, ignoring the skew that rotated non-uniform parents give.
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(const Vec3& world, const Quat& rotation);

  /// Unit vectors of the object's own axes in world space.
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  /// Turns the object so that its forward points at `target`.
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
  void Translate(const Vec3& worldOffset) { SetPosition(position() + worldOffset); }
  void Rotate(const Vec3& localEulerDegrees) {
    SetLocalRotation(localRotation_ * QuatFromEuler(localEulerDegrees));
  }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  /// Moves this object under `parent` (null for the scene's top level), at the end of its
  /// children. With keepWorld the world pose stays; otherwise the local values stay.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  /// The child at `index` in order, or null when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  /// The descendant at a '/'-separated path of names, or null.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  static void Describe(TypeBuilder<Transform>& b);

  // Transforms are walked as trees many times a frame: they come from blocks of their own, so
  // the parts of a figure lie side by side instead of among all the other components.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

 private:
  friend class Scene;
  friend class GameObject;
  void DetachFromParent();
  /// Forgets the world pose of this transform and of everything under it.
  void MarkWorldDirty();
  /// Brings the world pose up to date, and that of the parents it rests on.
  void RefreshWorld() const;

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_ = IdentityQuat();
  Vec3 localScale_{1, 1, 1};
  // The world pose, kept until a local value here or above changes: the parts of a figure
  // are asked for theirs many times a frame. A transform whose world pose is stale has stale
  // descendants too, so marking stops at one that already is; a transform whose object is
  // switched off keeps nothing (keepsWorld_ false) and is always stale, so marking never goes
  // below it. The flags sit beside the links that a marking walk reads with them.
  mutable bool worldDirty_ = true;
  bool keepsWorld_ = true;  // the object is active in the hierarchy; kept by the scene
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Mat4 world_{1};
  mutable Quat worldRotation_ = IdentityQuat();
};

}  // namespace nf
