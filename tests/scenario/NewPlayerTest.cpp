// A new player's first day on the first map, played through the console on a real settings
// folder: the starting gift comes once; the first-day guide shows on a fresh folder, finishing
// or skipping it is stored and the next start shows nothing, each step ends when the player
// does what it says, the settings screen brings it back, and its buttons are a thumb's size
// inside the safe area on phone and tablet screens.

#include "ScriptedGame.h"

#include "core/Vocabulary.h"
#include "hud/FirstDayGuide.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <functional>
#include <string>

namespace nf::test {
namespace {

constexpr const char* kCard = "UI/Guide/Card";

struct Screen {
  const char* name;
  int width, height;
  ScreenInsets insets;
};

std::function<void(ApplicationConfig&)> On(const std::filesystem::path& data,
                                           const Screen& screen = {"", 1280, 720, {}}) {
  return [=](ApplicationConfig& c) {
    c.memorySettings = false;
    c.dataDir = data;
    c.screenWidth = screen.width;
    c.screenHeight = screen.height;
    c.safeArea = screen.insets;
  };
}

/// The first map from its start into the first day's building time.
void StartDay(ScriptedGame& g) {
  g.Run("scene Map_0");
  g.Run("wait 1.6");
}
int Step(ScriptedGame& g) {
  return g.Value("get UI/Guide:FirstDayGuide.current").get<int>();
}
int Stored(ScriptedGame& g, std::string_view key) {
  return g.Value("pref get " + std::string(key)).get<int>();
}
void Tap(ScriptedGame& g, const std::string& path) {
  g.Run("tap " + path);
  g.Run("step 2");
}
/// A click on the ground point, where the main camera shows it.
void ClickOn(ScriptedGame& g, const Vec3& world) {
  const Vec3 p = Camera::main(g.app)->WorldToScreenPoint(world);
  g.Run("click " + std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y)));
  g.Run("step 3");
}

// A fresh folder's first day has money for a turret and a barricade in stock; neither comes
// again, not after a game over and its "Play again", nor on the next start of the game.
TEST(NewPlayer, TheStartingGiftComesOnceAndNotAfterAGameOver) {
  const std::filesystem::path data = FreshDir("data");
  {
    ScriptedGame g(On(data));
    StartDay(g);
    EXPECT_EQ(g.Value("get #GameLogic:GameLogic.money"), 150);
    EXPECT_EQ(Stored(g, "Barricade"), 1);
    EXPECT_EQ(g.Value("get UI/DayPanel/BuildingList/6/Content/Amount:Text.text"), "1");
    Tap(g, "UI/Guide/Card/Skip");
    Tap(g, "UI/DayPanel/ShopButton");
    Tap(g, "UI/ShopPanel/Window/List/0");
    EXPECT_EQ(g.Value("get #GameLogic:GameLogic.money"), 50);
    g.Run("call #GameLogic:GameLogic.GameOver");
    g.Run("wait 3");
    ASSERT_TRUE(g.Shown("UI/GameOver"));
    Tap(g, "UI/GameOver/Again");
    g.Run("wait 2");
    EXPECT_EQ(g.Value("get #GameLogic:GameLogic.money"), 50);
    EXPECT_EQ(Stored(g, "Barricade"), 1);
    EXPECT_EQ(Stored(g, "Turret"), 1);
  }
  ScriptedGame again(On(data));
  StartDay(again);
  EXPECT_EQ(again.Value("get #GameLogic:GameLogic.money"), 50);
  EXPECT_EQ(Stored(again, "Barricade"), 1);
}

