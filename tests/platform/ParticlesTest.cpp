/*
 * Steps small worlds frame by frame and checks particle systems from two sides: the count a system
 * reports, and the instances that reached the renderer's last frame. The fixture's helper turns
 * off playing on awake, so the fields a test sets are in place before it calls Play. Instances can
 * be read only after a draw, so a test runs a frame or calls Draw before it looks at them. Tests
 * that compare whole runs build a fresh world for each run, so that nothing carries over from one
 * to the next.
 */
#include "TestSupport.h"

#include "game/GameTypes.h"
#include "platform/particles/Particles.h"
#include "platform/render/Render.h"
#include "platform/resources/Resources.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace nf::test {

namespace {

class ParticlesTest : public ::testing::Test {
 protected:
  World w;
  Renderer& renderer = *w.app.system<Renderer>();

  ParticleSystem& Make(const std::string& name, const Vec3& at = Vec3(0, 0, 0)) {
    GameObject& o = w.scene().CreateGameObject(name);
    o.transform().SetPosition(at);
    auto& s = o.AddComponent<ParticleSystem>();
    s.playOnAwake = false;
    // Equal ends leave no spread: a particle lives one second exactly, so a test can work out how
    // many are left at a given time.
    s.lifetime = {1, 1};
    s.maxParticles = 500;
    return s;
  }
  // The instances of the last frame drawn, all batches together.
  std::vector<DrawInstance> Drawn() const {
    std::vector<DrawInstance> out;
    for (const DrawBatch& b : renderer.lastFrame().batches)
      out.insert(out.end(), b.instances.begin(), b.instances.end());
    return out;
  }
};

}  // namespace

TEST_F(ParticlesTest, ABurstThenARateEmitUpToTheMostAllowedAndEachLivesItsLifetime) {
  ParticleSystem& s = Make("Sparks");
  s.burst = 10;
  s.rate = 50;
  s.duration = 0.5f;
  s.lifetime = {0.8f, 0.8f};
  s.Play();
  EXPECT_EQ(s.particleCount(), 10);
  w.Seconds(0.5);  // 25 more, give or take the rounding of the frames' times
  EXPECT_NEAR(s.particleCount(), 35, 1);
  // The burst is gone, and those of the first tenth of a second; no more come.
  w.Seconds(0.4);
  // At 0.9 s the ten of the burst and the five born before 0.1 s have outlived their 0.8 s: 35 -
  // 15 = 20.
  EXPECT_NEAR(s.particleCount(), 20, 1);
  // The last is born at about 0.5 s and gone by about 1.3 s, so at 1.4 s the system is empty.
  w.Seconds(0.5);
  EXPECT_EQ(s.particleCount(), 0);
  EXPECT_FALSE(s.isAlive());
  ParticleSystem& small = Make("Few");
  small.maxParticles = 4;
  small.burst = 50;
  small.Play();
  EXPECT_EQ(small.particleCount(), 4);
}

TEST_F(ParticlesTest, ASeededSystemDrawsTheSameParticlesEveryRunAndAnotherSeedOthers) {
  auto positions = [](uint32_t seed) {
    World run;
    GameObject& o = run.scene().CreateGameObject("Smoke");
    auto& s = o.AddComponent<ParticleSystem>();
    s.playOnAwake = false;
    s.seed = static_cast<int32_t>(seed);
    s.burst = 20;
    s.speed = {1, 4};
    s.radius = 1;
    s.Awake();
    s.Play();
    run.Frames(3);
    // The fourth column of a model matrix is its translation, here the place where the particle
    // was drawn.
    std::vector<Vec3> out;
    for (const DrawBatch& b : run.app.system<Renderer>()->lastFrame().batches)
      for (const DrawInstance& i : b.instances)
        out.emplace_back(i.model[3]);
    return out;
  };
  const std::vector<Vec3> a = positions(11), again = positions(11), other = positions(12);
  ASSERT_EQ(a.size(), 20u);
  // An exact comparison of floats: one random draw more, fewer or in another order would show.
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
  // They fly apart: not all from one point.
  EXPECT_GT(glm::distance(a.front(), a.back()), 0.01f);
}

