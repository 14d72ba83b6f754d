/*
 * Mirrors and aligns rectangles by plain arithmetic, and runs handler lists, logging a failed call
 * and going on to the next.
 */
#include "platform/ui/UiInternal.h"

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace nf {

void MirrorPlace(Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot, Vec2& anchoredPosition) {
  // Saved because the next line overwrites it; swapping the edges keeps min below max: 0.1 to 0.3
  // becomes 0.7 to 0.9.
  const float left = anchorMin.x;
  anchorMin.x = 1 - anchorMax.x;
  anchorMax.x = 1 - left;
  pivot.x = 1 - pivot.x;
  anchoredPosition.x = -anchoredPosition.x;
}

Vec2 Align(TextAnchor a, const Rect& box, const Vec2& size) {
  // Value 5 gives column 2, row 1: right edge, middle height; row 0 is the top.
  const int column = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
  const float x = box.min.x + (box.size.x - size.x) * 0.5f * static_cast<float>(column);
  const float y = box.min.y + (box.size.y - size.y) * (1 - 0.5f * static_cast<float>(row));
  return {x, y};
}

void InvokeAll(const Component& owner, const std::vector<BoundCall>& calls) {
  // A copy: a handler may change the list.
  const std::vector<BoundCall> bound = calls;
  // The owner is read again for each call, so it must outlive the handlers.
  for (const BoundCall& call : bound) {
    std::string error;
    if (!call.Invoke(&error, &owner.scene()))
      owner.log().Error("button \"" + owner.gameObject().name() + "\": " + error);
  }
}

}  // namespace nf
