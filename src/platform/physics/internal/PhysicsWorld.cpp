/*
 * Mirrors colliders and rigid bodies into Bullet objects, steps them, and answers ray and sphere
 * queries. Registering and unregistering mostly mark work as due; UpdateStructure, run at the
 * start of a step or query, assigns colliders to bodies and then rebuilds dirty shapes, in that
 * order. A BodyProxy stands for one Bullet object: either a rigid body with its merged colliders,
 * or a lone collider that is static, a trigger or a triangle mesh. Step pushes component changes
 * into Bullet, simulates, copies poses back to the transforms, and only then compares trigger
 * pairs with the last step's and calls handlers.
 */
#include "platform/physics/internal/PhysicsWorld.h"

#include "platform/physics/internal/ShapeQueries.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

btTransform Pose(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

// Where a collider's shape sits in the world, and the world scale it is built at.
struct ColliderPlacement {
  Vec3 position, scale;
  Quat rotation;
};
// The centre is scaled first and rotated after: centre (1, 0, 0) at scale 2 on an object turned 90
// degrees about z lies at (0, 2, 0) from the object's origin.
ColliderPlacement PlacementOf(const Collider& c) {
  const Transform& t = c.transform();
  ColliderPlacement out;
  out.scale = t.lossyScale();
  out.rotation = t.rotation();
  out.position = t.position() + out.rotation * (c.center * out.scale);
  return out;
}

// A collider on its body's own object, centred on it, is the body's shape as it stands.
bool SitsOnBodyOrigin(const Collider& c, const Rigidbody& rb) {
  return &c.gameObject() == &rb.gameObject() && c.center == Vec3(0, 0, 0);
}

// Where a collider sits on its body, in the body's object's frame. On the body's own object
// that is its centre alone, worked out the same way every time so that an unchanged collider
// never looks moved.
btTransform OffsetOnBody(const Collider& c, const Rigidbody& rb, const Vec3& bodyPosition,
                         const Quat& bodyRotation, const ColliderPlacement& at) {
  if (&c.gameObject() == &rb.gameObject())
    return btTransform(btQuaternion::getIdentity(), ToBt(c.center * at.scale));
  // Both poses are in world space, so the body's inverse takes the collider's pose into the body's
  // frame. Scale is left out because MakeShape already builds the shape at world scale.
  return Pose(bodyPosition, bodyRotation).inverse() * Pose(at.position, at.rotation);
}

// A proxy must have either its rigidbody or its lone collider set; with neither, this would follow
// a null pointer.
GameObject& OwnerOf(const BodyProxy& p) {
  return p.rigidbody ? p.rigidbody->gameObject() : p.lone->gameObject();
}

// Whether a query on `mask` sees this broadphase entry: its layer is on the mask and its object
// is not on its way out. The world's own layer matrix plays no part in queries.
bool Visible(const btBroadphaseProxy* proxy, uint32_t mask) {
  // The filter group is the single layer bit that AddToWorld gave the object, so one bitwise test
  // against the mask is enough.
  if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto* p = static_cast<const BodyProxy*>(object->getUserPointer());
  return p && !OwnerOf(*p).isRemoved();
}

}  // namespace

// Each Bullet part is handed raw pointers to the ones made before it, so this order of creation
// matters.
PhysicsWorld::PhysicsWorld(Application& app) : app_(app) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  pairCache_ = std::make_unique<IndexedPairCache>();
  broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(btVector3(0, -9.81f, 0));
  // Boxes of resting and static objects are refreshed only when they move (see the syncs).
  world_->setForceUpdateAllAabbs(false);
}

// Colliders and bodies are not owned here and may outlive the world, so their pointers into it are
// cleared before the proxies go.
PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    if (!c) continue;
    c->world_ = nullptr;
    c->proxy_ = nullptr;
    c->attached_ = nullptr;
  }
  // Unlike colliders_, this list has no null entries, since Unregister fills a freed place with
  // the last body.
  for (Rigidbody* rb : bodies_) {
    rb->world_ = nullptr;
    rb->proxy_ = nullptr;
  }
  // Bullet's world holds raw pointers to the objects, so they must leave it before their proxies
  // free them.
  for (auto& p : proxies_)
    RemoveFromWorld(*p);
  proxies_.clear();
}

// Registering twice does nothing. The collider gets no Bullet object yet: Reassign decides at the
// next step or query whether it joins a body or needs its own.
void PhysicsWorld::Register(Collider& c) {
  if (c.world_) return;
  c.world_ = this;
  c.builtTrigger_ = c.isTrigger;
  c.slot_ = colliders_.size();
  colliders_.push_back(&c);
  structureDirty_ = true;
}

