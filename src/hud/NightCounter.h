#pragma once
// The top bar's night pill: by day it is captioned "Night" (the nights survived), by night and
// once the run is over "Kills", as the game state counts it; by night the zombies still to fight
// show on a small pill beside it.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameLogic;
class Text;
class WaveSpawner;

class NightCounter : public Behaviour {
 public:
  /// The pill's caption.
  Ref<Text> caption;
  /// The pill beside it, shown by night only (not in the endless night, which has no end).
  Ref<GameObject> left;
  /// Its text: "N left".
  Ref<Text> leftText;
  /// The map's game state, found by its tag.
  Ref<GameLogic> gameLogic;
  /// The map's wave, on the same object as the game state.
  Ref<WaveSpawner> waveSpawner;

  /// Finds the game state and its wave.
  void Start() override;
  /// Shows the caption and the zombies left of the moment.
  void LateUpdate() override;

  static void Describe(TypeBuilder<NightCounter>& b);
};

}  // namespace nf
