#pragma once
// Arrows towards the zombies out of sight by night: each arrow stands for the nearest zombie of
// a direction, sits on the edge of the screen's clear part (what the interface's bars and
// controls leave free, as the camera measures it) that direction meets, inset from it, and is
// turned to point the way. Out of sight is off the screen or under the interface: a zombie of
// which some part shows in the open has no arrow, one wholly behind the counters has one, and
// by day no zombie has.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include "platform/ui/Rect.h"

#include <array>
#include <vector>

namespace nf {

class Camera;
class GameLogic;
class Image;

class ThreatArrows : public Behaviour {
 public:
  /// The arrows to place, each a picture pointing right when unturned, on a panel covering the
  /// whole screen; as many directions show at once as there are arrows.
  std::vector<Ref<Image>> arrows;
  /// How far in from each edge of the clear part an arrow's centre sits, in canvas units: left,
  /// right, top, bottom; at least half an arrow's diagonal keeps it off the controls.
  std::array<float, 4> insets{36, 36, 36, 36};
  /// Zombies closer in direction than this many degrees, seen from the screen's centre, share
  /// one arrow.
  float clusterAngle = 35;
  /// The point of a zombie the arrows look for, this high above its feet (its middle; twice
  /// that is its head).
  float aimHeight = 0.9f;
  /// How far from its middle a zombie's body reaches sideways, in world units.
  float bodyRadius = 0.35f;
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
  /// The screen without the notch, and the part of it (pixels) along whose edges the arrows
  /// sit: the camera's clear part, or that whole screen.
  struct Sight {
    Rect screen;
    Rect clear;
    /// The interface's pieces over the view, as the camera measured them; none without one.
    const std::vector<Rect>* covered = nullptr;
  };
  /// What the camera lets the player see now.
  Sight SightOf(const Camera& camera) const;

  static void Describe(TypeBuilder<ThreatArrows>& b);

 private:
  /// Hides every arrow from the `from`th on.
  void HideFrom(size_t from);
};

}  // namespace nf
