/*
 * Builds scenes in code or from JSON, steps them 0.02 s a frame, and checks what physics answers
 * and where bodies end up. Rays and overlaps are often asked with no frame run in between, because
 * a change to the scene has to show in them at once. Trigger tests attach a listener to the
 * objects involved and compare one shared log, so the order of notifications is checked along with
 * their number. The expected distances follow from the default shapes: a unit box, a sphere of
 * radius 0.5, and a capsule of radius 0.5 and height 2.
 */
#include "TestSupport.h"

#include "platform/app/Random.h"
#include "platform/console/Console.h"
#include "platform/physics/Physics.h"
#include "platform/physics/internal/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include "platform/render/Mesh.h"

#include <cstring>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

/// Records the trigger notifications its object receives, as "label+Other" and "label-Other".
class TriggerLog : public Behaviour {
 public:
  std::string label;
  // Not owned, and used by both handlers without a null check: set it before the first step, and
  // keep the vector alive while the world is stepped.
  std::vector<std::string>* log = nullptr;
  /// Removes the other object when it enters.
  bool removeOther = false;
  /// Makes a new trigger volume when something enters.
  bool spawnTrigger = false;

  void OnTriggerEnter(Collider& other) override {
    log->push_back(label + "+" + other.gameObject().name());
    // The name is already in the log by now, so nothing has to be read from the other object after
    // it is destroyed.
    if (removeOther) Destroy(other.gameObject());
    if (spawnTrigger) {
      GameObject& o = scene().CreateGameObject("Spawned");
      // Placed on the listener itself, so whatever stands in this zone's middle will be inside the
      // new volume too.
      o.transform().SetPosition(transform().position());
      o.AddComponent<SphereCollider>().isTrigger = true;
    }
  }
  void OnTriggerExit(Collider& other) override {
    log->push_back(label + "-" + other.gameObject().name());
  }
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  // Declared before the reference below, which is taken from it: members are initialised in the
  // order of declaration.
  World w;
  Physics& physics = *w.app.system<Physics>();

  // Adds no Rigidbody, so the box is a static collider; its faces lie half its size from the given
  // point.
  GameObject& Box(const std::string& name, const Vec3& at, const Vec3& size = {1, 1, 1},
                  int layer = 0, bool trigger = false) {
    GameObject& o = w.scene().CreateGameObject(name);
    o.SetLayer(layer);
    o.transform().SetPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return o;
  }
  /// A capsule body standing upright, falling only when asked to.
  Rigidbody& Capsule(const std::string& name, const Vec3& at, bool gravity = false) {
    GameObject& o = w.scene().CreateGameObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<CapsuleCollider>();
    auto& rb = o.AddComponent<Rigidbody>();
    rb.useGravity = gravity;
    // Keeps the capsule upright through knocks, so its reach sideways stays the radius and the
    // tests can count on it.
    rb.constraints = FreezeRotation;
    return rb;
  }
  TriggerLog& Listen(GameObject& o, std::vector<std::string>& log) {
    auto& l = o.AddComponent<TriggerLog>();
    // The label is copied from the name now; renaming the object later would not change what is
    // logged.
    l.label = o.name();
    l.log = &log;
    return l;
  }
  /// Steps until physics has run `steps` fixed steps (one a frame here).
  void Steps(int steps) { w.Frames(steps); }
};

TEST_F(PhysicsWorldTest, RaycastFindsTheClosestColliderOnTheMask) {
  Box("Trigger", {0, 0, 3}, {1, 1, 1}, 9, true);
  Box("Near", {0, 0, 5});
  Box("Far", {0, 0, 10}, {1, 1, 1}, 8);
  // Nearest of all, with its face at 1.5, but switched off: if it still counted, the rays along Z
  // from the origin would report it first.
  Box("Off", {0, 0, 2}).GetComponent<BoxCollider>()->SetEnabled(false);
  GameObject& body = w.scene().CreateGameObject("Body");
  body.transform().SetPosition({0, 0, 20});
  body.AddComponent<Rigidbody>().useGravity = false;
  GameObject& part = w.scene().CreateGameObject("Part", &body.transform());
  // The sphere's top is at 2 + 0.5, so a ray coming down from 10 meets it after 7.5.
  part.transform().SetLocalPosition({0, 2, 0});
  part.AddComponent<SphereCollider>();

  // Bit n of a mask stands for layer n, so the second mask leaves out layer 9, where the trigger
  // is.
  const uint32_t all = ~0u, noTriggers = ~(1u << 9);
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    uint32_t mask;
    const char* hit;  // null: nothing
    float distance;
  } cases[] = {
      {"triggers count", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, all, "Trigger", 2.5f},
      {"closest on the mask", {0, 0, 0}, {0, 0, 2}, Physics::kInfinity, noTriggers, "Near", 4.5f},
      {"only its layer", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, 1u << 8, "Far", 9.5f},
      {"layer with nothing", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, 1u << 3, nullptr, 0},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4.4f, noTriggers, nullptr, 0},
      {"just long enough", {0, 0, 0}, {0, 0, 1}, 4.6f, noTriggers, "Near", 4.5f},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, Physics::kInfinity, all, nullptr, 0},
      {"no direction", {0, 0, 0}, {0, 0, 0}, Physics::kInfinity, all, nullptr, 0},
      {"from far off", {0, 0, -5000}, {0, 0, 1}, Physics::kInfinity, all, "Trigger", 5002.5f},
      {"part of a body", {0, 10, 20}, {0, -1, 0}, Physics::kInfinity, all, "Part", 7.5f},
  };
  // No frame has run since the objects were made, so the queries have to see them at once. The
  // direction of length 2 must still give 4.5, a distance in metres and not a multiple of the
  // direction, and the lengths 4.4 and 4.6 lie on either side of that face.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hit = physics.Raycast(c.origin, c.direction, c.maxDistance, {c.mask});
    if (!c.hit) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject->name(), c.hit);
    EXPECT_EQ(&hit->collider->gameObject(), hit->gameObject);
    // Floats hold about seven digits: far from the origin the answer is that much coarser.
    const float tolerance = 1e-3f * std::max(1.0f, c.distance / 1000);
    EXPECT_NEAR(hit->distance, c.distance, tolerance);
    EXPECT_NEAR(glm::length(hit->point - (c.origin + glm::normalize(c.direction) * c.distance)), 0,
                tolerance);
  }
  // A collider on a child of a body belongs to the body.
  const auto part_hit = physics.Raycast({0, 10, 20}, {0, -1, 0});
  ASSERT_TRUE(part_hit);
  EXPECT_EQ(part_hit->rigidbody, body.GetComponent<Rigidbody>());
  // The ray comes straight down on the top of the sphere, where the surface faces up.
  EXPECT_NEAR(part_hit->normal.y, 1, 1e-4f);
}

