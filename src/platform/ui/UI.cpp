/*
 * Lays out, draws and routes pointers for the interface. BeginFrame places the elements, ends
 * presses that no longer hold, then turns mouse and touch input into Press, Drag and Release,
 * which call the handlers. AddToFrame lays out again and has each shown graphic append its
 * triangles to the frame. Drawing and hit testing both walk through ForEachGraphic, so they share
 * one order and one set of masks. Handlers can change pointers_ while they run, so entries are
 * copied or looked up again around those calls.
 */
#include "platform/ui/UI.h"

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

const EnumEntry kImageTypes[] = {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
const EnumEntry kFillMethods[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
// Numbers run row by row from the top, three to a row, and Align relies on it: MiddleRight is 5,
// so 5 / 3 gives row 1 and 5 % 3 gives column 2.
const EnumEntry kAnchors[] = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                              {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                              {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
const EnumEntry kLayoutKinds[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Grid", 2}};

// A white disc with a soft rim: nine-sliced, it gives rounded rectangles of any size.
std::shared_ptr<const Texture> RoundedCorner() {
  // Built on the first call and then shared. One texture pointer for all rounded images also lets
  // Painter join their batches.
  static const auto texture = [] {
    constexpr int n = 64;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - n / 2.0f;
        const float dy = static_cast<float>(y) + 0.5f - n / 2.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The rim fades over one pixel: alpha is full up to 31 from the centre, 127 at 31.5 and 0
        // from 32 outwards.
        px[(y * n + x) * 4 + 3] = static_cast<uint8_t>(std::clamp(n / 2.0f - d, 0.0f, 1.0f) * 255);
      }
    }
    return std::make_shared<const Texture>(n, n, std::move(px), "(rounded corner)");
  }();
  return texture;
}

// Horizontal and vertical placement of content of `size` inside `box` by an alignment.
Vec2 Align(TextAnchor a, const Rect& box, const Vec2& size) {
  // Rows count from the top while y runs up, hence the 1 minus below: content 40 high in a box of
  // 100 starts 60, 30 or 0 above the bottom for rows 0, 1 and 2.
  const int column = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
  const float x = box.min.x + (box.size.x - size.x) * 0.5f * static_cast<float>(column);
  const float y = box.min.y + (box.size.y - size.y) * (1 - 0.5f * static_cast<float>(row));
  return {x, y};
}

// The component on the object or its parents that takes pointer notifications.
Component* HandlerOf(GameObject* o) {
  // Climbing from the pressed object lets a press on a label reach the button that holds it; the
  // nearest handler wins.
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components())
      if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
  }
  return nullptr;
}

// The search ends at the nearest switched-on Selectable, even one that is not interactable, so a
// disabled button gives null and does not pass the selection to an element around it.
Selectable* SelectableOf(GameObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    if (auto* s = t->gameObject().GetComponent<Selectable>(); s && s->isActiveAndEnabled())
      return s->interactable ? s : nullptr;
  }
  return nullptr;
}

}  // namespace

std::span<const EnumEntry> EnumNames(ImageType) {
  return kImageTypes;
}
std::span<const EnumEntry> EnumNames(FillMethod) {
  return kFillMethods;
}
std::span<const EnumEntry> EnumNames(TextAnchor) {
  return kAnchors;
}
std::span<const EnumEntry> EnumNames(LayoutGroup::Kind) {
  return kLayoutKinds;
}

Rect RectTransform::rect() const {
  // An element that carries the canvas itself fills it, which also ends the climb through the
  // parents.
  if (auto* c = GetComponent<Canvas>()) return c->rect();
  // Stays empty at the origin when there is no parent, or one with neither component; sizeDelta
  // alone then gives the size.
  Rect parent;
  if (Transform* p = transform().parent()) {
    if (auto* r = p->gameObject().GetComponent<RectTransform>())
      parent = r->rect();
    else if (auto* c = p->gameObject().GetComponent<Canvas>())
      parent = c->rect();
  }
  // The inset comes before the anchors are measured, so they are fractions of the clear area.
  if (const auto* safe = GetComponent<SafeArea>(); safe && safe->isActiveAndEnabled())
    parent = safe->Inset(parent);
  const Vec2 lo = parent.min + anchorMin * parent.size;
  const Vec2 hi = parent.min + anchorMax * parent.size;
  Rect out;
  // Anchors at 0 and 1 in a parent 200 wide with a sizeDelta of -20 give a width of 180.
  out.size = hi - lo + sizeDelta;
  // The pivot also picks the point between the anchors from which the offset counts: with pivot 0
  // it is the lower one, with 0.5 the middle.
  const Vec2 reference = lo + (hi - lo) * pivot;
  out.min = reference + anchoredPosition - pivot * out.size;
  return out;
}

Rect RectTransform::screenRect() const {
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1;
  const Rect r = rect();
  return {r.min * s, r.size * s};
}

