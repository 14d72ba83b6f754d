// How the maps look by night, played through the console on the real data: a cool moon over
// warm lamps on every map, casting the shadows while shadows are on, and zombies drawn with a
// cool rim that the ground does not have.

#include "ScriptedGame.h"

#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>
#include <vector>

namespace nf::test {
namespace {

// The mesh renderers of an object and everything below it, shown ones only.
void RenderersUnder(const GameObject& o, std::vector<const MeshRenderer*>& out) {
  if (!o.activeInHierarchy()) return;
  if (const auto* r = o.GetComponent<MeshRenderer>(); r && r->enabled()) out.push_back(r);
  for (int i = 0; i < o.transform().childCount(); ++i)
    RenderersUnder(o.transform().GetChild(i)->gameObject(), out);
}

class NightLooks : public ::testing::TestWithParam<std::string> {
 protected:
  // The map's night a few seconds in, past the change of the light.
  void StartNight(const std::string& map) {
    game.Run("scene " + map);
    game.Run("wait 3");
    game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 3");
  }
  Renderer& renderer() { return *game.app.system<Renderer>(); }
  ScriptedGame game;
};

TEST_P(NightLooks, TheMoonIsCoolAndCastsTheShadowsAndTheLampsAreWarm) {
  StartNight(GetParam());
  renderer().SetShadows(Renderer::kShadowsOn);
  game.Run("step 1");
  const DrawList& f = renderer().lastFrame();
  // Moonlight: blue well above red, and bright enough to show the ground's shapes.
  EXPECT_GT(f.sunColor.b, f.sunColor.r * 1.4f);
  EXPECT_GT(f.sunColor.r + f.sunColor.g + f.sunColor.b, 1.5f);
  EXPECT_GT(f.ambient.b, f.ambient.r);
  GameObject* moon = game.scene().Find("NightLight/Moon");
  ASSERT_TRUE(moon);
  EXPECT_LT(glm::distance(f.sunDirection, moon->transform().forward()), 1e-5f);
  EXPECT_TRUE(f.shadows);
  EXPECT_FALSE(f.shadowBatches.empty());
  ASSERT_FALSE(f.pointLights.empty());
  for (const PointLight& lamp : f.pointLights)
    EXPECT_GT(lamp.color.r, lamp.color.b * 1.2f)
        << "a lamp at " << lamp.position.x << ", " << lamp.position.z;
  renderer().SetShadows(Renderer::kShadowsOff);
  game.Run("step 1");
  EXPECT_FALSE(renderer().lastFrame().shadows);
}

TEST_P(NightLooks, TheZombiesAndTheSurvivorHaveACoolRimAndTheGroundHasNone) {
  StartNight(GetParam());
  game.Run("wait 4");  // the first zombies are out
  std::vector<const MeshRenderer*> figures;
  for (const char* tag : {"Enemy", "Character"})
    for (GameObject* o : game.scene().FindGameObjectsWithTag(tag))
      RenderersUnder(*o, figures);
  ASSERT_GT(figures.size(), 10u);
  size_t rimmed = 0;
  for (const MeshRenderer* r : figures) {
    const Material& m = *r->sharedMaterial();
    if (m.shader != ShaderKind::Lit) continue;  // a flash or a flame
    EXPECT_GT(m.GetFloat(Material::kRimLight), 0) << r->gameObject().name();
    ++rimmed;
  }
  EXPECT_GT(rimmed, 10u);
  size_t grounds = 0;
  for (const DrawBatch& b : renderer().lastFrame().batches) {
    if (!b.texture) continue;
    const std::string& path = b.texture->path();
    if (path.rfind("Textures/Ground", 0) != 0 && path.rfind("Textures/Yard", 0) != 0) continue;
    EXPECT_EQ(b.kind.rimLight, 0) << path;
    ++grounds;
  }
  EXPECT_GT(grounds, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryMap, NightLooks, ::testing::ValuesIn(MapScenes()));

}  // namespace
}  // namespace nf::test