// The engine answers rays in closed form; Bullet's general convex test is the reference.
TEST_F(PhysicsWorldTest, RaysAgreeWithBulletsGeneralRayTest) {
  Random random;
  // A fixed seed gives the same shapes and rays every run, so the ray number in a failure message
  // is enough to find it again.
  random.SetSeed(3);
  auto somewhere = [&] {
    return Vec3(random.Range(-8.0f, 8.0f), random.Range(-8.0f, 8.0f), random.Range(-8.0f, 8.0f));
  };
  for (int i = 0; i < 60; ++i) {
    GameObject& o = w.scene().CreateGameObject("S" + std::to_string(i));
    o.transform().SetPosition(somewhere());
    o.transform().SetEulerAngles(somewhere() * 20.0f);
    o.transform().SetLocalScale(Vec3(random.Range(0.5f, 1.5f)));
    switch (i % 4) {
      case 0:
        o.AddComponent<SphereCollider>().radius = random.Range(0.2f, 1.0f);
        break;
      case 1: {
        auto& c = o.AddComponent<CapsuleCollider>();
        // Here i is 1, 5, 9 and so on, so i % 3 goes 1, 2, 0 and the capsules lie along each of
        // the three axes in turn.
        c.direction = i % 3;
        c.radius = random.Range(0.2f, 0.6f);
        c.height = random.Range(0.5f, 3.0f);
        break;
      }
      case 2:
        // The random part lies within 1.6 either way, so a side is between 0.2 and 3.4 and never
        // zero or negative.
        o.AddComponent<BoxCollider>().size = somewhere() * 0.2f + Vec3(1.8f);
        break;
      case 3: {
        // A body made of parts, one off its centre.
        o.AddComponent<Rigidbody>().useGravity = false;
        o.AddComponent<BoxCollider>().center = {0.5f, 0, 0};
        GameObject& part = w.scene().CreateGameObject("Part", &o.transform());
        part.transform().SetLocalPosition({0, 1.2f, 0});
        part.AddComponent<SphereCollider>().radius = 0.4f;
        break;
      }
    }
  }
  // Bullet's world is asked directly below, so a step is run first to bring it up to date with the
  // objects just made. Both sides then answer for the same poses.
  Steps(1);

  // Bullet's answer is itself approximate: its convex cast stops within a centimetre or two,
  // it reports rays that pass a hair outside a shape, and it rounds a box's edges by the box's
  // margin (0.04) where the engine keeps them sharp. Hits near a box's edge are left out, and
  // where the two disagree on hit or miss, a ray aimed 5 cm further in must find one answer.
  constexpr float kLength = 45;
  struct Reference {
    const GameObject* owner = nullptr;
    float distance = 0;
    Vec3 point, normal;
  };
  // Bullet names the body it hit, not the piece of it, so a hit on any part is put down to the
  // object that holds the Rigidbody. Comparing colliders would fail on the bodies made of two
  // shapes.
  auto owner = [](const Collider* c) {
    return c->attachedRigidbody() ? &c->attachedRigidbody()->gameObject() : &c->gameObject();
  };
  auto bullet = [&](const Vec3& origin, const Vec3& direction) {
    const Vec3 end = origin + glm::normalize(direction) * kLength;
    const btVector3 from(origin.x, origin.y, origin.z), to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback found(from, to);
    // Bullet tests the ray's group against each object's mask as well; with all bits set, the ray
    // is not held back by the layers an object collides with.
    found.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    found.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    physics.world().bullet().rayTest(from, to, found);
    std::optional<Reference> out;
    if (found.hasHit()) {
      const btVector3& p = found.m_hitPointWorld;
      const btVector3& n = found.m_hitNormalWorld;
      // Piece 0 stands for the whole object here, since only its owner is compared. The fraction
      // runs along a segment of kLength, so multiplying the two gives metres.
      out = Reference{owner(physics.world().ColliderOf(found.m_collisionObject, 0)),
                      found.m_closestHitFraction * kLength, Vec3(p.x(), p.y(), p.z()),
                      Vec3(n.x(), n.y(), n.z())};
    }
    return out;
  };
  auto nearBoxEdge = [](const RaycastHit& h) {
    const auto* box = dynamic_cast<const BoxCollider*>(h.collider);
    if (!box) return false;
    const Transform& t = box->transform();
    const Vec3 scale = t.lossyScale();
    // Brings the hit into the box's own axes by undoing position and rotation. Scale is not
    // undone, so the centre and the half size are scaled instead and the 6 cm margin below stays
    // in world units.
    const Vec3 local = glm::inverse(t.rotation()) * (h.point - t.position()) - box->center * scale;
    const Vec3 half = glm::abs(box->size * scale) * 0.5f;
    int faces = 0;
    for (int k = 0; k < 3; ++k)
      faces += std::abs(local[k]) > half[k] - 0.06f;
    // A point on a face is near one boundary, on an edge near two, at a corner near three. With a
    // half size of 1 on each axis, (1, 0.97, 0) passes 0.94 twice and counts as an edge.
    return faces >= 2;
  };
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    // Origins lie on a sphere of radius 30, outside all the shapes. A target is at most about 13.9
    // from the centre, so 45 is long enough to pass it.
    const Vec3 origin = glm::normalize(somewhere() + Vec3(0.01f)) * 30.0f;
    const Vec3 direction = somewhere() - origin;
    SCOPED_TRACE(testing::Message() << "ray " << i);
    const auto ours = physics.Raycast(origin, direction, kLength);
    const auto theirs = bullet(origin, direction);
    if (ours.has_value() != theirs.has_value()) {
      // Starts from whichever side did hit and goes 5 cm in against its normal, so the second ray
      // no longer just grazes the surface.
      const Vec3 inside =
          ours ? ours->point - ours->normal * 0.05f : theirs->point - theirs->normal * 0.05f;
      const auto a = physics.Raycast(origin, inside - origin, kLength);
      const auto b = bullet(origin, inside - origin);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(owner(a->collider), b->owner);
      continue;
    }
    // Past the check above, both hit or both missed; a shared miss has nothing to compare.
    if (!ours || nearBoxEdge(*ours)) continue;
    ++hits;
    EXPECT_EQ(owner(ours->collider), theirs->owner);
    EXPECT_NEAR(ours->distance, theirs->distance, 0.05f);
    if (!dynamic_cast<BoxCollider*>(ours->collider)) {
      // A cosine of 0.99 allows the two normals to differ by about 8 degrees.
      EXPECT_GT(glm::dot(ours->normal, theirs->normal), 0.99f);
    }
  }
  // Skipped rays are not counted, so this makes sure that enough real comparisons were made for
  // the test to mean something.
  EXPECT_GT(hits, 500);
}

