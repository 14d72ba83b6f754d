#pragma once
// The window back end over SDL2: an OpenGL ES 3 window (or, with SDL_VIDEODRIVER=offscreen,
// an offscreen surface that needs no display), its events into the input service and the
// application, and the buffer swap.

#include "platform/app/Application.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_TouchFingerEvent;

namespace nf {

class Input;

class Window {
 public:
  /// Opens the window and makes its GL context current; null with the reason when it cannot.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                      std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Feeds pending events to `input` and `app` (quit, resize, focus, the phone's background).
  void PumpEvents(Application& app, Input& input);
  void Present();
  /// Sleeps a little, for a loop that waits (the game in the background).
  void Idle(int milliseconds);
  void SetTitle(const std::string& title);
  /// The phone sent the game to the background: frames should stop until it comes back.
  bool backgrounded() const { return backgrounded_; }
  const char* driver() const;
  /// Whether the window is on a real screen (not the offscreen or dummy driver).
  bool shown() const;
  /// What the display's notch and bars cover of the window, in pixels: on a phone, and for a
  /// full-screen window, the parts of it outside the display's usable bounds; none otherwise.
  ScreenInsets DisplaySafeArea() const;
  /// From now on the window reports these insets whatever the display says (--safe-area).
  void FixSafeArea(const ScreenInsets& insets) { fixedSafeArea_ = insets; }
  /// Tells the application the insets now (PumpEvents does it again when the window changes).
  void ReportSafeArea(Application& app) const;
  /// Hands a web address to the system's browser; false, with SDL's reason, when it fails.
  static bool OpenUrl(const std::string& url, std::string* error);

 private:
  Window() = default;
  // The phone (or the page) put the game away: everything held lets go.
  void GoToBackground(Input& input);
  // A finger's event, its id made small and distinct, in the game's pixels.
  void Finger(const SDL_TouchFingerEvent& e, Input& input, const Vec2& pixels);
  struct Handles;
  std::unique_ptr<Handles> handles_;
  bool backgrounded_ = false;
  std::optional<ScreenInsets> fixedSafeArea_;
};

}  // namespace nf
