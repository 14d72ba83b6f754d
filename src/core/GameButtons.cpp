#include "core/GameButtons.h"

#include "core/GameLogic.h"
#include "platform/scene/GameObject.h"

namespace nf {

void GameButtons::Describe(TypeBuilder<GameButtons>& b) {
  b.Method("PlayNight", &GameButtons::PlayNight);
  NF_INTERNAL(b, gameLogic_);
}

void GameButtons::Start() {
  gameLogic_ = GetComponent<GameLogic>();
}

void GameButtons::PlayNight() {
  if (GameLogic* g = gameLogic_.get()) g->StartNight();
}

}  // namespace nf
