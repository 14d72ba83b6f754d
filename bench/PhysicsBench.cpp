// Costs of the physics layer against a bare Bullet loop over the same bodies, in the same run:
// capsules crowding toward a point among static boxes, one fixed step at a time, and ray and
// sphere queries into the crowd.

#include "BareBullet.h"

#include "platform/app/Application.h"
#include "platform/app/Random.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/internal/PhysicsWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace nf {
namespace {

// Only the bare world is given this step, through its Setup; the engine's crowd calls FixedStep()
// without a length, so the two costs compare only while the engine's own fixed step is equally
// long.
constexpr float kStep = 0.02f;
constexpr int kBoxes = 42;
// 150 steps of 0.02 s are 3 s, in which an unhindered capsule walks 9 units at kSpeed.
constexpr int kWarmSteps = 150;  // long enough for the crowd to press together
constexpr float kSpeed = 3;

// Where the bodies and boxes start: a square grid of capsules around the origin, boxes strewn
// among them. Both worlds use the same list.
struct Layout {
  std::vector<Vec3> capsules, boxes;
  float halfSide = 0;
};

Layout MakeLayout(int count) {
  Layout l;
  // The smallest square that holds the count: 500 gives side 23 and halfSide 17.25, half of 23
  // columns spaced 1.5 apart. The last row may be partly filled. With a count of 0 the side is 0,
  // but the loop that divides by it does not run.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  l.halfSide = side * 0.75f;
  for (int i = 0; i < count; ++i)
    l.capsules.push_back({(i % side) * 1.5f - l.halfSide, 1, (i / side) * 1.5f - l.halfSide});
  Random random;
  // The fixed seed gives both worlds the same boxes; the braces below draw x before z, so the
  // order of the numbers is fixed too.
  random.SetSeed(5);
  for (int i = 0; i < kBoxes; ++i)
    l.boxes.push_back(
        {random.Range(-l.halfSide, l.halfSide), 1, random.Range(-l.halfSide, l.halfSide)});
  return l;
}

// Velocity along the ground toward the origin: from (3, 1, 4) the distance is 5, so the result is
// (-1.8, 0, -2.4). Within 0.1 of the origin it is zero, which also avoids dividing by a zero
// length.
btVector3 Toward(const btVector3& from) {
  btVector3 d(-from.x(), 0, -from.z());
  const btScalar len = d.length();
  return len > 0.1f ? d * (kSpeed / len) : btVector3(0, 0, 0);
}

// Through the engine's physics service.
struct EngineCrowd {
  explicit EngineCrowd(int count) : app(Config()), physics(*app.system<Physics>()) {
    const Layout l = MakeLayout(count);
    for (const Vec3& at : l.boxes) {
      GameObject& o = app.scene().CreateGameObject("Box");
      o.transform().SetPosition(at);
      o.AddComponent<BoxCollider>().size = {2, 2, 2};
    }
    for (const Vec3& at : l.capsules) {
      GameObject& o = app.scene().CreateGameObject("Walker");
      o.transform().SetPosition(at);
      o.AddComponent<CapsuleCollider>();
      auto& rb = o.AddComponent<Rigidbody>();
      rb.useGravity = false;
      // Without gravity or a floor, these constraints keep the capsules upright at height 1. The
      // cast is needed because joining the flags with | gives an integer.
      rb.constraints = static_cast<RigidbodyConstraints>(FreezeRotation | FreezePositionY);
      bodies.push_back(&rb);
    }
    halfSide = l.halfSide;
    for (int i = 0; i < kWarmSteps; ++i)
      Step();
  }
  static ApplicationConfig Config() {
    ApplicationConfig c;
    c.memorySettings = true;
    return c;
  }
  // Contacts change the velocities, so each body is aimed at the origin again before the step.
  // FixedStep() is called directly rather than through a whole frame, so the time is that of the
  // physics and this loop.
  void Step() {
    for (Rigidbody* rb : bodies) {
      const Vec3 p = rb->position();
      const btVector3 v = Toward(btVector3(p.x, p.y, p.z));
      rb->SetVelocity({v.x(), v.y(), v.z()});
    }
    physics.FixedStep();
  }
  // Must stay declared before physics, which the constructor takes from it; bodies points to
  // components living in its scene.
  Engine app;
  Physics& physics;
  std::vector<Rigidbody*> bodies;
  float halfSide = 0;
};

// The same crowd in Bullet alone: the lower bound.
struct BareCrowd {
  explicit BareCrowd(int count) : capsules(SetupFor(count)) {
    for (int i = 0; i < kWarmSteps; ++i)
      Step();
  }
  static bench::BareCapsules::Setup SetupFor(int count) {
    const Layout l = MakeLayout(count);
    bench::BareCapsules::Setup s;
    s.capsules = l.capsules;
    s.boxes = l.boxes;
    s.speed = kSpeed;
    s.step = kStep;
    return s;
  }
  void Step() { capsules.Step(); }
  bench::BareCapsules capsules;
  // Must stay declared after capsules: members are initialised in order, and this one refers into
  // it.
  btDiscreteDynamicsWorld& world = capsules.world();
};

// Rays from the crowd's edge toward points inside it, and sphere centres inside it.
std::vector<std::pair<Vec3, Vec3>> Rays(float halfSide) {
  Random random;
  random.SetSeed(9);
  std::vector<std::pair<Vec3, Vec3>> out;
  for (int i = 0; i < 256; ++i) {
    const float angle = random.Range(0.0f, 6.2831853f);
    // 1.5 times halfSide is beyond the starting square's corners (about 1.41 times), so a ray
    // starts outside it at any angle. For 500 capsules that is 25.9 units out, aimed within 5.2 of
    // the centre on each axis.
    const Vec3 from(std::cos(angle) * halfSide * 1.5f, 1, std::sin(angle) * halfSide * 1.5f);
    const Vec3 to(random.Range(-halfSide, halfSide) * 0.3f, 1,
                  random.Range(-halfSide, halfSide) * 0.3f);
    // The second of the pair is a direction with its full length, not an end point.
    out.push_back({from, to - from});
  }
  return out;
}

std::vector<Vec3> Centres(float halfSide) {
  Random random;
  random.SetSeed(11);
  std::vector<Vec3> out;
  for (int i = 0; i < 256; ++i)
    out.push_back(
        {random.Range(-halfSide, halfSide) * 0.5f, 1, random.Range(-halfSide, halfSide) * 0.5f});
  return out;
}

void BM_StepEngine(benchmark::State& state) {
  EngineCrowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state)
    crowd.Step();
  state.counters["objects"] = static_cast<double>(crowd.physics.objectCount());
}

