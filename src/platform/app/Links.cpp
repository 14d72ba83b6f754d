/*
 * Checks a link's text, then hands it to the browser callback or, with no callback set, only logs
 * it. Each path through Open sets the outcome and writes one log line before it returns.
 */
#include "platform/app/Links.h"

#include <algorithm>

namespace nf {

bool LinkOpener::IsSafeLink(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  const std::string_view rest = url.substr(kScheme.size());
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty() || host.find('@') != std::string_view::npos) return false;
  // Printable ASCII only, with nothing a shell or a browser's address bar could split on.
  return std::all_of(rest.begin(), rest.end(), [](char c) {
    // Bytes from 0x80 up fail whether char is signed (negative, so below the space) or unsigned.
    return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\' &&
           c != '`';
  });
}

bool LinkOpener::Open(std::string_view url) {
  const std::string address(url);
  if (!IsSafeLink(url)) {
    lastOutcome_ = "refused";
    app_.log().Error("refused to open the link \"" + address +
                     "\": only https:// addresses are opened");
    return false;
  }
  if (!browser_) {
    lastOutcome_ = "logged";
    app_.log().Info("a link was asked for (no browser in this run): " + address);
    return true;
  }
  std::string error;
  if (!browser_(address, &error)) {
    lastOutcome_ = "refused";
    app_.log().Error("the browser did not open \"" + address + "\": " + error);
    return false;
  }
  lastOutcome_ = "opened";
  app_.log().Info("opened the link " + address);
  return true;
}

}  // namespace nf