TEST_F(ParticlesTest, NumbersThatMakeNoSenseEmitNothingOrABoundedFewAndNeverBreakTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    int32_t most, burst;
    Vec2 lifetime, speed, size;
    float gravity, endSize;
    int expected;
  } cases[] = {
      {"room for none", -5, 10, {1, 1}, {1, 1}, {1, 1}, 0, 1, 0},
      {"room beyond the bound", 1 << 30, 5000, {1, 1}, {1, 1}, {1, 1}, 0, 1, 4096},
      {"no numbers", 10, 10, {nan, nan}, {inf, -inf}, {nan, 1}, nan, nan, 10},
  };
  // A negative maximum counts as zero, a huge one is cut so that 5000 asked for give 4096, and NaN
  // in the other fields does not change how many are emitted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem& s = Make(c.what);
    s.maxParticles = c.most;
    s.burst = c.burst;
    s.lifetime = c.lifetime;
    s.speed = c.speed;
    s.size = c.size;
    s.gravity = c.gravity;
    s.endSize = c.endSize;
    s.Play();
    EXPECT_EQ(s.particleCount(), c.expected);
    // A NaN step and a negative one must both leave the drawn matrices finite.
    s.Simulate(nan);
    s.Simulate(-1);
    w.Frames(1);
    for (const DrawInstance& i : Drawn())
      EXPECT_TRUE(std::isfinite(i.model[3].x) && std::isfinite(i.model[0].x));
    // Drawn gathers every batch of the frame, so this case's system has to go before the next one
    // is looked at.
    s.gameObject().SetActive(false);
  }
}

TEST_F(ParticlesTest, ParticlesDrawNothingFromTheGamesGenerator) {
  const auto before = w.app.random().position();
  ParticleSystem& s = Make("Unseeded");
  s.burst = 50;
  s.rate = 100;
  s.speed = {1, 5};
  s.Play();
  w.Frames(10);
  // The burst gives 50; more than that shows that emission by rate ran as well, so both paths are
  // covered by the check on the generator.
  EXPECT_GT(s.particleCount(), 50);
  EXPECT_EQ(w.app.random().position(), before);
}

TEST_F(ParticlesTest, ManySystemsOfOneLookDrawInOneBatch) {
  const auto flash = w.app.resources().LoadMaterial("Materials/Flash");
  ASSERT_TRUE(flash);
  for (int i = 0; i < 30; ++i) {
    ParticleSystem& s = Make("Burst" + std::to_string(i), Vec3(static_cast<float>(i), 0, 0));
    s.material = flash;
    s.burst = 40;
    s.Play();
  }
  w.Frames(1);
  ASSERT_EQ(renderer.lastFrame().batches.size(), 1u);
  EXPECT_EQ(renderer.lastFrame().batches[0].instances.size(), 30u * 40u);
  // Fading ones draw see-through, in a batch of their own.
  ParticleSystem& smoke = Make("Smoke");
  smoke.material = flash;
  // An end alpha below the start's makes the system blended, so it cannot share the opaque batch
  // although the material is the same.
  smoke.endColor = {1, 1, 1, 0};
  smoke.burst = 5;
  smoke.Play();
  w.Frames(1);
  ASSERT_EQ(renderer.lastFrame().batches.size(), 2u);
  EXPECT_TRUE(renderer.lastFrame().batches[1].blended);
  // Switched off, a system draws nothing.
  smoke.SetEnabled(false);
  w.Frames(1);
  EXPECT_EQ(Drawn().size(), 30u * 40u);
}

TEST_F(ParticlesTest, AParticleGrowsTurnsColourAndFallsOverItsLife) {
  ParticleSystem& s = Make("Ember");
  s.burst = 1;
  s.speed = {0, 0};
  s.size = {1, 1};
  s.endSize = 3;
  s.startColor = {1, 1, 0, 1};
  s.endColor = {1, 0, 0, 1};
  s.gravity = 10;
  s.Play();
  s.Simulate(0.5f);
  // Draws without running a frame, so the particle's age stays at the simulated 0.5 s, half its
  // life: size 2, green 0.5.
  renderer.Draw();
  const std::vector<DrawInstance> d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(glm::length(Vec3(d[0].model[0])), 2, 1e-3f);  // half way from 1 to 3
  EXPECT_NEAR(d[0].color.g, 0.5f, 1e-3f);
  // With no speed of its own, the particle moves by gravity alone: half of 10 times 0.5 squared is
  // 1.25 down.
  EXPECT_LT(d[0].model[3].y, -1);
}

TEST(KillEffect, DrawCallsAreTheSameForTenZombiesDyingAsForTwoHundred) {
  auto drawCalls = [](int dying) {
    World w;
    RegisterGameTypes(w.app.types());
    GameObject* kill = w.app.resources().LoadTemplate("Prefabs/Effects/Kill");
    EXPECT_TRUE(kill);
    // A missing template ends as a failed expectation and a zero, not as a null dereference below.
    if (!kill) return size_t(0);
    for (int i = 0; i < dying; ++i)
      w.scene().Instantiate(*kill, Vec3(static_cast<float>(i % 20), 0, static_cast<float>(i / 20)),
                            IdentityQuat());
    w.Frames(2);
    return w.app.system<Renderer>()->drawCalls();
  };
  const size_t ten = drawCalls(10), many = drawCalls(200);
  // Without this, two runs that drew nothing would count as equal.
  EXPECT_GT(ten, 0u);
  EXPECT_EQ(ten, many);
}

}  // namespace nf::test
