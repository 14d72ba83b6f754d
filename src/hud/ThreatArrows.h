#pragma once
// Arrows at the screen's edge towards the zombies out of sight by night: each arrow stands for
// the nearest zombie of a direction, sits on the edge that direction meets, inset from it, and
// is turned to point the way. Zombies on screen, and every zombie by day, have none.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <array>
#include <vector>

namespace nf {

class GameLogic;
class Image;

class ThreatArrows : public Behaviour {
 public:
  /// The arrows to place, each a picture pointing right when unturned, on a panel covering the
  /// whole screen; as many directions show at once as there are arrows.
  std::vector<Ref<Image>> arrows;
  /// How far in from each edge of the screen an arrow's centre sits, in canvas units: left,
  /// right, top, bottom (the top holds the counters).
  std::array<float, 4> insets{48, 48, 110, 48};
  /// Zombies closer in direction than this many degrees, seen from the screen's centre, share
  /// one arrow.
  float clusterAngle = 35;
  /// The point of a zombie the arrows look for, this high above its feet.
  float aimHeight = 0.9f;
  /// The map's game state, found by its tag.
  Ref<GameLogic> gameLogic;
  /// The survivor, found by its tag: the nearest zombies to it take the arrows first.
  Ref<Transform> survivor;
  /// How many arrows show now.
  int32_t shown = 0;

  /// Finds the game state and the survivor.
  void Start() override;
  /// Places the arrows for the zombies of the moment, after the camera has moved.
  void LateUpdate() override;

  static void Describe(TypeBuilder<ThreatArrows>& b);

 private:
  /// Hides every arrow from the `from`th on.
  void HideFrom(size_t from);
};

}  // namespace nf