void RectTransform::SetSize(const Vec2& size) {
  // The rectangle's size less sizeDelta is the part the anchors stretch. If that is 200, asking
  // for 150 sets sizeDelta to -50.
  sizeDelta = size - (rect().size - sizeDelta);
}

Canvas* RectTransform::canvas() const {
  // Starts at the element itself and returns the nearest canvas upwards.
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

Vec2 RectTransform::ScreenToLocal(const Vec2& screen) const {
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1;
  const Rect r = rect();
  // Pixels become canvas units first, then the pivot's place on the canvas is taken off, so a
  // point on the pivot gives 0, 0.
  return screen / s - (r.min + pivot * r.size);
}

namespace {
// Across the parent's vertical middle: the anchors and the pivot turn about 0.5, the offset
// from them changes sign; the size stays.
void MirrorPlace(Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot, Vec2& anchoredPosition) {
  // Kept because the next line overwrites it. Anchors 0.1 and 0.4 become 0.6 and 0.9, so the least
  // stays below the greatest.
  const float left = anchorMin.x;
  anchorMin.x = 1 - anchorMax.x;
  anchorMax.x = 1 - left;
  pivot.x = 1 - pivot.x;
  anchoredPosition.x = -anchoredPosition.x;
}
}  // namespace

void RectTransform::MirrorX() {
  MirrorPlace(anchorMin, anchorMax, pivot, anchoredPosition);
}

void RectTransform::Describe(TypeBuilder<RectTransform>& b) {
  NF_FIELD(b, anchorMin);
  NF_FIELD(b, anchorMax);
  NF_FIELD(b, pivot);
  NF_FIELD(b, anchoredPosition);
  NF_FIELD(b, sizeDelta);
}

Rect SafeArea::Inset(const Rect& parent) const {
  const RectTransform* r = GetComponent<RectTransform>();
  const Canvas* c = r ? r->canvas() : nullptr;
  if (!c) return parent;
  // Insets are in screen pixels: 60 of them at scale 1.5 take 40 canvas units. They are measured
  // from the canvas edge, so a parent already 50 units clear of that edge loses nothing there.
  const float s = c->scaleFactor();
  const ScreenInsets& insets = app().safeArea();
  const Rect screen = c->rect();
  // The game counts from the bottom of the screen: the top inset lowers the upper edge.
  const Vec2 lo = glm::max(parent.min, screen.min + Vec2(insets.left, insets.bottom) / s);
  const Vec2 hi = glm::min(parent.min + parent.size,
                           screen.min + screen.size - Vec2(insets.right, insets.top) / s);
  // A parent wholly under an inset gives an empty rectangle, not a negative size.
  return {lo, glm::max(hi - lo, Vec2(0, 0))};
}

float Canvas::scaleFactor() const {
  const Vec2 screen = app().screenSize();
  // A reference of 0 or less cannot be divided by; the scale is then 1, without the interface
  // scale.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  const UiSystem* ui = app().system<UiSystem>();
  // Blending the logarithms gives a geometric mean of the two ratios: ratios 2 and 1 at a match of
  // 0.5 give about 1.41, not 1.5.
  return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f)) *
         (ui ? ui->interfaceScale() : 1.0f);
}

Rect Canvas::rect() const {
  // A larger scale leaves fewer units: 1920 pixels at scale 1.5 are 1280 units wide.
  return {{0, 0}, app().screenSize() / scaleFactor()};
}

void Canvas::OnEnable() {
  if ((system_ = app().system<UiSystem>())) system_->Add(*this);
}
void Canvas::OnDisable() {
  if (system_) system_->Remove(*this);
}
Canvas::~Canvas() {
  // Remove and the system's destructor both clear system_, so a canvas already taken off, or one
  // that outlives the system, does nothing here.
  if (system_) system_->Remove(*this);
}

void Canvas::Describe(TypeBuilder<Canvas>& b) {
  NF_FIELD(b, referenceResolution);
  NF_FIELD(b, matchWidthOrHeight);
  NF_FIELD(b, sortingOrder);
  b.Property("scaleFactor", &Canvas::scaleFactor);
  NF_INTERNAL(b, system_);
}

RectTransform* Graphic::rectTransform() const {
  return GetComponent<RectTransform>();
}

