/*
 * Turns the game state and the wave, both looked up once in Start, into a caption and a zombie
 * count each frame. No earlier reading is kept, so a change of phase or mode shows at the next
 * LateUpdate.
 */
#include "hud/NightCounter.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "enemies/WaveSpawner.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"

#include <string>

namespace nf {

void NightCounter::Describe(TypeBuilder<NightCounter>& b) {
  NF_FIELD(b, caption).Required();
  NF_FIELD(b, left).Required();
  NF_FIELD(b, leftText).Required();
  NF_STATE(b, gameLogic);
  NF_STATE(b, waveSpawner);
}

void NightCounter::Start() {
  if (GameObject* logic = FindWithTag(vocab::kTagGameLogic)) {
    gameLogic = logic->GetComponent<GameLogic>();
    waveSpawner = logic->GetComponent<WaveSpawner>();
  }
}

void NightCounter::LateUpdate() {
  const GameLogic* logic = gameLogic.get();
  const bool night = logic && logic->IsNight();
  // The caption names what the game state's pill number is, by the same rule.
  const bool kills = logic && logic->TallyIsKills();
  // Without a game state both flags are false: the caption reads as nights and the pill is hidden.
  if (Text* c = caption.get())
    c->text = std::string(kills ? vocab::kCaptionKills : vocab::kCaptionNights);
  WaveSpawner* wave = waveSpawner.get();
  // True only with a wave, so past the early return the wave needs no second null test.
  const bool counted = night && wave && settings().GetInt(vocab::kModType) != vocab::kModeLongNight;
  if (GameObject* pill = left.get()) pill->SetActive(counted);
  if (!counted) return;
  if (Text* t = leftText.get())
    t->text = std::to_string(wave->ZombiesLeft()) + std::string(vocab::kZombiesLeftSuffix);
}

}  // namespace nf
