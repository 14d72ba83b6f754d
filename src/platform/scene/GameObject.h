#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and its components.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  /// Changes the tag and keeps the scene's tag index in step.
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object; components get OnEnable / OnDisable as their state changes.
  void SetActive(bool active);
  /// True once Destroy has been asked for; the object lives to the end of the frame but is
  /// skipped by searches.
  bool isRemoved() const { return removed_; }

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }
  uint64_t sequence() const { return sequence_; }

  /// The components in order; the transform is the first.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  /// This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  /// This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  /// The first component whose type is, or derives from, the type of that name.
  Component* FindComponent(std::string_view typeName) const;

  /// Adds a component; on an active object of a running scene its Awake and OnEnable run now.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(TypeOf<T>()));
  }
  Component& AddComponent(const TypeInfo& type);

 private:
  friend class Scene;
  friend class Transform;
  GameObject(Scene& scene, std::string name, uint64_t sequence);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool removed_ = false;
  bool built_ = false;  // false while a loader or a copy is still filling it in
  uint64_t sequence_;
  double destroyAt_ = std::numeric_limits<double>::infinity();
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace nf