namespace {

// Adds triangles to the frame, joining the last batch when the picture is the same.
struct Painter {
  DrawList& frame;
  Rect clip;
  void Emit(const std::shared_ptr<const Texture>& texture, const UiVertex* v, size_t count) {
    // Only the last batch may be joined. Adding to an earlier one with the same texture would draw
    // these triangles beneath what came in between.
    if (frame.uiBatches.empty() || frame.uiBatches.back().texture != texture)
      frame.uiBatches.push_back({texture, static_cast<uint32_t>(frame.uiVertices.size()), 0});
    frame.uiVertices.insert(frame.uiVertices.end(), v, v + count);
    frame.uiBatches.back().count += static_cast<uint32_t>(count);
  }
  void Quad(const std::shared_ptr<const Texture>& texture, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
            const Color& c) {
    // Empty quads must go before the division by the size below.
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    // Clipped to the mask, the picture cut in step (v runs down the screen).
    const Vec2 cutLo = glm::max(lo, clip.min), cutHi = glm::min(hi, clip.max());
    if (cutHi.x <= cutLo.x || cutHi.y <= cutLo.y) return;
    // Picture distance per pixel, so a cut removes the matching part: a quad 100 wide that loses
    // 25 on the left starts at a quarter of its texture range.
    const Vec2 du = (uvHi - uvLo) / (hi - lo);
    const Vec2 newUvLo(uvLo.x + (cutLo.x - lo.x) * du.x, uvLo.y + (hi.y - cutHi.y) * du.y);
    const Vec2 newUvHi(uvHi.x - (hi.x - cutHi.x) * du.x, uvHi.y - (cutLo.y - lo.y) * du.y);
    lo = cutLo, hi = cutHi, uvLo = newUvLo, uvHi = newUvHi;
    // Pictures' rows run from the top: the top edge takes v = uvLo.y.
    const UiVertex v[6] = {
        {{lo.x, lo.y}, {uvLo.x, uvHi.y}, c}, {{hi.x, lo.y}, {uvHi.x, uvHi.y}, c},
        {{hi.x, hi.y}, {uvHi.x, uvLo.y}, c}, {{lo.x, lo.y}, {uvLo.x, uvHi.y}, c},
        {{hi.x, hi.y}, {uvHi.x, uvLo.y}, c}, {{lo.x, hi.y}, {uvLo.x, uvLo.y}, c}};
    Emit(texture, v, 6);
  }
  // The whole picture on `r` turned by `degrees` about its centre, cut to the mask: the turned
  // quad, clipped against each side of the mask in turn, drawn as a fan.
  void Turned(const std::shared_ptr<const Texture>& texture, const Rect& r, float degrees,
              const Color& c) {
    if (r.size.x <= 0 || r.size.y <= 0) return;
    const float a = degrees * kDegToRad, cs = std::cos(a), sn = std::sin(a);
    const Vec2 centre = r.center(), half = r.size * 0.5f;
    std::vector<UiVertex> poly;
    // The corners go round in order; both the clipping and the fan below need neighbours to be
    // adjacent.
    for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
      const Vec2 p = corner * half;
      poly.push_back({centre + Vec2(p.x * cs - p.y * sn, p.x * sn + p.y * cs),
                      {(corner.x + 1) * 0.5f, (1 - corner.y) * 0.5f}, c});
    }
    // Each side as (axis, bound, keep-below): x >= min, x <= max, y >= min, y <= max.
    const struct {
      int axis;
      float bound;
      bool below;
    } sides[4] = {{0, clip.min.x, false},
                  {0, clip.max().x, true},
                  {1, clip.min.y, false},
                  {1, clip.max().y, true}};
    // Each pass cuts the polygon left by the one before, and can add a corner, so four passes
    // leave at most eight.
    for (const auto& side : sides) {
      auto inside = [&](const UiVertex& v) {
        return side.below ? v.position[side.axis] <= side.bound
                          : v.position[side.axis] >= side.bound;
      };
      std::vector<UiVertex> kept;
      for (size_t i = 0; i < poly.size(); ++i) {
        const UiVertex& from = poly[i];
        const UiVertex& to = poly[(i + 1) % poly.size()];
        // Corners inside are kept, and an edge that crosses the side adds the crossing point with
        // its texture position blended in the same proportion.
        if (inside(from)) kept.push_back(from);
        if (inside(from) != inside(to)) {
          // The divisor is not zero, because one end is inside the side and the other is not.
          const float t = (side.bound - from.position[side.axis]) /
                          (to.position[side.axis] - from.position[side.axis]);
          kept.push_back({from.position + (to.position - from.position) * t,
                          from.uv + (to.uv - from.uv) * t, c});
        }
      }
      poly = std::move(kept);
      // With fewer than three corners nothing is left within the mask.
      if (poly.size() < 3) return;
    }
    std::vector<UiVertex> triangles;
    // A convex shape cut by straight sides stays convex, so triangles from its first corner cover
    // it without overlap.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
      triangles.push_back(poly[0]);
      triangles.push_back(poly[i]);
      triangles.push_back(poly[i + 1]);
    }
    Emit(texture, triangles.data(), triangles.size());
  }
  // Nine slices: corners keep `border` pixels on screen and `uvBorder` of the picture.
  void Sliced(const std::shared_ptr<const Texture>& texture, const Rect& r, float border,
              float uvBorder, const Color& c) {
    // Capped at half the size so that opposite corners do not overlap: a strip 10 high with a
    // border of 8 uses 5. Middle slices that shrink to nothing are then dropped by Quad.
    border = std::min({border, r.size.x * 0.5f, r.size.y * 0.5f});
    const float xs[4] = {r.min.x, r.min.x + border, r.max().x - border, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + border, r.max().y - border, r.max().y};
    const float us[4] = {0, uvBorder, 1 - uvBorder, 1};
    const float vs[4] = {1, 1 - uvBorder, uvBorder, 0};  // bottom row of the screen is the last
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        Quad(texture, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]},
             {us[i + 1], vs[j]}, c);
  }
};

}  // namespace

