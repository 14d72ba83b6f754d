// The soak's watch: what it counts in a known scene, the numbers of its report from frames of
// known cost, and its memory and leak rules on series of reports.

#include "../platform/TestSupport.h"

#include "bot/SoakReport.h"
#include "core/Vocabulary.h"
#include "platform/scene/Scene.h"

#include <sstream>
#include <string>
#include <vector>

namespace nf::test {
namespace {

// Each object is a root named after its own tag, so a tag that occurs twice gives two objects of
// the same name; the views are turned into strings for both calls.
void Tagged(Scene& scene, std::string_view tag, int n) {
  for (int i = 0; i < n; ++i)
    scene.CreateGameObject(std::string(tag)).SetTag(std::string(tag));
}

// A yard with two zombies (one fallen), three pickups, a bullet and a bystander with a child.
void FillYard(Scene& scene) {
  Tagged(scene, vocab::kTagEnemy, 1);
  Tagged(scene, vocab::kTagCorpse, 1);
  Tagged(scene, vocab::kTagAmmoBox, 1);
  Tagged(scene, vocab::kTagMoneyPickup, 1);
  Tagged(scene, vocab::kTagHealthBox, 1);
  Tagged(scene, vocab::kTagBullet, 1);
  // Neither of these two carries a tag, so they raise only the object total: six tagged ones and
  // these make 8. The child counts as an object too.
  GameObject& bystander = scene.CreateGameObject("Bystander");
  scene.CreateGameObject("Hat", &bystander.transform());
}

TEST(SoakReport, CountsEveryKindInAKnownScene) {
  World w;
  FillYard(w.scene());
  const SoakCount c = CountAlive(w.scene());
  EXPECT_EQ(c.objects, 8u);
  EXPECT_EQ(c.zombies, 2u);
  EXPECT_EQ(c.pickups, 3u);
  EXPECT_EQ(c.bullets, 1u);
}

TEST(SoakReport, ReportsTheIntervalsFramesMemoryAndObjects) {
  World w;
  FillYard(w.scene());
  double now = 100;
  std::ostringstream out;
  // The clock is read through a reference to `now`, so adding to it between frames is what gives a
  // frame its length. AddSystem takes the monitor over; the reference serves to read its lines
  // afterwards.
  auto& soak = static_cast<SoakMonitor&>(w.app.AddSystem(std::make_unique<SoakMonitor>(
      w.app, 1.0, 2, SoakRules{}, out, [&now] { return now; }, [] { return int64_t{4096}; })));
  // Frames of 0.25, 0.5 and 0.25 s make the first second; a zombie more comes for the second
  // frame, and one goes before the third.
  w.Frames(1);
  // The frame just run only starts the clock. A frame's cost is the time until the next one, which
  // is why four runs yield three measured frames.
  now += 0.25;
  Tagged(w.scene(), vocab::kTagEnemy, 1);
  w.Frames(1);
  now += 0.5;
  w.scene().Destroy(*w.scene().FindWithTag(vocab::kTagEnemy));
  w.Frames(1);
  now += 0.25;
  w.Frames(1);
  ASSERT_EQ(soak.lines().size(), 1u);
  const SoakLine& line = soak.lines()[0];
  EXPECT_EQ(line.index, 1);
  EXPECT_EQ(line.frames, 3);
  // The mean is 1000 ms over three frames, while the worst is the 500 ms one in the middle.
  EXPECT_NEAR(line.meanMs, 1000.0 / 3, 1e-6);
  EXPECT_NEAR(line.worstMs, 500, 1e-6);
  EXPECT_EQ(line.residentKiB, 4096);
  // Zombies go 2, 3, 2 and objects 8, 9, 8: the peak keeps the highest count, the floor the
  // lowest, and `last` what was there at the end.
  EXPECT_EQ(line.zombiePeak, 3u);
  EXPECT_EQ(line.last.zombies, 2u);
  EXPECT_EQ(line.objectFloor, 8u);
  EXPECT_EQ(line.last.pickups, 3u);
  EXPECT_NE(out.str().find(FormatSoakLine(line)), std::string::npos);
  EXPECT_FALSE(w.app.quitRequested());
  // The second report is the last one asked for: the run ends, without a failure.
  now += 1.0;
  // One frame as long as the whole interval fills a report by itself.
  w.Frames(1);
  ASSERT_EQ(soak.lines().size(), 2u);
  EXPECT_EQ(soak.lines()[1].frames, 1);
  EXPECT_TRUE(w.app.quitRequested());
  EXPECT_FALSE(soak.failure());
}

TEST(SoakReport, MemoryPastTheBaselineEndsTheRunWithAFailure) {
  World w;
  double now = 0;
  int64_t resident = 1000;
  std::ostringstream out;
  SoakRules rules;
  // The second report, 1000 KiB, becomes the measure. The third at 1100 still passes and the
  // fourth at 1101 does not, so the limit itself is allowed.
  rules.baselineReport = 2;
  auto& soak = static_cast<SoakMonitor&>(w.app.AddSystem(std::make_unique<SoakMonitor>(
      w.app, 1.0, 0, rules, out, [&now] { return now; }, [&resident] { return resident; })));
  w.Frames(1);
  // The clock was started by the frame before the loop, so each pass closes exactly one report
  // with the memory set here.
  for (int64_t kib : {900, 1000, 1100, 1101}) {
    resident = kib;
    now += 1;
    w.Frames(1);
  }
  ASSERT_EQ(soak.lines().size(), 4u);
  ASSERT_TRUE(soak.failure());
  EXPECT_NE(soak.failure()->find("1101 KiB"), std::string::npos);
  EXPECT_TRUE(w.app.quitRequested());
  EXPECT_NE(out.str().find(std::string(vocab::kLogSoakFailed)), std::string::npos);
}

// Floors and peaks are parallel, one entry per report, and must be equally long: Lines takes its
// count from `floors` and indexes both.
struct Series {
  const char* what;
  std::vector<size_t> floors;
  std::vector<size_t> zombiePeaks;
  bool leaks;
};

std::vector<SoakLine> Lines(const Series& s) {
  std::vector<SoakLine> lines;
  for (size_t i = 0; i < s.floors.size(); ++i) {
    SoakLine l;
    l.index = static_cast<int>(i) + 1;
    // Memory stays flat so that the memory rule has nothing to say and the verdict rests on the
    // leak rule.
    l.residentKiB = 1000;
    l.objectFloor = s.floors[i];
    l.zombiePeak = s.zombiePeaks[i];
    lines.push_back(l);
  }
  return lines;
}

TEST(SoakReport, TheLeakRuleOnSeriesOfReports) {
  // Six reports are enough for a verdict and five are not. After the calm start, the latest six
  // (300, 320 and on to 400) all rise. The large scene gains 99 objects, more than the 50 that
  // make a leak from 400, but that is just under 5 per cent of 2000.
  const Series table[] = {
      {"a floor rising at every report with a steady crowd", {400, 410, 420, 430, 440, 450},
       {30, 30, 30, 30, 30, 30}, true},
      {"the same with a crowd that thins", {400, 410, 420, 430, 440, 450},
       {30, 28, 25, 20, 20, 10}, true},
      {"the crowd grows along with the objects", {400, 410, 420, 430, 440, 450},
       {30, 32, 34, 36, 38, 40}, false},
      {"one report where the floor holds", {400, 410, 420, 420, 440, 450},
       {30, 30, 30, 30, 30, 30}, false},
      {"a rise too small to tell from the play", {400, 402, 404, 406, 408, 410},
       {30, 30, 30, 30, 30, 30}, false},
      {"a window not yet full", {400, 410, 420, 430, 440}, {30, 30, 30, 30, 30}, false},
      {"a floor that comes and goes", {400, 460, 410, 470, 420, 480},
       {30, 30, 30, 30, 30, 30}, false},
      {"a leak after a calm start", {300, 300, 300, 320, 340, 360, 380, 400},
       {30, 30, 30, 30, 30, 30, 30, 30}, true},
      {"a large scene whose rise is under its share", {2000, 2021, 2042, 2063, 2084, 2099},
       {30, 30, 30, 30, 30, 30}, false},
  };
  for (const Series& s : table) {
    const std::optional<std::string> verdict = JudgeSoak(Lines(s), SoakRules{});
    EXPECT_EQ(verdict.has_value(), s.leaks) << s.what;
    if (verdict) {
      EXPECT_NE(verdict->find("leak"), std::string::npos) << s.what;
    }
  }
}

TEST(SoakReport, TheMemoryRuleTakesItsMeasureAtTheBaselineReport) {
  // The flat floor keeps the leak rule silent, leaving memory as the one thing that can fail.
  // Seven reports match the longest case below.
  Series steady{"", {400, 400, 400, 400, 400, 400, 400}, {30, 30, 30, 30, 30, 30, 30}, false};
  // The fifth report is the baseline here: from 1000, a last reading of 1100 passes and 1101
  // fails. The five-report case ends on its baseline, with nothing later to compare. A baseline
  // reading of 0 gives no measure, so even 9000 after it passes.
  struct Case {
    std::vector<int64_t> resident;
    bool fails;
  } cases[] = {
      {{500, 700, 800, 900, 1000, 1050, 1100}, false},
      {{500, 700, 800, 900, 1000, 1050, 1101}, true},
      // Before the baseline memory may grow as it likes: the game is still warming up.
      {{100, 300, 600, 900, 1000}, false},
      {{500, 700, 800, 900, 0, 5000, 9000}, false},
  };
  for (const Case& c : cases) {
    std::vector<SoakLine> lines = Lines(steady);
    // Cuts the series to the case's length, so the shorter one has no reports beyond its readings.
    lines.resize(c.resident.size());
    for (size_t i = 0; i < lines.size(); ++i)
      lines[i].residentKiB = c.resident[i];
    const std::optional<std::string> verdict = JudgeSoak(lines, SoakRules{});
    EXPECT_EQ(verdict.has_value(), c.fails) << c.resident.back();
  }
}

}  // namespace
}  // namespace nf::test
