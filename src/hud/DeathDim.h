#pragma once
// The survivor's last seconds: once the run is over the screen darkens little by little until
// the game-over panel comes up over it.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameLogic;
class Image;

class DeathDim : public Behaviour {
 public:
  /// The full-screen shade, transparent while the survivor lives.
  Ref<Image> shade;
  /// The game-over panel; the shade goes once it shows (it has its own backdrop).
  Ref<GameObject> gameOverPanel;
  /// Seconds from the end of the run to the darkest shade.
  float fadeTime = 1.5f;
  /// The shade's darkest alpha.
  float maxAlpha = 0.85f;
  /// The map's game state, found by its tag.
  Ref<GameLogic> gameLogic;
  /// Seconds since the run ended.
  float elapsed = 0;

  /// Finds the game state.
  void Start() override;
  /// Darkens the shade while the run is over and the panel not yet shown.
  void Update() override;

  static void Describe(TypeBuilder<DeathDim>& b);
};

}  // namespace nf
