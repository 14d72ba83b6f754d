/*
 * Picks a resolution step from the pixel count, then moves it at most one step per full window of
 * frame times, which Observe gathers and Decide judges.
 */
#include "platform/render/RenderScale.h"

#include <algorithm>

namespace nf {

size_t RenderScale::StartStep(int width, int height, bool software) {
  const double pixels = static_cast<double>(std::max(width, 0)) * std::max(height, 0);
  const double most = software ? kSoftwarePixels : kGpuPixels;
  // The scale counts once a side: 2560 x 1440 on a GPU gives 3.69 million pixels, 2.66 at 0.85 and
  // 1.81 at 0.7, so step 2.
  for (size_t i = 0; i < kStepCount; ++i)
    if (pixels * kSteps[i] * kSteps[i] <= most) return i;
  return kStepCount - 1;
}

void RenderScale::Start(int width, int height, bool software) {
  step_ = StartStep(width, height, software);
  fastWindows_ = 0;
  window_.clear();
}

void RenderScale::Force(float scale) {
  forced_ = scale > 0 ? std::clamp(scale, kMinForced, kMaxForced) : 0;
  fastWindows_ = 0;
  window_.clear();
}

float RenderScale::Observe(double seconds) {
  // Written as a negation so that NaN is dropped too.
  if (!adapts_ || forced_ > 0 || !(seconds > 0)) return scale();
  window_.push_back(seconds);
  if (window_.size() >= kWindow) Decide();
  return scale();
}

void RenderScale::Decide() {
  // The median: a hitch (a scene loading, the system busy for a moment) moves nothing.
  const auto middle = window_.begin() + static_cast<std::ptrdiff_t>(window_.size() / 2);
  std::nth_element(window_.begin(), middle, window_.end());
  const double median = *middle;
  window_.clear();
  if (median > kBudget * kSlowShare) {
    fastWindows_ = 0;
    if (step_ + 1 < kStepCount) ++step_;
  } else if (median < kBudget * kFastShare) {
    if (++fastWindows_ >= kFastWindowsToStepUp && step_ > 0) {
      --step_;
      fastWindows_ = 0;
    }
  } else {
    // Between about 11.7 and 19.2 ms the step holds, and the run of fast windows starts over.
    fastWindows_ = 0;
  }
}

}  // namespace nf
