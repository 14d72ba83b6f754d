#pragma once
// A screen shape the scenario tests play on, named in each test case's name.

#include "ScriptedGame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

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

/// A test case's name for the screen: its description's letters and digits ("tall phone" gives
/// "tallphone").
inline std::string PhoneScreenName(const ::testing::TestParamInfo<PhoneScreen>& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

}  // namespace nf::test
