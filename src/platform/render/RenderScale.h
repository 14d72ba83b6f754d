#pragma once
// The share of the screen's resolution the 3D scene is drawn at. A screen with many pixels, or
// pictures drawn by the CPU, start lower; from then on the measured frame times move it a step
// down when frames come too slowly and a step up when they come with room to spare, the way up
// slower than the way down so that it does not swing between two steps. The interface is always
// drawn at the screen's own resolution; only the scene under it is scaled.

#include <cstddef>
#include <vector>

namespace nf {

/// Chooses the scene's render scale from the screen and the measured frame times.
class RenderScale {
 public:
  /// The scales it moves between, from full resolution down.
  static constexpr float kSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
  static constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];
  /// The lowest and highest scale a player or a test may force.
  static constexpr float kMinForced = 0.25f, kMaxForced = 1.0f;
  /// How many pixels a frame the scene starts at, at most: on a GPU about a 1080p screen's worth,
  /// on a software rasteriser about a quarter of a 720p one.
  static constexpr double kGpuPixels = 2.2e6, kSoftwarePixels = 0.25e6;
  /// The time a frame may take: 60 frames a second.
  static constexpr double kBudget = 1.0 / 60;
  /// A window's median over this share of the budget steps down; under the other, up. A step
  /// up adds at most 1.48 times the pixels (0.7 to 0.85), so a frame that was under the lower mark
  /// lands under the upper one after it: it does not step straight back.
  static constexpr double kSlowShare = 1.15, kFastShare = 0.7;
  /// Frames measured before each decision.
  static constexpr size_t kWindow = 30;
  /// Fast windows in a row before a step up (one slow window steps down).
  static constexpr int kFastWindowsToStepUp = 3;

  /// The step a `width` x `height` screen starts at: the highest that keeps the scene's pixels
  /// within the budget of its kind of renderer.
  static size_t StartStep(int width, int height, bool software);
  /// Starts over for a screen: the step StartStep gives, the measurements forgotten.
  void Start(int width, int height, bool software);
  /// Draws at `scale` whatever the frame times (clamped to kMinForced..kMaxForced); 0 or less
  /// goes back to choosing.
  void Force(float scale);
  /// Whether the frame times move the scale (off for runs on a fixed frame time, which must draw
  /// the same pictures run after run).
  void SetAdapts(bool adapts) { adapts_ = adapts; }
  /// Counts one frame that took `seconds`; answers the scale for the next.
  float Observe(double seconds);
  /// The scale the scene is drawn at now.
  float scale() const { return forced_ > 0 ? forced_ : kSteps[step_]; }
  /// Whether the scale is forced rather than chosen.
  bool forced() const { return forced_ > 0; }

 private:
  // Decides on a full window of measurements.
  void Decide();

  size_t step_ = 0;
  float forced_ = 0;
  bool adapts_ = true;
  int fastWindows_ = 0;
  std::vector<double> window_;
};

}  // namespace nf
