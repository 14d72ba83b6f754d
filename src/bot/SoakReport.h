#pragma once
// The long-run watch of a soak: once an interval of wall-clock time it reports what the process
// holds (resident memory, objects alive, zombies, pickups, bullets) and what the interval's
// frames cost, and it ends the run with a failure when memory or objects keep growing.

#include "platform/app/Application.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace nf {

class Scene;

/// What a scene holds at one moment.
struct SoakCount {
  /// Every scene object, children included.
  size_t objects = 0;
  /// Zombies standing or fallen (the Enemy and Corpse tags).
  size_t zombies = 0;
  /// Ammunition and grenade boxes, money, health boxes and fuel canisters on the ground.
  size_t pickups = 0;
  /// Bullets in flight.
  size_t bullets = 0;
};

/// Counts what `scene` holds now.
SoakCount CountAlive(const Scene& scene);

/// One interval's report.
struct SoakLine {
  /// The report's number, from 1.
  int index = 0;
  /// Seconds of game time the run has played.
  double gameSeconds = 0;
  /// Resident memory of the process in KiB when the interval ended.
  int64_t residentKiB = 0;
  /// What the scene held when the interval ended.
  SoakCount last;
  /// The fewest objects alive at any frame of the interval.
  size_t objectFloor = 0;
  /// The most zombies alive at any frame of the interval.
  size_t zombiePeak = 0;
  /// Frames measured in the interval, their mean and their worst cost in milliseconds.
  int64_t frames = 0;
  double meanMs = 0;
  double worstMs = 0;
  /// Runs started over after the survivor died, since the soak began.
  int restarts = 0;
  /// The fewest objects alive from the first frame of the latest run begun in the interval (the
  /// soak's first, or one started over) to the interval's end; 0 when none began in it.
  size_t runStartFloor = 0;
};

/// The limits a soak holds the run to.
struct SoakRules {
  /// The report whose resident memory is the measure, and how far past it memory may grow.
  int baselineReport = 5;
  double memoryGrowth = 1.1;
  /// A leak: over `leakWindow` reports in a row, none of them with a run started over, the
  /// object floor rose at every report, by at least `leakMinRise` objects and `leakMinShare` of
  /// where it began, while the zombie peak did not rise. Or, across runs: the fewest objects alive
  /// as a run begins rose so at each of `leakWindow` runs begun in a row.
  int leakWindow = 5;
  size_t leakMinRise = 20;
  double leakMinShare = 0.05;
};

/// How a soak is watched: how often it reports, how many reports it makes, the rules it holds
/// the run to.
struct SoakPlan {
  /// Wall-clock seconds between reports.
  double interval = 60;
  /// Reports before the soak ends (0: never).
  int reports = 0;
  SoakRules rules;
};

/// The fewest reports a soak of a known length makes: room for the leak rule's window (and the
/// report it starts from) in its first half, and for the memory rule's baseline in its middle.
inline constexpr int kSoakFewestReports = 12;

/// The plan of a soak of `minutes` of wall-clock time: a report a minute, or, for a soak of fewer
/// than kSoakFewestReports minutes, that many reports spread evenly over it, so that a soak of
/// any length can fail on a leak.
SoakPlan PlanSoak(double minutes);

/// The plan of a soak reporting every `interval` seconds `reports` times (0: until it fails or is
/// ended): the memory baseline at the report of minute 5, or the middle one of a shorter soak.
SoakPlan PlanSoak(double interval, int reports);

/// Why the series of reports fails the soak, or nothing when it holds.
std::optional<std::string> JudgeSoak(const std::vector<SoakLine>& lines, const SoakRules& rules);

/// The report as one line of text.
std::string FormatSoakLine(const SoakLine& line);

/// Resident memory of this process in KiB from /proc/self/statm; 0 when it cannot be read.
int64_t ResidentKiB();

class SoakMonitor final : public EngineSystem {
 public:
  /// Wall-clock seconds and resident KiB; the program's own unless a test gives others.
  using Clock = std::function<double()>;
  using Memory = std::function<int64_t()>;

  /// Reports every `interval` seconds to `out` and asks the application to quit after
  /// `reports` reports or at the first failure.
  SoakMonitor(Application& app, double interval, int reports, SoakRules rules, std::ostream& out,
              Clock clock = {}, Memory memory = {});

  /// Measures the frame that has just ended and reports when its interval is over.
  void BeginFrame() override;

  /// Counts a run started over after the survivor died.
  void Restarted() {
    ++restarts_;
    runBegins_ = true;
  }
  const std::vector<SoakLine>& lines() const { return lines_; }
  /// Why the soak failed, once it has.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  void Report(double now);

  Application& app_;
  double interval_;
  int reports_;
  SoakRules rules_;
  std::ostream& out_;
  Clock clock_;
  Memory memory_;
  std::optional<double> frameStart_;
  double intervalStart_ = 0;
  SoakLine current_;
  bool fresh_ = true;
  double totalMs_ = 0;
  int restarts_ = 0;
  bool runBegins_ = true;
  bool runInInterval_ = false;
  std::vector<SoakLine> lines_;
  std::optional<std::string> failure_;
};

}  // namespace nf