// The collider's place becomes a null hole instead of being closed up, so the slot_ of other
// colliders stays right until CompactColliders renumbers them.
void PhysicsWorld::Unregister(Collider& c) {
  if (c.world_ != this) return;
  colliders_[c.slot_] = nullptr;
  ++colliderHoles_;
  // This list also holds the body's triggers and triangle meshes, which are not among its
  // children, so it has to be cleared separately.
  if (Rigidbody* rb = c.attached_; rb && rb->proxy_) {
    auto& list = rb->proxy_->attached;
    std::replace(list.begin(), list.end(), &c, static_cast<Collider*>(nullptr));
  }
  if (BodyProxy* p = c.proxy_) {
    // A lone collider's object goes at once. A member only leaves a gap in its body's list, and
    // the body's shape is rebuilt later.
    if (p->lone == &c) {
      DestroyProxy(p);
    } else {
      // Keep the compound's child indices meaningful until the body is rebuilt.
      std::replace(p->children.begin(), p->children.end(), &c, static_cast<Collider*>(nullptr));
      MarkDirty(*p);
    }
  }
  c.world_ = nullptr;
  c.proxy_ = nullptr;
  c.attached_ = nullptr;
  // This makes Reassign run before any rebuild, and it swaps the list with the null entry for a
  // fresh one. RebuildShape and SyncBody follow the child pointers without a null test and rely on
  // that.
  structureDirty_ = true;
}

// The proxy exists from here on, but the Bullet body is made only by RebuildShape. Velocities set
// in between wait in the component.
void PhysicsWorld::Register(Rigidbody& rb) {
  if (rb.world_) return;
  rb.world_ = this;
  rb.slot_ = bodies_.size();
  bodies_.push_back(&rb);
  BodyProxy& p = NewProxy();
  p.rigidbody = &rb;
  rb.proxy_ = &p;
  structureDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
  if (rb.world_ != this) return;
  // The last body fills the freed place and takes over its slot number. When rb is itself the
  // last, the two assignments change nothing and the pop removes it.
  bodies_[rb.slot_] = bodies_.back();
  bodies_[rb.slot_]->slot_ = rb.slot_;
  bodies_.pop_back();
  if (BodyProxy* p = rb.proxy_) {
    // A body switched on again later carries on at the speed it had.
    if (btRigidBody* b = p->body()) {
      rb.velocity_ = FromBt(b->getLinearVelocity());
      rb.angularVelocity_ = FromBt(b->getAngularVelocity());
    }
    // The proxy is about to be freed, and Reassign reads c->proxy_->lone, so no collider may keep
    // pointing at it. The same goes for attached_, which triggers and meshes hold too.
    for (Collider* c : p->children)
      if (c && c->proxy_ == p) c->proxy_ = nullptr;
    for (Collider* c : p->attached)
      if (c && c->attached_ == &rb) c->attached_ = nullptr;
    DestroyProxy(p);
  }
  rb.world_ = nullptr;
  rb.proxy_ = nullptr;
  structureDirty_ = true;
}

// The proxy sits behind a unique_ptr, so its address stays the same when the vector grows or
// reorders. Components and Bullet's user pointers depend on that.
BodyProxy& PhysicsWorld::NewProxy() {
  auto p = std::make_unique<BodyProxy>();
  p->index = proxies_.size();
  shapesDirty_ = true;
  proxies_.push_back(std::move(p));
  return *proxies_.back();
}

// The last proxy moves into the freed place, so the order of proxies_ is not stable and index must
// be corrected. The caller clears or replaces the pointers that components hold to the destroyed
// proxy.
void PhysicsWorld::DestroyProxy(BodyProxy* p) {
  RemoveFromWorld(*p);
  const size_t i = p->index;
  if (i + 1 != proxies_.size()) {
    std::swap(proxies_[i], proxies_.back());
    proxies_[i]->index = i;
  }
  proxies_.pop_back();
}

// Does nothing for a proxy already in the world or one whose Bullet object is not built yet.
void PhysicsWorld::AddToWorld(BodyProxy& p) {
  if (p.inWorld || !p.object) return;
  // The owner's layer serves the whole object, so colliders merged from child objects take the
  // layer of the body's object. Layer 3, for one, gives group 8.
  p.layer = OwnerOf(p).layer();
  const int group = static_cast<int>(1u << p.layer);
  const int mask = static_cast<int>(app_.layers().CollisionMask(p.layer));
  if (btRigidBody* b = p.body())
    world_->addRigidBody(b, group, mask);
  else
    world_->addCollisionObject(p.object.get(), group, mask);
  p.inWorld = true;
  // The first object on a layer sets the layer's bit, which lets queries give up early when their
  // mask meets no occupied layer.
  if (inWorldByLayer_[static_cast<size_t>(p.layer)]++ == 0) layersInWorld_ |= 1u << p.layer;
  if (IsStill(p)) WakeBodiesAround(p);
}

// True for a lone collider with no body above it. A trigger or mesh attached to a body has its own
// object too, but it moves with the body and does not count.
bool PhysicsWorld::IsStill(const BodyProxy& p) {
  return p.lone && !p.lone->attached_;
}

// The proxy must be in the world, since the search uses the box held by its broadphase entry.
void PhysicsWorld::WakeBodiesAround(const BodyProxy& p) {
  // Bullet never tests a resting body against a still shape, so neither its contacts nor its
  // trigger pairs would notice a still shape that came or moved: wake the bodies it may touch.
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      btRigidBody* b = btRigidBody::upcast(object);
      // Only sleeping dynamic bodies are woken; static and kinematic ones have no rest to be
      // roused from here.
      if (b && !b->isStaticOrKinematicObject() && !b->isActive()) b->activate(true);
      return true;
    }
  } waker;
  const btBroadphaseProxy* box = p.object->getBroadphaseHandle();
  broadphase_->aabbTest(box->m_aabbMin, box->m_aabbMax, waker);
}

