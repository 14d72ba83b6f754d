#include "core/GameLogic.h"

#include "core/Charge.h"
#include "core/Events.h"
#include "core/Vocabulary.h"
#include "platform/app/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/replay/Replay.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <string>
#include <vector>

namespace nf {

namespace {

// The scene's references are checked when it loads, but an object can be removed later (a label
// destroyed by a script): the game goes on without it.
void Show(const Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.get()) g->SetActive(shown);
}
void ShowChild(const Ref<GameObject>& o, int index, bool shown) {
  if (GameObject* g = o.get())
    if (Transform* c = g->transform().GetChild(index)) c->gameObject().SetActive(shown);
}
void Write(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->text = text;
}

}  // namespace

void GameLogic::Describe(TypeBuilder<GameLogic>& b) {
  NF_FIELD(b, statusMode);
  NF_FIELD(b, mapGrid).Required();
  NF_FIELD(b, money);
  NF_FIELD(b, night);
  NF_FIELD(b, dayLight).Required();
  NF_FIELD(b, nightLight).Required();
  NF_FIELD(b, fogOfWar).Required();
  NF_FIELD(b, maxFog);
  NF_FIELD(b, minFog);
  NF_FIELD(b, gamePanel).Required();
  NF_FIELD(b, buildingListPanel).Required();
  NF_FIELD(b, joystick);
  NF_FIELD(b, moneyText).Required();
  NF_FIELD(b, fuelText).Required();
  NF_FIELD(b, nightText).Required();
  NF_FIELD(b, popUpText).Required();
  NF_FIELD(b, gameOverPanel).Required();
  NF_FIELD(b, currentNights).Required();
  NF_FIELD(b, bestNights).Required();
  NF_FIELD(b, minMoney);
  NF_FIELD(b, maxMoney);
  NF_FIELD(b, killedZombies);
  NF_STATE(b, dayStarting);
  NF_STATE(b, gameOver);
  NF_FIELD(b, moneyCountTime);
  NF_STATE(b, dawn);
  NF_STATE(b, gridAlpha);
  NF_INTERNAL(b, lightChange_);
  b.Method("StartGame", &GameLogic::StartGame);
  b.Method("StartNight", &GameLogic::StartNight);
  b.Method("StartDay", &GameLogic::StartDay);
  b.Method("NightSurvived", &GameLogic::NightSurvived);
  b.Method("GameOver", &GameLogic::GameOver);
  b.Method("GetMoney", &GameLogic::GetMoney);
  b.Method("GetFuel", &GameLogic::GetFuel);
  b.Method("ZombieCounter", &GameLogic::ZombieCounter);
}

void GameLogic::Start() {
  if (settings().GetInt(vocab::kModType) == vocab::kModeLongNight) {
    ShowChild(gamePanel, 0, false);
    ShowChild(gamePanel, 1, true);
  }
  Show(gamePanel, false);
  StartGame();
}

void GameLogic::StartGame() {
  money = settings().GetInt(vocab::kMoney);
  Write(moneyText, std::to_string(money));
  Write(fuelText, std::to_string(settings().GetInt(vocab::kFuelCanister)));
  night = 0;
  StartDay();
  ShowTally();
}

void GameLogic::StartDay() {
  // A run that has ended sees no more days, even when its last zombie falls after the survivor.
  if (gameOver) return;
  dayStarting = true;
  scene().events().Publish(DayComing{});
  StartRoutine(DayLight(0, 1, 1.5f, true));
  StartRoutine(FogOfWar(minFog, maxFog, 1.5f));
}

void GameLogic::NightSurvived() {
  if (gameOver) return;
  night = SaturatingAdd(night, 1);
  dawn = true;
  StartDay();
  // The night is over from dawn on: the pill shows the nights again.
  ShowTally();
  // A recorded run keeps the state of every dawn; a replay checks it.
  if (Replay* replay = app().system<Replay>()) replay->Mark(vocab::kMarkDawn);
}

