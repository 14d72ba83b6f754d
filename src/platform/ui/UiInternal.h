#pragma once
// Helpers the interface's types share among themselves; not part of the service's public face.

#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

#include <vector>

namespace nf {

/// Across the parent's vertical middle: the anchors and the pivot turn about 0.5, the offset
/// from them changes sign; the size stays.
void MirrorPlace(Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot, Vec2& anchoredPosition);
/// Horizontal and vertical placement of content of `size` inside `box` by an alignment.
Vec2 Align(TextAnchor a, const Rect& box, const Vec2& size);
/// Calls handlers bound in data, reporting the ones that fail under the element's name.
void InvokeAll(const Component& owner, const std::vector<BoundCall>& calls);

}  // namespace nf