void PhysicsWorld::RemoveFromWorld(BodyProxy& p) {
  if (!p.inWorld) return;
  if (btRigidBody* b = p.body())
    world_->removeRigidBody(b);
  else
    world_->removeCollisionObject(p.object.get());
  p.inWorld = false;
  // The layer stored by AddToWorld is used, not the object's present one, so that the count drops
  // on the layer where it was raised even after a layer change.
  if (--inWorldByLayer_[static_cast<size_t>(p.layer)] == 0) layersInWorld_ &= ~(1u << p.layer);
}

// Closes the holes and keeps registration order: with {a, null, b}, b moves from slot 2 to slot 1.
// It must run before loops such as those in Step and Reassign, which follow the pointers
// unchecked.
void PhysicsWorld::CompactColliders() {
  if (colliderHoles_ == 0) return;
  colliderHoles_ = 0;
  std::erase(colliders_, nullptr);
  for (size_t i = 0; i < colliders_.size(); ++i)
    colliders_[i]->slot_ = i;
}

// Step and the queries call this first, so a query between steps sees colliders added or removed
// since the last one. Poses and shape fields changed by code alone are picked up by the syncs in
// Step.
void PhysicsWorld::UpdateStructure() {
  CompactColliders();
  const Scene& scene = app_.scene();
  // The scene's address is compared as well as its version, because a different scene may happen
  // to have the same version number.
  if (&scene != sceneSeen_ || scene.hierarchyVersion() != hierarchySeen_) {
    sceneSeen_ = &scene;
    hierarchySeen_ = scene.hierarchyVersion();
    structureDirty_ = true;
  }
  if (structureDirty_) {
    structureDirty_ = false;
    Reassign();
  }
  // This comes after Reassign, which itself creates proxies and marks others dirty; the other way
  // round, those would wait for the next call.
  if (shapesDirty_) {
    shapesDirty_ = false;
    for (size_t i = 0; i < proxies_.size(); ++i)
      if (proxies_[i]->dirty) RebuildShape(*proxies_[i]);
  }
}

// Fills two lists for each body: nextChildren, the colliders whose shapes merge into it, and
// attached, which adds its triggers and triangle meshes.
void PhysicsWorld::Reassign() {
  for (auto& p : proxies_) {
    p->nextChildren.clear();
    p->attached.clear();
  }
  for (Collider* c : colliders_) {
    Rigidbody* rb = nullptr;
    // The search starts at the collider's own object and stops at the nearest body registered
    // here. A body that is switched off is passed over, so the collider may belong to one further
    // up.
    for (Transform* t = &c->transform(); t && !rb; t = t->parent()) {
      Rigidbody* found = t->gameObject().GetComponent<Rigidbody>();
      if (found && found->world_ == this) rb = found;
    }
    // Triggers keep their own object so that they never push; triangle meshes too, as Bullet
    // moves them only as static shapes.
    const bool member = rb && !c->isTrigger && !dynamic_cast<MeshCollider*>(c);
    // Null also when the collider was so far part of a body, as that proxy has no lone collider;
    // it then gets a new object if it is no longer a member.
    BodyProxy* own = c->proxy_ && c->proxy_->lone == c ? c->proxy_ : nullptr;
    if (member) {
      if (own) DestroyProxy(own);
      c->proxy_ = rb->proxy_;
      rb->proxy_->nextChildren.push_back(c);
    } else if (!own) {
      BodyProxy& p = NewProxy();
      p.lone = c;
      // Listing itself as its only child lets RebuildShape build shapes for bodies and lone
      // colliders in one loop.
      p.children = {c};
      c->proxy_ = &p;
    } else if (c->attached_ != rb || c->builtTrigger_ != c->isTrigger) {
      MarkDirty(*own);  // its flags follow what it is attached to
    }
    c->attached_ = rb;
    if (rb) rb->proxy_->attached.push_back(c);
    c->builtTrigger_ = c->isTrigger;
  }
  for (auto& p : proxies_) {
    // Only a body whose list differs, in members or in order, is rebuilt. The old list left in
    // nextChildren is cleared at the next run.
    if (p->rigidbody && p->nextChildren != p->children) {
      p->children.swap(p->nextChildren);
      MarkDirty(*p);
    }
  }
}

