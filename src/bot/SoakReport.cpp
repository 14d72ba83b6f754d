#include "bot/SoakReport.h"

#include "core/Vocabulary.h"
#include "platform/scene/Scene.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace nf {

namespace {

// A report a minute in a long soak; the memory baseline five minutes in.
constexpr double kSoakMinute = 60;
constexpr double kSoakBaselineSeconds = 300;

size_t Tagged(const Scene& scene, std::string_view tag) {
  return scene.FindGameObjectsWithTag(tag).size();
}

// The steady clock is not moved by changes to the system time. Its zero point is arbitrary, so
// only differences between two readings mean anything.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether `from` to `to` is a rise the leak rule counts: by `leakMinRise` objects and
// `leakMinShare` of `from` at least.
bool LeakSized(size_t from, size_t to, const SoakRules& rules) {
  if (to < from) return false;
  const size_t rise = to - from;
  return rise >= rules.leakMinRise &&
         static_cast<double>(rise) >= static_cast<double>(from) * rules.leakMinShare;
}

// The first report from which the floor rose at every one of the last `window` reports; none
// when the window is not full yet.
std::optional<std::string> LeakOf(const std::vector<SoakLine>& lines, const SoakRules& rules) {
  const size_t window = static_cast<size_t>(std::max(1, rules.leakWindow));
  if (lines.size() < window + 1) return std::nullopt;
  const size_t from = lines.size() - window - 1;
  const SoakLine& first = lines[from];
  const SoakLine& last = lines.back();
  // A run started over within the window loaded the map again: the reports before it, and the
  // one it fell in, measured another run, whose crowd says nothing about this one's objects.
  const int restartsBefore = from > 0 ? lines[from - 1].restarts : 0;
  if (last.restarts != restartsBefore) return std::nullopt;
  for (size_t i = lines.size() - window; i < lines.size(); ++i)
    if (lines[i].objectFloor <= lines[i - 1].objectFloor) return std::nullopt;
  if (!LeakSized(first.objectFloor, last.objectFloor, rules)) return std::nullopt;
  if (last.zombiePeak > first.zombiePeak) return std::nullopt;
  return "objects leak: the fewest objects alive rose at each of reports " +
         std::to_string(first.index + 1) + " to " + std::to_string(last.index) + ", from " +
         std::to_string(first.objectFloor) + " to " + std::to_string(last.objectFloor) +
         ", while the zombie peak went from " + std::to_string(first.zombiePeak) + " to " +
         std::to_string(last.zombiePeak);
}

// Each run begins on the same fresh map, so the fewest objects alive once it has begun are the
// same but for what earlier runs left behind: rising at each of the last `window` runs begun, it
// is a leak whatever the crowd did.
std::optional<std::string> LeakAcrossRunsOf(const std::vector<SoakLine>& lines,
                                            const SoakRules& rules) {
  if (lines.empty() || lines.back().runStartFloor == 0) return std::nullopt;
  std::vector<const SoakLine*> begun;
  for (const SoakLine& l : lines)
    if (l.runStartFloor > 0) begun.push_back(&l);
  const size_t window = static_cast<size_t>(std::max(1, rules.leakWindow));
  if (begun.size() < window + 1) return std::nullopt;
  const SoakLine& first = *begun[begun.size() - window - 1];
  for (size_t i = begun.size() - window; i < begun.size(); ++i)
    if (begun[i]->runStartFloor <= begun[i - 1]->runStartFloor) return std::nullopt;
  if (!LeakSized(first.runStartFloor, lines.back().runStartFloor, rules)) return std::nullopt;
  return "objects leak across runs: the fewest objects alive as a run began rose at each of the "
         "last " +
         std::to_string(window) + " runs begun, from " + std::to_string(first.runStartFloor) +
         " at report " + std::to_string(first.index) + " to " +
         std::to_string(lines.back().runStartFloor) + " at report " +
         std::to_string(lines.back().index);
}

// Compares the newest report with the baseline report, and finds nothing until that one exists or
// when its memory could not be read (0). From 100000 KiB and a factor of 1.1, 110000 is about the
// limit and 120000 fails.
std::optional<std::string> MemoryGrowthOf(const std::vector<SoakLine>& lines,
                                          const SoakRules& rules) {
  const auto base = std::find_if(lines.begin(), lines.end(), [&](const SoakLine& l) {
    return l.index == rules.baselineReport;
  });
  if (base == lines.end() || base->residentKiB <= 0) return std::nullopt;
  const SoakLine& last = lines.back();
  const double limit = static_cast<double>(base->residentKiB) * rules.memoryGrowth;
  if (static_cast<double>(last.residentKiB) <= limit) return std::nullopt;
  char text[200];
  std::snprintf(text, sizeof text,
                "memory grows: %lld KiB resident at report %d, past %.2fx the %lld KiB of "
                "report %d",
                static_cast<long long>(last.residentKiB), last.index, rules.memoryGrowth,
                static_cast<long long>(base->residentKiB), base->index);
  return std::string(text);
}

}  // namespace

