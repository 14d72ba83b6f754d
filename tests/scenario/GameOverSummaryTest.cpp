// The game-over panel on the first map, as a player ends a run: it tells the nights survived
// (the time survived in the long night), the kills and the money earned, and pops "New best"
// with its sound only when the run beat the map's stored best in its mode.

#include "ScriptedGame.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace nf::test {
namespace {

// Plays the first map in `mode` from a stored purse of 300 and a best of `best`: each of
// `nights` nights is survived after killing `killsANight` zombies, and the next one is lost
// after `killsANight` more, `lastNight` seconds after its start (or once they are killed). On the
// way 50 is spent by day and 40 earned. Leaves the game with the panel just shown.
void PlayARun(ScriptedGame& game, int mode, const std::string& bestKey, int best, int nights,
              int killsANight, double lastNight = 4.5) {
  game.Run("pref set ModType " + std::to_string(mode));
  game.Run("pref set Money 300");
  game.Run("pref set " + bestKey + " " + std::to_string(best));
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  // What the shop takes for a building: spent, so not earned.
  game.Run("call GameLogic:GameLogic.GetMoney -50");
  auto kill = [&] {
    // Zombies come one a second once the countdown is over.
    for (int k = 0; k < killsANight; ++k) {
      while (game.Value("count Enemy").get<int>() == 0)
        game.Run("wait 0.5");
      game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
      game.Run("step 1");
    }
  };
  // The night resets the survivor's health: from then on no bite ends the run before its time.
  auto night = [&] {
    game.Run("tap UI/DayPanel/NightButton");
    game.Run("set Survivor:CharacterStats.currentHealth 1000000");
  };
  for (int n = 0; n < nights; ++n) {
    night();
    game.Run("wait 4");
    kill();
    game.Run("call GameLogic:GameLogic.NightSurvived");
    game.Run("wait 1.6");
  }
  game.Run("call GameLogic:GameLogic.GetMoney 40");
  const double start = game.Run("time")["time"].get<double>();
  night();
  game.Run("wait 3.5");
  kill();
  const double left = lastNight - (game.Run("time")["time"].get<double>() - start);
  if (left > 0) game.Run("wait " + std::to_string(left));
  game.Run("call Survivor:CharacterStats.TakeDamage 100000000 true");
  game.Run("wait 1.52");
  ASSERT_TRUE(game.Shown("UI/GameOver"));
}

std::string Label(ScriptedGame& game, const std::string& path) {
  return game.Value("get " + path + ":Text.text").get<std::string>();
}

struct Summary {
  const char* what;
  int mode;
  const char* bestKey;
  int nights, killsANight;
  double lastNight;
  // The score's caption and number, the other figure's caption and number.
  const char *scoreTitle, *score, *otherTitle, *other;
};

void PrintTo(const Summary& s, std::ostream* os) {
  *os << s.what;
}

class GameOverSummary : public ::testing::TestWithParam<Summary> {};

TEST_P(GameOverSummary, TellsTheNightsOrTimeTheKillsAndTheMoneyEarned) {
  const Summary& c = GetParam();
  ScriptedGame game;
  PlayARun(game, c.mode, c.bestKey, 0, c.nights, c.killsANight, c.lastNight);

  EXPECT_TRUE(game.Shown(std::string("UI/GameOver/") + c.scoreTitle));
  EXPECT_EQ(Label(game, "UI/GameOver/Score"), c.score);
  EXPECT_TRUE(game.Shown("UI/GameOver/OtherTitle"));
  EXPECT_EQ(Label(game, "UI/GameOver/OtherTitle"), c.otherTitle);
  EXPECT_EQ(Label(game, "UI/GameOver/Other"), c.other);
  // Earned: what the purse gained, with the 50 spent given back; the 40 and whatever the
  // zombies dropped, paid at dawn or swept up as the panel came.
  const int money = game.Value("get GameLogic:GameLogic.money").get<int>();
  EXPECT_GE(money - 300 + 50, 40);
  EXPECT_EQ(Label(game, "UI/GameOver/Money"), std::to_string(money - 300 + 50));
  EXPECT_TRUE(game.Shown("UI/GameOver/Money"));
  const std::vector<std::string> complaints = game.Complaints();
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GameOverSummary,
    ::testing::Values(
        Summary{"classic, two nights survived", 0, "Map_0_Score", 2, 2, 4.5, "NightsTitle", "2",
                "Zombies killed", "6"},
        Summary{"horde, one night survived", 1, "Map_0_Score_Horde", 1, 3, 4.5, "NightsTitle", "1",
                "Zombies killed", "6"},
        // The long night has one night: its score is the kills, and the time it lasted shows.
        Summary{"long night of 65 s", 2, "Map_0_Score_LongNight", 0, 3, 65.5, "KillsTitle", "3",
                "Time survived", "1:05"}));

struct Best {
  const char* what;
  int mode;
  const char* bestKey;
  int storedBest, nights, killsANight;
  bool newBest;
};

void PrintTo(const Best& b, std::ostream* os) {
  *os << b.what;
}

class GameOverBest : public ::testing::TestWithParam<Best> {};

TEST_P(GameOverBest, NewBestPopsInWithItsSoundOnlyWhenTheStoredBestIsBeaten) {
  const Best& c = GetParam();
  ScriptedGame game;
  PlayARun(game, c.mode, c.bestKey, c.storedBest, c.nights, c.killsANight);

  EXPECT_EQ(game.Shown("UI/GameOver/NewBest"), c.newBest);
  EXPECT_EQ(game.Shown("UI/GameOver/Best"), !c.newBest);
  EXPECT_EQ(game.Shown("UI/GameOver/BestCaption"), !c.newBest);
  if (!c.newBest) {
    EXPECT_EQ(Label(game, "UI/GameOver/Best"), std::to_string(c.storedBest));
    // The moment is there, and never played.
    game.Run("wait 1");
    EXPECT_EQ(game.Value("get UI/GameOver/NewBest:MomentPop.shows"), 0);
    EXPECT_FALSE(game.Shown("UI/GameOver/NewBest"));
    return;
  }
  EXPECT_EQ(Label(game, "UI/GameOver/NewBest/Label"), "New best");
  EXPECT_EQ(game.Value("get UI/GameOver/NewBest:AudioSource.isPlaying"), true);
  // It pops in: small at first, past its size on the way, then settled at its own.
  const float first = game.Value("get UI/GameOver/NewBest:MomentPop.scale").get<float>();
  EXPECT_LT(first, 0.8f);
  float most = first;
  for (int i = 0; i < 30; ++i) {
    game.Run("step 1");
    most = std::max(most, game.Value("get UI/GameOver/NewBest:MomentPop.scale").get<float>());
  }
  EXPECT_GT(most, 1.05f);
  EXPECT_EQ(game.Value("get UI/GameOver/NewBest:MomentPop.scale"), 1);
  EXPECT_EQ(game.Value("get UI/GameOver/NewBest/Label:Text.fontSize"), 40);
  EXPECT_EQ(game.Value("get UI/GameOver/NewBest:MomentPop.shows"), 1);
  EXPECT_EQ(game.Value("pref get " + std::string(c.bestKey)),
            c.mode == 2 ? c.killsANight : c.nights);
}

INSTANTIATE_TEST_SUITE_P(
    StoredBests, GameOverBest,
    ::testing::Values(
        Best{"first classic run with a night survived", 0, "Map_0_Score", 0, 1, 1, true},
        Best{"classic, two nights over a best of one", 0, "Map_0_Score", 1, 2, 1, true},
        Best{"classic, equal to the best", 0, "Map_0_Score", 2, 2, 1, false},
        Best{"classic, under the best", 0, "Map_0_Score", 5, 1, 1, false},
        Best{"no night survived on a first run", 0, "Map_0_Score", 0, 0, 1, false},
        Best{"long night, more kills than the best", 2, "Map_0_Score_LongNight", 2, 0, 3, true},
        Best{"long night, fewer kills", 2, "Map_0_Score_LongNight", 4, 0, 3, false}));

struct Screen {
  const char* what;
  int width, height;
  ScreenInsets insets;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.what << " (" << s.width << "x" << s.height << ")";
}

class GameOverLayout : public ::testing::TestWithParam<Screen> {};

// On a phone's screen, with the new best showing: the panel's buttons are at least 48 dp on each
// side (a dp is 1/360 of the short side), everything it draws but its full-screen backdrop is
// clear of the notch and the bars, no text is under 12 dp, and its parts do not run into each
// other.
TEST_P(GameOverLayout, ReadsOnAPhoneWithButtonsOfAtLeast48DpClearOfTheNotch) {
  const Screen& s = GetParam();
  ScriptedGame game([&](ApplicationConfig& c) {
    c.screenWidth = s.width;
    c.screenHeight = s.height;
    c.safeArea = s.insets;
  });
  PlayARun(game, 0, "Map_0_Score", 0, 1, 1);
  game.Run("wait 1");
  ASSERT_TRUE(game.Shown("UI/GameOver/NewBest"));
  const float dp = static_cast<float>(std::min(s.width, s.height)) / 360;
  const Rect safe{{static_cast<float>(s.insets.left), static_cast<float>(s.insets.bottom)},
                  {static_cast<float>(s.width - s.insets.left - s.insets.right),
                   static_cast<float>(s.height - s.insets.top - s.insets.bottom)}};
  auto inside = [&](const Rect& r) {
    return r.min.x >= safe.min.x - 0.5f && r.min.y >= safe.min.y - 0.5f &&
           r.min.x + r.size.x <= safe.min.x + safe.size.x + 0.5f &&
           r.min.y + r.size.y <= safe.min.y + safe.size.y + 0.5f;
  };
  GameObject* panel = game.scene().Find("UI/GameOver");
  ASSERT_TRUE(panel);
  int buttons = 0, texts = 0;
  std::function<void(Transform&, const std::string&)> walk = [&](Transform& t,
                                                                 const std::string& path) {
    if (!t.gameObject().activeInHierarchy()) return;
    const std::string here = path + "/" + t.gameObject().name();
    auto* r = t.gameObject().GetComponent<RectTransform>();
    if (r && &t != &panel->transform()) {
      const Rect box = r->screenRect();
      EXPECT_TRUE(inside(box)) << here << " at " << box.min.x << ", " << box.min.y << " size "
                               << box.size.x << " x " << box.size.y;
      if (t.gameObject().GetComponent<Selectable>()) {
        EXPECT_GE(box.size.x, 48 * dp) << here;
        EXPECT_GE(box.size.y, 48 * dp) << here;
        ++buttons;
      }
      if (auto* text = t.gameObject().GetComponent<Text>()) {
        EXPECT_GE(text->fontSize * r->canvas()->scaleFactor(), 12 * dp) << here;
        ++texts;
      }
    }
    for (Transform* child : t.children())
      walk(*child, here);
  };
  walk(panel->transform(), "");
  EXPECT_EQ(buttons, 2);
  EXPECT_GE(texts, 10);
  const char* parts[] = {"Heading",  "NightsTitle", "OtherTitle",   "MoneyTitle", "ScoreBox",
                         "OtherBox", "MoneyBox",    "NewBest/Glow", "Again",      "Menu"};
  for (const char* a : parts)
    for (const char* b : parts) {
      if (std::string(a) >= b) continue;
      const Rect ra = game.scene()
                          .Find(std::string("UI/GameOver/") + a)
                          ->GetComponent<RectTransform>()
                          ->screenRect();
      const Rect rb = game.scene()
                          .Find(std::string("UI/GameOver/") + b)
                          ->GetComponent<RectTransform>()
                          ->screenRect();
      const bool apart = ra.min.x + ra.size.x <= rb.min.x || rb.min.x + rb.size.x <= ra.min.x ||
                         ra.min.y + ra.size.y <= rb.min.y || rb.min.y + rb.size.y <= ra.min.y;
      EXPECT_TRUE(apart) << a << " runs into " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GameOverLayout,
    ::testing::Values(Screen{"wide with a notch on the left", 2340, 1080, {80, 0, 0, 0}},
                      Screen{"upright", 720, 1280, {0, 0, 0, 0}},
                      Screen{
                          "upright with a punch hole and a gesture bar", 720, 1280, {0, 70, 0, 40}},
                      Screen{"wide with a notch on the right", 2532, 1170, {0, 0, 120, 0}}),
    [](const ::testing::TestParamInfo<Screen>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
}  // namespace nf::test