// Builds the shapes anew from the components and creates the Bullet object the first time. The
// list of children must hold no null entries here.
void PhysicsWorld::RebuildShape(BodyProxy& p) {
  p.dirty = false;
  Rigidbody* rb = p.rigidbody;
  Vec3 framePosition;
  Quat frameRotation;
  if (rb) {
    framePosition = rb->transform().position();
    frameRotation = rb->transform().rotation();
  } else {
    // For a lone collider the frame is the pose of its centre, so its object sits on the centre
    // and needs no shift.
    const ColliderPlacement at = PlacementOf(*p.lone);
    framePosition = at.position;
    frameRotation = at.rotation;
  }
  const btTransform frame = Pose(framePosition, frameRotation);
  const btTransform toFrame = frame.inverse();

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  // These three lists run parallel to children, and the syncs compare entry i with collider i to
  // find changes.
  p.childKeys.clear();
  p.childScales.clear();
  p.childOffsets.clear();
  for (Collider* c : p.children) {
    const ColliderPlacement at = PlacementOf(*c);
    shapes.push_back(c->MakeShape(at.scale));
    p.childKeys.push_back(c->ShapeKey());
    p.childScales.push_back(at.scale);
    p.childOffsets.push_back(rb ? OffsetOnBody(*c, *rb, framePosition, frameRotation, at)
                                : toFrame * Pose(at.position, at.rotation));
  }

  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  // One collider off the body's origin needs no compound; the Bullet object itself is displaced by
  // the shift. With the body at (0, 5, 0), unrotated, and a box centred at (0, 1, 0) at scale 1,
  // the Bullet body stands at (0, 6, 0).
  p.compound = rb && p.children.size() > 1;
  p.SetShift(rb && p.children.size() == 1 && !SitsOnBodyOrigin(*p.children[0], *rb)
                 ? p.childOffsets[0]
                 : btTransform::getIdentity());
  if (rb && p.children.empty()) {
    // A body with no colliders still falls and moves; it just touches nothing.
    p.compound = false;
    shape = std::make_unique<btEmptyShape>();
  } else if (p.compound) {
    // With more than four children Bullet keeps a tree over them; for fewer, testing each in turn
    // is enough.
    auto compound =
        std::make_unique<btCompoundShape>(shapes.size() > 4, static_cast<int>(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i)
      compound->addChildShape(p.childOffsets[i], shapes[i].get());
    shape = std::move(compound);
    // The compound holds only raw pointers to its children, so the proxy must keep them alive
    // beside it.
    childShapes = std::move(shapes);
  } else {
    shape = std::move(shapes.front());
  }

  // The object leaves before its shape is swapped, because its broadphase box and cached pairs
  // belong to the old shape. AddToWorld at the end enters it with the new one.
  RemoveFromWorld(p);
  if (rb) {
    if (!p.object) {
      // Mass 1 is only a start value, replaced by ApplyBodySettings below. No motion state is
      // given, so WriteBack copies the poses to the transforms.
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get());
      info.m_startWorldTransform = frame * p.shift;
      auto body = std::make_unique<btRigidBody>(info);
      body->setLinearVelocity(ToBt(rb->Masked(rb->velocity_)));
      body->setAngularVelocity(ToBt(rb->angularVelocity_));
      p.object = std::move(body);
      p.object->setUserPointer(&p);
      // Recorded only for a new body. When an existing one is rebuilt after code moved its object,
      // SyncBody still sees the difference and wakes the body at its new pose.
      p.lastPosition = framePosition;
      p.lastRotation = frameRotation;
    } else {
      // The object gets the new shape before p.shape is replaced, since that assignment frees the
      // old one.
      p.object->setCollisionShape(shape.get());
      p.object->setWorldTransform(frame * p.shift);
      p.object->setInterpolationWorldTransform(frame * p.shift);
    }
    p.shape = std::move(shape);
    p.childShapes = std::move(childShapes);
    // A mass of -1 differs from any positive mass, so ApplyBodySettings goes through its mass
    // branch again.
    p.mass = -1;  // inertia follows the new shape
    ApplyBodySettings(p);
  } else {
    if (!p.object) {
      p.object = std::make_unique<btCollisionObject>();
      p.object->setUserPointer(&p);
    }
    p.object->setCollisionShape(shape.get());
    p.shape = std::move(shape);
    const Collider& c = *p.lone;
    // A trigger or mesh attached to a body is kinematic and kept awake, so it goes on being tested
    // against resting bodies. The no-response flag keeps a trigger from pushing and is what
    // FindTriggerPairs looks for.
    int flags =
        c.attached_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p.object->setCollisionFlags(flags);
    // Static shapes rest; two resting objects are never tested against each other.
    p.object->forceActivationState(c.attached_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    p.object->setWorldTransform(frame);
    p.object->setInterpolationWorldTransform(frame);
    p.lastPosition = framePosition;
    p.lastRotation = frameRotation;
  }
  AddToWorld(p);
}

// Compares the component's settings with those last applied and passes on the groups that changed.
// The Bullet body and its shape must exist.
void PhysicsWorld::ApplyBodySettings(BodyProxy& p) {
  const Rigidbody& rb = *p.rigidbody;
  btRigidBody& b = *p.body();
  const bool kinematicChanged = p.kinematic != static_cast<int>(rb.isKinematic);
  if (p.mass != rb.mass || kinematicChanged) {
    if (rb.isKinematic) {
      b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Mass 0 gives Bullet an inverse mass of zero, so neither forces nor contacts can move the
      // body.
      b.setMassProps(0, btVector3(0, 0, 0));
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
      b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      // Bullet takes zero mass as immovable, so a mass of 0 or less becomes 0.0001 and the body
      // stays dynamic.
      const float mass = std::max(rb.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      p.shape->calculateLocalInertia(mass, inertia);
      b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      b.setMassProps(mass, inertia);
      // A kinematic body was set never to sleep, and activate cannot replace that state; only
      // forcing it lets the body come to rest again.
      if (kinematicChanged) b.forceActivationState(ACTIVE_TAG);
      b.activate(true);
    }
    b.updateInertiaTensor();
    p.useGravity = -1;  // the gravity force is stored per unit of mass
  }
  if (p.constraints != rb.constraints || kinematicChanged) {
    const int k = rb.constraints;
    auto free = [k](int bit) { return (k & bit) ? 0.0f : 1.0f; };
    // A factor of 0 locks an axis: FreezePositionY alone gives (1, 0, 1).
    b.setLinearFactor(
        btVector3(free(FreezePositionX), free(FreezePositionY), free(FreezePositionZ)));
    b.setAngularFactor(
        btVector3(free(FreezeRotationX), free(FreezeRotationY), free(FreezeRotationZ)));
    // The factors only scale later pushes, so speed the body already has along a locked axis is
    // removed here.
    if (k & FreezeRotation) b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    if (k & FreezePosition) b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
  }
  if (p.drag != rb.drag || p.angularDrag != rb.angularDrag) {
    // Bullet's damping d keeps (1 - d)^t of the speed after t seconds; drag keeps e^(-drag t).
    auto damping = [](float drag) { return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f); };
    // Drag 2 gives 1 - e^-2, about 0.865, which leaves 0.135 of the speed after one second.
    // Negative drag is clamped to no damping.
    b.setDamping(damping(rb.drag), damping(rb.angularDrag));
  }
  // The cached value is 0 or 1, and the -1 set above matches neither, so gravity is set again
  // after a mass change. Bullet turns the acceleration into a force using the mass at the time of
  // the call.
  if (p.useGravity != static_cast<int>(rb.useGravity)) {
    if (rb.useGravity) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(world_->getGravity());
    } else {
      // Without this flag Bullet would give the body the world's gravity again whenever it rejoins
      // the world.
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
  }
  p.mass = rb.mass;
  p.kinematic = rb.isKinematic;
  p.constraints = rb.constraints;
  p.drag = rb.drag;
  p.angularDrag = rb.angularDrag;
  p.useGravity = rb.useGravity;
  // Within RebuildShape the body is already out of the world, and the AddToWorld there does the
  // sorting.
  if (kinematicChanged && p.inWorld) {
    // Bullet sorts bodies into static and moving ones as they join the world.
    RemoveFromWorld(p);
    AddToWorld(p);
  }
}

// Brings the Bullet body in line with its component before the step: shape, settings, layer, jumps
// made by code, and last the queued move, turn and force, which build on the pose set before them.
void PhysicsWorld::SyncBody(BodyProxy& p, float dt) {
  Rigidbody& rb = *p.rigidbody;
  btRigidBody& b = *p.body();
  const Transform& t = rb.transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();

  // Shapes whose size, scale or place on the body changed.
  bool rebuild = false, shifted = false;
  for (size_t i = 0; i < p.children.size() && !rebuild; ++i) {
    const Collider& c = *p.children[i];
    if (c.ShapeKey() != p.childKeys[i]) rebuild = true;
    const bool onOrigin = SitsOnBodyOrigin(c, rb);
    if (!onOrigin || rebuild) {
      ColliderPlacement at{};
      if (&c.gameObject() == &rb.gameObject())
        at.scale = t.lossyScale();  // the centre is all that places it
      else
        at = PlacementOf(c);
      if (at.scale != p.childScales[i]) {
        rebuild = true;
      } else {
        const btTransform offset = OffsetOnBody(c, rb, position, rotation, at);
        if (!(offset == p.childOffsets[i])) {
          p.childOffsets[i] = offset;
          if (p.compound) {
            static_cast<btCompoundShape*>(p.shape.get())
                ->updateChildTransform(static_cast<int>(i), offset);
          } else {
            // The body's object has not moved, but its Bullet object must, so shifted forces the
            // pose to be set again below.
            p.SetShift(offset);
            shifted = true;
          }
        }
      }
    } else if (t.lossyScale() != p.childScales[i]) {
      rebuild = true;
    } else if (!(p.shift == btTransform::getIdentity())) {
      // Back on the body's origin.
      p.childOffsets[i] = btTransform::getIdentity();
      p.SetShift(btTransform::getIdentity());
      shifted = true;
    }
  }
  if (rebuild) RebuildShape(p);

  if (p.mass != rb.mass || p.kinematic != static_cast<int>(rb.isKinematic) ||
      p.constraints != rb.constraints || p.drag != rb.drag || p.angularDrag != rb.angularDrag ||
      p.useGravity != static_cast<int>(rb.useGravity))
    ApplyBodySettings(p);
  // Bullet fixes the filter group and mask when an object joins, so a new layer takes effect only
  // by leaving and joining again.
  if (p.layer != rb.gameObject().layer()) {
    RemoveFromWorld(p);
    AddToWorld(p);
  }

  // Code moved the object (set its pose, re-parented it, moved a parent): the body jumps there.
  if (position != p.lastPosition || rotation != p.lastRotation || shifted) {
    const btTransform pose = Pose(position, rotation) * p.shift;
    // Setting the interpolation pose as well means a kinematic body gets no velocity from the
    // jump.
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    // Awake, its box is brought up to date by the step that follows, before any pair is found.
    b.activate(true);
    p.lastPosition = position;
    p.lastRotation = rotation;
  }

  if (rb.hasMove_) {
    rb.hasMove_ = false;
    if (rb.isKinematic) {
      // Bullet gives a kinematic body the velocity of its move, so it pushes what it meets.
      btTransform pose = p.ObjectPose();
      pose.setOrigin(ToBt(rb.movePosition_));
      // Only the world pose is set. Bullet derives the velocity from its difference to the
      // interpolation pose, which must therefore stay where it was.
      b.setWorldTransform(pose * p.shift);
    } else {
      // A dynamic body travels there within the step, stopped by what stands in the way;
      // its own velocity comes back afterwards.
      p.savedVelocity = b.getLinearVelocity();
      p.restoreVelocity = true;
      // A target 0.1 away with a step of 0.02 needs a speed of 5. Locked axes are then masked out,
      // and WriteBack restores the saved velocity after the step.
      const Vec3 velocity = (rb.movePosition_ - FromBt(p.ObjectPose().getOrigin())) / dt;
      b.setLinearVelocity(ToBt(rb.Masked(velocity)));
      b.activate(true);
    }
  }
  if (rb.hasTurn_) {
    rb.hasTurn_ = false;
    // The pose is read after the move above, so a kinematic body that both moves and turns keeps
    // its new position.
    btTransform pose = p.ObjectPose();
    pose.setRotation(ToBt(rb.moveRotation_));
    pose = pose * p.shift;
    b.setWorldTransform(pose);
    // For a kinematic body the old interpolation pose stays, so that Bullet can work out the
    // velocity of the turn.
    if (!rb.isKinematic) b.setInterpolationWorldTransform(pose);
    b.activate(true);
  }
  // The force is cleared once handed over, so it acts for a single step; a kinematic body drops
  // it.
  if (rb.force_ != Vec3(0, 0, 0)) {
    if (!rb.isKinematic) {
      b.applyCentralForce(ToBt(rb.force_));
      b.activate(true);
    }
    rb.force_ = Vec3(0, 0, 0);
  }
}

// The placement includes the collider's centre, so a changed centre is handled as a move and only
// a new shape key or scale needs a rebuild.
void PhysicsWorld::SyncLone(BodyProxy& p) {
  const Collider& c = *p.lone;
  const ColliderPlacement at = PlacementOf(c);
  if (c.ShapeKey() != p.childKeys[0] || at.scale != p.childScales[0]) {
    RebuildShape(p);
    return;
  }
  if (p.layer != c.gameObject().layer()) {
    RemoveFromWorld(p);
    AddToWorld(p);
  }
  if (at.position != p.lastPosition || at.rotation != p.lastRotation) {
    const bool still = IsStill(p);
    // Bodies resting where it was, so that they notice it leave.
    if (still) WakeBodiesAround(p);
    const btTransform pose = Pose(at.position, at.rotation);
    p.object->setWorldTransform(pose);
    p.object->setInterpolationWorldTransform(pose);
    // The world does not refresh the box of a resting object by itself. It must be current before
    // the second wake, which searches around it.
    world_->updateSingleAabb(p.object.get());
    if (still) WakeBodiesAround(p);
    p.lastPosition = at.position;
    p.lastRotation = at.rotation;
  }
}

void PhysicsWorld::WriteBack() {
  for (auto& p : proxies_) {
    btRigidBody* b = p->body();
    if (!b) continue;
    // This comes before the sleep test, so that a body which came to rest during the step still
    // gets its own velocity back.
    if (p->restoreVelocity) {
      b->setLinearVelocity(p->savedVelocity);
      p->restoreVelocity = false;
    }
    // A sleeping body has not moved, so its transform is left alone.
    if (!b->isActive()) continue;
    const btTransform pose = p->ObjectPose();
    const Vec3 position = FromBt(pose.getOrigin());
    const Quat rotation = FromBt(pose.getRotation());
    if (position == p->lastPosition && rotation == p->lastRotation) continue;
    Transform& t = p->rigidbody->transform();
    t.SetPositionAndRotation(position, rotation);
    // What the transform reports (a parent's pose may round it), so the next sync sees no jump.
    p->lastPosition = t.position();
    p->lastRotation = t.rotation();
  }
}

// The order matters: components are synced before the simulation, and handlers run last, when
// transforms already show this step's result and nothing here is still looping over the world's
// lists.
void PhysicsWorld::Step(float dt) {
  CompactColliders();
  // isTrigger is a plain field that code may change without telling the world, so it is compared
  // here; one difference is enough to reassign everything.
  for (Collider* c : colliders_) {
    if (c->isTrigger != c->builtTrigger_) {
      structureDirty_ = true;
      break;
    }
  }
  UpdateStructure();
  for (size_t i = 0; i < proxies_.size(); ++i) {
    BodyProxy& p = *proxies_[i];
    if (p.rigidbody)
      SyncBody(p, dt);
    else
      SyncLone(p);
  }
  // With zero substeps Bullet advances once by exactly dt, instead of cutting the time into its
  // own fixed steps.
  world_->stepSimulation(dt, 0);
  WriteBack();
  FindTriggerPairs();
  DispatchTriggers();
}

// The child index counts only for a compound, where an index out of range or a child just
// unregistered gives null. A lone collider is returned first, because for a mesh the index may be
// that of a triangle.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
  const auto* p = static_cast<const BodyProxy*>(object->getUserPointer());
  if (!p) return nullptr;
  if (p->lone) return p->lone;
  if (p->compound)
    return childIndex >= 0 && static_cast<size_t>(childIndex) < p->children.size()
               ? p->children[childIndex]
               : nullptr;
  return p->children.empty() ? nullptr : p->children.front();
}

