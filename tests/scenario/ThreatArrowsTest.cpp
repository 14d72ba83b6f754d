// The first map's arrows towards zombies out of sight, played at both screen shapes: none by
// day, one on the edge of the clear part of the screen a zombie lies beyond pointing its way
// (behind the camera too), none for a zombie in view, and one arrow for zombies of one direction.

#include "ScriptedGame.h"

#include "character/CameraMovement.h"
#include "enemies/EnemyMovement.h"
#include "hud/ThreatArrows.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <cmath>

namespace nf::test {
namespace {

struct Shape {
  const char* name;
  int width, height;
};

class ThreatArrowsTest : public ::testing::TestWithParam<Shape> {
 protected:
  ScriptedGame game{[](ApplicationConfig& c) {
    c.screenWidth = GetParam().width;
    c.screenHeight = GetParam().height;
  }};

  ThreatArrows& Arrows() {
    return *game.scene().Find("UI/ThreatArrows")->GetComponent<ThreatArrows>();
  }
  std::vector<Image*> Shown() {
    std::vector<Image*> shown;
    for (const Ref<Image>& arrow : Arrows().arrows)
      if (arrow && arrow->gameObject().activeInHierarchy()) shown.push_back(arrow.get());
    return shown;
  }
  // The night's first zombie, held still wherever it is put, and no more coming.
  GameObject& OneZombie() {
    game.Run("scene Map_0");
    game.Run("wait 1.6");
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 3.05");
    game.Run("call #GameLogic:WaveSpawner.StopSpawning");
    GameObject* zombie = game.scene().FindWithTag("Enemy");
    EXPECT_NE(zombie, nullptr);
    zombie->GetComponent<EnemyMovement>()->movementSpeed = 0;
    return *zombie;
  }
  // The ground under the middle of the clear part (off the screen's middle while the first
  // night's guide card takes a corner), and the camera's right and forward along the ground.
  struct View {
    Vec3 centre, right, ahead;
  };
  View GroundView() {
    const Camera& camera = *Camera::main(game.app);
    const Ray ray = camera.ScreenPointToRay(Clear().center());
    const Vec3 centre = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
    const Vec3 right =
        glm::normalize(Vec3(camera.transform().right().x, 0, camera.transform().right().z));
    const Vec3 ahead =
        glm::normalize(Vec3(camera.transform().forward().x, 0, camera.transform().forward().z));
    return {centre, right, ahead};
  }
  static Vec2 Centre(const Image& arrow) { return arrow.rectTransform()->screenRect().center(); }
  static float Turn(const Image& arrow) { return arrow.rotation; }
  float Scale() { return Arrows().arrows[0]->rectTransform()->canvas()->scaleFactor(); }
  // The part of the screen the interface leaves clear, whose edges the arrows keep to.
  Rect Clear() {
    return game.scene().Find("Main Camera")->GetComponent<CameraMovement>()->clearArea();
  }
};

TEST_P(ThreatArrowsTest, AZombieOffToTheLeftGetsAnArrowOnTheLeftEdgePointingLeftAndOnScreenNone) {
  GameObject& zombie = OneZombie();
  const View view = GroundView();
  const Rect clear = Clear();
  ASSERT_GT(clear.size.x, 0);
  ASSERT_GT(clear.size.y, 0);
  const float left = clear.min.x + Arrows().insets[0] * Scale();
  const float right = clear.max().x - Arrows().insets[1] * Scale();
  const float top = clear.max().y - Arrows().insets[2] * Scale();
  const float bottom = clear.min.y + Arrows().insets[3] * Scale();

  zombie.transform().SetPosition(view.centre - view.right * 40.0f);
  game.Run("step 2");
  std::vector<Image*> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(Centre(*shown[0]).x, left, 1.5f);
  EXPECT_GT(Centre(*shown[0]).y, bottom);
  EXPECT_LT(Centre(*shown[0]).y, top);
  EXPECT_NEAR(std::abs(Turn(*shown[0])), 180, 20);

  zombie.transform().SetPosition(view.centre + view.right * 40.0f);
  game.Run("step 2");
  shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(Centre(*shown[0]).x, right, 1.5f);
  EXPECT_NEAR(Turn(*shown[0]), 0, 20);

  // Behind the camera, the way the ground runs towards the viewer: the bottom edge, pointing down.
  zombie.transform().SetPosition(view.centre - view.ahead * 60.0f);
  game.Run("step 2");
  shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(Centre(*shown[0]).y, bottom, 1.5f);
  EXPECT_NEAR(Turn(*shown[0]), -90, 20);

  // Far ahead, beyond the top of the view: under the counters at the top, pointing up. Ahead
  // is along the ground line that shows straight up from the clear part's middle (the lines
  // of the ground converge towards the screen's middle, which that one may be off).
  const Camera& camera = *Camera::main(game.app);
  const Ray up = camera.ScreenPointToRay({clear.center().x, game.app.screenSize().y * 0.95f});
  const Vec3 far = up.origin + up.direction * (-up.origin.y / up.direction.y);
  zombie.transform().SetPosition(view.centre + glm::normalize(far - view.centre) * 80.0f);
  game.Run("step 2");
  shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(Centre(*shown[0]).y, top, 1.5f);
  EXPECT_NEAR(Turn(*shown[0]), 90, 20);

  zombie.transform().SetPosition(view.centre);
  game.Run("step 2");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Arrows().shown, 0);

  // Killed off screen, it takes its arrow with it though its body lies there a moment.
  zombie.transform().SetPosition(view.centre - view.right * 40.0f);
  game.Run("step 2");
  ASSERT_EQ(Shown().size(), 1u);
  game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
  game.Run("step 1");
  EXPECT_TRUE(Shown().empty());
}

TEST_P(ThreatArrowsTest, ZombiesOfOneDirectionShareAnArrowAndNoneShowByDay) {
  GameObject& first = OneZombie();
  const View view = GroundView();
  GameObject& second =
      game.scene().Instantiate(first, first.transform().position(), first.transform().rotation());
  GameObject& third =
      game.scene().Instantiate(first, first.transform().position(), first.transform().rotation());
  first.transform().SetPosition(view.centre - view.right * 40.0f);
  second.transform().SetPosition(view.centre - view.right * 42.0f + view.ahead * 2.0f);
  third.transform().SetPosition(view.centre + view.right * 40.0f);
  game.Run("step 2");
  std::vector<Image*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  // One arrow for the two on the left, one for the one on the right, each pointing its way.
  const float turns[2] = {Turn(*shown[0]), Turn(*shown[1])};
  EXPECT_TRUE((std::abs(turns[0]) > 160 && std::abs(turns[1]) < 20) ||
              (std::abs(turns[1]) > 160 && std::abs(turns[0]) < 20))
      << turns[0] << " " << turns[1];

  game.Run("call #GameLogic:GameLogic.NightSurvived");
  game.Run("step 1");
  EXPECT_TRUE(Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, ThreatArrowsTest,
                         ::testing::Values(Shape{"Landscape", 1280, 720},
                                           Shape{"Portrait", 720, 1280}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nf::test
