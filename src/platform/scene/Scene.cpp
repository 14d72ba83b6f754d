/*
 * Builds, wakes, updates and removes a scene's objects. objects_ owns them, while the roots, the
 * tag index and the hook lists hold bare pointers. New objects and copies start unbuilt and go
 * through FinishBuilding, which in a running scene leads to Awake and OnEnable; Start follows from
 * pendingStarts_, and updates reach components that are both started and enabled. Destroy only
 * marks or schedules an object. FlushRemovals later runs the closing hooks, drops the bare
 * pointers and frees the memory, in that order.
 */
#include "platform/scene/Scene.h"

#include "platform/app/Application.h"

#include <algorithm>

namespace nf {

Scene::Scene(Application& app, std::string name, Kind kind)
    : app_(&app), name_(std::move(name)), kind_(kind), routines_(app.time()) {}

// Done in the body, while the members that OnDisable and OnDestroy may reach through the scene
// still exist.
Scene::~Scene() {
  RemoveAll();
}

// The object stays unbuilt, so Wake ignores its components until FinishBuilding. Its transform is
// made first and so takes slot 0 of the components, which CloneTree counts on.
GameObject& Scene::NewUnbuilt(std::string name, Transform* parent, const TypeInfo* transformType) {
  auto object =
      std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), nextSequence_++));
  GameObject& o = *object;
  objects_.push_back(std::move(object));
  const TypeInfo& tt = transformType ? *transformType : TypeOf<Transform>();
  o.transform_ = static_cast<Transform*>(&AddUnbuilt(o, tt));
  // AddUnbuilt copied object.transform_ while it was still null, so the transform has to be
  // pointed at itself here.
  o.transform_->transform_ = o.transform_;
  if (parent) {
    o.transform_->parent_ = parent;
    parent->children_.push_back(o.transform_);
    o.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    o.transform_->keepsWorld_ = o.activeInHierarchy_;
  } else {
    roots_.push_back(&o);
  }
  if (running()) IndexTag(o);
  return o;
}

Component& Scene::AddUnbuilt(GameObject& object, const TypeInfo& type) {
  Component* c = type.create();
  c->owner_ = &object;
  c->transform_ = object.transform_;
  c->type_ = &type;
  c->sequence_ = nextSequence_++;
  object.components_.emplace_back(c);
  Register(*c);
  return *c;
}

// Listing comes before Awake and Start; the Run methods skip the component until both started_ and
// enableCalled_ are set.
void Scene::Register(Component& c) {
  if (!running()) return;
  const uint32_t hooks = c.type_->hooks;
  if (hooks & kHookFixedUpdate) fixedUpdates_.push_back(&c);
  if (hooks & kHookUpdate) updates_.push_back(&c);
  if (hooks & kHookLateUpdate) lateUpdates_.push_back(&c);
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
  GameObject& o = NewUnbuilt(std::move(name), parent);
  FinishBuilding(o);
  return o;
}

// Makes the copies in pre-order, parent before children, and records each original with its copy
// in both `map` and `pairs`. No component fields are copied yet.
GameObject& Scene::CloneTree(const GameObject& original, Transform* parent, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
  GameObject& copy = NewUnbuilt(original.name_, parent, &original.transform_->type());
  copy.layer_ = original.layer_;
  copy.activeSelf_ = original.activeSelf_;
  if (original.tag_ != copy.tag_) copy.SetTag(original.tag_);
  map.Add(&original, &copy);
  map.Add(original.transform_, copy.transform_);
  pairs.emplace_back(original.transform_, copy.transform_);
  // Starts at 1 because NewUnbuilt has already made the transform, with the original's transform
  // type.
  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& from = *original.components_[i];
    Component& to = AddUnbuilt(copy, from.type());
    map.Add(&from, &to);
    pairs.emplace_back(&from, &to);
  }
  for (Transform* child : original.transform_->children_) {
    if (child->gameObject().removed_) continue;
    CloneTree(child->gameObject(), copy.transform_, map, pairs);
  }
  return copy;
}

