#pragma once
// What the program does differently inside a web page: the page's animation frames drive the
// frame loop, stored files are copied into the browser's storage as they change, and the page
// may send console commands. Natively each of these is the plain thing: a loop, files already on
// the disk, no page.

#include "platform/haptics/Rumble.h"

#include <functional>
#include <string>

namespace nf::web {

/// Runs `frame` once a frame until it answers false. Natively a loop that returns then; in a web
/// page the browser calls `frame` before each repaint and this never returns, so that everything
/// the caller holds on its stack lives as long as the page.
void RunMainLoop(std::function<bool()> frame);

/// Asks the page to copy the stored files into the browser's storage (IndexedDB); copies
/// asked for while one runs are gathered into one after it. Natively the files are already on
/// the disk and nothing is done.
void PersistStorage();

/// The page's console: `run` answers one console command line with one line of JSON. The page
/// reaches it through the exported function nightfall_console (Module.ccall). Natively nothing
/// calls it.
void SetConsoleHook(std::function<std::string(const std::string&)> run);

/// The page's vibration call (navigator.vibrate, through page.js) as a rumble device; empty
/// where the browser has none, and natively.
Rumble::Device PageVibration();

/// True in the browser build.
constexpr bool kInBrowser =
#ifdef __EMSCRIPTEN__
    true;
#else
    false;
#endif

}  // namespace nf::web