TEST_F(PhysicsWorldTest, OverlapSphereListsTouchingCollidersInCreationOrder) {
  Box("B", {2, 0, 0});
  Box("A", {-2, 0, 0}, {1, 1, 1}, 8);
  Box("T", {0, 2, 0}, {1, 1, 1}, 9, true);
  Box("Off", {0, -2, 0}).GetComponent<BoxCollider>()->SetEnabled(false);
  Box("Away", {10, 0, 0});
  Box("Gone", {0, 0, 2});
  w.scene().Destroy(*w.scene().Find("Gone"));  // leaves at the frame's end; skipped already
  Capsule("Body", {0, 0, -2});
  // The holder is far above, but its arm hangs down near the origin. An axis-aligned box round the
  // whole body would contain the origin, so finding nothing at radius 1.3 shows that each piece is
  // tested by itself.
  Rigidbody& holder = Capsule("Holder", {0, 10, 0});
  GameObject& arm = w.scene().CreateGameObject("Arm", &holder.transform());
  // One piece of the body: a small box turned 45 degrees, its nearest edge 1.31 from the origin.
  arm.transform().SetLocalPosition({0, -10, 1.45f});
  arm.transform().SetLocalEulerAngles({0, 45, 0});
  // Half the diagonal of a 0.2 square is 0.141, and 1.45 - 0.141 gives the 1.31.
  arm.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};

  auto names = [&](float radius, uint32_t mask) {
    std::vector<std::string> out;
    for (Collider* c : physics.OverlapSphere({0, 0, 0}, radius, {mask}))
      out.push_back(c->gameObject().name());
    return out;
  };
  struct Case {
    float radius;
    uint32_t mask;
    std::vector<std::string> expected;
  } cases[] = {
      {1.3f, ~0u, {}},
      {1.6f, ~0u, {"B", "A", "T", "Body", "Arm"}},
      {1.6f, ~(1u << 9), {"B", "A", "Body", "Arm"}},
      {1.6f, 1u << 8, {"A"}},
      {1.6f, 1u << 9, {"T"}},
      {100, 1u << 3, {}},
      {100, ~0u, {"B", "A", "T", "Away", "Body", "Holder", "Arm"}},
  };
  // B, A, T and Body all come within 1.5 of the origin and Arm within 1.31, so 1.3 reaches none
  // and 1.6 reaches all five. B stands before A in the answers because it was made first; sorting
  // by name or distance would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " mask " << c.mask);
    EXPECT_EQ(names(c.radius, c.mask), c.expected);
    EXPECT_EQ(physics.CheckSphere({0, 0, 0}, c.radius, {c.mask}), !c.expected.empty());
  }
}

TEST_F(PhysicsWorldTest, BodyPassingThroughATriggerEntersAndLeavesOnce) {
  std::vector<std::string> log;
  GameObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  Listen(zone, log);
  Rigidbody& rb = Capsule("Runner", {-5, 0, 0});
  Listen(rb.gameObject(), log);
  // 5 m/s for 3 s is 15 m, from -5 to about 10, and the zone ends at 1.
  rb.SetVelocity({5, 0, 0});
  Steps(150);  // 3 s: well past the zone
  // For each event the trigger's own object is told before the body that went through it.
  EXPECT_THAT(log, ElementsAre("Zone+Runner", "Runner+Zone", "Zone-Runner", "Runner-Zone"));
  EXPECT_GT(rb.transform().position().x, 5);
}

