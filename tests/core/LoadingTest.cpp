// The loading scene reads the scenes it names ahead, one a frame: what they load stays in the
// resource store for when they are asked for, and nothing of them wakes up meanwhile.

#include "GameFixture.h"

#include "core/Loading.h"

namespace nf::test {
namespace {

using testing::HasSubstr;

class ReadAhead : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");

  void SetUp() override {
    // A scene that places a template, whose Probe would record waking up.
    WriteFile(assets / "Resources/Prefabs/Thing.json",
              R"({ "name": "Thing", "components": [ { "type": "Probe", "label": "thing" } ] })");
    WriteFile(assets / "scenes/Ahead.json",
              R"({ "objects": [ { "template": "Prefabs/Thing", "name": "Thing" } ] })");
    WriteFile(assets / "scenes/Opening.json", R"({ "objects": [ { "name": "Screen",
      "components": [ { "type": "Animator" }, { "type": "Fade", "animator": "@Screen:Animator" },
        { "type": "Loading", "fade": "@Screen:Fade", "preload": ["Missing", "Ahead"] } ] } ] })");
  }
};

TEST_F(ReadAhead, WhatAScenePlacesStaysInTheStoreAndNothingOfItWakes) {
  auto world = GameWorld(assets);
  std::string error;
  ASSERT_TRUE(Loading::Preload(world->app, "Ahead", &error)) << error;
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(world->scene().objectCount(), 0u);
  // Gone from the disk, the template is still in the store: the scene loads from there.
  std::filesystem::remove(assets / "Resources/Prefabs/Thing.json");
  ASSERT_TRUE(LoadScene(*world, "Ahead"));
  EXPECT_TRUE(world->scene().Find("Thing"));
  EXPECT_EQ(Events().front(), "thing.Awake");
}

TEST_F(ReadAhead,
       TheLoadingSceneReadsOneSceneAFrameAfterTheFirstAndPassesOverOnesThatCannotBeRead) {
  auto world = GameWorld(assets);
  ASSERT_TRUE(LoadScene(*world, "Opening"));
  world->Frames(2);  // the title, then "Missing": nothing to read
  const std::filesystem::path thing = assets / "Resources/Prefabs/Thing.json";
  // Not read yet: gone now, the scene would not load.
  std::filesystem::rename(thing, assets / "aside.json");
  EXPECT_FALSE(Loading::Preload(world->app, "Ahead", nullptr));
  std::filesystem::rename(assets / "aside.json", thing);
  world->Frames(1);  // "Ahead"
  std::filesystem::remove(thing);
  EXPECT_TRUE(LoadScene(*world, "Ahead"));
  EXPECT_EQ(world->app.log().lines().size(), 0u);
}

TEST_F(ReadAhead, ASceneThatCannotBeReadSaysWhereAndLeavesThePlayGoing) {
  WriteFile(
      assets / "scenes/Bad.json",
      R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "speed": "fast" } ] } ] })");
  auto world = GameWorld(assets);
  ASSERT_TRUE(LoadScene(*world, "Ahead"));
  Events().clear();
  struct Case {
    const char* scene;
    const char* reason;
  };
  for (const Case& c : {Case{"Bad", "Bad.json: object \"A\", field \"Probe.speed\""},
                        Case{"Missing", "no scene file"}, Case{"../x", "not a scene name"}}) {
    std::string error;
    EXPECT_FALSE(Loading::Preload(world->app, c.scene, &error));
    EXPECT_THAT(error, HasSubstr(c.reason));
  }
  EXPECT_EQ(world->scene().name(), "Ahead");
  EXPECT_TRUE(world->scene().Find("Thing"));
  EXPECT_TRUE(Events().empty());
}

}  // namespace
}  // namespace nf::test
