#pragma once
// Components and behaviours: what scene objects are made of, and the hooks the frame calls.

#include "platform/math/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace nf {

class Application;
class Collider;
class GameObject;
class Log;
class Random;
class Resources;
class Scene;
class Settings;
class Time;
class Transform;
struct TypeInfo;
template <class T>
class TypeBuilder;

/// Which per-frame hooks a component type overrides; only those types join the hook's list.
enum HookBits : uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
};

/// A part of a scene object. Hooks are public so that a type's overrides can be detected; the
/// scene calls them, game code does not.
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return *transform_; }
  Scene& scene() const;
  Application& app() const;
  const TypeInfo& type() const { return *type_; }

  // The engine's services, reached through the scene's application.
  Time& time() const;
  Random& random() const;
  Log& log() const;
  Settings& settings() const;
  Resources& resources() const;

  /// The first component of type T on this component's scene object, or null.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Starts a timed routine that ends with this scene object; its first step runs now.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  /// Ends the routines this component started.
  void StopAllRoutines();

  /// Copies of templates or objects in this component's scene (see Scene::Instantiate).
  GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr) const;
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr) const;
  /// Removes an object at the end of the frame, or `delay` seconds of game time later.
  void Destroy(GameObject& object, float delay = 0) const;
  /// The first active object with the tag, or null.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

  /// When the component was created, among all of its scene: a stable order for services.
  uint64_t creationOrder() const { return sequence_; }

  /// Whether the component can be switched off; plain components are always on.
  virtual bool enabled() const { return true; }
  /// On, and its scene object active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Runs once, when the scene object first becomes active (at creation for an active object).
  virtual void Awake() {}
  /// Runs each time the component becomes active and enabled.
  virtual void OnEnable() {}
  /// Runs once, before the component's first Update.
  virtual void Start() {}
  /// Runs at each fixed step, before the physics step.
  virtual void FixedUpdate() {}
  /// Runs once a frame.
  virtual void Update() {}
  /// Runs once a frame, after Update and the timed routines.
  virtual void LateUpdate() {}
  /// Runs each time the component stops being active and enabled.
  virtual void OnDisable() {}
  /// Runs when the component's scene object is removed, after OnDisable.
  virtual void OnDestroy() {}
  /// Runs when another volume starts to overlap one of this object's trigger volumes.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  /// Runs when that overlap ends.
  virtual void OnTriggerExit(Collider& other) { (void)other; }

 protected:
  Component() = default;

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's, kept here: behaviours ask for it all the time
  const TypeInfo* type_ = nullptr;
  uint64_t sequence_ = 0;  // creation order within the scene
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

/// A component with an enabled flag.
class Behaviour : public Component {
 public:
  bool enabled() const override { return enabled_; }
  /// Switches the behaviour on or off, running OnEnable or OnDisable as the state changes.
  void SetEnabled(bool enabled);

  static void Describe(TypeBuilder<Behaviour>& b);

 private:
  bool enabled_ = true;
};

/// The per-frame hooks that T overrides, found at compile time.
template <class T>
constexpr uint32_t HookMaskOf() {
  uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    mask |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
    mask |= kHookLateUpdate;
  return mask;
}

}  // namespace nf
