/*
 * Turns an image's settings into textured triangles for the frame. Build takes the first drawing
 * path that fits: a filled image is drawn and returns early, so corner radius, border and rotation
 * do nothing for it; then come rounded colour, nine slices, a turned picture and, last, a plain
 * quad. A rounded or sliced image therefore ignores its rotation.
 */
#include "platform/ui/Image.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Painter.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// A white disc with a soft rim: nine-sliced, it gives rounded rectangles of any size.
std::shared_ptr<const Texture> RoundedCorner() {
  // Made on the first call and shared from then on: Painter::Emit joins batches by texture
  // pointer, so consecutive rounded images can share one.
  static const auto texture = [] {
    constexpr int n = 64;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - n / 2.0f;
        const float dy = static_cast<float>(y) + 0.5f - n / 2.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Alpha falls from 1 to 0 over the last pixel before radius 32: a distance of 31.25 gives
        // 0.75, stored as 191.
        px[(y * n + x) * 4 + 3] = static_cast<uint8_t>(std::clamp(n / 2.0f - d, 0.0f, 1.0f) * 255);
      }
    }
    return std::make_shared<const Texture>(n, n, std::move(px), "(rounded corner)");
  }();
  return texture;
}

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
      paint.Quad(sprite, r.min, {r.min.x + r.size.x * f, r.max().y}, {0, 0}, {f, 1}, color);
    } else if (fillMethod == FillMethod::Vertical) {
      // Screen y runs up while v runs down, so the bottom part takes the high v: f = 0.25 shows v
      // from 0.75 to 1.
      paint.Quad(sprite, r.min, {r.max().x, r.min.y + r.size.y * f}, {0, 1 - f}, {1, 1}, color);
    } else {
      // A fan from the centre, clockwise from the top, its rim on the ellipse the rectangle
      // holds: the round dial of a cool-down.
      const int steps = std::max(2, static_cast<int>(std::ceil(64 * f)));
      const Vec2 c = r.center(), half = r.size * 0.5f;
      auto rim = [&](float turn) {
        const float a = turn * 2 * kPi;
        return c + Vec2(std::sin(a), std::cos(a)) * half;
      };
      auto uv = [&](const Vec2& p) {
        return Vec2((p.x - r.min.x) / r.size.x, 1 - (p.y - r.min.y) / r.size.y);
      };
      std::vector<UiVertex> v;
      // A full dial takes 64 wedges; a quarter takes 16, each 5.625 degrees wide.
      for (int i = 0; i < steps; ++i) {
        const Vec2 a = rim(f * static_cast<float>(i) / steps),
                   b = rim(f * static_cast<float>(i + 1) / steps);
        v.push_back({c, uv(c), color});
        v.push_back({b, uv(b), color});
        v.push_back({a, uv(a), color});
      }
      paint.Emit(sprite, v.data(), v.size());
    }
    return;
  }
  if (!sprite && cornerRadius > 0) {
    // With a uv border of 0.5 each corner shows a quarter of the disc, and the slices between
    // stretch its opaque middle.
    paint.Sliced(RoundedCorner(), r, cornerRadius * scale, 0.5f, color);
  } else if (sprite && type == ImageType::Sliced && border > 0) {
    paint.Sliced(sprite, r, border * scale, border / static_cast<float>(sprite->width()), color);
  } else if (std::isfinite(rotation) && std::fmod(rotation, 360.0f) != 0) {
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

}  // namespace nf
