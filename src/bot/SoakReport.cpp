/*
 * Samples the scene and the wall clock once a frame, gathers the samples into the line of the
 * current interval, and closes that line when the interval is over. BeginFrame does the gathering;
 * Report completes the line, adds it to the history, writes it out and has JudgeSoak look at the
 * whole history, then clears the running values for the next interval. The judging functions keep
 * no state of their own and work from the finished lines alone. A failure, or the last report
 * asked for, makes the application quit and stops further measuring.
 */
#include "bot/SoakReport.h"

#include "core/Vocabulary.h"
#include "platform/scene/Scene.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace nf {

namespace {

size_t Tagged(const Scene& scene, std::string_view tag) {
  return scene.FindGameObjectsWithTag(tag).size();
}

// The steady clock is not moved by changes to the system time. Its zero point is arbitrary, so
// only differences between two readings mean anything.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The first report from which the floor rose at every one of the last `window` reports; none
// when the window is not full yet.
std::optional<std::string> LeakOf(const std::vector<SoakLine>& lines, const SoakRules& rules) {
  // A window of 0 or less counts as 1; a negative one would turn into a huge size_t.
  const size_t window = static_cast<size_t>(std::max(1, rules.leakWindow));
  // Five rises need six reports, the first of them being what the others are measured against.
  // With 8 lines and a window of 5, `first` is report 3 and the loop compares reports 4 to 8, each
  // with the one before.
  if (lines.size() < window + 1) return std::nullopt;
  const SoakLine& first = lines[lines.size() - window - 1];
  const SoakLine& last = lines.back();
  for (size_t i = lines.size() - window; i < lines.size(); ++i)
    if (lines[i].objectFloor <= lines[i - 1].objectFloor) return std::nullopt;
  // The loop has shown the last floor to be above the first, so this unsigned subtraction cannot
  // wrap.
  const size_t rise = last.objectFloor - first.objectFloor;
  // Both limits must be met. With the default rules a floor of 1000 has to rise by 50, while one
  // of 200 has to rise by 20, since its share is only 10.
  const double share = static_cast<double>(first.objectFloor) * rules.leakMinShare;
  if (rise < rules.leakMinRise || static_cast<double>(rise) < share) return std::nullopt;
  // More zombies at once can account for more objects, so a higher peak clears the run.
  if (last.zombiePeak > first.zombiePeak) return std::nullopt;
  return "objects leak: the fewest objects alive rose at each of reports " +
         std::to_string(first.index + 1) + " to " + std::to_string(last.index) + ", from " +
         std::to_string(first.objectFloor) + " to " + std::to_string(last.objectFloor) +
         ", while the zombie peak went from " + std::to_string(first.zombiePeak) + " to " +
         std::to_string(last.zombiePeak);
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

// Memory is judged first, so a run that breaks both rules is reported for memory alone. The empty
// check comes first because the judges read the last line.
std::optional<std::string> JudgeSoak(const std::vector<SoakLine>& lines, const SoakRules& rules) {
  if (lines.empty()) return std::nullopt;
  if (auto memory = MemoryGrowthOf(lines, rules)) return memory;
  return LeakOf(lines, rules);
}

std::string FormatSoakLine(const SoakLine& l) {
  char text[400];
  std::snprintf(text, sizeof text,
                "%s%d game_s %.0f rss_kib %lld objects %zu floor %zu zombies %zu peak_zombies "
                "%zu pickups %zu bullets %zu frames %lld mean_ms %.2f worst_ms %.2f restarts %d",
                std::string(vocab::kLogSoakReport).c_str(), l.index, l.gameSeconds,
                static_cast<long long>(l.residentKiB), l.last.objects, l.objectFloor,
                l.last.zombies, l.zombiePeak, l.last.pickups, l.last.bullets,
                static_cast<long long>(l.frames), l.meanMs, l.worstMs, l.restarts);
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
  // Frames that still run after the end are not measured. A `reports_` of 0 or less sets no limit.
  if (failure_ || (reports_ > 0 && static_cast<int>(lines_.size()) >= reports_)) return;
  const double now = clock_();
  const SoakCount count = CountAlive(app_.scene());
  // The first call has no earlier frame to measure from: it starts the interval and counts the
  // scene, but adds no frame cost.
  if (!frameStart_) {
    intervalStart_ = now;
  } else {
    const double ms = (now - *frameStart_) * 1000;
    totalMs_ += ms;
    current_.worstMs = std::max(current_.worstMs, ms);
    ++current_.frames;
  }
  frameStart_ = now;
  // The first sample of an interval is taken as it is; a minimum against the cleared value of 0
  // would stay 0.
  current_.objectFloor = fresh_ ? count.objects : std::min(current_.objectFloor, count.objects);
  fresh_ = false;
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
  // The line must be in the history before the judging, which takes the last entry as the newest
  // report.
  lines_.push_back(line);
  out_ << FormatSoakLine(line) << std::endl;
  failure_ = JudgeSoak(lines_, rules_);
  if (failure_) out_ << vocab::kLogSoakFailed << *failure_ << std::endl;
  if (failure_ || (reports_ > 0 && line.index >= reports_)) app_.Quit();
  // `frameStart_` and `restarts_` are kept, so the next frame is still timed and restarts add up
  // over the whole soak. The new interval starts at `now`, so a late report moves the later ones
  // back as well.
  current_ = SoakLine{};
  fresh_ = true;
  totalMs_ = 0;
  intervalStart_ = now;
}

}  // namespace nf