GameObject& Scene::CloneUnbuilt(const GameObject& original, Transform* parent, CloneMap& map) {
  std::vector<std::pair<const Component*, Component*>> pairs;
  GameObject& copy = CloneTree(original, parent, map, pairs);
  // Fields are copied once the whole tree exists, so references inside it find their copies.
  for (const auto& [from, to] : pairs)
    CopyFields(from->type(), to, from, map);
  return copy;
}

// Placement is set before FinishBuilding, so Awake and OnEnable already see the copy where it was
// asked to be.
GameObject& Scene::Clone(const GameObject& original, Transform* parent, const Vec3* position,
                         const Quat* rotation, CloneMap& map) {
  GameObject& copy = CloneUnbuilt(original, parent, map);
  if (position) copy.transform_->SetPosition(*position);
  if (rotation) copy.transform_->SetRotation(*rotation);
  FinishBuilding(copy);
  return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  CloneMap map;
  return Clone(original, parent, nullptr, nullptr, map);
}

GameObject& Scene::Instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, Transform* parent) {
  CloneMap map;
  return Clone(original, parent, &position, &rotation, map);
}

// Works in two passes: the whole tree is marked built before any component wakes, so an Awake that
// switches on another object of the tree finds it ready. Children are pushed in reverse so that
// the first is popped first: a root A with children B and C, where B holds D, wakes as A, B, D, C.
void Scene::FinishBuilding(GameObject& root) {
  PropagateActive(root, false);
  // Pre-order over the tree is creation order: loaders and copies create it that way.
  std::vector<GameObject*> stack{&root};
  std::vector<GameObject*> order;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->built_ = true;
    order.push_back(o);
    const auto& kids = o->transform_->children_;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  if (!running()) return;
  for (GameObject* o : order)
    WakeTree(*o);
}

void Scene::WakeTree(GameObject& object) {
  // Index-based: Awake may add components to this object.
  for (size_t i = 0; i < object.components_.size(); ++i)
    Wake(*object.components_[i]);
}

// May be called again at any time: awoken_ lets Awake run once, and enableCalled_ pairs each
// OnEnable with one OnDisable. A component of an inactive object gets no Awake until the object
// becomes active.
void Scene::Wake(Component& c) {
  GameObject& o = *c.owner_;
  if (!running() || !o.built_ || !o.activeInHierarchy_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Awake may have switched the object or the component off.
  if (!c.enableCalled_ && c.enabled() && o.activeInHierarchy_) {
    c.enableCalled_ = true;
    c.OnEnable();
    if (!c.started_) pendingStarts_.push_back(&c);
  }
}

void Scene::Sleep(Component& c) {
  if (!c.enableCalled_) return;
  // Cleared before the calls below, so a hook that switches the component off again returns at
  // once instead of repeating OnDisable.
  c.enableCalled_ = false;
  // Services that hold on to a component for longer than a call (the interface's presses)
  // let go of it first.
  for (const auto& s : app_->systems())
    s->ComponentDisabled(c);
  c.OnDisable();
}

// With `hooks` the walk stops where the state did not change, since nothing below can differ;
// without them it visits the whole subtree, to settle the flags of freshly built objects. An
// object's hooks run before its children are updated, so an OnEnable may still see a child with
// its old activeInHierarchy.
void Scene::PropagateActive(GameObject& object, bool hooks) {
  const Transform* parent = object.transform_->parent_;
  const bool active = object.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  const bool changed = active != object.activeInHierarchy_;
  object.activeInHierarchy_ = active;
  object.transform_->keepsWorld_ = active;
  if (!active) object.transform_->worldDirty_ = true;  // see Transform::RefreshWorld
  if (changed && hooks) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
      if (active)
        Wake(*object.components_[i]);
      else
        Sleep(*object.components_[i]);
    }
  }
  if (changed || !hooks) {
    for (size_t i = 0; i < object.transform_->children_.size(); ++i)
      PropagateActive(object.transform_->children_[i]->gameObject(), hooks);
  }
}

// Expects parent_ to hold the new parent already. A null `oldParent` means the object is in
// roots_, and the erase relies on finding it there.
void Scene::OnParentChanged(GameObject& object, Transform* oldParent) {
  ++hierarchyVersion_;
  if (!oldParent) roots_.erase(std::find(roots_.begin(), roots_.end(), &object));
  if (!object.transform_->parent_) roots_.push_back(&object);
  PropagateActive(object, object.built_);
}

