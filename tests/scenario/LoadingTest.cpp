// The loading scene, the program's first: the title while a short bar fills, then the fade to
// the main menu, all within half a second. The menu is a stand-in of the test's own, so these
// need nothing but the loading scene and the fader from the game's data.

#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "platform/ui/UI.h"

#include <cstdio>

namespace nf::test {
namespace {

using testing::HasSubstr;
using testing::Not;

class LoadingScene : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");

  void SetUp() override {
    const std::filesystem::path real = NIGHTFALL_DEFAULT_ASSETS;
    for (const char* file :
         {"Project.json", "scenes/Loading.json", "Resources/Prefabs/UI/Fader.json",
          "Resources/Animations/Fade.controller.json",
          "Resources/Animations/FadeFromClear.controller.json", "Resources/Animations/FadeIn.json",
          "Resources/Animations/FadeOut.json", "Resources/Animations/FaderClear.json",
          "Resources/Animations/Loading.controller.json", "Resources/Animations/Loading.json"}) {
      std::filesystem::create_directories((assets / file).parent_path());
      std::filesystem::copy_file(real / file, assets / file);
    }
  }
  // The program's standard error after `frames` frames of its default start.
  std::string RunProgram(int frames, int* exitCode) {
    const std::string command = std::string(NIGHTFALL_BINARY) + " --headless --frames " +
                                std::to_string(frames) + " --assets " + assets.string() +
                                " --data-dir " + FreshDir("data").string() + " 2>&1";
    return RunCommand(command, exitCode);
  }
};

TEST_F(LoadingScene, ShowsTheTitleThenFadesToTheMenuWithinHalfASecondWhateverTheTimeScale) {
  WriteFile(assets / "scenes/MainMenu.json", R"({ "objects": [ { "name": "Menu" } ] })");
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    auto world = GameWorld(assets);
    world->app.time().SetTimeScale(scale);
    ASSERT_TRUE(LoadScene(*world, "Loading"));
    EXPECT_EQ(world->scene().Find("Screen/Title")->GetComponent<Text>()->text, "Nightfall Outpost");
    int frames = 0;
    while (world->scene().name() == "Loading" && frames < 100) {
      world->Frames(1);
      ++frames;
    }
    EXPECT_EQ(world->scene().name(), "MainMenu");
    // The bar's 0.1 s and the fade's 0.25 s, in frames of 0.02 s.
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 22);
  }
}

// With no --scene the program opens the loading scene, which asks for the menu before half a
// second has passed (this folder has no menu, so the program says it cannot load it).
TEST_F(LoadingScene, TheProgramStartsOnItAndAsksForTheMenuWithinHalfASecond) {
  int code = -1;
  const std::string early = RunProgram(18, &code);  // 0.3 s of frames of 1/60 s
  EXPECT_EQ(code, 0) << early;
  EXPECT_THAT(early, Not(HasSubstr("MainMenu")));
  const std::string late = RunProgram(30, &code);
  EXPECT_EQ(code, 0) << late;
  EXPECT_THAT(late, HasSubstr("cannot load scene \"MainMenu\""));
}

// A menu that cannot be loaded (there is none, its file does not parse, it names a type the game
// has not): the loading scene stays, its screen clears again after the darkening, and the line
// along the bottom says why, naming the file; the log holds the same reason.
TEST_F(LoadingScene, AMenuThatCannotBeLoadedLeavesTheLoadingSceneClearWithTheReasonShown) {
  struct Case {
    const char* what;
    const char* menu;  // null: no file
    const char* reason;
  } cases[] = {
      {"missing", nullptr, "no scene \"MainMenu\""},
      {"not JSON", "{ \"objects\": [ ", "MainMenu.json"},
      {"unknown type",
       R"({ "objects": [ { "name": "Menu", "components": [ { "type": "Nope" } ] } ] })", "Nope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(assets / "scenes/MainMenu.json");
    if (c.menu) WriteFile(assets / "scenes/MainMenu.json", c.menu);
    auto world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Loading"));
    const Image& shade = *world->scene().Find("Fader")->GetComponent<Image>();
    const GameObject* notice = world->scene().Find("Fader/Notice");
    EXPECT_TRUE(notice && !notice->activeSelf());
    world->Seconds(0.4);  // the bar and the darkening: the load has been tried
    EXPECT_EQ(world->scene().name(), "Loading");
    std::vector<std::string> errors;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) errors.push_back(line.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("cannot load scene \"MainMenu\""));
    EXPECT_THAT(errors[0], HasSubstr(c.reason));
    world->Seconds(0.3);
    EXPECT_EQ(shade.color.a, 0);
    EXPECT_EQ(world->scene().name(), "Loading");
    ASSERT_TRUE(notice && notice->activeSelf());
    const std::string shown = notice->GetComponent<Text>()->text;
    EXPECT_THAT(shown, HasSubstr("Could not open \"MainMenu\""));
    EXPECT_THAT(shown, HasSubstr(c.reason));
  }
}

}  // namespace
}  // namespace nf::test
