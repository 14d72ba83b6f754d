#pragma once
// What the run announces on its scene's event channels (scene().events()): the parts of the
// game that must act when the day or the night begins, a zombie falls, the money changes or
// the run ends subscribe to these, so the run's state names none of them.

#include <cstdint>

namespace nf {

/// A new day is coming: the survived night's light starts to rise (the night button waits).
struct DayComing {};
/// The day has begun: building time, the survivor stands still.
struct DayBegins {};
/// The night button was pressed: building stops, the survivor gets ready.
struct NightBegins {};
/// The night's countdown is over: the zombies and the ammunition start to come.
struct WaveBegins {};
/// A zombie fell; `kills` is the run's count so far.
struct ZombieKilled {
  int32_t kills = 0;
};
/// The money changed by `change` (negative when spent) to `money`.
struct MoneyChanged {
  int32_t money = 0;
  int32_t change = 0;
};
/// The survivor's health changed (a hit, a bleed, a health box, the reset at nightfall).
struct SurvivorHealthChanged {
  float health = 0;
  float full = 100;
};
/// The survivor fell: the run is over, nothing more spawns.
struct RunOver {};
/// The game-over panel shows: the run's buildings are gone, its stock is emptied.
struct RunReset {};
/// The map was swept between nights; `ammoBoxes` boxes lying about went with it.
struct MapSwept {
  int32_t ammoBoxes = 0;
};

}  // namespace nf