// A component switched on, off and on again before its Start is queued twice; started_ makes the
// second entry do nothing. One that is off when its turn comes leaves the queue, and Wake queues
// it again later.
void Scene::RunPendingStarts() {
  // Start may create objects whose Start must also run before their first Update.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStarts_);
    for (Component* c : batch) {
      if (c->started_ || !c->enableCalled_) continue;  // switched off meanwhile: waits for OnEnable
      c->started_ = true;
      c->Start();
    }
  }
}

void Scene::RunFixedUpdate() {
  // The count is fixed and the list indexed, because a hook may add components and so move the
  // vector's storage. Newcomers wait for the next pass.
  const size_t n = fixedUpdates_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = fixedUpdates_[i];
    if (c->started_ && c->enableCalled_) c->FixedUpdate();
  }
}

void Scene::RunUpdate() {
  const size_t n = updates_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updates_[i];
    if (c->started_ && c->enableCalled_) c->Update();
  }
}

void Scene::RunLateUpdate() {
  const size_t n = lateUpdates_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateUpdates_[i];
    if (c->started_ && c->enableCalled_) c->LateUpdate();
  }
}

// In a list with sequences 3, 9 and 14, an object with sequence 5 goes between 3 and 9.
void Scene::IndexTag(GameObject& object) {
  auto& list = tags_[object.tag_];
  // Objects keep creation order; a re-tagged old object goes back to its place.
  auto at = std::upper_bound(
      list.begin(), list.end(), &object,
      [](const GameObject* a, const GameObject* b) { return a->sequence_ < b->sequence_; });
  list.insert(at, &object);
}

void Scene::UnindexTag(GameObject& object, const std::string& tag) {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return;
  auto& list = it->second;
  // The list keeps creation order, so the object is found by its sequence; a copy re-tagged as
  // it is made sits at the end, and leaves without the list being walked.
  auto at = std::lower_bound(
      list.begin(), list.end(), &object,
      [](const GameObject* a, const GameObject* b) { return a->sequence_ < b->sequence_; });
  if (at != list.end() && *at == &object) list.erase(at);
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto it = tags_.find(std::string(tag));
  if (it == tags_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (!o->removed_ && o->activeInHierarchy_) return o;
  return nullptr;
}

// Appends to `out` without clearing it, so a caller that reuses the vector empties it first.
void Scene::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  auto it = tags_.find(std::string(tag));
  if (it == tags_.end()) return;
  for (GameObject* o : it->second)
    if (!o->removed_ && o->activeInHierarchy_) out.push_back(o);
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  FindGameObjectsWithTag(tag, out);
  return out;
}

// "Canvas/Panel/Title" is split into the root name "Canvas" and the rest "Panel/Title". When
// several roots share the name, the next is tried if the rest is not found below one. Inactive
// roots are matched too.
GameObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* root : roots_) {
    if (root->removed_ || root->name_ != first) continue;
    if (slash == std::string_view::npos) return root;
    if (Transform* t = root->transform_->Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void Scene::Destroy(GameObject& object, float delay) {
  if (object.removed_) return;
  if (delay <= 0) {
    MarkRemoved(object);
    return;
  }
  // The earliest request wins: a delay of 5 asked at time 10 gives 15, a delay of 2 asked at 11
  // lowers it to 13, and a later, longer one changes nothing. The infinity test keeps the object
  // in delayed_ only once.
  const double at = app_->time().timeExact() + delay;
  if (object.destroyAt_ == std::numeric_limits<double>::infinity()) delayed_.push_back(&object);
  object.destroyAt_ = std::min(object.destroyAt_, at);
}

// Flags the whole subtree, so searches skip it at once, but queues only its top object; the hooks
// reach the rest through RunRemovalHooks.
void Scene::MarkRemoved(GameObject& object) {
  if (object.removed_) return;
  removals_.push_back(&object);
  if (object.transform_->parent_) ++partRemovalVersion_;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->removed_ = true;
    for (Transform* child : o->transform_->children_)
      stack.push_back(&child->gameObject());
  }
  anyRemoved_ = true;
}

// Parents go before their children. A child destroyed before its parent in the same frame can be
// visited twice, but the cleared enableCalled_ and awoken_ keep its hooks from running again.
// OnDestroy goes only to components that had their Awake.
void Scene::RunRemovalHooks(GameObject& object) {
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    Sleep(c);
    if (c.awoken_) {
      c.awoken_ = false;
      c.OnDestroy();
    }
  }
  for (size_t i = 0; i < object.transform_->children_.size(); ++i)
    RunRemovalHooks(object.transform_->children_[i]->gameObject());
}

