#pragma once
// A scene: the owner of scene objects, their tag index, their hook lists, their removals and
// their timed routines. The running scene is driven by the application's frame; a template
// store is a scene that holds prototypes and never runs.

#include "platform/math/Math.h"
#include "platform/scene/EventChannel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Routine.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nf {

class Application;

class Scene {
 public:
  enum class Kind { Running, TemplateStore };

  Scene(Application& app, std::string name, Kind kind = Kind::Running);
  /// Removes every object; in a running scene their OnDisable and OnDestroy run first.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Application& app() const { return *app_; }
  bool running() const { return kind_ == Kind::Running; }

  /// A new empty object, finished at once: components added to it wake as they are added.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

  /// A copy of `original` and its descendants under `parent`, keeping the original's local pose.
  /// Awake and OnEnable of the copy have run when it returns; Start has not.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  /// A copy placed at a world position and rotation.
  GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  /// A copy of the component's object; answers the matching component of the copy.
  template <class T>
  requires std::is_base_of_v<Component, T> T& Instantiate(const T& original, const Vec3& position,
                                                          const Quat& rotation,
                                                          Transform* parent = nullptr) {
    CloneMap map;
    Clone(original.gameObject(), parent, &position, &rotation, map);
    return *static_cast<T*>(map.Map(const_cast<T*>(&original)));
  }
  template <class T>
  requires std::is_base_of_v<Component, T> T& Instantiate(const T& original,
                                                          Transform* parent = nullptr) {
    CloneMap map;
    Clone(original.gameObject(), parent, nullptr, nullptr, map);
    return *static_cast<T*>(map.Map(const_cast<T*>(&original)));
  }

  /// Removes the object and its descendants at the end of the frame, or `delay` seconds of game
  /// time later. Of several delayed requests the earliest wins.
  void Destroy(GameObject& object, float delay = 0);

  /// The first active, not removed object with the tag, in creation order; or null.
  GameObject* FindWithTag(std::string_view tag) const;
  /// All such objects in creation order (appended to `out`).
  void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  /// The object at a '/'-separated path of names from a top-level object, active or not.
  GameObject* Find(std::string_view path) const;
  /// The top-level objects in order.
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }

  RoutineScheduler& routines() { return routines_; }
  /// The scene's announcements: what happens in a run, heard by whoever subscribed.
  EventChannels& events() { return events_; }
  /// Raised whenever an object changes parent, so services that follow the hierarchy (physics
  /// bodies gather the colliders below them) know to look again.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  /// Raised whenever a part of an object (one with a parent) is removed on its own, so that
  /// what holds on to the parts of a figure knows when to check them again.
  uint64_t partRemovalVersion() const { return partRemovalVersion_; }

  /// For loaders: an object that does not wake until FinishBuilding.
  GameObject& NewUnbuilt(std::string name, Transform* parent,
                         const TypeInfo* transformType = nullptr);
  /// For loaders: a copy that does not wake until FinishBuilding.
  GameObject& CloneUnbuilt(const GameObject& original, Transform* parent, CloneMap& map);
  /// Marks the tree finished and, in a running scene, runs Awake and OnEnable in creation order.
  void FinishBuilding(GameObject& root);
  /// Adds a component to an unbuilt object without waking it.
  Component& AddUnbuilt(GameObject& object, const TypeInfo& type);

  // The phases of a frame, in the order Application::RunFrame calls them.
  /// Start of every behaviour that became active and has not started yet.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunRoutines() { routines_.ResumeDue(); }
  void RunLateUpdate();
  /// Carries out due delayed removals and every removal asked for so far.
  void FlushRemovals();
  /// Removes every object now, with their hooks (a scene being unloaded).
  void Clear();

  /// The template path that a prototype root was loaded from (template stores only).
  void SetTemplatePath(const GameObject& root, std::string path);
  const std::string* TemplatePathOf(const GameObject& root) const;

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;

  GameObject& Clone(const GameObject& original, Transform* parent, const Vec3* position,
                    const Quat* rotation, CloneMap& map);
  GameObject& CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                        std::vector<std::pair<const Component*, Component*>>& pairs);
  void Register(Component& c);
  void Wake(Component& c);
  void Sleep(Component& c);
  void WakeTree(GameObject& object);
  /// Recomputes activeInHierarchy below `object`, waking or sleeping components that changed.
  void PropagateActive(GameObject& object, bool hooks);
  void OnParentChanged(GameObject& object, Transform* oldParent);
  void IndexTag(GameObject& object);
  void UnindexTag(GameObject& object, const std::string& tag);
  void MarkRemoved(GameObject& object);
  void RunRemovalHooks(GameObject& object);
  void RemoveAll();

  Application* app_;
  std::string name_;
  Kind kind_;
  uint64_t nextSequence_ = 1;
  uint64_t hierarchyVersion_ = 0;
  uint64_t partRemovalVersion_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  std::vector<GameObject*> roots_;
  std::unordered_map<std::string, std::vector<GameObject*>> tags_;
  std::vector<Component*> fixedUpdates_, updates_, lateUpdates_;
  std::vector<Component*> pendingStarts_;
  std::vector<GameObject*> removals_;
  std::vector<GameObject*> delayed_;
  bool anyRemoved_ = false;
  std::unordered_map<const GameObject*, std::string> templatePaths_;
  RoutineScheduler routines_;
  EventChannels events_;
};

}  // namespace nf
