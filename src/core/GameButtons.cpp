/*
 * Passes button clicks on to the run's state and the survivor's gun, both looked up once in Start;
 * a click that finds its target missing does nothing.
 */
#include "core/GameButtons.h"

#include "character/CharacterShooting.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"

namespace nf {

void GameButtons::Describe(TypeBuilder<GameButtons>& b) {
  b.Method("PlayNight", &GameButtons::PlayNight);
  b.Method("ChangeAmmo", &GameButtons::ChangeAmmo);
  NF_INTERNAL(b, gameLogic_);
  NF_INTERNAL(b, characterShooting_);
}

void GameButtons::Start() {
  gameLogic_ = GetComponent<GameLogic>();
  if (GameObject* survivor = FindWithTag(vocab::kTagCharacter))
    characterShooting_ = survivor->GetComponent<CharacterShooting>();
}

void GameButtons::PlayNight() {
  // StartNight itself refuses a press outside building time, so a second tap starts no second
  // night.
  if (GameLogic* g = gameLogic_.get()) g->StartNight();
}

void GameButtons::ChangeAmmo(int idAmmo) {
  if (CharacterShooting* s = characterShooting_.get()) s->ChangeAmmo(idAmmo);
}

}  // namespace nf