void Scene::FlushRemovals() {
  const double now = app_->time().timeExact();
  if (!delayed_.empty()) {
    for (GameObject* o : delayed_)
      if (!o->removed_ && now + kTimeEpsilon >= o->destroyAt_) MarkRemoved(*o);
  }
  if (!anyRemoved_) return;
  // OnDisable and OnDestroy may ask for more removals; run them until none are left.
  while (!removals_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(removals_);
    if (running())
      for (GameObject* o : batch)
        RunRemovalHooks(*o);
    for (GameObject* o : batch) {
      Transform* parent = o->transform_->parent_;
      // Only a surviving parent needs its child list mended; a removed one is freed along with it.
      if (parent && !parent->gameObject().removed_) {
        auto& kids = parent->children_;
        kids.erase(std::find(kids.begin(), kids.end(), o->transform_));
      }
    }
  }
  // These erasures read removed_ through bare pointers, so they must all come before objects_
  // frees the memory.
  auto gone = [](const Component* c) { return c->owner_->removed_; };
  std::erase_if(fixedUpdates_, gone);
  std::erase_if(updates_, gone);
  std::erase_if(lateUpdates_, gone);
  std::erase_if(pendingStarts_, gone);
  std::erase_if(delayed_, [](const GameObject* o) { return o->removed_; });
  std::erase_if(roots_, [](const GameObject* o) { return o->removed_; });
  for (auto& [tag, list] : tags_)
    std::erase_if(list, [](const GameObject* o) { return o->removed_; });
  if (!templatePaths_.empty())
    std::erase_if(templatePaths_, [](const auto& entry) { return entry.first->removed_; });
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->removed_; });
  anyRemoved_ = false;
  // Comes after the objects are freed, because only then does a routine's owner Ref read as null.
  routines_.DropOrphans();
}

void Scene::Clear() {
  RemoveAll();
}

// Each round removes the present roots, and OnDestroy may create new ones for the next round. The
// limit of 8 ends the loop even if every round leaves more behind.
void Scene::RemoveAll() {
  routines_.Clear();
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    for (GameObject* root : std::vector<GameObject*>(roots_))
      MarkRemoved(*root);
    FlushRemovals();
  }
  // Whatever OnDestroy kept creating goes without its hooks.
  roots_.clear();
  objects_.clear();
}

void Scene::SetTemplatePath(const GameObject& root, std::string path) {
  templatePaths_[&root] = std::move(path);
}

const std::string* Scene::TemplatePathOf(const GameObject& root) const {
  auto it = templatePaths_.find(&root);
  return it == templatePaths_.end() ? nullptr : &it->second;
}

// Writes the form that scene files use for references. Text on Title below the root Canvas gives
// "@Canvas/Title:Text"; on Title below the root of the template Prefabs/Ui/Hud it gives
// "Prefabs/Ui/Hud@Title:Text". Null, or a target that is neither object nor component, gives "".
std::string ReferencePathOf(const Object* target) {
  const auto* component = dynamic_cast<const Component*>(target);
  const GameObject* object =
      component ? &component->gameObject() : dynamic_cast<const GameObject*>(target);
  if (!object) return "";
  std::string path;
  const Transform* t = &object->transform();
  for (; t->parent(); t = t->parent())
    path = "/" + t->gameObject().name() + path;
  const GameObject& root = t->gameObject();
  std::string out;
  if (const std::string* templatePath = root.scene().TemplatePathOf(root)) {
    // Inside a template, paths start below its root.
    out = *templatePath + (path.empty() ? "" : "@" + path.substr(1));
  } else {
    out = "@" + root.name() + path;
  }
  // A transform is written as its object alone, without a type, so both give the same path.
  if (component && component != &object->transform()) out += ":" + component->type().name;
  return out;
}

}  // namespace nf