// However it ends (Skip at any step, Next through every step), a fresh folder's first day shows
// the guide, its end is stored, and the next start of the game shows none.
TEST(NewPlayer, AFreshFolderShowsItAndItsEndIsStoredForTheNextStart) {
  struct Way {
    const char* name;
    int nexts;  // Next taps before the last tap
    const char* last;
  };
  const Way ways[] = {
      {"skipped at once", 0, "Skip"},
      {"skipped at the third step", 2, "Skip"},
      {"read to the end by day", 3, "Next"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::filesystem::path data = FreshDir(way.name);
    {
      ScriptedGame g(On(data));
      StartDay(g);
      ASSERT_TRUE(g.Shown(kCard));
      EXPECT_EQ(Step(g), 0);
      EXPECT_EQ(g.Value("get UI/Guide/Card/Step:Text.text"), "1 / 5");
      for (int i = 0; i < way.nexts; ++i)
        Tap(g, "UI/Guide/Card/Next");
      EXPECT_EQ(Step(g), way.nexts);
      EXPECT_TRUE(g.Shown(kCard));
      EXPECT_EQ(Stored(g, vocab::kGuideDone), 0);
      if (std::string(way.last) == "Next") {
        // The last step is the night's: it waits for the night, and ends there.
        Tap(g, "UI/Guide/Card/Next");
        EXPECT_FALSE(g.Shown(kCard));
        EXPECT_EQ(Step(g), 4);
        Tap(g, "UI/DayPanel/NightButton");
        g.Run("wait 4");
        ASSERT_TRUE(g.Shown(kCard));
        EXPECT_EQ(g.Value("get UI/Guide/Card/Next/Label:Text.text"), "Got it");
      }
      Tap(g, std::string("UI/Guide/Card/") + way.last);
      EXPECT_FALSE(g.Shown(kCard));
      EXPECT_EQ(Step(g), -1);
      EXPECT_EQ(Stored(g, vocab::kGuideDone), 1);
      EXPECT_TRUE(g.Complaints().empty()) << g.Complaints().front();
    }
    ScriptedGame again(On(data));
    StartDay(again);
    EXPECT_EQ(Step(again), -1);
    EXPECT_FALSE(again.Shown(kCard));
    EXPECT_FALSE(again.Shown("UI/Guide/Frame"));
  }
}

// Each step ends when the player does what it says, and its frame is around the control it
// talks about: the shop button, the first shop entry, the building list, the night button, and
// by night the movement joystick, until something is picked up.
TEST(NewPlayer, EachStepEndsWhenThePlayerDoesWhatItSays) {
  ScriptedGame g(On(FreshDir("data")));
  StartDay(g);
  const auto framed = [&](const std::string& control) {
    g.Run("step 1");
    if (!g.Shown("UI/Guide/Frame")) return false;
    const Rect frame = g.scene().Find("UI/Guide/Frame")->GetComponent<RectTransform>()->rect();
    const Rect target = g.scene().Find(control)->GetComponent<RectTransform>()->rect();
    return frame.min.x < target.min.x && frame.min.y < target.min.y &&
           frame.max().x > target.max().x && frame.max().y > target.max().y &&
           frame.size.x < target.size.x + 20 && frame.size.y < target.size.y + 20;
  };
  EXPECT_TRUE(framed("UI/DayPanel/ShopButton"));
  Tap(g, "UI/DayPanel/ShopButton");
  EXPECT_EQ(Step(g), 1);
  EXPECT_TRUE(framed("UI/ShopPanel/Window/List/0"));
  // The gift pays for the first kind.
  EXPECT_EQ(g.Value("get #GameLogic:GameLogic.money"), 150);
  Tap(g, "UI/ShopPanel/Window/List/0");
  EXPECT_EQ(g.Value("get #GameLogic:GameLogic.money"), 50);
  EXPECT_EQ(Step(g), 2);
  // The building list lies under the shop: no frame until the shop is closed.
  EXPECT_FALSE(framed("UI/DayPanel/BuildingList/0"));
  Tap(g, "UI/ShopPanel/Window/Close");
  EXPECT_TRUE(g.Shown("UI/Guide/Frame"));
  Tap(g, "UI/DayPanel/BuildingList/0");
  EXPECT_EQ(Step(g), 2);
  ClickOn(g, {3, 0, 2});
  EXPECT_EQ(g.Value("get #GameLogic:BuildAndDemolish.buildingList[0].amount"), 0);
  EXPECT_EQ(Step(g), 3);
  EXPECT_TRUE(framed("UI/DayPanel/NightButton"));
  Tap(g, "UI/DayPanel/NightButton");
  EXPECT_EQ(Step(g), 4);
  // Hidden through the countdown, shown once the wave comes.
  EXPECT_FALSE(g.Shown(kCard));
  g.Run("wait 4");
  ASSERT_TRUE(g.Shown(kCard));
  EXPECT_TRUE(framed("UI/Joystick"));
  std::string error;
  GameObject* coin = g.app.resources().LoadTemplate("Prefabs/Pickups/Money", &error);
  ASSERT_NE(coin, nullptr) << error;
  const Vec3 survivor = g.scene().Find("Survivor")->transform().position();
  g.scene().Instantiate(*coin, survivor + Vec3(0, 0.5f, 0), IdentityQuat());
  g.Run("step 5");
  EXPECT_EQ(Step(g), -1);
  EXPECT_FALSE(g.Shown(kCard));
  EXPECT_EQ(Stored(g, vocab::kGuideDone), 1);
}

// Doing a later step's thing first skips to after it: a player who starts the night at once
// meets only the night's step.
TEST(NewPlayer, DoingALaterStepsThingFirstSkipsAhead) {
  ScriptedGame g(On(FreshDir("data")));
  StartDay(g);
  EXPECT_EQ(Step(g), 0);
  Tap(g, "UI/DayPanel/NightButton");
  EXPECT_EQ(Step(g), 4);
}

// From the settings screen (the pause window's), the guide comes back at its first step and
// shows again when the pause is over; the button's label says which.
TEST(NewPlayer, TheSettingsScreenShowsItAgain) {
  ScriptedGame g(On(FreshDir("data")));
  StartDay(g);
  Tap(g, "UI/Guide/Card/Skip");
  ASSERT_EQ(Stored(g, vocab::kGuideDone), 1);
  Tap(g, "UI/PauseButton");
  Tap(g, "UI/PausePanel/Window/Settings");
  const std::string value =
      "get UI/SettingsPanel/Screen/Window/Options/Guide/Switch/Value:Text.text";
  EXPECT_EQ(g.Value(value), "Show again");
  Tap(g, "UI/SettingsPanel/Screen/Window/Options/Guide/Switch");
  EXPECT_EQ(g.Value(value), "On");
  EXPECT_EQ(Stored(g, vocab::kGuideDone), 0);
  EXPECT_EQ(Step(g), 0);
  Tap(g, "UI/SettingsPanel/Screen/Window/Close");
  Tap(g, "UI/PausePanel/Window/Continue");
  EXPECT_TRUE(g.Shown(kCard));

  // From the main menu's settings (past its news), the next map's day shows it.
  Tap(g, "UI/Guide/Card/Skip");
  g.Run("pref set News 1");
  g.Run("scene MainMenu");
  g.Run("step 5");
  Tap(g, "UI/Bottom/Settings");
  Tap(g, "UI/SettingsPanel/Screen/Window/Options/Guide/Switch");
  EXPECT_EQ(Stored(g, vocab::kGuideDone), 0);
  StartDay(g);
  EXPECT_TRUE(g.Shown(kCard));
  EXPECT_EQ(Step(g), 0);
}

/// Every shown control under `root` that takes presses (buttons, joysticks), but the guide's.
void Controls(GameObject& root, std::vector<const GameObject*>& out) {
  if (!root.activeInHierarchy() || root.name() == "Guide") return;
  if (root.GetComponent<PointerHandler>()) out.push_back(&root);
  for (int i = 0; i < root.transform().childCount(); ++i)
    Controls(root.transform().GetChild(i)->gameObject(), out);
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// On every screen shape, right- and left-handed, by day with the shop closed and open and by
// night, the guide's buttons are at least 48 dp (1/360 of the screen's short side) each way,
// inside the safe area, apart, and clear of the controls the player can press then (those of
// the shop's window while it shows, where there is room beside it).
TEST(NewPlayer, ItsButtonsAreAThumbsSizeInsideTheSafeAreaAndClearOfTheControls) {
  const Screen screens[] = {
      {"1280x720", 1280, 720, {}},   {"2340x1080 notch", 2340, 1080, {80, 0, 0, 0}},
      {"720x1280", 720, 1280, {}},   {"1024x768", 1024, 768, {}},
      {"2532x1170", 2532, 1170, {}},
  };
  enum State { Day, ShopOpen, Night };
  for (const Screen& s : screens) {
    for (bool leftHanded : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (leftHanded ? " left-handed" : ""));
      ScriptedGame g(On(FreshDir(s.name + std::to_string(leftHanded)), s));
      g.Run(std::string("pref set Option.LeftHanded ") + (leftHanded ? "1" : "0"));
      StartDay(g);
      for (State state : {Day, ShopOpen, Night}) {
        SCOPED_TRACE(state == Day ? "day" : state == ShopOpen ? "shop" : "night");
        if (state == ShopOpen) Tap(g, "UI/DayPanel/ShopButton");
        if (state == Night) {
          Tap(g, "UI/ShopPanel/Window/Close");
          Tap(g, "UI/DayPanel/NightButton");
          g.Run("wait 4");
        }
        g.Run("step 1");
        ASSERT_TRUE(g.Shown(kCard));
        const float dp = std::min(s.width, s.height) / 360.0f;
        const Rect safe{
            {s.insets.left, s.insets.bottom},
            {s.width - s.insets.left - s.insets.right, s.height - s.insets.top - s.insets.bottom}};
        std::vector<const GameObject*> controls;
        const Rect window =
            g.scene().Find("UI/ShopPanel/Window")->GetComponent<RectTransform>()->screenRect();
        const bool roomBeside =
            std::max(window.min.x - safe.min.x, safe.max().x - window.max().x) >= 48 * dp + 60;
        if (state == ShopOpen) {
          if (roomBeside) Controls(*g.scene().Find("UI/ShopPanel"), controls);
        } else {
          Controls(*g.scene().Find("UI"), controls);
        }
        Rect buttons[2];
        int i = 0;
        for (const char* name : {"Next", "Skip"}) {
          SCOPED_TRACE(name);
          const Rect r = g.scene()
                             .Find(std::string(kCard) + "/" + name)
                             ->GetComponent<RectTransform>()
                             ->screenRect();
          buttons[i++] = r;
          EXPECT_GE(r.size.x, 48 * dp);
          EXPECT_GE(r.size.y, 48 * dp);
          EXPECT_GE(r.min.x, safe.min.x);
          EXPECT_GE(r.min.y, safe.min.y);
          EXPECT_LE(r.max().x, safe.max().x);
          EXPECT_LE(r.max().y, safe.max().y);
          for (const GameObject* c : controls)
            EXPECT_FALSE(Overlap(r, c->GetComponent<RectTransform>()->screenRect()))
                << "over " << c->name();
          if (state == ShopOpen && roomBeside) {
            EXPECT_FALSE(Overlap(r, window)) << "over the shop's window";
          }
        }
        EXPECT_FALSE(Overlap(buttons[0], buttons[1]));
      }
    }
  }
}

}  // namespace
}  // namespace nf::test
