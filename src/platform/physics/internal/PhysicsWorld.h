#pragma once
// Inside the physics service: the Bullet world and the records that tie its objects to
// colliders and rigid bodies. Not for game code.

#include "platform/physics/Physics.h"
#include "platform/physics/internal/PairCache.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

namespace nf {

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// One object in the Bullet world: a rigid body with the shapes of its colliders, or a lone
/// collider (static, a trigger volume, or a triangle mesh) with its own collision object.
struct BodyProxy {
  Rigidbody* rigidbody = nullptr;  // null for a lone collider
  Collider* lone = nullptr;        // the lone collider
  size_t index = 0;                // place in the world's list

  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;  // the compound, or the one collider's shape
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  bool compound = false;

  // What the shape was built from: the colliders (compound child order), their parameters,
  // their world scales and, for colliders below the body's object, their offsets.
  std::vector<Collider*> children, nextChildren;
  // For a rigid body: every collider the last assignment attached to it, its own triggers and
  // triangle meshes included (null where one has left since).
  std::vector<Collider*> attached;
  std::vector<Vec4> childKeys;
  std::vector<Vec3> childScales;
  std::vector<btTransform> childOffsets;
  // A body with one collider off its object's origin is placed at the collider, not at its
  // object, so Bullet needs no compound around a single shape: body pose = object pose * shift.
  btTransform shift = btTransform::getIdentity();
  btTransform unshift = btTransform::getIdentity();
  bool dirty = true;

  int layer = -1;
  bool inWorld = false;
  // The pose last written to or read from the transform, to tell code's moves from physics'.
  Vec3 lastPosition{0, 0, 0};
  Quat lastRotation = IdentityQuat();
  // Rigid body settings as last applied.
  float mass = -1, drag = -1, angularDrag = -1;
  int useGravity = -1, kinematic = -1, constraints = -1;
  // A dynamic body's velocity before a MovePosition step overrode it.
  bool restoreVelocity = false;
  btVector3 savedVelocity{0, 0, 0};

  btRigidBody* body() const {
    return rigidbody ? static_cast<btRigidBody*>(object.get()) : nullptr;
  }
  /// Where the body's object stands, from where Bullet has the body.
  btTransform ObjectPose() const { return object->getWorldTransform() * unshift; }
  void SetShift(const btTransform& t) {
    shift = t;
    unshift = t.inverse();
  }
};

/// A pair of colliders whose volumes overlap, one of them a trigger; the earlier-made first.
struct TriggerPair {
  uint64_t firstOrder = 0, secondOrder = 0;
  Ref<Collider> first, second;
  auto Key() const { return std::pair(firstOrder, secondOrder); }
  bool operator<(const TriggerPair& o) const { return Key() < o.Key(); }
  bool operator==(const TriggerPair& o) const { return Key() == o.Key(); }
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Application& app);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);

  /// One fixed step: the scene's changes into the world, Bullet's step, poses back to
  /// transforms, then trigger notifications.
  void Step(float dt);

  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    LayerMask mask);
  /// Colliders touching the sphere, in creation order; with `firstOnly`, stops at one.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                       bool firstOnly);

  /// The proxy's shape is rebuilt before the next query or step.
  void MarkDirty(BodyProxy& p) {
    p.dirty = true;
    shapesDirty_ = true;
  }
  /// Forgets the trigger pairs of a scene that is going away.
  void ForgetPairs() { pairs_.clear(); }

  btDiscreteDynamicsWorld& bullet() { return *world_; }
  size_t objectCount() const { return proxies_.size(); }
  /// The rigid bodies among them.
  size_t bodyCount() const { return bodies_.size(); }
  /// The collider a Bullet object (and compound child index) stands for.
  Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;

 private:
  BodyProxy& NewProxy();
  void DestroyProxy(BodyProxy* p);
  void AddToWorld(BodyProxy& p);
  void RemoveFromWorld(BodyProxy& p);
  /// A static collider: one on no rigid body, moved only by code.
  static bool IsStill(const BodyProxy& p);
  /// Wakes the resting bodies whose boxes meet the proxy's box.
  void WakeBodiesAround(const BodyProxy& p);

  /// Brings who-belongs-to-which-body and the shapes up to date; cheap when nothing changed.
  void UpdateStructure();
  /// Closes the gaps left in the list of colliders by those that left.
  void CompactColliders();
  void Reassign();
  void RebuildShape(BodyProxy& p);
  void ApplyBodySettings(BodyProxy& p);
  void SyncBody(BodyProxy& p, float dt);
  void SyncLone(BodyProxy& p);
  void WriteBack();
  void FindTriggerPairs();
  void DispatchTriggers();
  void Notify(const TriggerPair& pair, bool enter);

  Application& app_;
  // How many objects of each layer are in Bullet's world, and the layers with any.
  std::array<uint32_t, 32> inWorldByLayer_{};
  uint32_t layersInWorld_ = 0;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<IndexedPairCache> pairCache_;  // outlives the broadphase that uses it
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<BodyProxy>> proxies_;
  // In the order they came; a collider that leaves leaves a null behind, and the list closes
  // up before the next assignment, so N removals cost one pass rather than N.
  std::vector<Collider*> colliders_;
  size_t colliderHoles_ = 0;
  std::vector<Rigidbody*> bodies_;  // in no particular order
  bool structureDirty_ = true;
  bool shapesDirty_ = true;  // some proxy is marked dirty
  uint64_t hierarchySeen_ = ~0ull;
  const Scene* sceneSeen_ = nullptr;
  std::vector<TriggerPair> pairs_, current_;
};

}  // namespace nf
