#pragma once
// A screen shape the scenario tests play on, named in each test case's name.

#include "ScriptedGame.h"

#include <ostream>

namespace nf::test {

/// A screen: what it stands for, its size in pixels and the edges a notch or a bar takes.
struct PhoneScreen {
  const char* what;
  int width, height;
  ScreenInsets insets;
};

/// Names the screen in a test case's name: "what (WxH)".
inline void PrintTo(const PhoneScreen& s, std::ostream* os) {
  *os << s.what << " (" << s.width << "x" << s.height << ")";
}

}  // namespace nf::test