void PhysicsWorld::FindTriggerPairs() {
  current_.clear();
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    // Triggers carry this flag, so ordinary contacts are dropped before their points are looked
    // at.
    if (!((a->getCollisionFlags() | b->getCollisionFlags()) &
          btCollisionObject::CF_NO_CONTACT_RESPONSE))
      continue;
    // A manifold stands for overlapping boxes; the volumes touch only with a contact at or
    // below zero distance.
    const btManifoldPoint* touch = nullptr;
    for (int j = 0; j < m->getNumContacts() && !touch; ++j)
      if (m->getContactPoint(j).getDistance() <= 0) touch = &m->getContactPoint(j);
    if (!touch) continue;
    Collider* ca = ColliderOf(a, touch->m_index0);
    Collider* cb = ColliderOf(b, touch->m_index1);
    if (!ca || !cb || ca == cb || !(ca->isTrigger || cb->isTrigger)) continue;
    if (!ca->attached_ && !cb->attached_) continue;  // two still things never meet
    if (ca->attached_ == cb->attached_) continue;    // parts of one body
    if (ca->gameObject().isRemoved() || cb->gameObject().isRemoved()) continue;
    // Ordering by creation gives a pair one form whichever way round Bullet reports it: orders 9
    // and 4 are stored as (4, 9).
    if (ca->creationOrder() > cb->creationOrder()) std::swap(ca, cb);
    current_.push_back({ca->creationOrder(), cb->creationOrder(), ca, cb});
  }
  // Sorting puts repeats of a pair side by side for unique and gives DispatchTriggers the sorted
  // lists that set_difference needs.
  std::sort(current_.begin(), current_.end());
  current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
}

