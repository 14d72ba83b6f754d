#pragma once
// Labels drawn in the interface's typeface.

#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"
#include "platform/ui/Graphic.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nf {

class Font;

/// Where content sits in a rectangle: a text's lines, a layout group's children.
// clang-format off
#define NF_TEXT_ANCHORS(X)                                \
  X(UpperLeft, 0)  X(UpperCenter, 1)  X(UpperRight, 2)   \
  X(MiddleLeft, 3) X(MiddleCenter, 4) X(MiddleRight, 5)  \
  X(LowerLeft, 6)  X(LowerCenter, 7)  X(LowerRight, 8)
// clang-format on
NF_NAMED_ENUM(TextAnchor, NF_TEXT_ANCHORS)

/// One line of a text as it is drawn: its codepoints and its width in pixels.
struct TextLine {
  std::vector<uint32_t> glyphs;
  float width = 0;
};

/// A label in DejaVu Sans, drawn at the screen's own pixel size so it stays crisp.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 24;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Breaks lines at spaces to stay within the rectangle's width.
  bool wrap = true;
  /// A copy of the text drawn first, under it, so it reads over a busy or bright background;
  /// none while transparent. Its alpha is scaled by the text's own.
  Color shadowColor{0, 0, 0, 0};
  /// Where the shadow copy sits from the text, in canvas units (y up: [2, -2] is right, below).
  Vec2 shadowOffset{2, -2};
  /// Left, right, top, bottom: room in canvas units kept clear inside the rectangle, so that
  /// a pill's digits stay off its rounded ends.
  std::array<float, 4> padding{0, 0, 0, 0};
  /// When above 0 (and under fontSize), the smallest size the text may shrink to so that its
  /// lines fit the rectangle: a label in a cell that shrinks with the screen shrinks with it.
  float minFontSize = 0;

  void Build(DrawList& frame, UiSystem& ui, const Rect& clip) override;
  /// The height in canvas units that the text's lines take in a rectangle `width` units wide
  /// (its padding included), as drawn now; 0 without a typeface or text.
  float HeightFor(float width);
  static void Describe(TypeBuilder<Text>& b);
  Text() { raycastTarget = false; }

 private:
  // The pixel size the text was last fitted at, and what it was fitted to.
  struct Fitted {
    std::string text;
    Vec2 box{-1, -1};
    int fullPx = 0, minPx = 0, px = 0;
  };
  Fitted fitted_;
  int FittedPixels(Font& font, int fullPx, int minPx, const Vec2& box);
};

}  // namespace nf
