/*
 * Breaks a label into lines, picks its pixel size and adds its glyphs to the frame as quads. Build
 * converts canvas units to screen pixels, takes the padding off the rectangle, optionally shrinks
 * the type through FittedPixels, then draws the shadow and the text from the same lines.
 * BreakLines serves drawing, fitting and HeightFor alike, so they agree on where lines end.
 */
#include "platform/ui/Text.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Painter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// The text's own breaks, and with wrapping, breaks at spaces to fit `width` pixels.
std::vector<TextLine> BreakLines(Font& font, int px, const std::string& text, bool wrap,
                                 float width) {
  // Starting with one line means the result is not empty, even for an empty string.
  std::vector<TextLine> lines(1);
  auto widthOf = [&](const std::vector<uint32_t>& cps) {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i)
      w += font.GetGlyph(cps[i], px).advance + (i ? font.Kerning(cps[i - 1], cps[i], px) : 0);
    return w;
  };
  std::vector<uint32_t> word;
  auto flushWord = [&] {
    TextLine& line = lines.back();
    std::vector<uint32_t> joined = line.glyphs;
    // The space is put back only between words, so spaces at the start of a line vanish.
    if (!joined.empty()) joined.push_back(' ');
    joined.insert(joined.end(), word.begin(), word.end());
    // The test for a non-empty line lets a word wider than the box stay whole on its own line and
    // run over.
    if (wrap && !line.glyphs.empty() && widthOf(joined) > width) {
      lines.push_back({word, widthOf(word)});
    } else {
      line.glyphs = std::move(joined);
      line.width = widthOf(line.glyphs);
    }
    word.clear();
  };
  for (uint32_t cp : Font::Decode(text)) {
    if (cp == '\n') {
      flushWord();
      lines.push_back({});
    } else if (cp == ' ') {
      flushWord();
    } else {
      word.push_back(cp);
    }
  }
  flushWord();
  return lines;
}

}  // namespace

int Text::FittedPixels(Font& font, int fullPx, int minPx, const Vec2& box) {
  // A least size at or above the full size leaves nothing to shrink.
  if (minPx >= fullPx) return fullPx;
  Fitted& f = fitted_;
  // The initial box of -1 by -1 matches no real one, since Build holds box sizes at 0 or more.
  if (f.fullPx == fullPx && f.minPx == minPx && f.box == box && f.text == text) return f.px;
  int px = fullPx;
  // Each step takes a tenth off, so that even a long way down is a handful of tries.
  for (;;) {
    const std::vector<TextLine> lines = BreakLines(font, px, text, wrap, box.x);
    float widest = 0;
    for (const TextLine& line : lines)
      widest = std::max(widest, line.width);
    const float tall = std::round(font.LineHeight(px)) * static_cast<float>(lines.size());
    // At minPx the loop stops even if the text still does not fit, and it is drawn overflowing.
    if ((tall <= box.y && widest <= box.x) || px <= minPx) break;
    // From 33 with a least size of 25 the tries are 33, 29, 26 and 25. Taking at least one pixel
    // off each time makes sure the loop ends.
    px = std::max(minPx, std::min(px - 1, static_cast<int>(std::floor(px * 0.9f))));
  }
  f = {text, box, fullPx, minPx, px};
  return px;
}

float Text::HeightFor(float width) {
  RectTransform* rt = rectTransform();
  const Canvas* canvas = rt ? rt->canvas() : nullptr;
  // The result is divided by the scale, so a scale of 0 or less is replaced by 1.
  const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
  // Measures at the full fontSize; the shrinking towards minFontSize plays no part here.
  const int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  UiSystem* ui = app().system<UiSystem>();
  Font* font = ui ? ui->font() : nullptr;
  if (!font || text.empty()) return 0;
  const auto room = [&](size_t side) {
    return std::isfinite(padding[side]) ? std::max(0.0f, padding[side]) : 0.0f;
  };
  const float inner = std::max(width - room(0) - room(1), 0.0f) * scale;
  const size_t count = BreakLines(*font, px, text, wrap, inner).size();
  // Back from pixels to canvas units: two lines of 30 pixels at scale 1.5 take 40 units, plus the
  // top and bottom padding.
  return std::round(font->LineHeight(px)) * static_cast<float>(count) / scale + room(2) + room(3);
}

