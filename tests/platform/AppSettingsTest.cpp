/*
 * Checks when stored settings reach their file, by reading that file while the application runs. A
 * Payer changes settings from its frame hooks and notes through InFile what g_file holds before
 * the frame ends; a LoadWatcher does the same as a new scene starts. FileBackedApp sets g_file, so
 * it has to run before a frame in which either behaviour reads it.
 */
#include "SettingsFile.h"
#include "TestSupport.h"
#include "platform/engine/Engine.h"

#include <sqlite3.h>

#include <utility>

namespace nf::test {
namespace {

namespace fs = std::filesystem;

fs::path g_file;

// Pays `pickups` coins one stored change at a time in Update, and notes in LateUpdate what the
// file holds by then; pays on leaving the scene too, and may ask for another scene.
class Payer : public Behaviour {
 public:
  int pickups = 0;
  std::string next;
  // Starts at 0, so the -1 the first test expects shows that LateUpdate did read the file.
  long long seenInFrame = 0;
  bool frameOpen = false;

  void Update() override {
    // Each step reads back what the one before stored: 1000 pickups reach 1000 because GetInt
    // already sees changes that the file does not hold yet.
    for (int i = 0; i < pickups; ++i)
      settings().SetInt("Money", settings().GetInt("Money") + 1);
    // Taking the name out of next leaves it empty, so the load is asked for once.
    if (!next.empty()) app().LoadScene(std::exchange(next, {}));
  }
  void LateUpdate() override {
    seenInFrame = InFile(g_file, "Money");
    frameOpen = settings().inFrame();
  }
  void OnDestroy() override { settings().SetInt("LeftScene", 1); }
};

// Notes, as the new scene starts, what the file holds of what the old scene changed.
class LoadWatcher : public Behaviour {
 public:
  // Static, since the scene load creates the watcher and the test holds no pointer to it; the test
  // clears both before its frame.
  static inline long long money = 0;
  static inline long long leftScene = 0;
  void Start() override {
    money = InFile(g_file, "Money");
    leftScene = InFile(g_file, "LeftScene");
  }
  static void Describe(TypeBuilder<LoadWatcher>&) {}
};

std::unique_ptr<Application> FileBackedApp(const fs::path& assets, const fs::path& data) {
  ApplicationConfig c = World::Config(assets, 7);
  c.memorySettings = false;
  c.dataDir = data;
  auto app = std::make_unique<Engine>(c);
  // Next.json names LoadWatcher by its type, so the type has to be known before the load; Payer is
  // added from code instead.
  app->types().Register<LoadWatcher>();
  g_file = data / Settings::kFileName;
  return app;
}

TEST(AppSettings, AFrameWritesItsChangesInOneCommitThatIsInTheFileWhenTheFrameReturns) {
  auto app = FileBackedApp(FreshDir("assets"), FreshDir("data"));
  ASSERT_TRUE(app->settings().persistent());
  auto& payer = app->scene().CreateGameObject("Payer").AddComponent<Payer>();
  payer.pickups = 1000;
  const uint64_t before = app->settings().commits();
  app->RunFrame(World::kFrame);
  EXPECT_TRUE(payer.frameOpen);
  EXPECT_EQ(payer.seenInFrame, -1) << "the frame's changes wait for its end";
  EXPECT_FALSE(app->settings().inFrame());
  EXPECT_EQ(app->settings().commits(), before + 1);
  EXPECT_EQ(InFile(g_file, "Money"), 1000);

  payer.pickups = 0;
  app->RunFrame(World::kFrame);
  EXPECT_EQ(app->settings().commits(), before + 1) << "a frame without changes commits nothing";
}

TEST(AppSettings, ASceneLoadCommitsWhatTheOldSceneChangedBeforeTheNewSceneStarts) {
  const fs::path assets = FreshDir("assets");
  WriteFile(assets / "scenes/Next.json",
            R"({ "objects": [ { "name": "W", "components": [ { "type": "LoadWatcher" } ] } ] })");
  auto app = FileBackedApp(assets, FreshDir("data"));
  auto& payer = app->scene().CreateGameObject("Payer").AddComponent<Payer>();
  payer.pickups = 3;
  payer.next = "Next";
  LoadWatcher::money = LoadWatcher::leftScene = 0;
  // One frame covers it all: three coins, the request, OnDestroy, the load and the watcher's
  // Start.
  app->RunFrame(World::kFrame);
  ASSERT_EQ(app->scene().name(), "Next");
  EXPECT_EQ(LoadWatcher::money, 3);
  EXPECT_EQ(LoadWatcher::leftScene, 1) << "what the old scene's last hooks changed";
  EXPECT_FALSE(app->settings().inFrame());
}

}  // namespace
}  // namespace nf::test
