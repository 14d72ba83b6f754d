/*
 * Keeps an object's own flags and component list, and hands whatever reaches beyond the object,
 * such as the tag index, active state and waking, to its scene.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Scene.h"

namespace nf {

GameObject::GameObject(Scene& scene, std::string name, uint64_t sequence)
    : scene_(&scene), name_(std::move(name)), sequence_(sequence) {}

GameObject::~GameObject() {
  // Components go in reverse order, the transform last.
  while (!components_.empty())
    components_.pop_back();
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::exchange(tag_, std::move(tag));
  // The index files objects by tag, so the old tag is needed to take this one out.
  if (scene_->running()) {
    scene_->UnindexTag(*this, old);
    scene_->IndexTag(*this);
  }
}

void GameObject::SetLayer(int layer) {
  layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  // Until the object is built, flags spread without running hooks.
  scene_->PropagateActive(*this, built_);
}

Component* GameObject::FindComponent(std::string_view typeName) const {
  for (const auto& c : components_) {
    for (const TypeInfo* t = &c->type(); t; t = t->base)
      if (t->name == typeName) return c.get();
  }
  return nullptr;
}

Component& GameObject::AddComponent(const TypeInfo& type) {
  Component& c = scene_->AddUnbuilt(*this, type);
  scene_->Wake(c);
  return c;
}

}  // namespace nf
