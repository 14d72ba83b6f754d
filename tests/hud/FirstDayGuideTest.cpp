// The first-day guide's steps file on a small interface: good lines make steps, and each bad
// line is named by its file, line and field and skipped, without a crash; a step pointing at a
// control the interface does not hold is named once and shows its card without a frame.

#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "core/Events.h"
#include "hud/FirstDayGuide.h"
#include "platform/scene/GameObject.h"

#include <string>
#include <vector>

namespace nf::test {
namespace {

// The guide's fields reach their objects by path from UI, so renaming an object here means
// changing those paths too. Card and Frame start inactive, so finding one active later proves that
// the guide showed it.
constexpr const char* kScene = R"({ "objects": [
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Target", "components": [ { "type": "RectTransform", "sizeDelta": [100, 100] },
          { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Guide", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "FirstDayGuide", "guideTextFile": "Guide", "card": "@UI/Guide/Card:RectTransform",
            "message": "@UI/Guide/Card/Message:Text", "nextButton": "@UI/Guide/Card/Next:RectTransform",
            "skipButton": "@UI/Guide/Card/Skip:RectTransform", "frame": "@UI/Guide/Frame:RectTransform" } ],
        "children": [
          { "name": "Frame", "active": false, "components": [ { "type": "RectTransform" } ] },
          { "name": "Card", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Image" } ],
            "children": [
              { "name": "Message", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
              { "name": "Next", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] },
              { "name": "Skip", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] } ] } ] } ] } ] })";

constexpr const char* kHeader = "When\tWaits for\tPoints at\tText\n";

class FirstDayGuideTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  FirstDayGuide* guide = nullptr;

  // A test may call this repeatedly: each call rewrites both files and replaces the world, and the
  // guide is looked up again because the old pointer belonged to the old world. The files must be
  // written before the scene loads.
  void Load(const std::string& steps) {
    WriteFile(assets / "scenes/Guide.json", kScene);
    WriteFile(assets / "Resources/Guide.txt", kHeader + steps);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Guide"));
    guide = world->scene().Find("UI/Guide")->GetComponent<FirstDayGuide>();
    world->Frames(1);
  }
  // Keeps only lines logged as errors, so messages of other levels do not disturb the counts the
  // tests make.
  std::vector<std::string> Errors() const {
    std::vector<std::string> lines;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) lines.push_back(line.text);
    return lines;
  }
};

TEST_F(FirstDayGuideTest, BadLinesAreNamedByFileLineAndFieldAndSkipped) {
  struct Case {
    const char* name;
    std::string line;
    std::string error;
  };
  const Case cases[] = {
      {"when", "dusk\tShop\tTarget\tOpen it", "Guide.txt:3: the field \"when\" is \"dusk\""},
      {"waits for", "day\tDance\tTarget\tOpen it",
       "Guide.txt:3: the field \"waits for\" is \"Dance\", not Shop, Buy, Place, Night, Pickup"},
      {"fields", "day\tShop\tOpen it",
       "Guide.txt:3: a guide step needs four tab-separated fields (when, waits for, points at, "
       "text), not 3"},
      {"text", "day\tShop\tTarget\t  ", "Guide.txt:3: the field \"text\" is empty"},
      {"None is no action", "day\tNone\tTarget\tOpen it", "the field \"waits for\" is \"None\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good step on each side of the bad one, and a blank line at the end.
    Load("day\tShop\tTarget\tOpen the shop\n" + c.line + "\nnight\t-\t\tBy night\n\n");
    const std::vector<std::string> errors = Errors();
    // Exactly one error also shows that the blank last line and the night step's empty "points at"
    // field are accepted silently.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("step skipped"), std::string::npos) << errors[0];
    // Of three steps the two good ones remain, in file order, so the night step moves up to index
    // 1.
    ASSERT_EQ(guide->steps.size(), 2u);
    EXPECT_EQ(guide->steps[0].action, GuideAction::Shop);
    EXPECT_FALSE(guide->steps[0].night);
    EXPECT_EQ(guide->steps[1].action, GuideAction::None);
    EXPECT_TRUE(guide->steps[1].night);
    EXPECT_EQ(guide->current, 0);
  }
}

TEST_F(FirstDayGuideTest, AControlTheInterfaceDoesNotHoldIsNamedOnceAndGetsNoFrame) {
  Load("day\t-\tNowhere/Button\tLook here\nday\t-\tTarget\tAnd here");
  // Both steps are for the day, so the test announces one itself. Running five frames shows that
  // the missing control is not reported again on each frame.
  world->scene().events().Publish(DayBegins{});
  world->Frames(5);
  EXPECT_TRUE(world->scene().Find("UI/Guide/Card")->activeSelf());
  EXPECT_FALSE(world->scene().Find("UI/Guide/Frame")->activeSelf());
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Guide.txt:2: the field \"points at\" names \"Nowhere/Button\""),
            std::string::npos)
      << errors[0];
  // The second step points at Target, which exists, so the frame now appears. The error count
  // staying at 1 shows that moving on reported nothing new.
  guide->Next();
  world->Frames(1);
  EXPECT_TRUE(world->scene().Find("UI/Guide/Frame")->activeSelf());
  EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace nf::test