// With {A, B} before and {B, C} now, A gets an exit and C an enter; B is not announced again. The
// new pairs are stored, and both lists completed, before the first handler runs.
void PhysicsWorld::DispatchTriggers() {
  std::vector<TriggerPair> previous = std::move(pairs_);
  pairs_ = current_;
  std::vector<TriggerPair> exits, enters;
  std::set_difference(previous.begin(), previous.end(), current_.begin(), current_.end(),
                      std::back_inserter(exits));
  std::set_difference(current_.begin(), current_.end(), previous.begin(), previous.end(),
                      std::back_inserter(enters));
  for (const TriggerPair& pair : exits)
    Notify(pair, false);
  for (const TriggerPair& pair : enters)
    Notify(pair, true);
}

// Tells both sides of a pair, each receiving the other's collider.
void PhysicsWorld::Notify(const TriggerPair& pair, bool enter) {
  // A collider switched off or an object removed since just leaves its pairs, unannounced.
  auto live = [this](const Ref<Collider>& c) {
    return c && c->world_ == this && !c->gameObject().isRemoved();
  };
  auto call = [enter](GameObject& receiver, Collider& other) {
    // By index: a handler may add components.
    for (size_t i = 0; i < receiver.components().size(); ++i) {
      Component& c = *receiver.components()[i];
      if (enter)
        c.OnTriggerEnter(other);
      else
        c.OnTriggerExit(other);
    }
  };
  // The collider's own object hears first, then its body's object if that is a different one. The
  // check is repeated in between because the first handlers may have switched off or removed
  // either side.
  auto deliver = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
    if (!live(self) || !live(other)) return;
    GameObject& object = self->gameObject();
    call(object, *other);
    if (!live(self) || !live(other)) return;
    if (Rigidbody* rb = self->attached_; rb && &rb->gameObject() != &object)
      call(rb->gameObject(), *other);
  };
  deliver(pair.first, pair.second);
  deliver(pair.second, pair.first);
}

