#pragma once
// The OpenGL ES 3.0 back end: draws each batch with one instanced call into an offscreen
// target, then shows it. Needs a current GL ES 3 context (the window makes one).

#include "platform/render/RenderBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace nf {

class GlBackend final : public RenderBackend {
 public:
  /// Null with the reason when the context lacks what the renderer needs. `present` shows the
  /// default framebuffer (the window's buffer swap).
  static std::unique_ptr<GlBackend> Create(std::function<void()> present, std::string* error);
  ~GlBackend() override;

  const char* name() const override { return "OpenGL ES"; }
  void Render(const DrawList& frame, int width, int height) override;
  bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
  void Finish() override;
  bool software() const override;
  int maxTextureSize() const override;

  struct State;

 private:
  GlBackend() = default;
  std::unique_ptr<State> state_;
  std::function<void()> present_;
};

}  // namespace nf
