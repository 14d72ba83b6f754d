#pragma once
// Web links the game opens in the player's browser (the store page of our other games). Only
// https:// addresses are opened; anything else is refused with a message in the log. Runs
// without a browser to hand (headless and offscreen runs, tests) log the request instead.

#include "platform/app/Application.h"

#include <functional>
#include <string>
#include <string_view>

namespace nf {

class LinkOpener final : public EngineSystem {
 public:
  /// Hands an address to the system's browser; false, with the reason, when it could not.
  using Browser = std::function<bool(const std::string& url, std::string* error)>;

  explicit LinkOpener(Application& app) : app_(app) {}

  /// Opens links with `browser` from now on; without one (the default) they are only logged.
  void SetBrowser(Browser browser) { browser_ = std::move(browser); }
  /// Opens `url` if it is an https:// address; true when it was opened or, without a browser,
  /// logged as asked for. A refusal or a browser's failure is logged.
  bool Open(std::string_view url);
  /// The addresses Open accepts: "https://", a host, nothing the browser could misread (no
  /// spaces, quotes or control characters).
  static bool IsSafeLink(std::string_view url);
  /// What the last Open did with its address: "opened", "logged" or "refused".
  const std::string& lastOutcome() const { return lastOutcome_; }

 private:
  Application& app_;
  Browser browser_;
  std::string lastOutcome_;
};

}  // namespace nf
