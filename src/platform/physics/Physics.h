#pragma once
// 3D physics over Bullet: rigid bodies, colliders and trigger volumes, layers, and ray and sphere
// queries. The Physics service steps the world at each fixed step, after every FixedUpdate, and
// then tells behaviours which trigger volumes began or stopped overlapping.

#include "platform/app/Application.h"
#include "platform/app/Layers.h"
#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <memory>
#include <optional>
#include <vector>

class btCollisionShape;
class btRigidBody;

namespace nf {

class Mesh;
class PhysicsWorld;
class Rigidbody;
struct BodyProxy;

/// Axes a rigid body may not move or turn about (the values combine as bits).
enum RigidbodyConstraints : int32_t {
  ConstraintsNone = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

std::span<const EnumEntry> EnumNames(RigidbodyConstraints);
/// Constraints combine as bits: data may give any sum of them.
constexpr bool EnumCombines(RigidbodyConstraints) {
  return true;
}

/// How AddForce acts: a force over one fixed step, an impulse, or a change of velocity.
enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

/// Anything that collides or detects overlaps. Without a rigid body on its object or an ancestor
/// it is static; on a child of a rigid body it is part of that body. Switched off, it takes part
/// in nothing.
class Collider : public Behaviour {
 public:
  /// Detects overlaps and reports them, but does not push.
  bool isTrigger = false;
  /// Centre of the shape in the object's own space.
  Vec3 center{0, 0, 0};

  ~Collider() override;

  /// The rigid body this collider belongs to, if any.
  Rigidbody* attachedRigidbody() const;
  void OnEnable() override;
  void OnDisable() override;

  /// Bullet's shape for this collider at the given world scale; owned by the caller.
  virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const = 0;
  /// The shape's parameters, compared each step so that changes rebuild the shape.
  virtual Vec4 ShapeKey() const = 0;

  static void Describe(TypeBuilder<Collider>& b);

 protected:
  /// Tells the world to rebuild the shape before the next query or step. Changes to the
  /// shape's fields are found at the next step without it.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;  // set while the collider takes part
  BodyProxy* proxy_ = nullptr;     // its own Bullet object, or its rigid body's
  Rigidbody* attached_ = nullptr;  // as the world last assigned it
  bool builtTrigger_ = false;      // isTrigger when that assignment was made
  size_t slot_ = 0;                // place in the world's list of colliders
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
  Vec4 ShapeKey() const override { return {size, 0}; }
  static void Describe(TypeBuilder<BoxCollider>& b);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
  Vec4 ShapeKey() const override { return {radius, 0, 0, 0}; }
  static void Describe(TypeBuilder<SphereCollider>& b);
};

/// A capsule along one axis (0 x, 1 y, 2 z); `height` is the whole length, caps included.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  int32_t direction = 1;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
  Vec4 ShapeKey() const override { return {radius, height, static_cast<float>(direction), 0}; }
  static void Describe(TypeBuilder<CapsuleCollider>& b);
};

/// Collides with the triangles of a shared mesh (the map's grid, for one). Triangle meshes do
/// not move under physics: on a rigid body's object the mesh follows the body as a static shape.
class MeshCollider : public Collider {
 public:
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
  const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
  Vec4 ShapeKey() const override;
  static void Describe(TypeBuilder<MeshCollider>& b);

 private:
  std::shared_ptr<const Mesh> mesh_;
  uint32_t meshChanges_ = 0;  // raised when the mesh is replaced
};

/// Makes its object move under physics. Its colliders are those on its object and on
/// descendants that have no rigid body of their own.
class Rigidbody : public Component {
 public:
  float mass = 1;
  /// Linear damping per second.
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved by code only; pushes others but is not pushed.
  bool isKinematic = false;
  RigidbodyConstraints constraints = ConstraintsNone;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& v);
  /// Moves the body to `position` over the next fixed step; a dynamic body is stopped by what
  /// stands in its way.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// The body's position as physics sees it.
  Vec3 position() const;
  void SetConstraints(RigidbodyConstraints c) { constraints = c; }
  /// Whether Bullet has let the body come to rest.
  bool IsSleeping() const;

  ~Rigidbody() override;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Rigidbody>& b);

 private:
  friend class PhysicsWorld;
  btRigidBody* body() const;
  Vec3 Masked(const Vec3& v) const;

  PhysicsWorld* world_ = nullptr;
  BodyProxy* proxy_ = nullptr;
  size_t slot_ = 0;  // place in the world's list of bodies
  // Kept until the body exists (velocities) or until the next fixed step (the rest).
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  Vec3 force_{0, 0, 0};
  bool hasMove_ = false, hasTurn_ = false;
  Vec3 movePosition_{0, 0, 0};
  Quat moveRotation_ = IdentityQuat();
};

/// What a ray hit.
struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Transform& transform() const;
};

/// The physics service: one world for the running scene.
class Physics final : public EngineSystem {
 public:
  explicit Physics(Application& app);
  ~Physics() override;

  /// The closest collider on `layerMask` along the ray, triggers included; none when nothing is
  /// within `maxDistance` (infinity for no limit).
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfinity,
                                    LayerMask layerMask = LayerMask::Everything());
  /// Every collider on `layerMask` that touches the sphere, in creation order.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                       LayerMask layerMask = LayerMask::Everything());
  /// Whether any collider on `layerMask` touches the sphere (cheaper than OverlapSphere).
  bool CheckSphere(const Vec3& center, float radius, LayerMask layerMask = LayerMask::Everything());

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);
  /// Bodies and static or trigger objects in the world (for tests and benchmarks).
  size_t objectCount() const;
  /// The rigid bodies among them.
  size_t bodyCount() const;

  static constexpr float kInfinity = 3.0e38f;

  // The engine's hooks.
  void FixedStep() override;
  void SceneLoaded(Scene& scene) override;
  void SceneUnloading(Scene& scene) override;
  void RegisterCommands(Console& console) override;

  PhysicsWorld& world() { return *world_; }

 private:
  Application& app_;
  std::unique_ptr<PhysicsWorld> world_;
};

/// Registers the physics component types for data files.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace nf
