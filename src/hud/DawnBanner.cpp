/*
 * Compares the game state's night count with the last one told of, and on a rise writes the text
 * and starts a countdown in game time. Start takes over the current count first, so nights already
 * survived are not announced.
 */
#include "hud/DawnBanner.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <string>

namespace nf {

void DawnBanner::Describe(TypeBuilder<DawnBanner>& b) {
  NF_FIELD(b, banner).Required();
  NF_FIELD(b, bannerText).Required();
  NF_FIELD(b, showTime);
  NF_STATE(b, gameLogic);
  NF_STATE(b, toldNights);
  NF_STATE(b, remaining);
}

void DawnBanner::Start() {
  if (GameObject* logic = FindWithTag(vocab::kTagGameLogic))
    gameLogic = logic->GetComponent<GameLogic>();
  if (GameLogic* logic = gameLogic.get()) toldNights = logic->night;
  if (GameObject* b = banner.get()) b->SetActive(false);
}

void DawnBanner::Update() {
  const GameLogic* logic = gameLogic.get();
  if (!logic) return;
  // A new run starts again from no nights.
  if (logic->night < toldNights) toldNights = logic->night;
  if (logic->night > toldNights) {
    toldNights = logic->night;
    // A time that is not finite counts as 0 and leaves the banner hidden; an infinite one would
    // never count down.
    remaining = std::isfinite(showTime) ? showTime : 0;
    if (Text* t = bannerText.get())
      t->text = std::string(vocab::kNightSurvivedPrefix) + std::to_string(toldNights) +
                std::string(vocab::kNightSurvivedSuffix);
    // A second night survived while the banner is up starts its time afresh.
    if (GameObject* b = banner.get()) b->SetActive(remaining > 0);
    return;
  }
  if (remaining <= 0) return;
  remaining -= time().deltaTime();
  if (remaining <= 0)
    if (GameObject* b = banner.get()) b->SetActive(false);
}

}  // namespace nf
