// The autoplay bot on the real Map_0: a night played through Input with either control scheme on
// either platform, a recording of its run replayed without it, and its plan's data file.

#include "../platform/TestSupport.h"
#include "platform/engine/Engine.h"

#include "bot/Autoplay.h"
#include "bot/GameStateHash.h"
#include "buildings/BuildAndDemolish.h"
#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "game/GameTypes.h"
#include "platform/console/Console.h"
#include "platform/replay/Replay.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <string>

namespace nf::test {
namespace {

constexpr double kFrame = 0.05;
// Enough frames for a day and a night, with room to spare.
constexpr int kMaxFrames = 4000;

BotStrategy Plan(Log& log) {
  return BotStrategy::Load(
      std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "Bot" / "Strategy.json", log);
}

ApplicationConfig MapConfig(Platform platform, uint64_t seed) {
  ApplicationConfig config = World::Config(NIGHTFALL_DEFAULT_ASSETS, seed);
  config.initialDeltaTime = static_cast<float>(kFrame);
  config.platform = platform;
  return config;
}

int PlacedBuildings(const Scene& scene) {
  int placed = 0;
  for (const GameObject* root : scene.roots())
    if (root->activeInHierarchy() && root->tag().find(vocab::kTagBuilding) != std::string::npos)
      ++placed;
  return placed;
}

struct Scheme {
  Platform platform;
  int control;
};

class AutoplayNight : public ::testing::TestWithParam<Scheme> {};

TEST_P(AutoplayNight, PlaysTheFirstNightThroughInput) {
  Engine app(MapConfig(GetParam().platform, 11));
  RegisterGameTypes(app.types());
  app.settings().SetInt(vocab::kControl, GetParam().control);
  // Money in hand, so that the second day has a turret to buy whatever the first night dropped.
  app.settings().SetInt(vocab::kMoney, 100);
  // That money alone: the new player's gift was had before.
  app.settings().SetInt(vocab::kStarterGift, 1);
  int pointer = 0, mouse = 0, keys = 0;
  app.system<Input>()->SetRecorder([&](const Input::Event& e) {
    using K = Input::Kind;
    pointer += e.kind == K::PointerDown || e.kind == K::PointerMove || e.kind == K::PointerUp;
    mouse += e.kind == K::MouseDown || e.kind == K::MouseMove || e.kind == K::MouseUp;
    keys += e.kind == K::KeyDown || e.kind == K::KeyUp;
  });
  ASSERT_TRUE(app.LoadSceneNow("Map_0"));
  GameLogic* logic = app.scene().FindWithTag(vocab::kTagGameLogic)->GetComponent<GameLogic>();
  auto& bot =
      static_cast<Autoplay&>(app.AddSystem(std::make_unique<Autoplay>(app, Plan(app.log()))));
  for (int f = 0; f < kMaxFrames && logic->night < 1 && !logic->gameOver; ++f)
    app.RunFrame(kFrame);
  // The first night is meant to be survivable with the starting money, and the bot does.
  EXPECT_EQ(logic->night, 1);
  ASSERT_FALSE(logic->gameOver);
  EXPECT_GT(logic->killedZombies, 0);
  // The dawn's pay goes to the shop and the grid, then the second night starts by its button.
  for (int f = 0; f < kMaxFrames && !logic->IsNight() && !logic->gameOver; ++f)
    app.RunFrame(kFrame);
  ASSERT_TRUE(logic->IsNight());
  app.RunFrame(kFrame);
  EXPECT_EQ(bot.report().kills, logic->killedZombies);
  EXPECT_EQ(bot.report().nights, 1);
  EXPECT_GT(bot.report().spent, 0);
  // What it spent is what its buildings cost, those on the grid and those still in stock.
  const BuildAndDemolish& catalogue = *logic->GetComponent<BuildAndDemolish>();
  int32_t worth = 0;
  for (size_t k = 0; k < catalogue.buildingList.size(); ++k) {
    int owned = catalogue.buildingList[k].amount;
    for (const GameObject* root : app.scene().roots())
      if (root->name() == std::to_string(k) &&
          root->tag().find(vocab::kTagBuilding) != std::string::npos)
        ++owned;
    worth += owned * catalogue.buildingList[k].cost;
  }
  EXPECT_EQ(bot.report().spent, worth);
  EXPECT_GE(logic->money, 0);
  EXPECT_GT(bot.report().placed, 0);
  EXPECT_EQ(PlacedBuildings(app.scene()), bot.report().placed);
  // Every press went through the platform's own input.
  if (GetParam().platform == Platform::Touch) {
    EXPECT_GT(pointer, 0);
    EXPECT_EQ(mouse + keys, 0);
  } else {
    EXPECT_EQ(pointer, 0);
    EXPECT_GT(mouse, 0);
    EXPECT_GT(keys, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, AutoplayNight,
                         ::testing::Values(Scheme{Platform::Touch, 0}, Scheme{Platform::Touch, 1},
                                           Scheme{Platform::Desktop, 0},
                                           Scheme{Platform::Desktop, 1}));

TEST(Autoplay, ARecordedBotRunReplaysWithoutTheBot) {
  ReplayFile file;
  {
    Engine app(MapConfig(Platform::Touch, 4));
    RegisterGameTypes(app.types());
    auto recording = Replay::Recording(app, kFrame, "Map_0");
    recording->SetStateHash([&app] { return HashGameState(app); });
    auto& replay = static_cast<Replay&>(app.AddSystem(std::move(recording)));
    ASSERT_TRUE(app.LoadSceneNow("Map_0"));
    app.AddSystem(std::make_unique<Autoplay>(app, Plan(app.log())));
    const GameLogic* logic =
        app.scene().FindWithTag(vocab::kTagGameLogic)->GetComponent<GameLogic>();
    for (int f = 0; f < kMaxFrames && logic->night < 1 && !logic->gameOver; ++f)
      app.RunFrame(kFrame);
    // A little of the second day too.
    for (int f = 0; f < 100; ++f)
      app.RunFrame(kFrame);
    file = replay.Finish();
  }
  ASSERT_GE(file.marks.size(), 2u);
  ASSERT_GT(file.steps.size(), 10u);
  Engine app(Replay::ReplayConfig(file, World::Config(NIGHTFALL_DEFAULT_ASSETS, 999)));
  RegisterGameTypes(app.types());
  auto checking = Replay::Checking(app, file);
  checking->SetStateHash([&app] { return HashGameState(app); });
  auto& replay = static_cast<Replay&>(app.AddSystem(std::move(checking)));
  FixedClock clock(kFrame);
  Console console(app, clock);
  for (const auto& s : app.systems())
    s->RegisterCommands(console);
  const ReplayResult result = replay.PlayBack(console);
  EXPECT_TRUE(result.matched) << result.message;
  EXPECT_EQ(result.marksMatched, file.marks.size());
}

TEST(BotStrategy, BadEntriesAreReportedAndTheRestIsRead) {
  const std::filesystem::path dir = FreshDir("bot_strategy");
  WriteFile(dir / "Strategy.json", R"({
    // a comment is fine
    "buy": [ { "name": "Turret", "upTo": 2, "saveFor": true }, { "upTo": 3 },
             { "name": "Mine field", "saveFor": "yes" } ],
    "slots": [ [1, 2], [3], "x" ],
    "kiteDistance": "far",
    "fireRange": -4,
    "throwGap": 1.5
  })");
  Log log;
  const BotStrategy s = BotStrategy::Load(dir / "Strategy.json", log);
  ASSERT_EQ(s.buy.size(), 2u);
  EXPECT_EQ(s.buy[0].name, "Turret");
  EXPECT_EQ(s.buy[0].upTo, 2);
  EXPECT_TRUE(s.buy[0].saveFor);
  EXPECT_FALSE(s.buy[1].saveFor);
  ASSERT_EQ(s.slots.size(), 1u);
  EXPECT_EQ(s.slots[0], Vec2(1, 2));
  EXPECT_EQ(s.kiteDistance, BotStrategy{}.kiteDistance);
  EXPECT_EQ(s.fireRange, BotStrategy{}.fireRange);
  EXPECT_EQ(s.throwGap, 1.5f);
  std::string all;
  for (const Log::Line& line : log.lines())
    all += line.text + "\n";
  for (const char* told : {"buy[1]", "buy[2]", "slots[1]", "slots[2]", "kiteDistance", "fireRange"})
    EXPECT_NE(all.find(told), std::string::npos) << told << " in:\n" << all;
  EXPECT_NE(all.find("Strategy.json"), std::string::npos) << all;

  Log missing;
  const BotStrategy fallback = BotStrategy::Load(dir / "None.json", missing);
  EXPECT_TRUE(fallback.buy.empty());
  ASSERT_FALSE(missing.lines().empty());
  EXPECT_NE(missing.lines()[0].text.find("None.json"), std::string::npos);
}

// A soak's bot does not end the program when the survivor dies: it loads the map again and
// plays the next run's day.
TEST(Autoplay, PlaysOnAfterADeathWhenAskedTo) {
  Engine app(MapConfig(Platform::Touch, 5));
  RegisterGameTypes(app.types());
  app.settings().SetInt(vocab::kModType, vocab::kModeLongNight);
  ASSERT_TRUE(app.LoadSceneNow("Map_0"));
  auto& bot =
      static_cast<Autoplay&>(app.AddSystem(std::make_unique<Autoplay>(app, Plan(app.log()))));
  int restarts = 0;
  bot.PlayOn([&restarts] { ++restarts; });
  app.RunFrame(kFrame);
  app.scene()
      .FindWithTag(vocab::kTagCharacter)
      ->GetComponent<CharacterStats>()
      ->TakeDamage(1e6f, false);
  ASSERT_TRUE(app.scene().FindWithTag(vocab::kTagGameLogic)->GetComponent<GameLogic>()->gameOver);
  // The strategy's end delay, then the frame that loads the map again.
  for (int f = 0; f < 200 && restarts == 0; ++f)
    app.RunFrame(kFrame);
  EXPECT_EQ(restarts, 1);
  app.RunFrame(kFrame);
  EXPECT_FALSE(app.quitRequested());
  const GameLogic* logic = app.scene().FindWithTag(vocab::kTagGameLogic)->GetComponent<GameLogic>();
  ASSERT_NE(logic, nullptr);
  EXPECT_FALSE(logic->gameOver);
  EXPECT_FALSE(
      app.scene().FindWithTag(vocab::kTagCharacter)->GetComponent<CharacterStats>()->isDead);
  EXPECT_FALSE(bot.finished());
  // The new run is played: by the night's button, the long night starts again.
  for (int f = 0; f < kMaxFrames && !logic->IsNight(); ++f)
    app.RunFrame(kFrame);
  EXPECT_TRUE(logic->IsNight());
  EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace nf::test
