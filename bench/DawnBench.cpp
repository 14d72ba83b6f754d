// The end of a night on the first map, headless: the dawn that pays for every coin left on the
// ground, and the removal of a whole crowd of zombies with what they drop. Each iteration builds
// its own night (not timed) and times only the frames of the event, one fixed frame at a time,
// in this thread's processor time.

#include "MapNight.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyStats.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/CpuClock.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace nf {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Frames;
using bench::kFrame;

// One folder per run, so two benchmark runs on one machine never share files; removed at exit.
struct RunFolder {
  fs::path path =
      fs::temp_directory_path() / ("nightfall-dawn-" + std::to_string(static_cast<long>(getpid())));
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path FreshDataDir() {
  static const RunFolder run;
  static int made = 0;
  fs::path dir = run.path / std::to_string(made++);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The frames of one timed event: their count, their sum and the worst of them, in this
// thread's processor time (which other programs on the machine leave alone), and in wall time
// beside it (which counts the waits for the disk too).
struct FrameTimes {
  int frames = 0;
  double total = 0, worst = 0, wallTotal = 0, wallWorst = 0;
  [[gnu::noinline]] void Run(Application& app) {
    const auto w0 = Clock::now();
    const double t0 = ThreadCpuSeconds();
    app.RunFrame(kFrame);
    Add(ThreadCpuSeconds() - t0, std::chrono::duration<double>(Clock::now() - w0).count());
  }
  void Add(double seconds, double wallSeconds) {
    ++frames;
    total += seconds;
    worst = std::max(worst, seconds);
    wallTotal += wallSeconds;
    wallWorst = std::max(wallWorst, wallSeconds);
  }
  void Add(const FrameTimes& o) {
    frames += o.frames;
    total += o.total;
    worst = std::max(worst, o.worst);
    wallTotal += o.wallTotal;
    wallWorst = std::max(wallWorst, o.wallWorst);
  }
};

size_t Tagged(Application& app, std::string_view tag) {
  return app.scene().FindGameObjectsWithTag(tag).size();
}

bool DayHasBegun(const GameLogic& logic) {
  return logic.statusMode == StatusMode::Build && !logic.dayStarting;
}

// Coins from the map's own money pickup template lie 3 to 20 metres around the survivor (out of
// its reach); the night ends as the wave spawner ends it, and the frames run until the day has
// begun and the swept coins are gone.
void BM_DawnWithMoneyPickups(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool onDisk = state.range(1) != 0;
  FrameTimes sum;
  for (auto _ : state) {
    bench::MapNight night(onDisk ? FreshDataDir() : fs::path());
    if (night.failure.empty()) night.Scatter("Prefabs/Pickups/Money", count, 3, 20, 5);
    if (!night.failure.empty()) {
      state.SkipWithError(night.failure.c_str());
      return;
    }
    Frames(night.app, 5);
    GameLogic& logic = *night.logic;
    const int moneyBefore = logic.money;
    if (Tagged(night.app, vocab::kTagMoneyPickup) != static_cast<size_t>(count)) {
      state.SkipWithError("coins were picked up before the dawn");
      return;
    }
    FrameTimes dawn;
    logic.NightSurvived();
    for (int i = 0; i < 500 && !DayHasBegun(logic); ++i)
      dawn.Run(night.app);
    dawn.Run(night.app);  // the first frame of the day
    if (!DayHasBegun(logic) || Tagged(night.app, vocab::kTagMoneyPickup) != 0 ||
        logic.money < moneyBefore + count * logic.minMoney) {
      state.SkipWithError("the dawn did not sweep and pay the coins");
      return;
    }
    state.SetIterationTime(dawn.total);
    sum.Add(dawn);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["worst_ms"] = sum.worst * 1e3;
  state.counters["sum_ms"] = sum.total / n * 1e3;
  state.counters["wall_worst_ms"] = sum.wallWorst * 1e3;
  state.counters["wall_sum_ms"] = sum.wallTotal / n * 1e3;
  state.counters["frames"] = sum.frames / n;
}

// `count` zombies walk at the survivor; in the timed part every one of them takes a deadly hit
// through its own damage operation (all in one go, or one a frame) and frames run until every
// zombie object is gone. What they drop stays on the ground.
void BM_RemoveZombiesWithDrops(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool oneAFrame = state.range(1) != 0;
  FrameTimes sum;
  double drops = 0, beyondOrdinary = 0;
  for (auto _ : state) {
    bench::MapNight night;
    if (night.failure.empty()) night.SpawnZombies(count);
    if (!night.failure.empty()) {
      state.SkipWithError(night.failure.c_str());
      return;
    }
    std::vector<Ref<GameObject>> alive;
    std::vector<EnemyStats*> stats;
    for (GameObject* z : night.zombies) {
      alive.emplace_back(z);
      stats.push_back(z->GetComponent<EnemyStats>());
      stats.back()->gameLogic = night.logic;
    }
    Frames(night.app, 10);
    const int killsBefore = night.logic->killedZombies;
    auto anyLeft = [&] {
      return std::any_of(alive.begin(), alive.end(), [](const Ref<GameObject>& z) { return z; });
    };
    FrameTimes removal;
    if (oneAFrame) {
      for (EnemyStats* s : stats) {
        const double t0 = ThreadCpuSeconds();
        s->TakeDamage(1e30f);
        removal.total += ThreadCpuSeconds() - t0;
        removal.Run(night.app);
      }
    } else {
      const double t0 = ThreadCpuSeconds();
      for (EnemyStats* s : stats)
        s->TakeDamage(1e30f);
      removal.total += ThreadCpuSeconds() - t0;
    }
    for (int i = 0; i < 100 && anyLeft(); ++i)
      removal.Run(night.app);
    if (anyLeft() || night.logic->killedZombies != killsBefore + count) {
      state.SkipWithError("the zombies were not all killed and removed");
      return;
    }
    // The baseline: a frame of the same map once the crowd is gone, what it drops on the ground,
    // measured just after. A frame of the crowd still walking would be no baseline: the frames
    // after the kills hold fewer and fewer zombies, and the removal would seem to cost less
    // than nothing.
    FrameTimes after;
    for (int i = 0; i < 5; ++i)
      after.Run(night.app);
    const double emptyFrame = after.total / after.frames;
    state.SetIterationTime(removal.total);
    beyondOrdinary += removal.total - removal.frames * emptyFrame;
    sum.Add(removal);
    drops += static_cast<double>(Tagged(night.app, vocab::kTagMoneyPickup) +
                                 Tagged(night.app, vocab::kTagHealthBox) +
                                 Tagged(night.app, vocab::kTagFuelCanister));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["us_per_zombie"] = sum.total / n / count * 1e6;
  // The removal's own cost: the frames' time beyond as many frames of the map without them.
  state.counters["removal_us_per_zombie"] = beyondOrdinary / n / count * 1e6;
  state.counters["worst_ms"] = sum.worst * 1e3;
  state.counters["wall_worst_ms"] = sum.wallWorst * 1e3;
  state.counters["frames"] = sum.frames / n;
  state.counters["drops"] = drops / n;
}

BENCHMARK(BM_DawnWithMoneyPickups)
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->ArgNames({"pickups", "disk"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RemoveZombiesWithDrops)
    ->ArgsProduct({{250, 500, 1000, 2000}, {0}})
    ->ArgsProduct({{250, 500}, {1}})  // N frames of up to N walkers: quadratic by nature
    ->ArgNames({"zombies", "oneAFrame"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nf
