#include "platform/window/Window.h"

#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace nf {

struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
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
  w->handles_->window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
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
  SDL_Delay(static_cast<Uint32>(milliseconds));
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

void Window::PumpEvents(Application& app, Input& input) {
  int width = 0, height = 0;
  SDL_GetWindowSize(handles_->window, &width, &height);
  // SDL counts pixels from the top; the game from the bottom.
  auto screen = [&](float x, float y) { return Vec2(x, static_cast<float>(height) - y); };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        app.Quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        backgrounded_ = true;
        input.ReleaseAll();
        input.WentToBackground();
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        backgrounded_ = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          app.SetScreenSize(std::max(1, e.window.data1), std::max(1, e.window.data2));
          height = e.window.data2;
          ReportSafeArea(app);
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
          ReportSafeArea(app);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input.ReleaseAll();  // nothing stays held while the keys go elsewhere
          input.WentToBackground();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input.MouseDown(screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          input.MouseUp(screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          input.MouseMove(screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vec2 p = screen(e.tfinger.x * static_cast<float>(width),
                              e.tfinger.y * static_cast<float>(height));
        const int id = static_cast<int>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN)
          input.PointerDown(id, p);
        else if (e.type == SDL_FINGERMOTION)
          input.PointerMove(id, p);
        else
          input.PointerUp(id, p);
        break;
      }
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
