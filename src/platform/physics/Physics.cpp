/*
 * Connects the engine's colliders and rigid bodies to a Bullet world held by PhysicsWorld.
 * Components register when enabled and unregister when disabled or destroyed; in between, their
 * world_ and proxy_ pointers lead to the simulated side. Each collider's MakeShape turns its
 * fields and the object's scale into a Bullet shape, while Rigidbody passes velocities to the live
 * body or keeps them in its own fields when there is none. Physics forwards queries and fixed
 * steps to the world, and offers two of the queries as console commands.
 */
#include "platform/physics/Physics.h"

#include "platform/console/Console.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/render/Mesh.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {

namespace {

constexpr float kTiny = 1e-4f;  // the smallest extent a shape is built with

// Colliders and bodies take part in the physics world while active and enabled.
template <class T>
void JoinWorld(T& part) {
  // Without a Physics system the part stays unregistered, which is why the methods below check
  // their pointers before use.
  if (auto* physics = part.app().template system<Physics>()) physics->world().Register(part);
}

float MaxAbs(float a, float b) {
  return std::max(std::abs(a), std::abs(b));
}

// A triangle mesh shape that owns the arrays Bullet reads.
class OwnedMeshShape final : public btBvhTriangleMeshShape {
 public:
  // Bullet's array object keeps pointers to the vertices and indices and copies neither, so all
  // three live and die together.
  struct Arrays {
    std::vector<float> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
  };
  // The base class is built first and reads the arrays through the parameter to build its search
  // tree, so they must be filled by then. The move into arrays_ comes after and leaves the heap
  // address unchanged.
  explicit OwnedMeshShape(std::unique_ptr<Arrays> arrays)
      : btBvhTriangleMeshShape(&arrays->array, true, true), arrays_(std::move(arrays)) {}

 private:
  std::unique_ptr<Arrays> arrays_;
};

const EnumEntry kConstraintNames[] = {
    {"None", ConstraintsNone},
    {"FreezePositionX", FreezePositionX},
    {"FreezePositionY", FreezePositionY},
    {"FreezePositionZ", FreezePositionZ},
    {"FreezeRotationX", FreezeRotationX},
    {"FreezeRotationY", FreezeRotationY},
    {"FreezeRotationZ", FreezeRotationZ},
    {"FreezePosition", FreezePosition},
    {"FreezeRotation", FreezeRotation},
    {"FreezeAll", FreezeAll},
};

}  // namespace

// The argument's value is not used; its type alone picks this overload.
std::span<const EnumEntry> EnumNames(RigidbodyConstraints) {
  return kConstraintNames;
}

// A collider destroyed while still registered leaves the world here.
Collider::~Collider() {
  if (world_) world_->Unregister(*this);
}

void Collider::OnEnable() {
  JoinWorld(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Unregister(*this);
}

// Must follow any change to what MakeShape reads that should reach the world. A collider without a
// world or proxy has nothing to mark.
void Collider::ShapeChanged() {
  if (world_ && proxy_) world_->MarkDirty(*proxy_);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The search starts at the collider's own object and climbs, so the nearest body wins: colliders
  // on child objects belong to the body of an ancestor unless a nearer object has one.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

void Collider::Describe(TypeBuilder<Collider>& b) {
  NF_FIELD(b, isTrigger);
  NF_FIELD(b, center);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale) const {
  // Bullet takes half extents. The absolute value accepts mirrored scales, and the lower limit
  // keeps flat boxes solid: size (1, 2, 0) at scale 1 becomes (0.5, 1, 0.0001).
  const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(kTiny));
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps its margin inside the box; a thin box needs a thinner one.
  const float smallest = std::min({half.x, half.y, half.z});
  // The margin is held to a quarter of the smallest half extent: if it were 0.04, a half extent of
  // 0.1 would be under 0.16 and the margin would become 0.025.
  if (smallest < 4 * box->getMargin()) box->setMargin(smallest * 0.25f);
  return box;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& b) {
  b.Inherit<Collider>();
  NF_FIELD(b, size);
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale) const {
  // A sphere cannot stretch, so the largest axis scale counts for all: radius 0.5 at scale (1, -3,
  // 2) gives 1.5.
  const float s = std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z));
  return std::make_unique<btSphereShape>(std::max(std::abs(radius) * s, kTiny));
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& b) {
  b.Inherit<Collider>();
  NF_FIELD(b, radius);
}

