#pragma once
// The lower bound the engine's figures are read against: capsules walking toward a point among
// static boxes, in Bullet alone, with nothing of the engine around them.

#include "platform/math/Math.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace nf::bench {

/// Upright capsules that head for `target` at `speed` each step, as the game's walkers do, and
/// static boxes of half-size `boxHalf` in their way.
class BareCapsules {
 public:
  struct Setup {
    std::vector<Vec3> capsules;
    std::vector<Vec3> boxes;
    float radius = 0.5f;
    /// The whole length, caps included.
    float height = 2;
    Vec3 boxHalf{1, 1, 1};
    Vec3 target{0, 0, 0};
    float speed = 3;
    float step = 0.02f;
    /// Capsules and boxes each of their own size and pose, beside the uniform ones above: the
    /// bodies and still shapes of a scene as they are.
    struct Capsule {
      Vec3 at{0, 0, 0};  // its centre
      float radius = 0.5f;
      float height = 2;
      int axis = 1;  // 0 x, 1 y, 2 z
    };
    struct Box {
      Vec3 at{0, 0, 0};
      Quat rotation = IdentityQuat();
      Vec3 half{1, 1, 1};
    };
    std::vector<Capsule> shapedCapsules;
    std::vector<Box> shapedBoxes;
    /// Bullets: kinematic spheres that sense what they pass through and push nothing, each
    /// flying from where it starts toward `target` at `flyerSpeed` and starting again from
    /// there once it arrives, so that as many are in flight at every step.
    struct Flyer {
      Vec3 at{0, 0, 0};
      float radius = 0.2f;
    };
    std::vector<Flyer> flyers;
    float flyerSpeed = 14;
    /// What stands for each shaped capsule: the capsule itself, a sphere of its radius about its
    /// centre, or a cylinder of its radius and whole length; the cheaper shapes a body might
    /// have, weighed against the capsule in the same run.
    enum class Walker { Capsule, Sphere, Cylinder };
    Walker walker = Walker::Capsule;
    /// Bullet's solver passes a step (10 is Bullet's own number and the engine's).
    int solverIterations = 10;
    /// Whether a walker that comes to rest may sleep (the engine's bodies may).
    bool sleep = false;
  };

  explicit BareCapsules(const Setup& s)
      : setup_(s),
        dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        capsule_(s.radius, s.height - 2 * s.radius),
        box_(btVector3(s.boxHalf.x, s.boxHalf.y, s.boxHalf.z)) {
    // As the engine's world: boxes of things that did not move are not refreshed.
    world_.setForceUpdateAllAabbs(false);
    for (const Vec3& at : s.boxes)
      AddStill(box_, at, IdentityQuat());
    for (const Setup::Box& b : s.shapedBoxes)
      AddStill(Own(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z))), b.at,
               b.rotation);
    for (const Vec3& at : s.capsules)
      AddWalker(capsule_, at);
    for (const Setup::Capsule& c : s.shapedCapsules) {
      AddWalker(Own(WalkerShape(c, s.walker)), c.at);
    }
    world_.getSolverInfo().m_numIterations = s.solverIterations;
    for (const Setup::Flyer& f : s.flyers)
      AddFlyer(Own(std::make_unique<btSphereShape>(f.radius)), f.at);
  }
  ~BareCapsules() {
    for (auto& b : bodies_)
      world_.removeRigidBody(b.get());
    for (auto& b : flyers_)
      world_.removeRigidBody(b.get());
    for (auto& o : statics_)
      world_.removeCollisionObject(o.get());
  }
  BareCapsules(const BareCapsules&) = delete;
  BareCapsules& operator=(const BareCapsules&) = delete;

  /// One fixed step: every capsule's velocity aimed at the target, every bullet moved on
  /// toward it, then Bullet's step.
  void Step() {
    for (auto& b : bodies_)
      b->setLinearVelocity(Toward(b->getWorldTransform().getOrigin()));
    for (size_t i = 0; i < flyers_.size(); ++i)
      MoveFlyer(*flyers_[i], setup_.flyers[i].at);
    world_.stepSimulation(setup_.step, 0);
  }
  size_t flyerCount() const { return flyers_.size(); }
  btDiscreteDynamicsWorld& world() { return world_; }

 private:
  static std::unique_ptr<btCollisionShape> WalkerShape(const Setup::Capsule& c,
                                                       Setup::Walker kind) {
    const btScalar r = c.radius, h = std::max(c.height - 2 * c.radius, 0.0f);
    if (kind == Setup::Walker::Sphere) return std::make_unique<btSphereShape>(r);
    if (kind == Setup::Walker::Cylinder) {
      const btScalar half = std::max(c.height * 0.5f, r);
      if (c.axis == 0) return std::make_unique<btCylinderShapeX>(btVector3(half, r, r));
      if (c.axis == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, half));
      return std::make_unique<btCylinderShape>(btVector3(r, half, r));
    }
    if (c.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
    if (c.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
    return std::make_unique<btCapsuleShape>(r, h);
  }
  btCollisionShape& Own(std::unique_ptr<btCollisionShape> shape) {
    shapes_.push_back(std::move(shape));
    return *shapes_.back();
  }
  void AddStill(btCollisionShape& shape, const Vec3& at, const Quat& rotation) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    o->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                     btVector3(at.x, at.y, at.z)));
    world_.addCollisionObject(o.get());
    statics_.push_back(std::move(o));
  }
  void AddWalker(btCollisionShape& shape, const Vec3& at) {
    btVector3 inertia;
    shape.calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
    auto b = std::make_unique<btRigidBody>(info);
    b->setAngularFactor(0);
    b->setLinearFactor(btVector3(1, 0, 1));
    b->setGravity(btVector3(0, 0, 0));
    b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!setup_.sleep) b->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(b.get());
    bodies_.push_back(std::move(b));
  }

  void AddFlyer(btCollisionShape& shape, const Vec3& at) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape);
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
    auto b = std::make_unique<btRigidBody>(info);
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
    b->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(b.get());
    flyers_.push_back(std::move(b));
  }
  void MoveFlyer(btRigidBody& b, const Vec3& start) {
    btTransform t = b.getWorldTransform();
    const btVector3 from = t.getOrigin();
    btVector3 d(setup_.target.x - from.x(), 0, setup_.target.z - from.z());
    const btScalar step = setup_.flyerSpeed * setup_.step, len = d.length();
    t.setOrigin(len > step ? from + d * (step / len) : btVector3(start.x, start.y, start.z));
    b.setWorldTransform(t);
  }

  btVector3 Toward(const btVector3& from) const {
    btVector3 d(setup_.target.x - from.x(), 0, setup_.target.z - from.z());
    const btScalar len = d.length();
    return len > 0.1f ? d * (setup_.speed / len) : btVector3(0, 0, 0);
  }

  Setup setup_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btCapsuleShape capsule_;
  btBoxShape box_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btRigidBody>> flyers_;
};

}  // namespace nf::bench
