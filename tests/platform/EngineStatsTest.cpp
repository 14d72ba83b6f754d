#include "TestSupport.h"

#include "platform/console/Console.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/render/Renderer.h"
#include "platform/time/Time.h"

namespace nf::test {
namespace {

// A console over the world's services, as the program builds it.
struct StatsConsole {
  World w;
  FixedClock clock{World::kFrame};
  Console console{w.app, clock};
  StatsConsole() {
    for (const auto& s : w.app.systems())
      s->RegisterCommands(console);
  }
  Json Stats() { return console.Execute("stats").value(); }
};

// A crate with a body and a sphere under a holder that carries a probe, beside a still box: the
// answer counts each object and each component once, hidden ones too, and tells the rigid body
// from the still collider.
TEST(EngineStats, CountsTheObjectsComponentsAndBodiesOfTheScene) {
  StatsConsole c;
  Probe& holder = c.w.MakeProbe("Holder");
  GameObject& crate = c.w.scene().CreateGameObject("Crate", &holder.transform());
  crate.AddComponent<Rigidbody>();
  crate.AddComponent<SphereCollider>();
  GameObject& wall = c.w.scene().CreateGameObject("Wall");
  wall.AddComponent<BoxCollider>();
  GameObject& hidden = c.w.scene().CreateGameObject("Hidden", &wall.transform());
  hidden.SetActive(false);
  c.w.Frames(1);

  const Json a = c.Stats();
  ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
  EXPECT_EQ(a["objects"], 4);
  // Four transforms, the probe, the body, the sphere and the box.
  EXPECT_EQ(a["components"], 8);
  EXPECT_EQ(a["bodies"], 1);
  EXPECT_EQ(a["physicsObjects"], 2);

  c.w.scene().Destroy(crate);
  c.w.Frames(1);
  const Json after = c.Stats();
  EXPECT_EQ(after["objects"], 3);
  EXPECT_EQ(after["components"], 5);
  EXPECT_EQ(after["bodies"], 0);
  EXPECT_EQ(after["physicsObjects"], 1);
}

// Ten capsules and a sphere of one material are two draw calls, and the answer says so; the last
// frame's cost is known once a frame has run (and not before).
TEST(EngineStats, AnswersTheDrawCallsAndTheLastFramesCost) {
  StatsConsole c;
  const Json before = c.Stats();
  EXPECT_EQ(before["frameMs"], 0);
  EXPECT_EQ(before["drawCalls"], 0);
  auto painted = std::make_shared<Material>();
  for (int i = 0; i < 11; ++i) {
    auto& r = c.w.scene().CreateGameObject("R").AddComponent<MeshRenderer>();
    r.primitive = i < 10 ? PrimitiveType::Capsule : PrimitiveType::Sphere;
    r.SetSharedMaterial(painted);
    r.transform().SetPosition({static_cast<float>(i), 0, 0});
  }
  c.w.Frames(2);
  const Json a = c.Stats();
  ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
  EXPECT_EQ(a["objects"], 11);
  EXPECT_EQ(a["drawCalls"], 2);
  EXPECT_EQ(a["drawCalls"], c.w.app.system<Renderer>()->drawCalls());
  EXPECT_GT(a["frameMs"].get<double>(), 0);
  ASSERT_TRUE(a["frameCpuMs"].is_number()) << a.dump();
  EXPECT_GE(a["frameCpuMs"].get<double>(), 0);
}

// `stats` takes no arguments.
TEST(EngineStats, RefusesArguments) {
  StatsConsole c;
  const Json a = c.console.Execute("stats now").value();
  EXPECT_FALSE(a["ok"].get<bool>());
  EXPECT_EQ(a["error"], "usage: stats");
}

}  // namespace
}  // namespace nf::test