// The length follows the scale along the capsule's axis and the radius the larger scale across it.
// With radius 0.5, height 2 and scale 1, the straight part is 1; a height below twice the radius
// leaves 0, which is a sphere.
std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale) const {
  // 0, 1 and 2 mean X, Y and Z; other values fall back to Y, which also keeps the scale index in
  // range.
  const int axis = direction >= 0 && direction <= 2 ? direction : 1;
  const float along = std::abs(scale[axis]);
  // The remainder picks the other two axes: for axis 2 they are 0 and 1.
  const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float r = std::max(std::abs(radius) * across, kTiny);
  // Bullet measures the straight part only; `height` counts the caps too.
  const float straight = std::max(std::abs(height) * along - 2 * r, 0.0f);
  // Bullet's plain capsule stands along Y, so axis 1 is the default case.
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, straight);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, straight);
    default:
      return std::make_unique<btCapsuleShape>(r, straight);
  }
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& b) {
  b.Inherit<Collider>();
  NF_FIELD(b, radius);
  NF_FIELD(b, height);
  NF_FIELD(b, direction);
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  // Counting the changes makes ShapeKey differ even when the new mesh happens to have the same
  // version number as the old one.
  ++meshChanges_;
  ShapeChanged();
}

// The key changes both when another mesh is set and when the present mesh's version moves on; -1
// stands for no mesh.
Vec4 MeshCollider::ShapeKey() const {
  return {static_cast<float>(meshChanges_), mesh_ ? static_cast<float>(mesh_->version()) : -1, 0,
          0};
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vec3& scale) const {
  // An empty shape rather than null, so the caller has a shape object in every case.
  if (!mesh_ || mesh_->triangles.empty()) return std::make_unique<btEmptyShape>();
  // Indices must be checked before Bullet gets them, as it follows them into the vertex array
  // without a bounds check.
  if (!mesh_->Valid()) {
    log().Warning("MeshCollider on \"" + gameObject().name() +
                  "\": its mesh has a triangle index past its vertices (or an incomplete "
                  "triangle); it collides with nothing");
    return std::make_unique<btEmptyShape>();
  }
  auto arrays = std::make_unique<OwnedMeshShape::Arrays>();
  arrays->vertices.reserve(mesh_->vertices.size() * 3);
  for (const Vec3& v : mesh_->vertices) {
    // The scale goes into the copied vertices, so a new scale needs a newly built shape.
    const Vec3 s = v * scale;
    arrays->vertices.insert(arrays->vertices.end(), {s.x, s.y, s.z});
  }
  // Copied as int to match the stride and the PHY_INTEGER type given below. From here on neither
  // array may grow: that could move its storage and leave Bullet with stale pointers.
  arrays->indices.assign(mesh_->triangles.begin(), mesh_->triangles.end());
  btIndexedMesh part;
  // Three indices make a triangle: 36 indices are 12 triangles.
  part.m_numTriangles = static_cast<int>(arrays->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(arrays->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(mesh_->vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(arrays->vertices.data());
  // Strides are in bytes, here from one vertex to the next: three floats, 12 bytes where a float
  // takes 4.
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  // Bullet copies the description, so `part` may go out of scope; the arrays it points at may not.
  arrays->array.addIndexedMesh(part, PHY_INTEGER);
  return std::make_unique<OwnedMeshShape>(std::move(arrays));
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& b) {
  b.Inherit<Collider>();
  NF_INTERNAL(b, mesh_);
  NF_INTERNAL(b, meshChanges_);
}

Rigidbody::~Rigidbody() {
  if (world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
  JoinWorld(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(*this);
}

// Null while the component has no proxy or its proxy has no body. The methods below depend on this
// check to work outside the simulation too.
btRigidBody* Rigidbody::body() const {
  return proxy_ ? proxy_->body() : nullptr;
}

// Zeroes the frozen axes: with only FreezePositionY set, (1, 2, 3) becomes (1, 0, 3).
Vec3 Rigidbody::Masked(const Vec3& v) const {
  return {constraints & FreezePositionX ? 0 : v.x, constraints & FreezePositionY ? 0 : v.y,
          constraints & FreezePositionZ ? 0 : v.z};
}

// The live body has the last word, since the simulation changes its velocity; the field serves
// only while there is no body.
Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = body()) return FromBt(b->getLinearVelocity());
  return velocity_;
}

// The value is stored even without a body. A kinematic body is left alone, so velocity() goes on
// reporting what Bullet holds for it.
void Rigidbody::SetVelocity(const Vec3& v) {
  velocity_ = Masked(v);
  if (btRigidBody* b = body(); b && !isKinematic) {
    b->setLinearVelocity(ToBt(velocity_));
    // Setting a velocity does not wake a sleeping body in Bullet, so without this it would stay
    // where it is.
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = body()) return FromBt(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
  angularVelocity_ = v;
  if (btRigidBody* b = body(); b && !isKinematic) {
    // The product is taken axis by axis, so an axis with an angular factor of 0 gets no spin. The
    // stored field keeps the value as given.
    b->setAngularVelocity(ToBt(v) * b->getAngularFactor());
    b->activate(true);
  }
}

// Only notes the request: neither the transform nor the body moves here, and a later call replaces
// an earlier one. The flag is separate because every position, the origin included, is a valid
// target.
void Rigidbody::MovePosition(const Vec3& position) {
  hasMove_ = true;
  movePosition_ = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  hasTurn_ = true;
  moveRotation_ = glm::normalize(rotation);
}

// Force and Acceleration gather in force_, while Impulse and VelocityChange alter the velocity at
// once. Kinematic bodies ignore all four.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic) return;
  // The lower limit keeps a mass of zero or less from dividing by zero or turning the push around.
  const float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      // Multiplying by the mass turns the acceleration into the force that causes it, so light and
      // heavy bodies speed up alike.
      force_ += force * m;
      break;
    case ForceMode::Impulse:
      // An impulse of 10 on a mass of 2 adds 5 to the speed. Going through SetVelocity masks the
      // frozen axes and wakes the body; reading velocity() first lets several impulses add up.
      SetVelocity(velocity() + force / m);
      break;
    case ForceMode::VelocityChange:
      SetVelocity(velocity() + force);
      break;
  }
}

Vec3 Rigidbody::position() const {
  if (body()) return FromBt(proxy_->ObjectPose().getOrigin());
  return transform().position();
}

// A component without a body counts as awake.
bool Rigidbody::IsSleeping() const {
  btRigidBody* b = body();
  return b && !b->isActive();
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& b) {
  NF_FIELD(b, mass);
  NF_FIELD(b, drag);
  NF_FIELD(b, angularDrag);
  NF_FIELD(b, useGravity);
  NF_FIELD(b, isKinematic);
  NF_FIELD(b, constraints);
  b.Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity, true);
  b.Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity, true);
  b.Property("position", &Rigidbody::position);
  b.Property("sleeping", &Rigidbody::IsSleeping);
  NF_INTERNAL(b, world_);
  NF_INTERNAL(b, proxy_);
  NF_INTERNAL(b, slot_);
  NF_INTERNAL(b, velocity_);
  NF_INTERNAL(b, angularVelocity_);
  NF_INTERNAL(b, force_);
  NF_INTERNAL(b, hasMove_);
  NF_INTERNAL(b, hasTurn_);
  NF_INTERNAL(b, movePosition_);
  NF_INTERNAL(b, moveRotation_);
}

