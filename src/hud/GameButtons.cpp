/*
 * Passes button clicks on to the behaviours that do the work, and turns the back button and a
 * return from the background into a pause, a resume or a closed window. Start looks the behaviours
 * up once and keeps references; a handler whose reference is empty skips that call. Pausing spans
 * three things outside this class, the time scale, the sound and the camera's movement, so Pause
 * and Continue must change them together. Awake and OnDestroy undo what would otherwise carry over
 * into the next scene.
 */
#include "hud/GameButtons.h"

#include "buildings/BuildAndDemolish.h"
#include "buildings/Shop.h"
#include "character/CameraMovement.h"
#include "character/CharacterShooting.h"
#include "core/Events.h"
#include "core/Fade.h"
#include "core/GameAdManager.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "hud/MoneyGain.h"
#include "hud/SettingsPanel.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <string>

namespace nf {

void GameButtons::Describe(TypeBuilder<GameButtons>& b) {
  NF_FIELD(b, pausePanel);
  NF_FIELD(b, fade);
  NF_STATE(b, gameLogic);
  NF_STATE(b, buildAndDemolish);
  NF_STATE(b, shop);
  NF_STATE(b, adManager);
  NF_STATE(b, cameraMovement);
  NF_STATE(b, characterShooting);
  NF_STATE(b, moneyGain);
  b.Method("PlayNight", &GameButtons::PlayNight);
  b.Method("Quit", &GameButtons::Quit);
  b.Method("Demolish", &GameButtons::Demolish);
  b.Method("ToMenu", &GameButtons::ToMenu);
  b.Method("Again", &GameButtons::Again);
  b.Method("Pause", &GameButtons::Pause);
  b.Method("Continue", &GameButtons::Continue);
  b.Method("CloseNotEnoughtMoney", &GameButtons::CloseNotEnoughtMoney);
  b.Method("Shop", &GameButtons::Shop);
  b.Method("CloseShop", &GameButtons::CloseShop);
  b.Method("MoneyShop", &GameButtons::MoneyShop);
  b.Method("CloseMoneyShop", &GameButtons::CloseMoneyShop);
  b.Method("GetFreeMoney", &GameButtons::GetFreeMoney);
  b.Method("ChangeAmmo", &GameButtons::ChangeAmmo);
}

void GameButtons::Awake() {
  // A map left from the pause window leaves the time scale at 0, and it outlives the scene.
  time().SetTimeScale(1);
  // The sound's pause is lifted along with the time scale, since Pause sets both.
  if (Audio* audio = app().system<Audio>()) audio->PauseGame(false);
  scene().events().Subscribe(*this, &GameButtons::OnMoneyChanged);
}

// Looks GameLogic up itself instead of using gameLogic: the subscription is made in Awake, while
// that reference is filled only in Start.
void GameButtons::OnMoneyChanged(const MoneyChanged& changed) {
  const GameLogic* logic = GetComponent<GameLogic>();
  Text* counter = logic ? logic->moneyText.get() : nullptr;
  // Spending and zero changes float nothing; only a gain does.
  if (!counter || changed.change <= 0) return;
  MoneyGain* gain = moneyGain.get();
  // With payments of 20 and then 30, the first finds no gain and shows 20. The second is offered
  // to that one through Merge, and only when Merge refuses does a new gain of 30 start and take
  // its place in moneyGain.
  if (!gain || !gain->Merge(changed.change)) moneyGain = &MoneyGain::Show(*counter, changed.change);
}

void GameButtons::OnDestroy() {
  if (Audio* audio = app().system<Audio>()) audio->PauseGame(false);
}

void GameButtons::Start() {
  gameLogic = GetComponent<GameLogic>();
  buildAndDemolish = GetComponent<BuildAndDemolish>();
  // The nf:: is needed: inside this class plain Shop names the button handler, not the type.
  shop = GetComponent<nf::Shop>();
  adManager = GetComponent<GameAdManager>();
  if (GameObject* camera = FindWithTag(vocab::kTagMainCamera))
    cameraMovement = camera->GetComponent<CameraMovement>();
  if (GameObject* survivor = FindWithTag(vocab::kTagCharacter))
    characterShooting = survivor->GetComponent<CharacterShooting>();
}

void GameButtons::Update() {
  const Input* input = app().system<Input>();
  if (!input) return;
  // A night must never be running when the player looks at the screen again.
  if (input->cameFromBackground()) {
    // Returning below drops a back press of the same frame, which would otherwise undo this pause
    // at once.
    if (!paused()) Pause();
    return;
  }
  if (!input->backPressed()) return;
  // The settings screen over the pause window goes first; the game stays paused.
  if (SettingsPanel::CloseOpen(*this)) return;
  // One press does one thing: it resumes, closes a single window, or pauses when none was open.
  if (paused())
    Continue();
  else if (!CloseTopWindow())
    Pause();
}

bool GameButtons::CloseTopWindow() {
  // A window that was never assigned counts as closed.
  const auto open = [](const Ref<GameObject>& panel) {
    const GameObject* o = panel.get();
    return o && o->activeSelf();
  };
  BuildAndDemolish* build = buildAndDemolish.get();
  // Asked before the shop is looked up, so the question can be closed on a map without a shop.
  if (build && open(build->demolishQuestion)) {
    build->Keep();
    return true;
  }
  nf::Shop* s = shop.get();
  if (!s) return false;
  // From the top down: the money shop and the not-enough question open over the shop.
  if (open(s->moneyShopPanel)) {
    CloseMoneyShop();
  } else if (open(s->notEnoughtMoneyPanel)) {
    CloseNotEnoughtMoney();
  } else if (open(s->shopPanel)) {
    // Goes through this class's own handler rather than the shop's, because that one also frees
    // the camera.
    CloseShop();
  } else {
    return false;
  }
  return true;
}

// The window itself is the paused flag, so the two cannot disagree; with no window assigned this
// is false.
bool GameButtons::paused() const {
  const GameObject* panel = pausePanel.get();
  return panel && panel->activeSelf();
}

void GameButtons::PlayNight() {
  if (GameLogic* g = gameLogic.get()) g->StartNight();
}

void GameButtons::Quit() {
  app().Quit();
}

void GameButtons::Demolish() {
  if (BuildAndDemolish* b = buildAndDemolish.get()) b->PickDemolish();
}

void GameButtons::ToMenu() {
  LeaveFor(std::string(vocab::kMainMenuScene));
}

void GameButtons::Again() {
  LeaveFor(scene().name());
}

void GameButtons::LeaveFor(const std::string& sceneName) {
  if (Fade* f = fade.get()) {
    f->FadeToLevel(sceneName);
    return;
  }
  // A map without a fader still changes scene, only without the darkening.
  log().Warning(gameObject().name() + ": GameButtons has no fade; \"" + sceneName +
                "\" loads without fading");
  app().LoadScene(sceneName);
}

void GameButtons::Pause() {
  // Checked before anything changes, so a missing window leaves time, sound and camera as they
  // were.
  GameObject* panel = pausePanel.get();
  if (!panel) {
    // Paused with nothing to press, the game could never go on.
    log().Error(gameObject().name() + ": GameButtons has no pausePanel; the game is not paused");
    return;
  }
  FreeCamera(false);
  time().SetTimeScale(0);
  panel->SetActive(true);
  if (Audio* audio = app().system<Audio>()) audio->PauseGame(true);
}

void GameButtons::Continue() {
  FreeCamera(true);
  // Sets the scale to 1 outright; a different scale from before the pause is not restored.
  time().SetTimeScale(1);
  if (GameObject* panel = pausePanel.get()) panel->SetActive(false);
  if (Audio* audio = app().system<Audio>()) audio->PauseGame(false);
}

void GameButtons::CloseNotEnoughtMoney() {
  if (nf::Shop* s = shop.get()) s->CloseNotEnoughtMoney();
}

void GameButtons::Shop() {
  FreeCamera(false);
  if (nf::Shop* s = shop.get()) s->OpenShop();
}

void GameButtons::CloseShop() {
  FreeCamera(true);
  if (nf::Shop* s = shop.get()) s->CloseShop();
}

// The camera is left alone here and in CloseMoneyShop: Shop holds it and CloseShop frees it.
void GameButtons::MoneyShop() {
  CloseNotEnoughtMoney();
  if (nf::Shop* s = shop.get()) s->OpenMoneyShop();
}

void GameButtons::CloseMoneyShop() {
  if (nf::Shop* s = shop.get()) s->CloseMoneyShop();
}

void GameButtons::GetFreeMoney() {
  if (GameAdManager* ads = adManager.get()) ads->ShowRewardMoneyVideoAd();
}

void GameButtons::ChangeAmmo(int idAmmo) {
  if (CharacterShooting* s = characterShooting.get()) s->ChangeAmmo(idAmmo);
}

// Holds are not counted: a single call with true frees the camera however many calls with false
// came before.
void GameButtons::FreeCamera(bool free) {
  if (CameraMovement* c = cameraMovement.get()) c->SetEnabled(free);
}

}  // namespace nf
