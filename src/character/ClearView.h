#pragma once
// The parts of the screen the night's play shows through: the rectangles the interface's bars,
// joysticks and buttons leave free. The camera frames the survivor's surroundings inside the one
// that suits it best, and the arrows towards zombies out of sight keep to that one's edges.

#include "platform/ui/Rect.h"

#include <vector>

namespace nf {

/// Every rectangle inside `screen` that no rectangle of `covered` reaches into (touching along
/// an edge leaves it free) and that cannot grow on any side without doing so or leaving the
/// screen: `screen` alone when nothing covers it, none when `covered` leaves nothing free.
std::vector<Rect> ClearRects(const Rect& screen, const std::vector<Rect>& covered);

}  // namespace nf