void Image::Build(DrawList& frame, UiSystem&, const Rect& clip) {
  RectTransform* rt = rectTransform();
  if (!rt || color.a <= 0) return;
  const Rect r = rt->screenRect();
  Painter paint{frame, clip};
  const float scale = rt->canvas() ? rt->canvas()->scaleFactor() : 1;
  if (type == ImageType::Filled) {
    const float f = Clamp01(fillAmount);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      // The picture is cut with the rectangle, not squeezed: at 0.25 the left quarter of the
      // element shows the left quarter of the picture.
      paint.Quad(sprite, r.min, {r.min.x + r.size.x * f, r.max().y}, {0, 0}, {f, 1}, color);
    } else if (fillMethod == FillMethod::Vertical) {
      // Fills from the bottom up. Picture rows run from the top, so the shown part goes from v = 1
      // - f to 1.
      paint.Quad(sprite, r.min, {r.max().x, r.min.y + r.size.y * f}, {0, 1 - f}, {1, 1}, color);
    } else {
      // A fan from the centre, clockwise from the top, its rim on the ellipse the rectangle
      // holds: the round dial of a cool-down.
      const int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
      // The step count follows the filled share, so a quarter dial takes 16 triangles and a full
      // one 64.
      const Vec2 c = r.center(), half = r.size * 0.5f;
      // Sine for x and cosine for y start the turn at the top: 0 is the top, 0.25 the right side,
      // 0.5 the bottom.
      auto rim = [&](float turn) {
        const float a = turn * 2 * kPi;
        return c + Vec2(std::sin(a), std::cos(a)) * half;
      };
      auto uv = [&](const Vec2& p) {
        return Vec2((p.x - r.min.x) / r.size.x, 1 - (p.y - r.min.y) / r.size.y);
      };
      std::vector<UiVertex> v;
      // Neighbouring triangles compute their shared rim point from the same fraction, which leaves
      // no gap between them.
      for (int i = 0; i < steps; ++i) {
        const Vec2 a = rim(f * static_cast<float>(i) / steps),
                   b = rim(f * static_cast<float>(i + 1) / steps);
        v.push_back({c, uv(c), color});
        v.push_back({b, uv(b), color});
        v.push_back({a, uv(a), color});
      }
      paint.Emit(sprite, v.data(), v.size());
    }
    // A filled image ends here, so rounding, slicing and rotation do not affect it.
    return;
  }
  if (!sprite && cornerRadius > 0) {
    // With half the picture on each side, the corners are quarter discs and the middle slices
    // stretch the solid centre lines.
    paint.Sliced(RoundedCorner(), r, cornerRadius * scale, 0.5f, color);
  } else if (sprite && type == ImageType::Sliced && border > 0) {
    // The border is counted in picture pixels for the texture and in canvas units on screen: 16 in
    // a picture 64 wide takes a quarter of it.
    paint.Sliced(sprite, r, border * scale, border / static_cast<float>(sprite->width()), color);
  } else if (std::isfinite(rotation) && std::fmod(rotation, 360.0f) != 0) {
    // Reached only for a finite angle that is not a whole number of turns; 0 and 360 take the
    // plain quad below.
    paint.Turned(sprite, r, rotation, color);
  } else {
    paint.Quad(sprite, r.min, r.max(), {0, 0}, {1, 1}, color);
  }
}

void Image::Describe(TypeBuilder<Image>& b) {
  NF_FIELD(b, sprite);
  NF_FIELD(b, color);
  NF_FIELD(b, raycastTarget);
  NF_FIELD_AS(b, "imageType", type);
  NF_FIELD(b, fillMethod);
  NF_FIELD(b, fillAmount);
  NF_FIELD(b, cornerRadius);
  NF_FIELD(b, border);
  NF_FIELD(b, rotation);
}

