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
/// A zombie came into the night (it was spawned or placed, or shown again): who shows how many
/// there are keeps the count by these instead of searching the scene each frame.
struct ZombieArrived {};
/// A zombie fell (its death began); it lies there a little before it goes.
struct ZombieFell {};
/// A zombie left the scene or was hidden; `fallen` says whether it had fallen first.
struct ZombieGone {
  bool fallen = false;
};
/// The money changed by `change` (negative when spent) to `money`.
struct MoneyChanged {
  int32_t money = 0;
  int32_t change = 0;
};
/// The shop window was opened.
struct ShopOpened {};
/// One building of catalogue kind `kind` was bought in the shop.
struct BuildingBought {
  int32_t kind = 0;
};
/// One building of catalogue kind `kind` was placed on the grid.
struct BuildingPlaced {
  int32_t kind = 0;
};
/// The survivor picked up something lying on the ground: coins, a box of ammunition or
/// grenades, a health box or a fuel canister.
struct PickupTaken {};
/// The survivor's health changed (a hit, a bleed, a health box, the reset at nightfall).
struct SurvivorHealthChanged {
  float health = 0;
  float full = 100;
};
/// The survivor fell: the run is over, nothing more spawns.
struct RunOver {};
/// The game-over panel shows: the run's buildings are gone, its stock is emptied. `score` is
/// the run's score in its mode's measure (nights survived, or kills in the long night) and
/// `previousBest` the map's stored best in that mode before this run, so that a listener can
/// tell a new best without knowing how the bests are kept.
struct RunReset {
  int32_t score = 0;
  int32_t previousBest = 0;
};
/// The map was swept between nights; `ammoBoxes` boxes lying about went with it.
struct MapSwept {
  int32_t ammoBoxes = 0;
};

}  // namespace nf
