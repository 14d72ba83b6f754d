/*
 * Sets the shade's alpha anew each frame from the time since the run ended, and back to 0 whenever
 * the run is on or the panel is up.
 */
#include "hud/DeathDim.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace nf {

void DeathDim::Describe(TypeBuilder<DeathDim>& b) {
  NF_FIELD(b, shade).Required();
  NF_FIELD(b, gameOverPanel).Required();
  NF_FIELD(b, fadeTime);
  NF_FIELD(b, maxAlpha);
  NF_STATE(b, gameLogic);
  NF_STATE(b, elapsed);
}

void DeathDim::Start() {
  if (GameObject* logic = FindWithTag(vocab::kTagGameLogic))
    gameLogic = logic->GetComponent<GameLogic>();
}

void DeathDim::Update() {
  Image* image = shade.get();
  if (!image) return;
  const GameLogic* logic = gameLogic.get();
  const GameObject* panel = gameOverPanel.get();
  const bool dimming = logic && logic->gameOver && !(panel && panel->activeInHierarchy());
  if (!dimming) {
    // Cleared here so that the next run's end darkens from the start again.
    elapsed = 0;
    image->color.a = 0;
    return;
  }
  elapsed += time().deltaTime();
  // A time that is not a positive number darkens at once.
  const float share =
      std::isfinite(fadeTime) && fadeTime > 0 ? std::min(1.0f, elapsed / fadeTime) : 1.0f;
  const float darkest = std::isfinite(maxAlpha) ? std::clamp(maxAlpha, 0.0f, 1.0f) : 0;
  // With the defaults, 0.75 of 1.5 seconds is a share of 0.5 and an alpha of 0.425.
  image->color.a = darkest * share;
}

}  // namespace nf