void Text::Build(DrawList& frame, UiSystem& ui, const Rect& clip) {
  RectTransform* rt = rectTransform();
  if (!rt || text.empty() || color.a <= 0) return;
  const Canvas* canvas = rt->canvas();
  const float scale = canvas ? canvas->scaleFactor() : 1;
  Font* typeface = ui.font();
  if (!typeface) return;
  Font& font = *typeface;
  Rect box = rt->screenRect();
  const auto room = [&](size_t side) {
    return std::isfinite(padding[side]) ? std::max(0.0f, padding[side]) * scale : 0.0f;
  };
  // With y up, the lower-left corner moves by the left and the bottom padding.
  box.min += Vec2(room(0), room(3));
  box.size = glm::max(box.size - Vec2(room(0) + room(1), room(2) + room(3)), Vec2(0, 0));
  const int fullPx = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  const int px =
      minFontSize > 0 && std::isfinite(minFontSize)
          ? FittedPixels(font, fullPx,
                         std::max(1, static_cast<int>(std::lround(minFontSize * scale))), box.size)
          : fullPx;

  const std::vector<TextLine> lines = BreakLines(font, px, text, wrap, box.size.x);

  const float lineHeight = std::round(font.LineHeight(px));
  // The block has no width of its own because each line is placed across the box separately in
  // drawLines.
  const Vec2 block = Align(alignment, box, {0, lineHeight * static_cast<float>(lines.size())});
  const int column = static_cast<int>(alignment) % 3;
  // The first line's baseline lies one ascent below the block's top: a block at 10 with two lines
  // of 20 and an ascent of 15 gives 35.
  float baseline =
      std::round(block.y + lineHeight * static_cast<float>(lines.size()) - font.Ascent(px));
  Painter paint{frame, clip};
  auto drawLines = [&](Vec2 shift, const Color& tint) {
    float y = baseline + shift.y;
    for (const TextLine& line : lines) {
      // The column is 0, 1 or 2, so none, half or all of the spare width goes to the left of the
      // line.
      float pen = std::round(box.min.x + shift.x +
                             (box.size.x - line.width) * 0.5f * static_cast<float>(column));
      for (size_t i = 0; i < line.glyphs.size(); ++i) {
        if (i) pen += font.Kerning(line.glyphs[i - 1], line.glyphs[i], px);
        const Font::Glyph& g = font.GetGlyph(line.glyphs[i], px);
        // Glyphs without a picture draw nothing but still move the pen.
        if (g.size.x > 0) {
          const Vec2 topLeft(std::round(pen + g.offset.x), y + g.offset.y);
          paint.Quad(font.atlas(), {topLeft.x, topLeft.y - g.size.y},
                     {topLeft.x + g.size.x, topLeft.y}, g.uv0, g.uv1, tint);
        }
        pen += g.advance;
      }
      y -= lineHeight;
    }
  };
  // The shadow goes first so the text lies over it; an offset from data that is not a number
  // would scatter the glyphs, so such a shadow is left out.
  if (shadowColor.a > 0 && std::isfinite(shadowOffset.x) && std::isfinite(shadowOffset.y)) {
    Color shade = shadowColor;
    shade.a *= color.a;
    drawLines({std::round(shadowOffset.x * scale), std::round(shadowOffset.y * scale)}, shade);
  }
  drawLines({0, 0}, color);
}

void Text::Describe(TypeBuilder<Text>& b) {
  NF_FIELD(b, text);
  NF_FIELD(b, fontSize);
  NF_FIELD(b, color);
  NF_FIELD(b, alignment);
  NF_FIELD(b, wrap);
  NF_FIELD(b, shadowColor);
  NF_FIELD(b, shadowOffset);
  NF_FIELD(b, padding);
  NF_FIELD(b, minFontSize);
  NF_INTERNAL(b, fitted_);
  NF_FIELD(b, raycastTarget);
}

}  // namespace nf