Routine GameLogic::DayLight(float a, float b, float duration, bool isDay) {
  const uint32_t mine = ++lightChange_;
  // The grid comes in from nothing with the day's light, and goes out with it at nightfall;
  // only its picture lingers: from the tap until the day begins nothing lands on it.
  if (isDay) Show(mapGrid, true);
  SolidGrid(false);
  TintGrid(isDay ? 0 : 1);
  float counter = 0;
  while (counter < duration) {
    counter += time().deltaTime();
    const float share = Clamp01(counter / duration);
    if (Light* l = dayLight.get()) l->intensity = Lerp(a, b, counter / duration);
    if (mine == lightChange_) TintGrid(isDay ? share : 1 - share);
    co_await NextFrame{};
  }
  if (isDay) {
    StartingDay();
  } else if (mine == lightChange_) {
    Show(mapGrid, false);
    // Whole again for the next time it shows.
    TintGrid(1);
  }
}

void GameLogic::SolidGrid(bool solid) {
  GameObject* grid = mapGrid.get();
  if (!grid) return;
  std::vector<Collider*> colliders;
  grid->GetComponents(colliders);
  for (Collider* c : colliders)
    c->SetEnabled(solid);
}

void GameLogic::TintGrid(float alpha) {
  gridAlpha = alpha;
  GameObject* grid = mapGrid.get();
  if (!grid) return;
  std::vector<MeshRenderer*> renderers;
  grid->GetComponents(renderers);
  for (MeshRenderer* r : renderers)
    r->color.a = alpha;
}

Routine GameLogic::FogOfWar(float a, float b, float duration) {
  float counter = 0;
  while (counter < duration) {
    counter += time().deltaTime();
    if (MeshRenderer* fog = fogOfWar.get())
      fog->sharedMaterial()->SetFloat(vocab::kFogRadius, Lerp(a, b, counter / duration));
    co_await NextFrame{};
  }
}

void GameLogic::StartingDay() {
  dayStarting = false;
  statusMode = StatusMode::Build;
  Show(mapGrid, true);
  SolidGrid(true);
  Show(nightLight, false);
  Show(gamePanel, false);
  Show(buildingListPanel, true);
  scene().events().Publish(DayBegins{});
  ShowTally();
  const int32_t before = money;
  ClearMap();
  // The first day of a run has no dawn: what it finds lying about shows at once.
  if (dawn && money > before) StartRoutine(CountMoneyUp(before));
  dawn = false;
}

Routine GameLogic::CountMoneyUp(int32_t from) {
  const int32_t to = money;
  const float duration = std::isfinite(moneyCountTime) ? moneyCountTime : 0;
  for (float t = 0; t < duration; t += time().deltaTime()) {
    // Money spent or earned meanwhile shows as it is at once.
    if (money != to) co_return;
    const double shown = from + (static_cast<double>(to) - from) * (t / duration);
    Write(moneyText, std::to_string(static_cast<int64_t>(shown)));
    co_await NextFrame{};
  }
  if (money == to) Write(moneyText, std::to_string(to));
}

void GameLogic::StartNight() {
  // One night at a time, and only by day: not while a day is still coming (the first one
  // included), nor once the run is over.
  if (statusMode != StatusMode::Build || dayStarting || gameOver) return;
  statusMode = StatusMode::Play;
  scene().events().Publish(NightBegins{});
  StartRoutine(WaitToStartSpawning(3));
  StartRoutine(DayLight(1, 0, 1.5f, false));
  StartRoutine(FogOfWar(maxFog, minFog, 1.5f));
  Show(nightLight, true);
  Show(gamePanel, true);
  Show(buildingListPanel, false);
  // By night the pill counts kills: it shows them from the start, not the nights until one falls.
  ShowTally();
}

Routine GameLogic::WaitToStartSpawning(float time) {
  for (int counter = static_cast<int>(time);; --counter) {
    if (counter <= 0) {
      scene().events().Publish(WaveBegins{});
      co_return;
    }
    if (GameObject* prototype = popUpText.get()) {
      Transform* parent = gamePanel ? &gamePanel->transform() : nullptr;
      GameObject& number = Instantiate(*prototype, parent);
      // The panel is shown right after the first number is made, so look among hidden ones too.
      if (Text* label = number.GetComponentInChildren<Text>(true))
        label->text = std::to_string(counter);
      Destroy(number, 1);
    }
    co_await Seconds{1};
  }
}