void Text::Build(DrawList& frame, UiSystem& ui, const Rect& clip) {
  RectTransform* rt = rectTransform();
  if (!rt || text.empty() || color.a <= 0) return;
  const Canvas* canvas = rt->canvas();
  const float scale = canvas ? canvas->scaleFactor() : 1;
  // Glyphs are requested at the final pixel size, so 24 units at scale 1.25 ask for 30 pixels. The
  // floor of 1 keeps a tiny scale from asking for size 0.
  const int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  Font* typeface = ui.font();
  if (!typeface) return;
  Font& font = *typeface;
  Rect box = rt->screenRect();
  const auto room = [&](size_t side) {
    // Padding that is negative or not a finite number counts as none.
    return std::isfinite(padding[side]) ? std::max(0.0f, padding[side]) * scale : 0.0f;
  };
  box.min += Vec2(room(0), room(3));
  // Padding wider than the box leaves a width of 0; wrapping then puts each word on its own line.
  box.size = glm::max(box.size - Vec2(room(0) + room(1), room(2) + room(3)), Vec2(0, 0));

  // Lines: the text's own breaks, and with wrapping, breaks at spaces to fit the width.
  struct Line {
    std::vector<uint32_t> glyphs;
    float width = 0;
  };
  std::vector<Line> lines(1);
  auto widthOf = [&](const std::vector<uint32_t>& cps) {
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i)
      w += font.GetGlyph(cps[i], px).advance + (i ? font.Kerning(cps[i - 1], cps[i], px) : 0);
    return w;
  };
  std::vector<uint32_t> word;
  auto flushWord = [&] {
    Line& line = lines.back();
    std::vector<uint32_t> joined = line.glyphs;
    // Measured with the joining space, so a word moves to the next line if the space and the word
    // together overrun.
    if (!joined.empty()) joined.push_back(' ');
    joined.insert(joined.end(), word.begin(), word.end());
    // An empty line takes any word whole, so a word that is too long neither leaves a blank line
    // before it nor gets split.
    if (wrap && !line.glyphs.empty() && widthOf(joined) > box.size.x) {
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
      // A new line is added for each break, so two breaks in a row keep a blank line.
      lines.push_back({});
    } else if (cp == ' ') {
      flushWord();
    } else {
      word.push_back(cp);
    }
  }
  // The last word has no space or break after it to flush it.
  flushWord();

  // A whole-pixel line height, with the rounded baseline below, keeps each line's baseline on
  // whole pixels.
  const float lineHeight = std::round(font.LineHeight(px));
  const Vec2 block = Align(alignment, box, {0, lineHeight * static_cast<float>(lines.size())});
  const int column = static_cast<int>(alignment) % 3;
  float baseline =
      std::round(block.y + lineHeight * static_cast<float>(lines.size()) - font.Ascent(px));
  Painter paint{frame, clip};
  auto drawLines = [&](Vec2 shift, const Color& tint) {
    float y = baseline + shift.y;
    for (const Line& line : lines) {
      // The shadow's shift is added before the spare width is shared out, so both passes align
      // alike.
      float pen = std::round(box.min.x + shift.x +
                             (box.size.x - line.width) * 0.5f * static_cast<float>(column));
      for (size_t i = 0; i < line.glyphs.size(); ++i) {
        if (i) pen += font.Kerning(line.glyphs[i - 1], line.glyphs[i], px);
        const Font::Glyph& g = font.GetGlyph(line.glyphs[i], px);
        if (g.size.x > 0) {
          // Only the drawn position is rounded; the pen keeps its fraction, so rounding errors do
          // not add up along the line.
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
  NF_FIELD(b, raycastTarget);
}

void Selectable::Start() {
  if (!targetGraphic) targetGraphic = GetComponent<Image>();
}

void Selectable::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
}

void Selectable::LateUpdate() {
  if (!colorTint) return;
  if (Image* image = targetGraphic.get())
    image->color = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Selectable::Describe(TypeBuilder<Selectable>& b) {
  NF_FIELD(b, interactable);
  NF_FIELD(b, targetGraphic);
  NF_FIELD(b, normalColor);
  NF_FIELD(b, pressedColor);
  NF_FIELD(b, disabledColor);
  NF_FIELD(b, colorTint);
  b.OtherBase<PointerHandler>();
  NF_INTERNAL(b, pressed_);
}

namespace {

// Calls handlers bound in data, reporting the ones that fail under the element's name.
void InvokeAll(const Component& owner, const std::vector<BoundCall>& calls) {
  // A copy: a handler may change the list.
  const std::vector<BoundCall> bound = calls;
  for (const BoundCall& call : bound) {
    // A fresh message for each call; one that fails is logged and the rest still run.
    std::string error;
    if (!call.Invoke(&error, &owner.scene()))
      owner.log().Error("button \"" + owner.gameObject().name() + "\": " + error);
  }
}

}  // namespace

void HoldButton::OnPointerDown(const PointerEvent& e) {
  // Leaving pressed_ false here is what lets OnPointerUp recognise a press that was not taken.
  if (!interactable) return;
  Selectable::OnPointerDown(e);
  InvokeAll(*this, onPress);
}

void HoldButton::OnPointerUp(const PointerEvent& e) {
  // A press that was never taken (the button was not interactable then) has no release.
  if (!pressed_) return;
  // pressed_ is cleared before onRelease runs, so handlers see the button as up. A press ended by
  // EndPress comes this way too, so onRelease also follows a canceled press.
  Selectable::OnPointerUp(e);
  InvokeAll(*this, onRelease);
}

void HoldButton::Describe(TypeBuilder<HoldButton>& b) {
  b.Inherit<Selectable>();
  NF_FIELD(b, onPress);
  NF_FIELD(b, onRelease);
}

void Button::RemoveAllListeners() {
  listeners_.clear();
}

void Button::Click() {
  // Calls bound in data run before the listeners added in code.
  InvokeAll(*this, onClick);
  // A copy: a handler may change the list.
  const auto listeners = listeners_;
  for (const auto& handler : listeners)
    handler();
}

void Button::OnPointerClick(const PointerEvent&) {
  // The interactable check is made here and not in Click, so a direct call to Click runs the
  // handlers even when the button is disabled.
  if (interactable) Click();
}

void Button::Describe(TypeBuilder<Button>& b) {
  b.Inherit<Selectable>();
  NF_FIELD(b, onClick);
  b.Method("Click", &Button::Click);
  NF_INTERNAL(b, listeners_);
}

void LayoutGroup::Arrange() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> items;
  for (Transform* child : transform().children()) {
    GameObject& o = child->gameObject();
    // Children that are switched off or removed take no place, so the others close up.
    if (!o.activeSelf() || o.isRemoved()) continue;
    if (auto* r = o.GetComponent<RectTransform>()) items.push_back(r);
  }
  // Measured from the group's own lower-left corner, where the children are anchored below; hence
  // the left and bottom padding as its start.
  const Rect area{{padding[0], padding[3]},
                  self->rect().size - Vec2(padding[0] + padding[1], padding[2] + padding[3])};
  std::vector<Vec2> sizes;
  for (RectTransform* r : items)
    sizes.push_back(kind == Kind::Grid ? cellSize : r->sizeDelta);
  // Places from the content's top-left, y down.
  std::vector<Vec2> places;
  Vec2 content{0, 0};
  if (kind == Kind::Grid) {
    // The last column needs no spacing after it, so one spacing is added to the width: 320 wide
    // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. At least one column is kept,
    // which also keeps the divisions below valid.
    const int cols =
        columns > 0
            ? columns
            : std::max(1, static_cast<int>((area.size.x + spacing.x) / (cellSize.x + spacing.x)));
    for (size_t i = 0; i < items.size(); ++i) {
      const int c = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
      places.push_back({c * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y)});
    }
    // Rounds up: 7 items in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(items.size()) + cols - 1) / cols;
    // A grid with fewer items than columns counts only the columns in use, so its alignment goes
    // by what is there.
    const int used = std::min(cols, static_cast<int>(items.size()));
    content = {used * cellSize.x + std::max(0, used - 1) * spacing.x,
               rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
  } else {
    const bool row = kind == Kind::Horizontal;
    float cursor = 0;
    for (const Vec2& s : sizes) {
      places.push_back(row ? Vec2(cursor, 0) : Vec2(0, cursor));
      // The cursor includes a spacing after the last child, which the content size takes off
      // again: widths 50 and 30 with spacing 10 leave the cursor at 100 and the content at 90.
      cursor += (row ? s.x : s.y) + (row ? spacing.x : spacing.y);
      content = row ? Vec2(cursor - spacing.x, std::max(content.y, s.y))
                    : Vec2(std::max(content.x, s.x), cursor - spacing.y);
    }
  }
  // The block of children sits in the padded area by the alignment.
  const Vec2 origin = Align(childAlignment, area, content);
  // Places run down from the top of the block while canvas y runs up, so they are subtracted from
  // this edge.
  const float top = origin.y + content.y;
  for (size_t i = 0; i < items.size(); ++i) {
    RectTransform& r = *items[i];
    // With both anchors at one point sizeDelta is the whole size, and the pivot at the top-left
    // matches how places were counted. Writing back the size that was read lets a row or column be
    // arranged again without drifting.
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 1};
    r.sizeDelta = sizes[i];
    r.anchoredPosition = {origin.x + places[i].x, top - places[i].y};
  }
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& b) {
  NF_FIELD(b, kind);
  NF_FIELD(b, padding);
  NF_FIELD(b, spacing);
  NF_FIELD(b, cellSize);
  NF_FIELD(b, columns);
  NF_FIELD(b, childAlignment);
}

void UiSystem::SetInterfaceScale(float scale) {
  interfaceScale_ =
      std::isfinite(scale) ? std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale) : 1.0f;
}

