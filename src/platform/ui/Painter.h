#pragma once
// The interface's triangle writer: quads, turned pictures and nine slices, cut to a mask's clip,
// added to a frame's user-interface batches. Images and texts paint through it.

#include "platform/math/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"
#include "platform/ui/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nf {

// Adds triangles to the frame, joining the last batch when the picture is the same.
struct Painter {
  DrawList& frame;
  Rect clip;
  void Emit(const std::shared_ptr<const Texture>& texture, const UiVertex* v, size_t count) {
    if (frame.uiBatches.empty() || frame.uiBatches.back().texture != texture)
      frame.uiBatches.push_back({texture, static_cast<uint32_t>(frame.uiVertices.size()), 0});
    frame.uiVertices.insert(frame.uiVertices.end(), v, v + count);
    frame.uiBatches.back().count += static_cast<uint32_t>(count);
  }
  void Quad(const std::shared_ptr<const Texture>& texture, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
            const Color& c) {
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    // Clipped to the mask, the picture cut in step (v runs down the screen).
    const Vec2 cutLo = glm::max(lo, clip.min), cutHi = glm::min(hi, clip.max());
    if (cutHi.x <= cutLo.x || cutHi.y <= cutLo.y) return;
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
    for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
      const Vec2 p = corner * half;
      poly.push_back({centre + Vec2(p.x * cs - p.y * sn, p.x * sn + p.y * cs),
                      {(corner.x + 1) * 0.5f, (1 - corner.y) * 0.5f},
                      c});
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
    for (const auto& side : sides) {
      auto inside = [&](const UiVertex& v) {
        return side.below ? v.position[side.axis] <= side.bound
                          : v.position[side.axis] >= side.bound;
      };
      std::vector<UiVertex> kept;
      for (size_t i = 0; i < poly.size(); ++i) {
        const UiVertex& from = poly[i];
        const UiVertex& to = poly[(i + 1) % poly.size()];
        if (inside(from)) kept.push_back(from);
        if (inside(from) != inside(to)) {
          const float t = (side.bound - from.position[side.axis]) /
                          (to.position[side.axis] - from.position[side.axis]);
          kept.push_back({from.position + (to.position - from.position) * t,
                          from.uv + (to.uv - from.uv) * t, c});
        }
      }
      poly = std::move(kept);
      if (poly.size() < 3) return;
    }
    std::vector<UiVertex> triangles;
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

}  // namespace nf