void GameLogic::GameOver() {
  // The survivor can fall only once in a run: the state is kept at the first fall.
  const bool first = !gameOver;
  gameOver = true;
  // The run ends on its kills, also when the survivor falls by day.
  ShowTally();
  scene().events().Publish(RunOver{});
  StartRoutine(WaitToShowGameOverScreen());
  if (Replay* replay = app().system<Replay>(); replay && first) replay->Mark(vocab::kMarkGameOver);
}

Routine GameLogic::WaitToShowGameOverScreen() {
  co_await Seconds{1.5f};
  ResetGame();
  ClearMap();
}

void GameLogic::ResetGame() {
  Show(gameOverPanel, true);
  Show(gamePanel, false);
  // Only the game-over panel takes input now: the night button and the joystick go with the run.
  Show(buildingListPanel, false);
  Show(joystick, false);
  const std::string& sceneName = scene().name();
  const int mode = settings().GetInt(vocab::kModType);
  int score = night;
  std::string_view suffix = vocab::kScoreClassic;
  if (mode == vocab::kModeClassic) {
    Write(currentNights, std::to_string(night));
  } else if (mode == vocab::kModeHorde) {
    Write(currentNights, std::to_string(night));
    suffix = vocab::kScoreHorde;
  } else {
    score = killedZombies;
    Write(currentNights, std::to_string(killedZombies));
    ShowChild(gameOverPanel, 0, false);
    ShowChild(gameOverPanel, 1, true);
    suffix = vocab::kScoreLongNight;
  }
  const std::string key = sceneName + std::string(suffix);
  const int32_t previousBest = settings().GetInt(key);
  if (previousBest < score) settings().SetInt(key, score);
  Write(bestNights, std::to_string(settings().GetInt(key)));
  statusMode = StatusMode::Waiting;
  for (GameObject* building : FindGameObjectsWithTag(vocab::kTagBuilding))
    Destroy(*building);
  scene().events().Publish(RunReset{score, previousBest});
}

void GameLogic::ClearMap() {
  for (GameObject* o : FindGameObjectsWithTag(vocab::kTagEnemy))
    Destroy(*o);
  // A mine building goes once its last mine has: its stakes and other parts are no mines.
  for (std::string_view tag : {vocab::kTagMine, vocab::kTagMines})
    for (GameObject* o : FindGameObjectsWithTag(tag))
      if (SpentMineBuilding(*o)) Destroy(*o);
  // The spawner counts the boxes on the ground; left counted, swept boxes would keep new ones
  // from falling in later nights: the sweep tells how many went.
  int32_t ammoBoxes = 0;
  for (GameObject* o : FindGameObjectsWithTag(vocab::kTagAmmoBox)) {
    Destroy(*o);
    ammoBoxes = SaturatingAdd(ammoBoxes, 1);
  }
  for (GameObject* o : FindGameObjectsWithTag(vocab::kTagBullet))
    Destroy(*o);
  for (GameObject* o : FindGameObjectsWithTag(vocab::kTagMoneyPickup)) {
    GetMoney(random().Range(minMoney, maxMoney));
    Destroy(*o);
  }
  for (GameObject* o : FindGameObjectsWithTag(vocab::kTagHealthBox))
    Destroy(*o);
  scene().events().Publish(MapSwept{ammoBoxes});
}

void GameLogic::GetMoney(int m) {
  money = SaturatingAdd(money, m);
  Write(moneyText, std::to_string(money));
  scene().events().Publish(MoneyChanged{money, m});
  settings().SetInt(vocab::kMoney, money);
}

void GameLogic::GetFuel() {
  const int n = SaturatingAdd(settings().GetInt(vocab::kFuelCanister), 1);
  settings().SetInt(vocab::kFuelCanister, n);
  Write(fuelText, std::to_string(n));
}

void GameLogic::ShowTally() {
  Write(nightText, std::to_string(Tally()));
}

void GameLogic::ZombieCounter() {
  killedZombies = SaturatingAdd(killedZombies, 1);
  // By day (a zombie that falls after dawn) the pill goes on showing the nights.
  ShowTally();
  scene().events().Publish(ZombieKilled{killedZombies});
}

}  // namespace nf