UiSystem::UiSystem(Application& app) : app_(app) {
  if (auto* r = app_.system<Renderer>()) r->AddContributor(*this);
}

UiSystem::~UiSystem() {
  for (Canvas* c : canvases_)
    c->system_ = nullptr;
  if (auto* r = app_.system<Renderer>()) r->RemoveContributor(*this);
}

std::filesystem::path UiSystem::FontFile() const {
  const auto own = app_.config().assetsDir / "fonts" / "DejaVuSans.ttf";
  return std::filesystem::exists(own) ? own : std::filesystem::path(NIGHTFALL_FONT_FILE);
}

bool UiSystem::LoadFont(std::string* error) {
  if (!font_) font_ = Font::Load(FontFile(), error);
  return font_ != nullptr;
}

Font* UiSystem::font() {
  // Drawing runs every frame: a font that cannot be read is reported once, not thrown.
  if (!font_ && !fontFailed_) {
    std::string error;
    if (!LoadFont(&error)) {
      fontFailed_ = true;
      app_.log().Error(error);
    }
  }
  return font_.get();
}

void UiSystem::Add(Canvas& c) {
  c.system_ = this;
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void UiSystem::Remove(Canvas& c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
  c.system_ = nullptr;
}

void UiSystem::ForEachGraphic(const std::function<void(Graphic&, const Rect&)>& visit) const {
  std::vector<Canvas*> order = canvases_;
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  std::function<void(Transform&, Rect)> walk = [&](Transform& t, Rect clip) {
    GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) visit(*g, clip);
    if (auto* m = o.GetComponent<Mask>(); m && m->isActiveAndEnabled()) {
      if (auto* r = o.GetComponent<RectTransform>()) {
        const Rect own = r->screenRect();
        const Vec2 lo = glm::max(clip.min, own.min), hi = glm::min(clip.max(), own.max());
        clip = {lo, glm::max(hi - lo, Vec2(0, 0))};
      }
    }
    for (size_t i = 0; i < t.children().size(); ++i)
      walk(*t.children()[i], clip);
  };
  const Rect everything{{-1e9f, -1e9f}, {2e9f, 2e9f}};
  for (Canvas* c : order)
    walk(c->transform(), everything);
}

