/*
 * Forwards a component's requests to its surroundings: the owner leads to its scene, the scene to
 * the application, and the application to services such as time and log. Nothing is looked up in
 * advance, so these calls need owner_ to be set first. Behaviour adds a switch whose changes are
 * passed on to the scene.
 */
#include "platform/scene/Component.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace nf {

Scene& Component::scene() const {
  return owner_->scene();
}
Application& Component::app() const {
  return owner_->scene().app();
}
Time& Component::time() const {
  return app().time();
}
Random& Component::random() const {
  return app().random();
}
Log& Component::log() const {
  return app().log();
}
Settings& Component::settings() const {
  return app().settings();
}
Resources& Component::resources() const {
  return app().resources();
}

RoutineId Component::StartRoutine(Routine routine) {
  // The owner bounds the routine's life, while the object id lets StopAllRoutines pick out this
  // component's routines among the owner's.
  return scene().routines().Start(*owner_, std::move(routine), objectId());
}
void Component::StopRoutine(RoutineId id) {
  scene().routines().Stop(id);
}
void Component::StopAllRoutines() {
  scene().routines().StopStartedBy(objectId());
}

GameObject& Component::Instantiate(const GameObject& original, const Vec3& position,
                                   const Quat& rotation, Transform* parent) const {
  return scene().Instantiate(original, position, rotation, parent);
}
GameObject& Component::Instantiate(const GameObject& original, Transform* parent) const {
  return scene().Instantiate(original, parent);
}
void Component::Destroy(GameObject& object, float delay) const {
  // Goes through the object's own scene, which need not be this component's.
  object.scene().Destroy(object, delay);
}
GameObject* Component::FindWithTag(std::string_view tag) const {
  return scene().FindWithTag(tag);
}
std::vector<GameObject*> Component::FindGameObjectsWithTag(std::string_view tag) const {
  return scene().FindGameObjectsWithTag(tag);
}

bool Component::isActiveAndEnabled() const {
  return enabled() && owner_->activeInHierarchy();
}

void Behaviour::Describe(TypeBuilder<Behaviour>& b) {
  b.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled, true);
  NF_INTERNAL(b, enabled_);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // Stored before the scene is told, so that enabled() already gives the new state during Wake or
  // Sleep.
  enabled_ = enabled;
  Scene& s = scene();
  if (enabled)
    s.Wake(*this);
  else
    s.Sleep(*this);
}

}  // namespace nf
