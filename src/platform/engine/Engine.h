#pragma once

#include "platform/app/Application.h"

#include <string>

namespace nf {

/// Adds the engine's default services to `app` in frame order: input, physics, renderer,
/// particles, user interface, audio, link opener, rumble, then what answers `stats`. The order is
/// the order each frame runs them in, and replays depend on it.
void AddDefaultServices(Application& app);

class Renderer;
class Window;

/// Gives `renderer` the OpenGL ES back end, drawing in `window`'s context and showing each frame
/// with its buffer swap. False with the reason when the context lacks what the renderer needs.
/// Take the back end away (SetBackend(nullptr)) before the window closes.
bool DrawInWindow(Renderer& renderer, Window& window, std::string* error);

/// An Application with the default services in place: what the program, the tests, the fuzz
/// targets and the benchmarks run. Application itself knows no service.
class Engine : public Application {
 public:
  /// Builds the application from `config` and adds the default services.
  explicit Engine(ApplicationConfig config = {});
};

}  // namespace nf
