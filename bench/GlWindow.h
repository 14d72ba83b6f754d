#pragma once
// The window the drawing benchmarks draw in: 1280 x 720 through OpenGL ES, in the X server of
// DISPLAY (xvfb-run) when there is one, else offscreen, and the screen size their game is told.

#include "platform/engine/Engine.h"
#include "platform/render/Render.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace nf::bench {

/// The window's size in pixels; the game of a drawing benchmark is told it (ScreenSized), so
/// that its camera and interface are laid out for the pixels drawn.
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;

/// `config` for a game drawn in the benchmarks' window.
inline ApplicationConfig ScreenSized(ApplicationConfig config) {
  config.screenWidth = kWindowWidth;
  config.screenHeight = kWindowHeight;
  return config;
}

/// The window, or null with the benchmark skipped.
inline std::unique_ptr<Window> OpenWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  auto window = Window::Open("Nightfall Outpost benchmark", kWindowWidth, kWindowHeight, &error);
  if (!window) state.SkipWithError(("no window: " + error).c_str());
  return window;
}

/// Gives the renderer a GL back end that shows in `window`; false with the benchmark skipped
/// when it cannot draw there. Take it away (SetBackend(nullptr)) before the window closes.
inline bool DrawIn(Window& window, Renderer& renderer, benchmark::State& state) {
  std::string error;
  if (DrawInWindow(renderer, window, &error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

}  // namespace nf::bench
