#include "platform/ui/LayoutGroup.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInternal.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace nf {

void LayoutGroup::Arrange() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> items;
  for (Transform* child : transform().children()) {
    GameObject& o = child->gameObject();
    if (!o.activeSelf() || o.isRemoved()) continue;
    if (auto* r = o.GetComponent<RectTransform>()) items.push_back(r);
  }
  const Rect area{{padding[0], padding[3]},
                  self->rect().size - Vec2(padding[0] + padding[1], padding[2] + padding[3])};
  // Controls keep the canvas's touch size: the places follow the sizes they will have, while
  // each keeps its own size to grow from (a larger interface may need no growth).
  Vec2 least{0, 0};
  for (RectTransform* r : items)
    least = glm::max(least, r->MinSize());
  const auto [fitted, fittedColumns] = FitCells(items.size(), area.size, least);
  const Vec2 cell = glm::max(fitted, least);
  std::vector<Vec2> own, sizes;
  for (RectTransform* r : items) {
    own.push_back(kind == Kind::Grid ? fitted : r->sizeDelta);
    sizes.push_back(kind == Kind::Grid ? cell : r->Bounded(r->sizeDelta));
  }
  // Places from the content's top-left, y down.
  std::vector<Vec2> places;
  Vec2 content{0, 0};
  if (kind == Kind::Grid) {
    const int cols =
        fittedColumns > 0
            ? fittedColumns
            : std::max(1, static_cast<int>((area.size.x + spacing.x) / (cell.x + spacing.x)));
    for (size_t i = 0; i < items.size(); ++i) {
      const int c = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
      places.push_back({c * (cell.x + spacing.x), row * (cell.y + spacing.y)});
    }
    const int rows = (static_cast<int>(items.size()) + cols - 1) / cols;
    const int used = std::min(cols, static_cast<int>(items.size()));
    content = {used * cell.x + std::max(0, used - 1) * spacing.x,
               rows * cell.y + std::max(0, rows - 1) * spacing.y};
  } else {
    const bool row = kind == Kind::Horizontal;
    float cursor = 0;
    for (const Vec2& s : sizes) {
      places.push_back(row ? Vec2(cursor, 0) : Vec2(0, cursor));
      cursor += (row ? s.x : s.y) + (row ? spacing.x : spacing.y);
      content = row ? Vec2(cursor - spacing.x, std::max(content.y, s.y))
                    : Vec2(std::max(content.x, s.x), cursor - spacing.y);
    }
  }
  Rect placed = area;
  if (fitContent) {
    // Along each way its anchors do not stretch it, the group takes its content's size.
    const Vec2 padded = content + Vec2(padding[0] + padding[1], padding[2] + padding[3]);
    for (int axis = 0; axis < 2; ++axis) {
      if (self->anchorMin[axis] != self->anchorMax[axis]) continue;
      self->sizeDelta[axis] = padded[axis];
      placed.size[axis] = content[axis];
    }
  }
  // The block of children sits in the padded area by the alignment.
  const Vec2 origin = Align(childAlignment, placed, content);
  const float top = origin.y + content.y;
  for (size_t i = 0; i < items.size(); ++i) {
    RectTransform& r = *items[i];
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 1};
    r.sizeDelta = own[i];
    r.anchoredPosition = {origin.x + places[i].x, top - places[i].y};
  }
}

std::pair<Vec2, int> LayoutGroup::FitCells(size_t count, const Vec2& area,
                                           const Vec2& least) const {
  if (kind != Kind::Grid || !shrinkToFit || count == 0 || cellSize.x <= 0 || cellSize.y <= 0)
    return {cellSize, columns};
  const int n = static_cast<int>(count);
  // Past the children's least sizes the cells stop shrinking: the rows may run past the area.
  const Vec2 floor = glm::min(least / cellSize, Vec2(1, 1));
  const RectTransform* self = GetComponent<RectTransform>();
  const bool growsDown = fitContent && self && self->anchorMin.y == self->anchorMax.y;
  Vec2 best{0, 0};
  float bestScore = -1;
  int bestColumns = 1;
  for (int cols = columns > 0 ? columns : 1; cols <= (columns > 0 ? columns : n); ++cols) {
    const int rows = (n + cols - 1) / cols;
    const float across = (area.x - static_cast<float>(cols - 1) * spacing.x) / (cols * cellSize.x);
    // A grid that takes its content's height has room for any rows, but each costs some.
    const float down =
        growsDown ? 1 : (area.y - static_cast<float>(rows - 1) * spacing.y) / (rows * cellSize.y);
    Vec2 k = glm::min(Vec2(across, down), Vec2(1, 1));
    if (keepCellShape) k = Vec2(std::min(k.x, k.y));
    k = glm::max(k, keepCellShape ? Vec2(std::max(floor.x, floor.y)) : floor);
    // Largest cells that fit; failing that, rows that fit across and run least past the top
    // or bottom; on a tie the wider arrangement, as rows read better than a tall column.
    const float tall = static_cast<float>(rows) * (cellSize.y * k.y + spacing.y) - spacing.y;
    const float over = area.y > 0 && !growsDown ? std::max(0.0f, tall - area.y) / area.y : 0;
    const float score = std::min(k.x, k.y) + (k.x <= across + 1e-4f ? 10.0f : 0.0f) +
                        (k.y <= down + 1e-4f ? 5.0f : -over) -
                        (growsDown ? 0.15f * static_cast<float>(rows) : 0.0f);
    if (score >= bestScore - 1e-4f) {
      best = k;
      bestScore = score;
      bestColumns = cols;
    }
  }
  return {cellSize * best, bestColumns};
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& b) {
  NF_FIELD(b, kind);
  NF_FIELD(b, padding);
  NF_FIELD(b, spacing);
  NF_FIELD(b, cellSize);
  NF_FIELD(b, columns);
  NF_FIELD(b, shrinkToFit);
  NF_FIELD(b, keepCellShape);
  NF_FIELD(b, fitContent);
  NF_FIELD(b, childAlignment);
}

}  // namespace nf