void BM_StepBareBullet(benchmark::State& state) {
  BareCrowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state)
    crowd.Step();
}

void BM_RaycastEngine(benchmark::State& state) {
  EngineCrowd crowd(static_cast<int>(state.range(0)));
  const auto rays = Rays(crowd.halfSide);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The 256 rays are taken in turn and the crowd is not stepped meanwhile, so each round asks
    // the same questions.
    const auto& [from, dir] = rays[i++ % rays.size()];
    hits += crowd.physics.Raycast(from, dir).has_value();
  }
  // Keeps the compiler from dropping queries whose result is otherwise unused.
  benchmark::DoNotOptimize(hits);
}

void BM_RaycastBareBullet(benchmark::State& state) {
  BareCrowd crowd(static_cast<int>(state.range(0)));
  // The same formula as halfSide in MakeLayout, which BareCrowd does not keep; change both
  // together, or the two worlds get different rays.
  const auto rays = Rays(std::ceil(std::sqrt(static_cast<float>(state.range(0)))) * 0.75f);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& [from, dir] = rays[i++ % rays.size()];
    const btVector3 a(from.x, from.y, from.z);
    // Bullet's ray test takes two end points, so the direction is made 1000 units long.
    const Vec3 end = from + glm::normalize(dir) * 1000.0f;
    const btVector3 b(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    // Bullet tests the callback's group against each body's mask; with all bits set, no body with
    // a nonzero mask is passed over.
    cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    crowd.world.rayTest(a, b, cb);
    hits += cb.hasHit();
  }
  benchmark::DoNotOptimize(hits);
}

void BM_OverlapSphereEngine(benchmark::State& state) {
  EngineCrowd crowd(static_cast<int>(state.range(0)));
  const auto centres = Centres(crowd.halfSide);
  size_t i = 0, found = 0;
  for (auto _ : state)
    found += crowd.physics.OverlapSphere(centres[i++ % centres.size()], 2).size();
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// Uses the centres and radius of BM_OverlapSphereEngine, so the two times can be set side by side.
void BM_CheckSphereEngine(benchmark::State& state) {
  EngineCrowd crowd(static_cast<int>(state.range(0)));
  const auto centres = Centres(crowd.halfSide);
  size_t i = 0, found = 0;
  for (auto _ : state)
    found += crowd.physics.CheckSphere(centres[i++ % centres.size()], 2);
  benchmark::DoNotOptimize(found);
}

void BM_OverlapSphereBareBullet(benchmark::State& state) {
  BareCrowd crowd(static_cast<int>(state.range(0)));
  const auto centres = Centres(std::ceil(std::sqrt(static_cast<float>(state.range(0)))) * 0.75f);
  struct Count : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      // Called once per contact point, so hits counts points rather than bodies; a positive
      // distance means the surfaces are still apart.
      if (cp.getDistance() <= 0) ++hits;
      return 0;
    }
    size_t hits = 0;
  };
  btSphereShape sphere(2);
  // Handed straight to contactTest and never added to the world, so it does not push the crowd. It
  // holds only a pointer to the sphere, which must outlive it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  size_t i = 0;
  // One counter serves the whole run, hence the division by the iterations at the end.
  Count count;
  count.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
  for (auto _ : state) {
    const Vec3& c = centres[i++ % centres.size()];
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    crowd.world.contactTest(&probe, count);
  }
  state.counters["found"] =
      static_cast<double>(count.hits) / static_cast<double>(state.iterations());
}

// Each step moves the crowd on, so both worlds run the same fixed number: steps 151 to 350, after
// the warm-up.
BENCHMARK(BM_StepEngine)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_StepBareBullet)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(200);
// The queries leave the crowd as it is, so the library may choose their number of iterations.
BENCHMARK(BM_RaycastEngine)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastBareBullet)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphereEngine)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckSphereEngine)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphereBareBullet)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nf
