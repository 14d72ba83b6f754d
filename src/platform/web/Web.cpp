#include "platform/web/Web.h"

#include <cmath>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's vibration call for `ms` milliseconds (page.js); 1 when the browser took it.
EM_JS(int, nightfall_page_vibrate, (int ms), { return Module["nightfallVibrate"](ms) ? 1 : 0; });
#endif

namespace nf::web {

namespace {

std::function<bool()>& Frame() {
  static std::function<bool()> frame;
  return frame;
}

std::function<std::string(const std::string&)>& ConsoleHook() {
  static std::function<std::string(const std::string&)> hook;
  return hook;
}

}  // namespace

#ifdef __EMSCRIPTEN__

namespace {

void RunOneFrame() {
  if (!Frame()()) emscripten_cancel_main_loop();
}

}  // namespace

void RunMainLoop(std::function<bool()> frame) {
  Frame() = std::move(frame);
  // 0: at the browser's own pace (its repaints); true: main does not return, so its locals stay.
  emscripten_set_main_loop(&RunOneFrame, 0, true);
}

void PersistStorage() {
  // page.js keeps one copy running at a time and gathers the requests made meanwhile.
  EM_ASM({
    if (Module["nightfallPersist"]) Module["nightfallPersist"]();
  });
}

Rumble::Device PageVibration() {
  if (!EM_ASM_INT(
          { return Module["nightfallCanVibrate"] && Module["nightfallCanVibrate"]() ? 1 : 0; }))
    return {};
  return [](float strength, uint32_t ms) {
    // The call has no strength: a weaker rumble is a shorter buzz.
    const auto buzz =
        static_cast<int>(std::lround(static_cast<float>(ms) * (0.4f + 0.6f * strength)));
    return nightfall_page_vibrate(buzz) != 0;
  };
}

#else

Rumble::Device PageVibration() {
  return {};
}

void RunMainLoop(std::function<bool()> frame) {
  Frame() = std::move(frame);
  while (Frame()()) {
  }
}

void PersistStorage() {}

#endif

void SetConsoleHook(std::function<std::string(const std::string&)> run) {
  ConsoleHook() = std::move(run);
}

}  // namespace nf::web

#ifdef __EMSCRIPTEN__
// The page's way in: one console line, its answer as a line of JSON (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* nightfall_console(const char* line) {
  static std::string answer;
  auto& hook = nf::web::ConsoleHook();
  answer = hook ? hook(line ? line : "")
                : std::string(R"({"ok":false,"error":"the game has not started yet"})");
  return answer.c_str();
}
#endif