TEST_F(PhysicsWorldTest, LeavingOneTriggerForAnotherInOneStepExitsBeforeItEnters) {
  std::vector<std::string> log;
  // The zone it goes to is the older one, so its pair sorts before the pair being left.
  Listen(Box("To", {6, 0, 0}, {2, 2, 2}, 0, true), log);
  Listen(Box("From", {0, 0, 0}, {2, 2, 2}, 0, true), log);
  Rigidbody& rb = Capsule("Body", {0, 0, 0});
  Listen(rb.gameObject(), log);
  Steps(3);
  EXPECT_THAT(log, ElementsAre("From+Body", "Body+From"));
  log.clear();
  // A jump between two steps, so the next step finds one overlap ended and another begun and has
  // to report both.
  rb.transform().SetPosition({6, 0, 0});
  Steps(1);
  EXPECT_THAT(log, ElementsAre("From-Body", "Body-From", "To+Body", "Body+To"));
  log.clear();
  // And back, into the younger zone: the order holds whichever pair sorts first.
  rb.transform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_THAT(log, ElementsAre("To-Body", "Body-To", "From+Body", "Body+From"));
  log.clear();
  // Standing still inside a zone must not send the entry again.
  Steps(20);
  EXPECT_TRUE(log.empty());
}

TEST(Physics, EveryWayOutOfATriggerExitsExactlyOnce) {
  enum class Way {
    Velocity,
    Teleport,
    TeleportAfterRest,
    ZoneMoves,
    ZoneNudged,
    DynamicMove,
    KinematicMove
  };
  struct Case {
    const char* what;
    Way way;
    int settle;  // steps spent in the zone first; 150 is long enough for a body to fall asleep
  } cases[] = {
      {"its own speed", Way::Velocity, 5},
      {"moved by code", Way::Teleport, 5},
      {"moved by code after resting", Way::TeleportAfterRest, 150},
      {"the zone moved off a resting body", Way::ZoneMoves, 150},
      {"the zone nudged a centimetre clear of a resting body", Way::ZoneNudged, 150},
      {"MovePosition", Way::DynamicMove, 5},
      {"a kinematic MovePosition", Way::KinematicMove, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    std::vector<std::string> log;
    GameObject& zone = world.scene().CreateGameObject("Zone");
    zone.AddComponent<BoxCollider>().size = {2, 2, 2};
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    auto listen = [&log](GameObject& o) {
      auto& l = o.AddComponent<TriggerLog>();
      l.label = o.name();
      l.log = &log;
    };
    listen(zone);
    GameObject& body = world.scene().CreateGameObject("Body");
    body.AddComponent<SphereCollider>().radius = 0.4f;
    Rigidbody& rb = body.AddComponent<Rigidbody>();
    // Without gravity the body stays where it is put, and can come to rest inside the zone with no
    // floor under it.
    rb.useGravity = false;
    rb.isKinematic = c.way == Way::KinematicMove;
    listen(body);
    world.Frames(c.settle);
    ASSERT_THAT(log, ElementsAre("Zone+Body", "Body+Zone"));
    // The cases about a resting body would show nothing if it were still awake, so its sleep is
    // checked before the move.
    if (c.settle > 100 && c.way != Way::KinematicMove) {
      EXPECT_TRUE(rb.IsSleeping());
    }
    log.clear();
    for (int step = 0; step < 60; ++step) {
      // MovePosition takes a place, not an offset, so the target goes 0.1 m further each step. The
      // zone's face is at 1 and the sphere's radius is 0.4, so contact ends near x = 1.4, at about
      // the 14th step.
      const Vec3 out(0.1f * (step + 1), 0, 0);  // 6 m over the 60 steps
      switch (c.way) {
        case Way::Velocity:
          if (step == 0) rb.SetVelocity({5, 0, 0});
          break;
        case Way::Teleport:
        case Way::TeleportAfterRest:
          if (step == 0) body.transform().SetPosition({5, 0, 0});
          break;
        case Way::ZoneMoves:
          if (step == 0) zone.transform().SetPosition({-5, 0, 0});
          break;
        case Way::ZoneNudged:
          // The zone's right face comes to -0.41 and the sphere reaches to -0.4, which leaves a
          // gap of 1 cm. The body itself never moves, so the exit has to come from the zone's
          // change.
          if (step == 0) zone.transform().SetPosition({-1.41f, 0, 0});
          break;
        case Way::DynamicMove:
        case Way::KinematicMove:
          rb.MovePosition(out);
          break;
      }
      // The loop runs on long after the way out, so a second exit or a stray new entry would show
      // up in the log.
      world.Frames(1);
    }
    EXPECT_THAT(log, ElementsAre("Zone-Body", "Body-Zone"));
  }
}

TEST(Physics, ATriggerThatComesToARestingBodyEntersItOnce) {
  enum class Way { Moved, Made, SwitchedOn, Grown, Relayered };
  struct Case {
    const char* what;
    Way way;
    bool enters;
  } cases[] = {
      {"moved onto it", Way::Moved, true},
      {"made over it", Way::Made, true},
      {"switched on over it", Way::SwitchedOn, true},
      {"grown to reach it", Way::Grown, true},
      {"already round it, moved to another layer", Way::Relayered, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    std::vector<std::string> log;
    GameObject& body = world.scene().CreateGameObject("Body");
    body.AddComponent<SphereCollider>().radius = 0.4f;
    Rigidbody& rb = body.AddComponent<Rigidbody>();
    rb.useGravity = false;
    auto& l = body.AddComponent<TriggerLog>();
    l.label = "Body";
    l.log = &log;
    // Null until makeZone has run: the Made case calls it only once the body is asleep, the others
    // before the first frame.
    GameObject* zone = nullptr;
    auto makeZone = [&](const Vec3& at, float size) {
      zone = &world.scene().CreateGameObject("Zone");
      zone->transform().SetPosition(at);
      auto& box = zone->AddComponent<BoxCollider>();
      box.size = Vec3(size);
      box.isTrigger = true;
    };
    if (c.way == Way::Moved) makeZone({5, 0, 0}, 2);
    if (c.way == Way::SwitchedOn) makeZone({0, 0, 0}, 2);
    // Switched off before a frame has run, so the body never enters the zone while it settles and
    // the log stays empty.
    if (c.way == Way::SwitchedOn) zone->GetComponent<BoxCollider>()->SetEnabled(false);
    // The zone's near face is at 1.0, out of reach of a body that ends at 0.4. Grown to size 3,
    // its face comes to 0 and the two overlap.
    if (c.way == Way::Grown) makeZone({1.5f, 0, 0}, 1);
    if (c.way == Way::Relayered) makeZone({0, 0, 0}, 2);
    world.Frames(150);
    ASSERT_TRUE(rb.IsSleeping());
    if (c.way == Way::Relayered) {
      // Here the zone surrounds the body from the start, so the entry is expected early and
      // cleared; what follows must add nothing.
      ASSERT_THAT(log, ElementsAre("Body+Zone"));
      log.clear();
    }
    ASSERT_TRUE(log.empty());
    switch (c.way) {
      case Way::Moved:
        zone->transform().SetPosition({0, 0, 0});
        break;
      case Way::Made:
        makeZone({0, 0, 0}, 2);
        break;
      case Way::SwitchedOn:
        zone->GetComponent<BoxCollider>()->SetEnabled(true);
        break;
      case Way::Grown:
        zone->GetComponent<BoxCollider>()->size = Vec3(3);
        break;
      case Way::Relayered:
        // The two go on overlapping through the change of layer, so it must not be told as an exit
        // followed by a new entry.
        zone->SetLayer(8);
        break;
    }
    world.Frames(30);
    if (c.enters) {
      EXPECT_THAT(log, ElementsAre("Body+Zone"));
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

TEST_F(PhysicsWorldTest, StandingInATriggerEntersOnceAndRemovalLeavesQuietly) {
  std::vector<std::string> log;
  GameObject& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
  Listen(zone, log);
  Rigidbody& stay = Capsule("Stay", {0, 0, 0});
  Rigidbody& leave = Capsule("Leave", {1.5f, 0, 0});
  Steps(100);
  EXPECT_THAT(log, ElementsAre("Zone+Stay", "Zone+Leave"));
  log.clear();
  w.scene().Destroy(leave.gameObject());
  // Neither destroying an object nor switching off its collider sends an exit, unlike moving out
  // of the zone.
  stay.GetComponent<CapsuleCollider>()->SetEnabled(false);
  Steps(20);
  EXPECT_TRUE(log.empty());
  // Switched on again, it enters again.
  stay.GetComponent<CapsuleCollider>()->SetEnabled(true);
  Steps(2);
  EXPECT_THAT(log, ElementsAre("Zone+Stay"));
}

TEST_F(PhysicsWorldTest, ColliderOnAChildTellsTheBodyObjectToo) {
  std::vector<std::string> log;
  Listen(Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true), log);
  Rigidbody& rb = Capsule("Body", {0, 10, 0});
  // With the body's own shape off, the hand is the one collider that can reach the zone, so what
  // the body hears comes through its child.
  rb.GetComponent<CapsuleCollider>()->SetEnabled(false);
  GameObject& hand = w.scene().CreateGameObject("Hand", &rb.transform());
  hand.transform().SetLocalPosition({0, -10, 0});
  hand.AddComponent<SphereCollider>();
  Listen(rb.gameObject(), log);
  Listen(hand, log);
  Steps(2);
  // The zone is given the collider that touched it, so it logs Hand, not Body. The collider's own
  // object is told before the object that holds the Rigidbody.
  EXPECT_THAT(log, ElementsAre("Zone+Hand", "Hand+Zone", "Body+Zone"));
}

TEST_F(PhysicsWorldTest, HandlersMayRemoveAndCreateObjectsDuringNotifications) {
  std::vector<std::string> log;
  GameObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  TriggerLog& l = Listen(zone, log);
  l.removeOther = true;
  l.spawnTrigger = true;
  Rigidbody& first = Capsule("First", {0, 0, 0});
  Listen(first.gameObject(), log);
  Capsule("Second", {0.5f, 0, 0});
  // Both capsules enter in the same step, so the zone's handler destroys objects and makes new
  // ones while entries are still being told.
  Steps(1);
  // First was removed by the zone's handler, so it takes no further part.
  EXPECT_THAT(log, ElementsAre("Zone+First", "Zone+Second"));
  EXPECT_EQ(w.scene().Find("First"), nullptr);
  EXPECT_EQ(w.scene().Find("Second"), nullptr);
  log.clear();
  // The zone goes on working, and the volumes its handler made count as well.
  l.removeOther = false;
  Listen(Capsule("Third", {0, 0, 0}).gameObject(), log);
  Steps(1);
  // The two Spawned volumes date from the entries of First and Second. Third's own entry makes one
  // more, as spawnTrigger is still set, but a volume made during the notifications is not told of
  // in that same step.
  EXPECT_THAT(log, ElementsAre("Zone+Third", "Third+Zone", "Third+Spawned", "Third+Spawned"));
}

TEST_F(PhysicsWorldTest, MovePositionOfADynamicCapsuleIsStoppedByAStaticBox) {
  Box("Wall", {3, 0, 0}, {1, 4, 4});
  Rigidbody& rb = Capsule("Walker", {0, 0, 0});
  // In the open it arrives in one step and stays: the move lends it no lasting speed.
  rb.MovePosition({0.5f, 0, 0});
  Steps(1);
  EXPECT_NEAR(rb.transform().position().x, 0.5f, 1e-5f);
  Steps(5);
  EXPECT_NEAR(rb.transform().position().x, 0.5f, 1e-5f);
  for (int i = 0; i < 100; ++i) {
    // Each target is measured from where the body is now, so blocked moves do not add up. The loop
    // asks for 10 m in all, far past the wall.
    rb.MovePosition(rb.position() + Vec3(0.1f, 0, 0));
    Steps(1);
  }
  const Vec3 p = rb.transform().position();
  EXPECT_GT(p.x, 1.9f);   // it walked up to the wall...
  EXPECT_LT(p.x, 2.05f);  // ...and no further (wall face 2.5, capsule radius 0.5)
  EXPECT_NEAR(p.y, 0, 1e-3f);
  // Pushing at the wall a hundred times must leave no speed behind either.
  EXPECT_NEAR(glm::length(rb.velocity()), 0, 1e-3f);
}

TEST_F(PhysicsWorldTest, KinematicMovePositionArrivesAndPushes) {
  GameObject& o = w.scene().CreateGameObject("Door");
  o.AddComponent<BoxCollider>();
  Rigidbody& door = o.AddComponent<Rigidbody>();
  door.isKinematic = true;
  Rigidbody& crate = Capsule("Crate", {2, 0, 0});
  for (int i = 1; i <= 50; ++i) {
    // The target moves 0.05 m a step, which is 2.5 m/s. The door's face starts at 0.5 and the
    // crate's side at 1.5, so they meet at about the 20th step.
    door.MovePosition({0.05f * i, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(o.transform().position().x, 2.5f, 1e-4f);
  // The door's face ends at 3.0, which puts the crate's centre near 3.5; the lower bound leaves
  // room for some overlap while it is pushed.
  EXPECT_GT(crate.transform().position().x, 3.2f);
}

TEST_F(PhysicsWorldTest, AForceAppliedOnceMovesTheBodyByTheExpectedAmount) {
  Rigidbody& rb = Capsule("Puck", {0, 0, 0});
  rb.mass = 2;
  rb.AddForce({50, 0, 0});  // 50 N for one 0.02 s step: 0.5 m/s
  Steps(50);
  // 50 N on 2 kg for 0.02 s gives 0.5 m/s. A force that stayed on after its step would go on
  // adding to that for the other 49.
  EXPECT_NEAR(rb.velocity().x, 0.5f, 1e-5f);
  EXPECT_NEAR(rb.transform().position().x, 0.5f, 1e-4f);

  Rigidbody& other = Capsule("Other", {0, 0, 10});
  other.AddForce({0, 0, 3}, ForceMode::VelocityChange);
  // No step has run: a velocity change takes effect at once, whereas the force above is spread
  // over a step.
  EXPECT_NEAR(other.velocity().z, 3, 1e-6f);
}

TEST_F(PhysicsWorldTest, FrozenAxesStayFrozen) {
  Box("Ramp", {0, -1, 0}, {10, 1, 10}).transform().SetEulerAngles({0, 0, 30});
  GameObject& o = w.scene().CreateGameObject("Frozen");
  o.transform().SetPosition({0, 1, 0});
  o.AddComponent<BoxCollider>();
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  // Joining two values of a plain enum gives an int, which has to be cast back to the enum.
  rb.constraints = static_cast<RigidbodyConstraints>(FreezePositionZ | FreezeRotation);
  Rigidbody& ball = Capsule("Ball", {0, 1, 3});
  ball.constraints = ConstraintsNone;
  // Sent along Z, the axis on which the box is frozen, so the blow pushes just where nothing may
  // give.
  ball.SetVelocity({0, 0, -8});
  Steps(100);
  // It slid down the ramp and was knocked about, yet never turned nor left its plane.
  EXPECT_LT(o.transform().position().x, -0.5f);
  // Exact, with no tolerance: even a tiny drift, corrected afterwards, would fail here and in the
  // rotation below.
  EXPECT_EQ(o.transform().position().z, 0);
  EXPECT_EQ(o.transform().rotation(), IdentityQuat());
}

TEST_F(PhysicsWorldTest, CodeMovesReachBodiesAndStaticColliders) {
  Rigidbody& rb = Capsule("Body", {0, 0, 0});
  GameObject& box = Box("Box", {0, 0, 5});
  Steps(1);
  rb.transform().SetPosition({0, 0, -20});
  box.transform().SetPosition({0, 0, 9});
  Steps(1);
  EXPECT_EQ(rb.position(), Vec3(0, 0, -20));
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The box now stands at 9 and its near face at 8.5; an answer of 4.5 would mean that the ray
  // still met the old place.
  EXPECT_NEAR(hit->distance, 8.5f, 1e-4f);

  const size_t before = physics.objectCount();
  box.SetActive(false);
  // Asked without a step in between: switching an object off or on has to change the queries and
  // the object count straight away.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(physics.objectCount(), before - 1);
  box.SetActive(true);
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}));

  // Re-parenting under a moved parent moves the body with it.
  GameObject& holder = w.scene().CreateGameObject("Holder");
  holder.transform().SetPosition({100, 0, 0});
  // With false the body keeps its local position, so under a parent at x = 100 its own x of 0
  // becomes 100 in the world.
  rb.transform().SetParent(&holder.transform(), false);
  Steps(1);
  EXPECT_NEAR(rb.position().x, 100, 1e-4f);
}

// A walker's capsule usually sits above its feet, the object's origin: the body moves, stops,
// turns and reports where its object stands, and a centre changed in play moves the shape.
TEST_F(PhysicsWorldTest, ABodyWhoseColliderSitsOffItsOriginMovesItsObject) {
  Box("Wall", {4, 1, 0}, {1, 4, 4});
  GameObject& o = w.scene().CreateGameObject("Walker");
  o.transform().SetPosition({0, 0, 0});
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.radius = 0.5f;
  capsule.center = {0, 1, 0};
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.constraints = FreezeRotation;
  rb.MovePosition({0.5f, 0, 0});
  Steps(1);
  EXPECT_NEAR(o.transform().position().x, 0.5f, 1e-5f);
  EXPECT_NEAR(o.transform().position().y, 0, 1e-5f);
  // The body reports the place of its object, not of the capsule's middle one metre higher. The
  // loop below relies on this, because it feeds position() back into MovePosition.
  EXPECT_NEAR(rb.position().x, 0.5f, 1e-5f);
  for (int i = 0; i < 60; ++i) {
    rb.MovePosition(rb.position() + Vec3(0.1f, 0, 0));
    Steps(1);
  }
  EXPECT_GT(o.transform().position().x, 2.9f);   // up to the wall (face 3.5, radius 0.5)...
  EXPECT_LT(o.transform().position().x, 3.05f);  // ...and no further
  EXPECT_NEAR(o.transform().position().y, 0, 1e-4f);

  // Turned by code and by MoveRotation, it stays where it stands: it turns about its object.
  const Vec3 before = o.transform().position();
  o.transform().SetEulerAngles({0, 90, 0});
  Steps(1);
  rb.MoveRotation(QuatFromEuler({0, 180, 0}));
  Steps(1);
  EXPECT_NEAR(glm::length(o.transform().position() - before), 0, 1e-4f);
  EXPECT_NEAR(o.transform().eulerAngles().y, 180, 1e-2f);

  // A ray at knee height passes under the capsule once its centre is raised.
  o.transform().SetPosition({0, 0, 10});
  Steps(1);
  // The capsule spans 0 to 2 above the object's origin, so a ray at 0.3 meets its lower cap. With
  // the centre raised to 3 it spans 2 to 4, and the same ray passes below.
  auto low = [&] { return physics.Raycast({-5, 0.3f, 10}, {1, 0, 0}, 10); };
  ASSERT_TRUE(low());
  EXPECT_EQ(&low()->collider->gameObject(), &o);
  capsule.center = {0, 3, 0};
  Steps(1);
  EXPECT_FALSE(low());
  EXPECT_TRUE(physics.Raycast({-5, 3, 10}, {1, 0, 0}, 10));
  // Moving the centre shifts the shape and must not drag the object along with it.
  EXPECT_NEAR(o.transform().position().y, 0, 1e-5f);
}

TEST_F(PhysicsWorldTest, MeshColliderCollidesWithItsTriangles) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Two triangles share the diagonal from corner 0 to corner 2, and both wind the same way, so the
  // square has no hole and one upper side.
  mesh->triangles = {0, 2, 1, 0, 3, 2};
  GameObject& ground = w.scene().CreateGameObject("Ground");
  ground.AddComponent<MeshCollider>().SetSharedMesh(mesh);
  Rigidbody& rb = Capsule("Faller", {0, 3, 0}, true);
  Steps(150);
  EXPECT_NEAR(rb.transform().position().y, 1, 0.05f);  // resting on the mesh, half its height up
  auto hit = physics.Raycast({4, 10, 4}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, &ground);
  EXPECT_NEAR(hit->distance, 10, 1e-4f);
  // The mesh lies at y = 0, so a sphere of radius 0.5 touches it from a height of 0.4 and misses
  // it from 0.6.
  EXPECT_TRUE(physics.CheckSphere({4, 0.4f, 4}, 0.5f));
  EXPECT_FALSE(physics.CheckSphere({4, 0.6f, 4}, 0.5f));

  auto broken = std::make_shared<Mesh>();
  broken->vertices = {{0, 0, 0}};
  // Indices 1 and 2 point past the single vertex. Such a mesh must leave no shape at all, not even
  // the old one, and the log has to name the object.
  broken->triangles = {0, 1, 2};
  ground.GetComponent<MeshCollider>()->SetSharedMesh(broken);
  EXPECT_FALSE(physics.Raycast({4, 10, 4}, {0, -1, 0}));
  EXPECT_THAT(w.app.log().TakeNew(), testing::Contains(testing::HasSubstr("Ground")));
}

TEST_F(PhysicsWorldTest, ATimeScaleOfZeroStopsPhysics) {
  Rigidbody& rb = Capsule("Body", {0, 0, 0}, true);
  w.app.time().SetTimeScale(0);
  Steps(20);
  // Exactly zero: with gravity on, even a single step that ran would have moved it.
  EXPECT_EQ(rb.transform().position(), Vec3(0, 0, 0));
  w.app.time().SetTimeScale(1);
  Steps(20);
  EXPECT_LT(rb.transform().position().y, -0.5f);
}

// The same pile of bodies, stepped twice from scratch, lands on exactly the same poses.
std::vector<float> PilePoses(int steps) {
  // A new world for each call, so no state inside physics can pass from the first run to the
  // second.
  World w;
  GameObject& floor = w.scene().CreateGameObject("Floor");
  floor.AddComponent<BoxCollider>().size = {20, 1, 20};
  floor.transform().SetPosition({0, -0.5f, 0});
  std::vector<Transform*> bodies;
  for (int i = 0; i < 40; ++i) {
    GameObject& o = w.scene().CreateGameObject("Body");
    // Neighbours start closer together than their own size, so they push each other from the first
    // step; many contacts at once make a hard test of repeatability.
    o.transform().SetPosition({(i % 4) * 0.3f, 1.0f + i * 0.7f, (i % 3) * 0.3f});
    o.transform().SetEulerAngles({i * 7.0f, i * 13.0f, 0});
    if (i % 2)
      o.AddComponent<BoxCollider>();
    else
      o.AddComponent<CapsuleCollider>();
    o.AddComponent<Rigidbody>();
    bodies.push_back(&o.transform());
  }
  w.Frames(steps);
  std::vector<float> out;
  for (Transform* t : bodies) {
    const Vec3 p = t->position();
    const Quat q = t->rotation();
    // Seven floats for each body, in the order of creation, so equal offsets in two results belong
    // to the same body.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST(Physics, SameSceneSteppedTwiceGivesBitIdenticalPoses) {
  const std::vector<float> a = PilePoses(1000), b = PilePoses(1000);
  ASSERT_EQ(a.size(), b.size());
  // Compares bits and not values: == would let 0 and -0 pass as the same.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_LT(a[1], 30);  // they fell
}

TEST(Physics, DataFilesDescribeBodiesAndTheLayerMatrixDecidesWhatTouches) {
  auto assets = FreshDir("assets");
  // Both files have to exist before the World below is built on this directory. Ghost is layer 8,
  // and the listed pair turns off collisions between it and Default, the layer of the objects that
  // name none.
  WriteFile(assets / "Project.json",
            R"({ "layers": { "8": "Ghost" }, "ignoreCollisions": [ ["Ghost", "Default"] ] })");
  WriteFile(assets / "scenes/Fall.json", R"({ "objects": [
    { "name": "Floor", "transform": { "position": [0, -0.5, 0] },
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "Solid", "transform": { "position": [0, 2, 0] }, "components": [
      { "type": "SphereCollider", "radius": 0.5 },
      { "type": "Rigidbody", "mass": 3, "constraints": "FreezeRotation" } ] },
    { "name": "Ghost", "layer": "Ghost", "transform": { "position": [3, 2, 0] }, "components": [
      { "type": "SphereCollider", "radius": 0.5 },
      { "type": "Rigidbody", "velocity": [0, 0, 1] } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Fall", &error)) << error;
  auto* solid = w.scene().Find("Solid")->GetComponent<Rigidbody>();
  EXPECT_EQ(solid->mass, 3);
  EXPECT_EQ(solid->constraints, FreezeRotation);
  w.Frames(100);
  // The floor's top is at 0, so a sphere of radius 0.5 comes to rest with its centre at 0.5.
  EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.05f);
  const Vec3 ghost = w.scene().Find("Ghost")->transform().position();
  // The floor reaches x = 10 and the ghost falls at x = 3, so it went through the floor and not
  // past its side. In the same 2 s its velocity from the file carries it about 2 m along Z.
  EXPECT_LT(ghost.y, -5);
  EXPECT_GT(ghost.z, 1.5f);
}

TEST(Physics, ConsoleRayAndOverlapAnswerInJson) {
  World w;
  GameObject& o = w.scene().CreateGameObject("Target");
  o.transform().SetPosition({0, 0, 5});
  o.AddComponent<BoxCollider>();
  FixedClock clock(0.02);
  Console console(w.app, clock);
  // The commands belong to the systems, so the console has to be given them before a line such as
  // ray can run.
  for (const auto& s : w.app.systems())
    s->RegisterCommands(console);
  // Takes for granted that Execute gives an answer for the line; the result is dereferenced
  // unchecked.
  auto run = [&](const char* line) { return *console.Execute(line); };
  const Json hit = run("ray 0 0 0 0 0 1");
  EXPECT_EQ(hit["hit"], true);
  EXPECT_EQ(hit["object"], "Target");
  EXPECT_EQ(hit["collider"], "BoxCollider");
  EXPECT_NEAR(hit["distance"].get<float>(), 4.5f, 1e-5f);
  EXPECT_NEAR(hit["point"][2].get<float>(), 4.5f, 1e-5f);
  EXPECT_NEAR(hit["normal"][2].get<float>(), -1, 1e-5f);
  EXPECT_EQ(run("ray 0 0 0 0 0 1 100 Default")["object"], "Target");

  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"ray 0 0 0 0 0 1 4", R"({"ok":true,"hit":false})"},
      {"ray 0 0 0 0 0 1 100 Nothing", R"({"ok":true,"hit":false})"},
      {"overlap 0 0 4 1", R"({"ok":true,"colliders":["BoxCollider"],"objects":["Target"]})"},
      {"overlap 0 0 0 1", R"({"ok":true,"colliders":[],"objects":[]})"},
      {"ray 0 0 0 0 0", R"({"ok":false,"error":"usage: ray X Y Z DX DY DZ [MAXDIST] [MASK]"})"},
      {"overlap 0 0 0 1 NoSuchLayer",
       R"j({"ok":false,"error":"no layer named \"NoSuchLayer\" (see assets/Project.json)"})j"},
  };
  // Compares the finished text, so the order of the keys counts too. The box's face is at 4.5: a
  // ray of length 4 stops short of it, while a sphere of radius 1 round z = 4 touches it.
  for (const Case& c : cases)
    EXPECT_EQ(Console::FormatAnswer(run(c.line)), c.answer) << c.line;
}

}  // namespace
}  // namespace nf::test
