// The first map's night on the phone shapes the game meets, notch included: the ground near the
// survivor, and the zombies with their health bars standing on it, show where no bar or control
// of the interface lies; the night's banner fades after a few seconds; and the arrows towards
// zombies out of sight show only for those and never lie over a control or the counters.

#include "PhoneScreen.h"
#include "ScriptedGame.h"

#include "core/Vocabulary.h"
#include "enemies/EnemyMovement.h"
#include "hud/ThreatArrows.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UI.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace nf::test {
namespace {

using Screen = PhoneScreen;

/// How far around the survivor the night must show the ground clear of the interface: a
/// zombie this close is a step or two from biting.
constexpr float kNear = 3.0f;

/// A piece of the interface over the view, by its path.
struct Piece {
  std::string path;
  Rect box;
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

class NightView : public ::testing::TestWithParam<Screen> {
 protected:
  ScriptedGame game{[](ApplicationConfig& c) {
    c.screenWidth = GetParam().width;
    c.screenHeight = GetParam().height;
    c.safeArea = GetParam().insets;
  }};

  /// The screen without the notch.
  Rect Safe() {
    const Screen& s = GetParam();
    return {{s.insets.left, s.insets.bottom},
            {s.width - s.insets.left - s.insets.right, s.height - s.insets.top - s.insets.bottom}};
  }

  /// What the interface shows over the night's view: the counters' bar with the pills under it,
  /// the health bar, and every control the player presses or holds.
  std::vector<Piece> Pieces() {
    std::vector<Piece> pieces;
    for (const char* path : {"UI/Top", "UI/Top/Night/Left", "UI/Health"}) {
      GameObject* o = game.scene().Find(path);
      if (o && o->activeInHierarchy())
        pieces.push_back({path, o->GetComponent<RectTransform>()->screenRect()});
    }
    std::function<void(Transform&, const std::string&)> walk = [&](Transform& t,
                                                                   const std::string& path) {
      if (!t.gameObject().activeInHierarchy()) return;
      const std::string here = path + "/" + t.gameObject().name();
      for (const auto& c : t.gameObject().components())
        if (dynamic_cast<Selectable*>(c.get()) || dynamic_cast<PointerHandler*>(c.get())) {
          pieces.push_back({here, t.gameObject().GetComponent<RectTransform>()->screenRect()});
          break;
        }
      for (Transform* child : t.children())
        walk(*child, here);
    };
    walk(game.scene().Find("UI")->transform(), "");
    return pieces;
  }

  /// The night's first zombie, one of the tallest kind, held still, and no more coming; the
  /// camera settled on the survivor, who stands where the night found them.
  GameObject& OneZombie() {
    game.Run("scene Map_0");
    game.Run(R"(set #GameLogic:WaveSpawner.zombies ["Prefabs/Enemies/Human"])");
    game.Run("wait 1.6");
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("wait 3.05");
    game.Run("call #GameLogic:WaveSpawner.StopSpawning");
    GameObject* zombie = game.scene().FindWithTag("Enemy");
    EXPECT_NE(zombie, nullptr);
    zombie->GetComponent<EnemyMovement>()->movementSpeed = 0;
    zombie->transform().SetPosition(Survivor() + Vec3(0, 0, 60));
    game.Run("wait 2");
    return *zombie;
  }
  Vec3 Survivor() { return game.scene().FindWithTag("Character")->transform().position(); }
  const Camera& View() { return *Camera::main(game.app); }
  /// The camera's forward and right along the ground.
  Vec3 Ahead() {
    const Vec3 f = View().transform().forward();
    return glm::normalize(Vec3(f.x, 0, f.z));
  }
  Vec3 Right() {
    const Vec3 r = View().transform().right();
    return glm::normalize(Vec3(r.x, 0, r.z));
  }
  Vec2 OnScreen(const Vec3& world) {
    const Vec3 p = View().WorldToScreenPoint(world);
    EXPECT_GT(p.z, 0);
    return {p.x, p.y};
  }