SoakCount CountAlive(const Scene& scene) {
  SoakCount c;
  c.objects = scene.objectCount();
  c.zombies = Tagged(scene, vocab::kTagEnemy) + Tagged(scene, vocab::kTagCorpse);
  for (std::string_view tag : {vocab::kTagAmmoBox, vocab::kTagGrenadeBox, vocab::kTagMoneyPickup,
                               vocab::kTagHealthBox, vocab::kTagFuelCanister})
    c.pickups += Tagged(scene, tag);
  c.bullets = Tagged(scene, vocab::kTagBullet);
  return c;
}

SoakPlan PlanSoak(double minutes) {
  const double seconds = std::max(minutes, 0.0) * 60;
  const int reports =
      std::max(kSoakFewestReports, static_cast<int>(std::ceil(seconds / kSoakMinute - 1e-9)));
  return PlanSoak(seconds / reports, reports);
}

SoakPlan PlanSoak(double interval, int reports) {
  SoakPlan plan;
  plan.interval = interval;
  plan.reports = std::max(0, reports);
  // Memory is measured against what the process holds once the game has warmed up: five
  // minutes in, or halfway through a shorter soak.
  const double intervals = interval > 0 ? kSoakBaselineSeconds / interval : 1;
  const int atFiveMinutes =
      std::max(1, static_cast<int>(std::min(std::floor(intervals + 1e-9), 1e6)));
  plan.rules.baselineReport =
      plan.reports > 0 ? std::min(atFiveMinutes, std::max(1, plan.reports / 2)) : atFiveMinutes;
  return plan;
}

std::optional<std::string> JudgeSoak(const std::vector<SoakLine>& lines, const SoakRules& rules) {
  if (lines.empty()) return std::nullopt;
  if (auto memory = MemoryGrowthOf(lines, rules)) return memory;
  if (auto across = LeakAcrossRunsOf(lines, rules)) return across;
  return LeakOf(lines, rules);
}

std::string FormatSoakLine(const SoakLine& l) {
  char text[400];
  std::snprintf(text, sizeof text,
                "%s%d game_s %.0f rss_kib %lld objects %zu floor %zu zombies %zu peak_zombies "
                "%zu pickups %zu bullets %zu frames %lld mean_ms %.2f worst_ms %.2f restarts %d "
                "run_start_floor %zu",
                std::string(vocab::kLogSoakReport).c_str(), l.index, l.gameSeconds,
                static_cast<long long>(l.residentKiB), l.last.objects, l.objectFloor,
                l.last.zombies, l.zombiePeak, l.last.pickups, l.last.bullets,
                static_cast<long long>(l.frames), l.meanMs, l.worstMs, l.restarts, l.runStartFloor);
  return text;
}

// The kernel gives these figures in pages, the total size first and the resident part second. With
// 4096-byte pages, 500 resident pages come to 500 * 4 = 2000 KiB.
int64_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

SoakMonitor::SoakMonitor(Application& app, double interval, int reports, SoakRules rules,
                         std::ostream& out, Clock clock, Memory memory)
    : app_(app),
      interval_(interval),
      reports_(reports),
      rules_(rules),
      out_(out),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      memory_(memory ? std::move(memory) : Memory(ResidentKiB)) {}

void SoakMonitor::BeginFrame() {
  if (failure_ || (reports_ > 0 && static_cast<int>(lines_.size()) >= reports_)) return;
  const double now = clock_();
  const SoakCount count = CountAlive(app_.scene());
  if (!frameStart_) {
    intervalStart_ = now;
  } else {
    const double ms = (now - *frameStart_) * 1000;
    totalMs_ += ms;
    current_.worstMs = std::max(current_.worstMs, ms);
    ++current_.frames;
  }
  frameStart_ = now;
  current_.objectFloor = fresh_ ? count.objects : std::min(current_.objectFloor, count.objects);
  fresh_ = false;
  // The fewest objects since the latest run began: what the fresh map holds once the frames of
  // its start (and the last removals of the run before) are done.
  if (runBegins_ || runInInterval_)
    current_.runStartFloor =
        runBegins_ ? count.objects : std::min(current_.runStartFloor, count.objects);
  runInInterval_ = runInInterval_ || runBegins_;
  runBegins_ = false;
  current_.zombiePeak = std::max(current_.zombiePeak, count.zombies);
  current_.last = count;
  if (now - intervalStart_ >= interval_) Report(now);
}

void SoakMonitor::Report(double now) {
  SoakLine line = current_;
  line.index = static_cast<int>(lines_.size()) + 1;
  line.gameSeconds = app_.time().time();
  line.residentKiB = memory_();
  line.meanMs = line.frames > 0 ? totalMs_ / static_cast<double>(line.frames) : 0;
  line.restarts = restarts_;
  lines_.push_back(line);
  out_ << FormatSoakLine(line) << std::endl;
  failure_ = JudgeSoak(lines_, rules_);
  if (failure_) out_ << vocab::kLogSoakFailed << *failure_ << std::endl;
  if (failure_ || (reports_ > 0 && line.index >= reports_)) app_.Quit();
  current_ = SoakLine{};
  fresh_ = true;
  runInInterval_ = false;
  totalMs_ = 0;
  intervalStart_ = now;
}

}  // namespace nf