Transform& RaycastHit::transform() const {
  return gameObject->transform();
}

Physics::Physics(Application& app) : app_(app), world_(std::make_unique<PhysicsWorld>(app)) {}

// Destroying the world needs the full PhysicsWorld type, which the internal header included above
// provides.
Physics::~Physics() = default;

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction,
                                           float maxDistance, LayerMask layerMask) {
  return world_->Raycast(origin, direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius,
                                              LayerMask layerMask) {
  return world_->OverlapSphere(center, radius, layerMask, false);
}

// Runs the same query as OverlapSphere but with the last flag set, and looks only at whether the
// result is empty.
bool Physics::CheckSphere(const Vec3& center, float radius, LayerMask layerMask) {
  return !world_->OverlapSphere(center, radius, layerMask, true).empty();
}

Vec3 Physics::gravity() const {
  return FromBt(world_->bullet().getGravity());
}

// The Bullet world holds the only copy of gravity used here, so gravity() reads back what was set.
void Physics::SetGravity(const Vec3& g) {
  world_->bullet().setGravity(ToBt(g));
}

size_t Physics::objectCount() const {
  return world_->objectCount();
}

size_t Physics::bodyCount() const {
  return world_->bodyCount();
}

void Physics::FixedStep() {
  world_->Step(app_.time().fixedDeltaTime());
}

void Physics::SceneLoaded(Scene&) {
  world_->ForgetPairs();
}

void Physics::SceneUnloading(Scene&) {
  world_->ForgetPairs();
}

namespace {

[[noreturn]] void Usage(const char* syntax) {
  throw DataError(std::string("usage: ") + syntax);
}

// A mask as scripts write it: a number, "Everything", "Nothing", or layer names and numbers
// joined by commas.
LayerMask ParseMask(const std::string& text, const Layers& layers) {
  if (text == "Everything") return LayerMask::Everything();
  if (text == "Nothing") return LayerMask::Nothing();
  char* end = nullptr;
  // The text is a number only if parsing reaches its end. So "5" is the mask itself, layers 0 and
  // 2, while "0,2" stops at the comma and goes to the list below.
  const long long whole = std::strtoll(text.c_str(), &end, 10);
  if (!text.empty() && !*end) {
    // Numbers too long for the parser come back as its largest or smallest value, so this check
    // refuses them too.
    if (whole < 0 || whole > 0xffffffffll) throw DataError("a layer mask is from 0 to 4294967295");
    return {static_cast<uint32_t>(whole)};
  }
  LayerMask mask = LayerMask::Nothing();
  size_t start = 0;
  // The comparison includes the end so that an empty piece, as after a trailing comma, is looked
  // up as a name and not skipped. The last piece sets start past the end, which stops the loop.
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string name = text.substr(start, comma - start);
    const auto layer = layers.Find(name);
    if (!layer)
      throw DataError("no layer named \"" + ShortText(name) + "\" (see assets/Project.json)");
    // Each layer is one bit: layers 0 and 3 together give 1 + 8 = 9.
    mask.value |= 1u << *layer;
    start = comma + 1;
  }
  return mask;
}

Json Vec3Json(const Vec3& v) {
  return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

// Drops one leading "@" from the reference path, so "@A/B" is shown as "A/B"; an empty path stays
// empty.
std::string ObjectPath(const GameObject& o) {
  std::string path = ReferencePathOf(&o);
  return !path.empty() && path.front() == '@' ? path.substr(1) : path;
}

}  // namespace

// The handlers capture this object, so it must be alive whenever the console runs them. Each
// syntax string serves both as the command's help and as the text of its usage error.
void Physics::RegisterCommands(Console& console) {
  static constexpr const char* kRay = "ray X Y Z DX DY DZ [MAXDIST] [MASK]";
  console.Register(
      {"ray", kRay,
       "the closest collider along a ray: \"hit\", and \"object\", \"collider\", \"point\", "
       "\"normal\", \"distance\" when there is one",
       [this](const std::vector<std::string>& args, const std::string&) {
         // The count is checked before any argument is read, since the loop below takes six
         // without looking. A mask can only be given after a maximum distance.
         if (args.size() < 6 || args.size() > 8) Usage(kRay);
         float v[6];
         for (int i = 0; i < 6; ++i)
           v[i] = Console::Number(args[i], kRay);
         const float maxDistance = args.size() > 6 ? Console::Number(args[6], kRay) : kInfinity;
         const LayerMask mask =
             args.size() > 7 ? ParseMask(args[7], app_.layers()) : LayerMask::Everything();
         const auto hit = Raycast({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, maxDistance, mask);
         if (!hit) return Json{{"hit", false}};
         return Json{{"hit", true},
                     {"object", ObjectPath(*hit->gameObject)},
                     {"collider", hit->collider->type().name},
                     {"point", Vec3Json(hit->point)},
                     {"normal", Vec3Json(hit->normal)},
                     {"distance", FloatJson(hit->distance)}};
       }});
  static constexpr const char* kOverlap = "overlap X Y Z RADIUS [MASK]";
  console.Register({"overlap", kOverlap,
                    "every collider touching a sphere, in creation order: \"objects\" (paths) "
                    "and \"colliders\" (types)",
                    [this](const std::vector<std::string>& args, const std::string&) {
                      if (args.size() < 4 || args.size() > 5) Usage(kOverlap);
                      float v[4];
                      for (int i = 0; i < 4; ++i)
                        v[i] = Console::Number(args[i], kOverlap);
                      const LayerMask mask = args.size() > 4 ? ParseMask(args[4], app_.layers())
                                                             : LayerMask::Everything();
                      // The two arrays run in parallel: entry i of both describes the same
                      // collider, so an object with two touching colliders is listed twice.
                      Json objects = Json::array(), colliders = Json::array();
                      for (Collider* c : OverlapSphere({v[0], v[1], v[2]}, v[3], mask)) {
                        objects.push_back(ObjectPath(c->gameObject()));
                        colliders.push_back(c->type().name);
                      }
                      return Json{{"objects", objects}, {"colliders", colliders}};
                    }});
}

// Collider comes before the four shapes whose descriptions inherit its fields.
void RegisterPhysicsTypes(TypeRegistry& types) {
  types.Register<Collider>();
  types.Register<BoxCollider>();
  types.Register<SphereCollider>();
  types.Register<CapsuleCollider>();
  types.Register<MeshCollider>();
  types.Register<Rigidbody>();
}

}  // namespace nf
