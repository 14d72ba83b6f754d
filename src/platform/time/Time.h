#pragma once
// Frame time, game time, the time scale and the fixed-step accumulator; and the clocks that feed
// them.

#include <chrono>
#include <cstdint>

namespace nf {

/// Tolerance when comparing game times: waits that end "at" a time end even when float steps
/// land a hair short of it.
inline constexpr double kTimeEpsilon = 1e-6;

class Time {
 public:
  /// Scaled frame time in seconds; inside a fixed step, the fixed step.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Scaled game time since the application started, in seconds.
  float time() const { return static_cast<float>(time_); }
  double timeExact() const { return time_; }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float timeScale() const { return timeScale_; }
  /// Sets the global time scale (0 pauses); it outlives scene loads.
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int64_t frameCount() const { return frameCount_; }
  /// Longest frame that counts; a stall beyond it is cut, so no spiral of catch-up steps.
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  static constexpr int kMaxFixedStepsPerFrame = 8;

  /// Starts a frame that took `unscaledSeconds` of real (or fixed) time.
  void BeginFrame(double unscaledSeconds);
  /// Takes one fixed step from the accumulator if a whole one is there; call until false.
  bool TakeFixedStep();
  void EndFixedSteps() { inFixedStep_ = false; }
  /// Frame time before the first frame, so start-up work sees a sensible value.
  void SetInitialDeltaTime(float seconds) { deltaTime_ = unscaledDeltaTime_ = seconds; }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  int64_t frameCount_ = 0;
  double accumulator_ = 0;
  int stepsThisFrame_ = 0;
  bool inFixedStep_ = false;
};

/// Where frame times come from.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since the previous call (the first call gives the nominal frame time).
  virtual double NextFrame() = 0;
};

/// The same frame time every frame: headless runs and tests.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(double step) : step_(step) {}
  double NextFrame() override { return step_; }

 private:
  double step_;
};

/// The wall clock: windowed play.
class RealClock final : public Clock {
 public:
  double NextFrame() override;
  /// Forgets the time since the last frame (after a pause).
  void Restart() { started_ = false; }

 private:
  std::chrono::steady_clock::time_point last_{};
  bool started_ = false;
};

}  // namespace nf
