#pragma once
// The hash of what defines a run of a map at a moment: the game's counters, the survivor, every
// zombie, every building and pickup on the ground, the stored settings (the money, the stock of
// buildings, the best scores) and where the random generator stands. Two runs of the same
// program from the same seed and input agree on it; any difference in play changes it.

#include <cstdint>

namespace nf {

class Application;

/// The game state's hash. Positions and health are rounded to a thousandth; what has no order
/// of its own (the zombies, the buildings) is hashed as a sorted set. Outside a map scene (no
/// game logic), the scene's name, the settings and the generator only.
uint64_t HashGameState(Application& app);

}  // namespace nf