void PortraitLayout::MirrorX() {
  MirrorPlace(anchorMin, anchorMax, pivot, anchoredPosition);
  if (inPortrait_) MirrorPlace(own_.anchorMin, own_.anchorMax, own_.pivot, own_.anchoredPosition);
}

PortraitLayout::Place PortraitLayout::Of(const RectTransform& r) {
  return {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta};
}

void PortraitLayout::Put(RectTransform& r, const Place& p) {
  r.anchorMin = p.anchorMin;
  r.anchorMax = p.anchorMax;
  r.pivot = p.pivot;
  r.anchoredPosition = p.anchoredPosition;
  r.sizeDelta = p.sizeDelta;
}

void PortraitLayout::Apply(bool portrait) {
  if (portrait == inPortrait_) return;
  RectTransform* r = GetComponent<RectTransform>();
  if (!r) return;
  if (portrait) {
    own_ = Of(*r);
    Put(*r, {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta});
  } else {
    Put(*r, own_);
  }
  inPortrait_ = portrait;
}

// Switched off, the element goes back to its own place.
void PortraitLayout::OnDisable() {
  Apply(false);
}

void PortraitLayout::Describe(TypeBuilder<PortraitLayout>& b) {
  NF_FIELD(b, anchorMin);
  NF_FIELD(b, anchorMax);
  NF_FIELD(b, pivot);
  NF_FIELD(b, anchoredPosition);
  NF_FIELD(b, sizeDelta);
  NF_INTERNAL(b, inPortrait_);
  NF_INTERNAL(b, own_);
}

void UiSystem::Layout() {
  for (Canvas* c : canvases_) {
    const Rect area = c->rect();
    const bool portrait = area.size.y > area.size.x;
    std::function<void(Transform&)> walk = [&](Transform& t) {
      if (!t.gameObject().activeInHierarchy()) return;
      if (auto* p = t.gameObject().GetComponent<PortraitLayout>(); p && p->isActiveAndEnabled())
        p->Apply(portrait);
      // Parents first: a list inside a list takes its place before it arranges its own.
      if (auto* g = t.gameObject().GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled())
        g->Arrange();
      for (Transform* child : t.children())
        walk(*child);
    };
    walk(c->transform());
  }
}

Graphic* UiSystem::HitTest(const Vec2& screen) const {
  Graphic* hit = nullptr;
  // The last drawn is on top: keep the last match.
  ForEachGraphic([&](Graphic& g, const Rect& clip) {
    if (!g.raycastTarget || !clip.Contains(screen)) return;
    if (RectTransform* r = g.rectTransform(); r && r->screenRect().Contains(screen)) hit = &g;
  });
  return hit;
}

bool UiSystem::IsPointerOverGameObject(int pointerId) const {
  const Input* input = app_.system<Input>();
  if (!input) return false;
  if (pointerId < 0) return HitTest(input->mousePosition()) != nullptr;
  for (const Touch& t : input->touches())
    if (t.fingerId == pointerId) return HitTest(t.position) != nullptr;
  return false;
}

UiSystem::Pointer* UiSystem::FindPointer(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

bool UiSystem::StillHolds(const Pointer& p) {
  const Component* c = p.handler.get();
  if (!c || !c->isActiveAndEnabled()) return false;
  if (const auto* s = dynamic_cast<const Selectable*>(c); s && !s->interactable) return false;
  const Graphic* g = p.target.get();
  if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) return false;
  const RectTransform* r = g->rectTransform();
  const Canvas* canvas = r ? r->canvas() : nullptr;
  return canvas && canvas->isActiveAndEnabled();
}

