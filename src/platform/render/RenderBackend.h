#pragma once
// Where a frame's batches go: the GL back end of a window, or the null one of headless runs.

#include "platform/render/DrawList.h"

#include <cstdint>
#include <vector>

namespace nf {

/// Where a frame's batches go.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  /// Draws the frame into a `width` x `height` target.
  virtual void Render(const DrawList& frame, int width, int height) = 0;
  /// Waits until the GPU (or the software rasteriser) has finished the frames given so far.
  virtual void Finish() {}
  /// True when the pictures are drawn by the CPU (a software rasteriser), where costly effects
  /// are better left out.
  virtual bool software() const { return false; }
  /// The most texels a side of a picture this back end can draw; 0 when it sets no limit.
  virtual int maxTextureSize() const { return 0; }
  /// The last frame's pixels, RGBA rows from the top; false when this back end keeps none.
  virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    (void)width, (void)height, (void)rgba;
    return false;
  }
};

/// The headless back end: draws nothing.
class NullRenderBackend final : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  void Render(const DrawList&, int, int) override {}
};

}  // namespace nf
