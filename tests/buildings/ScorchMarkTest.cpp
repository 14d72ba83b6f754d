/*
 * Checks that the dark patch left by a blast comes loose from it, lies down at its own height,
 * keeps its full strength by night and fades away by day. Each test sets night or day directly on
 * the game state, spawns a blast from the inactive templates and runs the clock. The fading is
 * read from the alpha of the patch's two parts. Looking up "Scorch" by its bare name finds the
 * loose mark and not the template, which is how the tests tell that it is there or gone.
 */
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "buildings/ScorchMark.h"
#include "core/GameLogic.h"
#include "game/GameTypes.h"
#include "platform/render/Render.h"

#include <string>

namespace nf::test {

namespace {

// The game state and a blast whose scorch (two dark patches) fades in 10 s of daylight.
const std::string kScene = std::string(R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
)") + kBareGameLogic + R"( ] },
)" + kBareGameStateObjects +
                           R"(,
  { "name": "Templates", "active": false, "children": [
      { "name": "Blast", "components": [ { "type": "DestroyAfter", "lifeTime": 0.5 } ], "children": [
          { "name": "Scorch", "transform": { "position": [0, 1.5, 0] },
            "components": [ { "type": "ScorchMark", "dayFadeTime": 10 } ],
            "children": [
              { "name": "Burn", "components": [ { "type": "MeshRenderer", "mesh": "Cylinder", "color": [0.1, 0.1, 0.1, 0.8] } ] },
              { "name": "Char", "components": [ { "type": "MeshRenderer", "mesh": "Cylinder", "color": [0, 0, 0, 1] } ] } ] } ] } ] } ] })";

class ScorchMarkTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  GameLogic* logic = nullptr;

  void SetUp() override {
    WriteBareGameStateAssets(assets);
    WriteFile(assets / "scenes/Yard.json", kScene);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Yard"));
    logic = world->scene().Find("Core")->GetComponent<GameLogic>();
    // Lets the first day finish arriving, so that the state a test sets by hand afterwards is not
    // overtaken by it.
    world->Seconds(1.6);
  }
  void SetNight(bool night) {
    logic->statusMode = night ? StatusMode::Play : StatusMode::Build;
    // IsNight is checked right after both fields are set, so a test stops being meaningful here,
    // with a clear failure, if the rule for night changes.
    logic->dayStarting = false;
    ASSERT_EQ(logic->IsNight(), night);
  }
  // Returns the mark after one frame, by which time it has left its blast, or null if no mark is
  // found. Callers assert on the result before using it.
  ScorchMark* Blast(const Vec3& at) {
    world->scene().Instantiate(*world->scene().Find("Templates/Blast"), at, IdentityQuat());
    world->Frames(1);
    GameObject* scorch = world->scene().Find("Scorch");
    return scorch ? scorch->GetComponent<ScorchMark>() : nullptr;
  }
  // Call only while the mark exists: the lookup is followed without a null check. The path goes
  // through the loose "Scorch", so it reads the copy's colour.
  float Alpha(const char* part) {
    return world->scene()
        .Find(std::string("Scorch/") + part)
        ->GetComponent<MeshRenderer>()
        ->color.a;
  }
};

}  // namespace

TEST_F(ScorchMarkTest, AScorchOutlivesItsBlastLiesOnTheGroundAndStaysThroughTheNight) {
  SetNight(true);
  ScorchMark* scorch = Blast({4, 2, -3});
  ASSERT_TRUE(scorch);
  // The mark starts 1.5 above a blast at y = 2, so at 3.5. Only its height is changed; x stays at
  // the blast's 4.
  EXPECT_NEAR(scorch->transform().position().y, scorch->height, 1e-4f);
  EXPECT_NEAR(scorch->transform().position().x, 4, 1e-4f);
  // Far beyond both the blast's lifeTime of 0.5 s and the 10 s fade, so a mark that went with its
  // blast or faded at night would be gone.
  world->Seconds(60);
  ASSERT_TRUE(world->scene().Find("Scorch")) << "the blast went, the scorch stays";
  EXPECT_FALSE(world->scene().Find("Blast"));
  EXPECT_FLOAT_EQ(scorch->strength, 1);
  EXPECT_NEAR(Alpha("Burn"), 0.8f, 1e-5f);
}

TEST_F(ScorchMarkTest, ByDayAScorchFadesOverItsFadeTimeAndIsGone) {
  SetNight(true);
  ASSERT_TRUE(Blast({0, 0, 0}));
  SetNight(false);
  world->Seconds(5);
  // Half of the 10 s leaves a strength of 0.5, which scales each part's own alpha: 0.8 becomes 0.4
  // and 1 becomes 0.5. The tolerance allows for a few frames, each worth 0.002 of strength.
  EXPECT_NEAR(Alpha("Burn"), 0.4f, 0.02f);
  EXPECT_NEAR(Alpha("Char"), 0.5f, 0.02f);
  // Night falls again half way: the fading waits.
  SetNight(true);
  world->Seconds(20);
  EXPECT_NEAR(Alpha("Char"), 0.5f, 0.02f);
  SetNight(false);
  // With the first 5 s this makes 10.2 s of daylight, just over the fade time. The mark is gone
  // only if the night neither added to the count nor reset it.
  world->Seconds(5.2);
  EXPECT_FALSE(world->scene().Find("Scorch"));
}

}  // namespace nf::test
