#include "platform/window/Window.h"

#include "platform/input/FingerIds.h"
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace nf {

struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  FingerIds fingers;
  // The drawing size last told to the application (the browser's page can change it).
  int pixelWidth = 0, pixelHeight = 0;
  ~Handles() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string* error) {
  // Touches and the mouse each keep to their own events; --touch makes the mouse a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->handles_ = std::make_unique<Handles>();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
#ifdef __EMSCRIPTEN__
  // The page's canvas fills the screen in its CSS pixels; the drawing takes every device pixel.
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  w->handles_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->handles_->window) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  w->handles_->context = SDL_GL_CreateContext(w->handles_->window);
  if (!w->handles_->context) {
    if (error) *error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->handles_->window, w->handles_->context);
  SDL_GL_SetSwapInterval(1);  // fails harmlessly where vertical sync is not offered
  return w;
}

Window::~Window() = default;

const char* Window::driver() const {
  return SDL_GetCurrentVideoDriver();
}

bool Window::shown() const {
  const char* name = driver();
  const std::string d = name ? name : "";
  return !d.empty() && d != "offscreen" && d != "dummy";
}

bool Window::OpenUrl(const std::string& url, std::string* error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  if (error) *error = SDL_GetError();
  return false;
}

ScreenInsets Window::DisplaySafeArea() const {
  SDL_Window* w = handles_->window;
#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
  // A window on a desktop sits where the system puts it; only a full-screen one lies under the
  // system's bars.
  if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN)) return {};
#endif
  const int display = SDL_GetWindowDisplayIndex(w);
  SDL_Rect usable{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return {};
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &width, &height);
  const auto covered = [](int v) { return static_cast<float>(std::max(0, v)); };
  return {covered(usable.x - x), covered(usable.y - y), covered(x + width - usable.x - usable.w),
          covered(y + height - usable.y - usable.h)};
}

void Window::ReportSafeArea(Application& app) const {
  app.SetSafeArea(fixedSafeArea_ ? *fixedSafeArea_ : DisplaySafeArea());
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(handles_->window, title.c_str());
}

void Window::Idle(int milliseconds) {
#ifdef __EMSCRIPTEN__
  // A page must never wait inside a frame (SDL would spin); a hidden page gets no frames anyway.
  (void)milliseconds;
#else
  SDL_Delay(static_cast<Uint32>(milliseconds));
#endif
}

void Window::Present() {
  SDL_GL_SwapWindow(handles_->window);
}

namespace {

std::string KeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace

void Window::GoToBackground(Input& input) {
  backgrounded_ = true;
  input.ReleaseAll();
  handles_->fingers.Clear();
  input.WentToBackground();
}

void Window::Finger(const SDL_TouchFingerEvent& e, Input& input, const Vec2& pixels) {
  // SDL counts from the top, in fractions of the window; the game from the bottom, in pixels.
  const Vec2 p(e.x * pixels.x, pixels.y - e.y * pixels.y);
  FingerIds& fingers = handles_->fingers;
  if (e.type == SDL_FINGERDOWN) {
    input.PointerDown(fingers.Down(e.touchId, e.fingerId), p);
  } else if (e.type == SDL_FINGERMOTION) {
    if (const std::optional<int> id = fingers.Find(e.touchId, e.fingerId))
      input.PointerMove(*id, p);
  } else if (const std::optional<int> id = fingers.Up(e.touchId, e.fingerId)) {
    input.PointerUp(*id, p);
  }
}

void Window::PumpEvents(Application& app, Input& input) {
  int width = 0, height = 0;
  SDL_GetWindowSize(handles_->window, &width, &height);
  int pixelWidth = width, pixelHeight = height;
#ifdef __EMSCRIPTEN__
  // The page's canvas: the window measures CSS pixels, the game the device's pixels.
  SDL_GL_GetDrawableSize(handles_->window, &pixelWidth, &pixelHeight);
  pixelWidth = std::max(1, pixelWidth);
  pixelHeight = std::max(1, pixelHeight);
  if (pixelWidth != handles_->pixelWidth || pixelHeight != handles_->pixelHeight) {
    handles_->pixelWidth = pixelWidth;
    handles_->pixelHeight = pixelHeight;
    app.SetScreenSize(pixelWidth, pixelHeight);
  }
#endif
  Vec2 pixels(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
  const float scale = width > 0 ? pixels.x / static_cast<float>(width) : 1.0f;
  auto screen = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * scale, pixels.y - static_cast<float>(y) * scale);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        app.Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        GoToBackground(input);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        backgrounded_ = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
#ifndef __EMSCRIPTEN__
          app.SetScreenSize(std::max(1, e.window.data1), std::max(1, e.window.data2));
          pixels.y = static_cast<float>(e.window.data2);
#endif
          ReportSafeArea(app);
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
          ReportSafeArea(app);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input.ReleaseAll();  // nothing stays held while the keys go elsewhere
          handles_->fingers.Clear();
          input.WentToBackground();
#ifdef __EMSCRIPTEN__
        } else if (e.window.event == SDL_WINDOWEVENT_HIDDEN) {
          // The page's tab was hidden (the phone's home button, another tab): the phone's
          // background, as on a phone.
          GoToBackground(input);
        } else if (e.window.event == SDL_WINDOWEVENT_SHOWN) {
          backgrounded_ = false;
#endif
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input.MouseDown(screen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input.MouseUp(screen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) input.MouseMove(screen(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        Finger(e.tfinger, input, pixels);
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) input.KeyDown(KeyName(e.key.keysym.sym));
        break;
      case SDL_KEYUP:
        input.KeyUp(KeyName(e.key.keysym.sym));
        break;
      default:
        break;
    }
  }
}

}  // namespace nf