// Finds the nearest hit by letting the broadphase offer candidates and keeping the smallest
// fraction along the segment.
std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, LayerMask mask) {
  UpdateStructure();
  // A zombie looks for buildings ahead every frame: with none in the world, no need to walk the
  // broadphase to find that out.
  if (!(mask.value & layersInWorld_)) return std::nullopt;
  const float length = glm::length(direction);
  // Written as negations so that NaN is refused along with zero and negative values.
  if (!(length > 0) || !(maxDistance > 0) || !std::isfinite(length)) return std::nullopt;
  const Vec3 unit = direction / length;

  // Nothing lies beyond the world's bounds, and a shorter ray keeps Bullet's hit fraction
  // precise: an endless ray ends just past the farthest corner.
  btVector3 lo, hi;
  broadphase_->getBroadphaseAabb(lo, hi);
  float reach = 0;
  // The three bits of corner choose low or high on x, y and z: corner 5 is high x, low y, high z.
  // From the middle of a cube reaching 10 each way, the farthest corner is about 17.3 off, so an
  // endless ray is cut to about 18.3.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 at((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                  (corner & 4) ? hi.z() : lo.z());
    reach = std::max(reach, glm::length(at - origin));
  }
  const float limit = std::min(maxDistance, reach + 1);

  // Bullet's broadphase walks every box the ray crosses; each candidate gets the closed-form
  // test (or Bullet's own, for triangle meshes), and only hits nearer than the best count.
  struct Candidates : btBroadphaseRayCallback {
    Candidates(const btVector3& from, const btVector3& to, uint32_t layers)
        : from(from), to(to), layers(layers) {
      btVector3 dir = to - from;
      dir.normalize();
      for (int i = 0; i < 3; ++i) {
        // An axis the ray does not move along gets a huge inverse in place of a division by zero.
        m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
      // Returning true only moves on to the next candidate.
      if (!Visible(proxy, layers)) return true;
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      const btCollisionShape& shape = *object->getCollisionShape();
      if (HasClosedForm(shape)) {
        ShapeRayHit h;
        // The best fraction so far is the limit for each test, so the result is the nearest hit in
        // whatever order the broadphase offers candidates.
        if (RayTestShape(shape, object->getWorldTransform(), from, to, best.fraction, h)) {
          best = h;
          hitObject = object;
        }
        return true;
      }
      struct Nearest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
      } nearest(from, to);
      // Starting from the best fraction makes Bullet ignore anything farther away.
      nearest.m_closestHitFraction = best.fraction;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), object, &shape,
                                      object->getWorldTransform(), nearest);
      if (nearest.hasHit() && nearest.m_closestHitFraction < best.fraction) {
        best.fraction = nearest.m_closestHitFraction;
        best.normal = nearest.m_hitNormalWorld;
        best.child = -1;
        hitObject = object;
      }
      return true;
    }
    btVector3 from, to;
    uint32_t layers;
    ShapeRayHit best;
    const btCollisionObject* hitObject = nullptr;
  };
  const btVector3 from = ToBt(origin), to = ToBt(origin + unit * limit);
  Candidates found(from, to, mask.value);
  broadphase_->rayTest(from, to, found);
  if (!found.hitObject) return std::nullopt;
  Collider* c = ColliderOf(found.hitObject, found.best.child);
  if (!c) return std::nullopt;
  RaycastHit hit;
  hit.collider = c;
  hit.gameObject = &c->gameObject();
  hit.rigidbody = c->attached_;
  hit.point = FromBt(from.lerp(to, found.best.fraction));
  hit.normal = glm::normalize(FromBt(found.best.normal));
  // The direction was normalised, so the fraction of the segment gives world units whatever length
  // the caller passed: 0.25 of a limit of 20 is 5.
  hit.distance = found.best.fraction * limit;
  return hit;
}