  ThreatArrows& Arrows() {
    return *game.scene().Find("UI/ThreatArrows")->GetComponent<ThreatArrows>();
  }
  std::vector<Image*> ShownArrows() {
    std::vector<Image*> shown;
    for (const Ref<Image>& arrow : Arrows().arrows)
      if (arrow && arrow->gameObject().activeInHierarchy()) shown.push_back(arrow.get());
    return shown;
  }
};

TEST_P(NightView, ZombiesNearTheSurvivorAndTheirHealthBarsShowClearOfTheInterface) {
  GameObject& zombie = OneZombie();
  const std::vector<Piece> pieces = Pieces();
  ASSERT_GE(pieces.size(), 8u);
  const Rect safe = Safe();
  // Ahead of the survivor first: the top edge of the clear ground, under the counters.
  for (int bearing = 0; bearing < 360; bearing += 45) {
    SCOPED_TRACE(testing::Message() << "at " << bearing << " degrees from straight ahead");
    const float a = static_cast<float>(bearing) * kDegToRad;
    zombie.transform().SetPosition(Survivor() +
                                   (Ahead() * std::cos(a) + Right() * std::sin(a)) * kNear);
    game.Run("call #Enemy:EnemyStats.TakeDamage 1");  // a wound shows the bar
    game.Run("step 2");
    Transform* bar = nullptr;
    for (Transform* child : zombie.transform().children())
      if (child->gameObject().name() == vocab::kHealthBarName) bar = child;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->gameObject().activeInHierarchy());
    // The feet, and the bar's corners as it turns to face the camera.
    const Vec3 up = View().transform().up() * 0.05f, side = View().transform().right() * 0.4f;
    const Vec3 points[] = {zombie.transform().position(), bar->position() + up + side,
                           bar->position() + up - side, bar->position() - up + side,
                           bar->position() - up - side};
    for (const Vec3& point : points) {
      const Vec2 at = OnScreen(point);
      EXPECT_TRUE(safe.Contains(at)) << at.x << ", " << at.y;
      for (const Piece& piece : pieces)
        EXPECT_FALSE(piece.box.Contains(at))
            << at.x << ", " << at.y << " under " << piece.path << " (" << piece.box.min.x << ", "
            << piece.box.min.y << " to " << piece.box.max().x << ", " << piece.box.max().y << ")";
    }
  }
}

TEST_P(NightView, TheNightsBannerFadesAfterAFewSeconds) {
  struct Case {
    int mode;
    const char* banner;
  } cases[] = {{0, "UI/NightPanel/Survive"}, {2, "UI/NightPanel/Endless"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banner);
    game.Run("pref set ModType " + std::to_string(c.mode));
    game.Run("scene Map_0");
    game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
    game.Run("wait 1.6");
    const std::string alpha = "get " + std::string(c.banner) + ":Text.color[3]";
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("step 1");
    ASSERT_TRUE(game.Shown(c.banner));
    EXPECT_FLOAT_EQ(game.Value(alpha).get<float>(), 1);
    game.Run("wait 2");
    EXPECT_FLOAT_EQ(game.Value(alpha).get<float>(), 1);  // still to be read
    game.Run("wait 3.1");
    EXPECT_EQ(game.Value(alpha).get<float>(), 0);
    if (c.mode != 0) {
      game.Run("wait 10");
      EXPECT_EQ(game.Value(alpha).get<float>(), 0);
      continue;
    }
    // The next night says it again.
    for (int i = 0; i < 10; ++i)
      game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
    game.Run("step 1");
    EXPECT_EQ(game.Value(alpha).get<float>(), 0);
    for (int i = 0; i < 500 && game.Value("get #GameLogic:GameLogic.statusMode") != 1; ++i)
      game.Run("step 5");
    ASSERT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);
    game.Run("wait 1");
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("step 1");
    EXPECT_FLOAT_EQ(game.Value(alpha).get<float>(), 1);
  }
}

TEST_P(NightView, AZombieInSightHasNoArrow) {
  GameObject& zombie = OneZombie();
  // In the open beside the survivor.
  zombie.transform().SetPosition(Survivor() + Right() * 2.0f);
  game.Run("step 2");
  EXPECT_TRUE(ShownArrows().empty());
  // Its middle a little past the screen's left edge, the rest of it on the screen.
  const Rect safe = Safe();
  const float middle = Arrows().aimHeight;
  const Vec2 row(safe.min.x, OnScreen(Survivor()).y);
  const Ray ray = View().ScreenPointToRay(row);
  const Vec3 edge = ray.origin + ray.direction * ((middle - ray.origin.y) / ray.direction.y);
  zombie.transform().SetPosition(Vec3(edge.x, 0, edge.z) - Right() * 0.15f);
  game.Run("step 2");
  ASSERT_LT(OnScreen(zombie.transform().position() + Vec3(0, middle, 0)).x, safe.min.x);
  EXPECT_TRUE(ShownArrows().empty());
}

TEST_P(NightView, AZombieOutOfSightHasAnArrowThatLiesOverNoControl) {
  GameObject& zombie = OneZombie();
  const std::vector<Piece> pieces = Pieces();
  const Rect safe = Safe();
  for (int bearing = 0; bearing < 360; bearing += 15) {
    SCOPED_TRACE(testing::Message() << "at " << bearing << " degrees from straight ahead");
    const float a = static_cast<float>(bearing) * kDegToRad;
    zombie.transform().SetPosition(Survivor() +
                                   (Ahead() * std::cos(a) + Right() * std::sin(a)) * 40.0f);
    game.Run("step 2");
    const std::vector<Image*> shown = ShownArrows();
    ASSERT_EQ(shown.size(), 1u);
    // Turned any way, the arrow keeps within the circle around its square.
    const Rect square = shown[0]->rectTransform()->screenRect();
    const float reach = glm::length(square.size) / 2;
    const Rect box{square.center() - Vec2(reach), Vec2(2 * reach)};
    EXPECT_TRUE(safe.Contains(box.min) && safe.Contains(box.max()));
    for (const Piece& piece : pieces)
      EXPECT_FALSE(Overlap(box, piece.box))
          << "over " << piece.path << ": arrow at " << box.center().x << ", " << box.center().y;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, NightView,
                         ::testing::Values(Screen{"reference", 1280, 720, {}},
                                           Screen{"notch left", 2340, 1080, {80, 0, 0, 0}},
                                           Screen{"upright", 720, 1280, {}},
                                           Screen{"tablet", 1024, 768, {}},
                                           Screen{"wide phone", 2532, 1170, {}}),
                         PhoneScreenName);

}  // namespace
}  // namespace nf::test
