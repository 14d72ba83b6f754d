/*
 * Turns raw frame seconds into clamped, scaled game time and pays it out as fixed steps;
 * BeginFrame must run before TakeFixedStep, because it refills the accumulator and resets the step
 * count.
 */
#include "platform/time/Time.h"

#include <algorithm>

namespace nf {

void Time::BeginFrame(double unscaledSeconds) {
  const double dt = std::clamp(unscaledSeconds, 0.0, static_cast<double>(maximumDeltaTime_));
  unscaledDeltaTime_ = static_cast<float>(dt);
  deltaTime_ = static_cast<float>(dt * timeScale_);
  unscaledTime_ += dt;
  time_ += dt * timeScale_;
  accumulator_ += dt * timeScale_;
  ++frameCount_;
  stepsThisFrame_ = 0;
}

bool Time::TakeFixedStep() {
  if (accumulator_ + kTimeEpsilon < fixedDeltaTime_) {
    inFixedStep_ = false;
    return false;
  }
  if (stepsThisFrame_ == kMaxFixedStepsPerFrame) {
    // Too far behind: drop the backlog rather than fall further behind next frame.
    accumulator_ = 0;
    inFixedStep_ = false;
    return false;
  }
  // The tolerance lets a step start up to a microsecond early, which would leave the accumulator
  // slightly negative, so it is floored at zero.
  accumulator_ = std::max(0.0, accumulator_ - fixedDeltaTime_);
  ++stepsThisFrame_;
  inFixedStep_ = true;
  return true;
}

double RealClock::NextFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    last_ = now;
    return 1.0 / 60.0;
  }
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt;
}

}  // namespace nf