// With firstOnly the search settles for the first touching object the broadphase offers, which
// need not hold the earliest created collider.
std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   bool firstOnly) {
  UpdateStructure();
  // A negative, NaN or infinite radius finds nothing; zero is allowed and tests a point.
  if (!(radius >= 0) || !std::isfinite(radius) || !(mask.value & layersInWorld_)) return {};
  // Candidates from the broadphase boxes that meet the sphere's box; the closed-form test for
  // the engine's own shapes, Bullet's contact test for triangle meshes.
  struct Candidates : btBroadphaseAabbCallback {
    Candidates(PhysicsWorld& world, const btVector3& center, btScalar radius, uint32_t layers,
               bool firstOnly)
        : world(world), center(center), radius(radius), layers(layers), firstOnly(firstOnly) {}
    bool process(const btBroadphaseProxy* proxy) override {
      if ((firstOnly && !found.empty()) || !Visible(proxy, layers)) return true;
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      const btCollisionShape& shape = *object->getCollisionShape();
      if (HasClosedForm(shape)) {
        children.clear();
        SphereTouchesShape(shape, object->getWorldTransform(), center, radius, children);
        for (int child : children)
          Add(world.ColliderOf(object, child));
      } else if (TouchesMesh(*object)) {
        Add(world.ColliderOf(object, -1));
      }
      return true;
    }
    bool TouchesMesh(btCollisionObject& object) {
      struct Touch : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
          touched = touched || cp.getDistance() <= 0;
          return 0;
        }
        bool touched = false;
      } touch;
      // The probe is a temporary object that never joins the world. Its radius has a small floor
      // so that a zero radius still gives Bullet a real sphere.
      btSphereShape sphere(std::max(radius, btScalar(1e-4f)));
      btCollisionObject probe;
      probe.setCollisionShape(&sphere);
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
      world.bullet().contactPairTest(&probe, &object, touch);
      return touch.touched;
    }
    void Add(Collider* c) {
      // Visible checked only the object that owns the proxy; a collider merged from a child object
      // may be on its way out by itself.
      if (c && !c->gameObject().isRemoved()) found.push_back(c);
    }
    PhysicsWorld& world;
    btVector3 center;
    btScalar radius;
    uint32_t layers;
    bool firstOnly;
    std::vector<int> children;
    std::vector<Collider*> found;
  };
  const btVector3 c = ToBt(center), reach(radius, radius, radius);
  Candidates touching(*this, c, radius, mask.value, firstOnly);
  broadphase_->aabbTest(c - reach, c + reach, touching);
  auto& found = touching.found;
  // The broadphase order depends on its trees, so sorting by creation makes the result repeatable
  // and brings repeats together for unique.
  std::sort(found.begin(), found.end(), [](const Collider* a, const Collider* b) {
    return a->creationOrder() < b->creationOrder();
  });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // One compound can add several colliders in a single call, before the early exit takes effect.
  if (firstOnly && found.size() > 1) found.resize(1);
  // found refers to a member of a local object, so without the move the vector would be copied.
  return std::move(found);
}

}  // namespace nf