void UiSystem::EndPress(int pointerId) {
  Pointer* p = FindPointer(pointerId);
  if (!p) return;
  Component* c = p->handler.get();
  const PointerEvent e{pointerId, p->lastPosition, p->pressPosition, {0, 0}, true};
  // Forgotten before the handler runs: what it does (hide more) cannot end the press twice.
  p->handler = nullptr;
  p->target = nullptr;
  if (auto* handler = dynamic_cast<PointerHandler*>(c)) handler->OnPointerUp(e);
}

void UiSystem::EndStalePresses() {
  // By id: an ending press runs the element's handlers, which may press or release others.
  std::vector<int> stale;
  for (const Pointer& p : pointers_)
    if (p.handler.id() != ObjectId{} && !StillHolds(p)) stale.push_back(p.id);
  for (int id : stale)
    EndPress(id);
}

void UiSystem::ComponentDisabled(Component&) {
  // Whatever goes (the handler, its graphic, an ancestor, the canvas) shows in StillHolds;
  // with no press held, as in most frames, there is nothing to look at.
  if (!pointers_.empty()) EndStalePresses();
}

void UiSystem::SceneUnloading(Scene&) {
  for (Pointer& p : pointers_) {
    p.handler = nullptr;
    p.target = nullptr;
  }
}

void UiSystem::Press(int pointerId, const Vec2& screen) {
  if (FindPointer(pointerId)) Release(pointerId, screen);
  Graphic* hit = HitTest(screen);
  GameObject* object = hit ? &hit->gameObject() : nullptr;
  // The selection moves before any handler runs, so a click handler can read it.
  Selectable* selectable = SelectableOf(object);
  selected_ = selectable ? &selectable->gameObject() : nullptr;
  Component* handler = HandlerOf(object);
  // The picture that makes the element pressable: its own when it catches the pointer, or else
  // the one pressed.
  Graphic* own = handler ? handler->GetComponent<Graphic>() : nullptr;
  if (own && !(own->isActiveAndEnabled() && own->raycastTarget)) own = nullptr;
  pointers_.push_back({pointerId, handler, handler ? (own ? own : hit) : nullptr, screen, screen});
  if (handler)
    dynamic_cast<PointerHandler*>(handler)->OnPointerDown({pointerId, screen, screen, {0, 0}});
}

void UiSystem::Drag(int pointerId, const Vec2& screen) {
  Pointer* p = FindPointer(pointerId);
  if (!p) return;
  const PointerEvent e{pointerId, screen, p->pressPosition, screen - p->lastPosition};
  p->lastPosition = screen;
  if (!StillHolds(*p)) {
    EndPress(pointerId);
    return;
  }
  dynamic_cast<PointerHandler*>(p->handler.get())->OnDrag(e);
}

void UiSystem::Release(int pointerId, const Vec2& screen) {
  Pointer* p = FindPointer(pointerId);
  if (!p) return;
  if (!StillHolds(*p)) EndPress(pointerId);
  p = FindPointer(pointerId);
  if (!p) return;
  const Pointer taken = *p;
  pointers_.erase(pointers_.begin() + (p - pointers_.data()));
  Component* c = taken.handler.get();
  if (!c) return;
  auto* handler = dynamic_cast<PointerHandler*>(c);
  const PointerEvent e{pointerId, screen, taken.pressPosition, screen - taken.lastPosition};
  handler->OnPointerUp(e);
  // A click when the pointer comes up over the element that took the press.
  Graphic* hit = HitTest(screen);
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &c->gameObject()) {
      if (c->isActiveAndEnabled()) handler->OnPointerClick(e);
      break;
    }
  }
}

void UiSystem::BeginFrame() {
  Layout();
  // Switches the engine cannot hear (interactable, raycastTarget) are read before new input.
  EndStalePresses();
  const Input* input = app_.system<Input>();
  if (!input) return;
  if (input->GetMouseButtonDown(0)) Press(-1, input->mousePosition());
  if (input->GetMouseButton(0)) {
    if (Pointer* p = FindPointer(-1); p && p->lastPosition != input->mousePosition())
      Drag(-1, input->mousePosition());
  }
  if (input->GetMouseButtonUp(0)) Release(-1, input->mousePosition());
  // By value: a handler may load a scene or change the input.
  const std::vector<Touch> touches = input->touches();
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began:
        Press(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        Drag(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        Release(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
}

void UiSystem::AddToFrame(DrawList& frame) {
  if (canvases_.empty()) return;
  Layout();
  ForEachGraphic([&](Graphic& g, const Rect& clip) { g.Build(frame, *this, clip); });
}

void RegisterUiTypes(TypeRegistry& types) {
  types.Register<RectTransform>();
  types.Register<Canvas>();
  types.Register<Image>();
  types.Register<Text>();
  types.Register<Selectable>();
  types.Register<Button>();
  types.Register<HoldButton>();
  types.Register<LayoutGroup>();
  types.Register<PortraitLayout>();
  types.Register<Mask>();
  types.Register<SafeArea>();
  types.Register<FixedJoystick>();
  types.Register<PagedScrollView>();
}

}  // namespace nf
