#pragma once
// The part of the screen the night's play shows through: the widest rectangle the interface's
// bars, joysticks and buttons leave free. The camera frames the survivor's surroundings inside
// it, and the arrows towards zombies out of sight keep to its edges.

#include "platform/ui/Rect.h"

#include <vector>

namespace nf {

/// The rectangle of largest area inside `screen` that no rectangle of `covered` reaches into
/// (rectangles that only touch it along an edge leave it free). `screen` itself when nothing
/// covers it; a rectangle of no size when `covered` leaves nothing free.
Rect LargestClearRect(const Rect& screen, const std::vector<Rect>& covered);

}  // namespace nf
