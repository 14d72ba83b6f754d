#pragma once
// The core of a map scene: the game state, money, the night and kill counters, the change from
// day to night and back with its light and fog transitions and the countdown before a wave, the
// game-over panel with the best score, and the clearing of the map between nights.

#include "core/GameEnums.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Light;
class MeshRenderer;
class Text;

class GameLogic : public Behaviour {
 public:
  StatusMode statusMode = StatusMode::Play;
  Ref<GameObject> mapGrid;
  int32_t money = 0;
  int32_t night = 0;
  Ref<Light> dayLight;
  Ref<GameObject> nightLight;
  Ref<MeshRenderer> fogOfWar;
  float maxFog = 50;
  float minFog = 19;
  Ref<GameObject> gamePanel;
  Ref<GameObject> buildingListPanel;
  Ref<GameObject> joystick;
  Ref<Text> moneyText;
  Ref<Text> fuelText;
  Ref<Text> nightText;
  Ref<GameObject> popUpText;
  Ref<GameObject> gameOverPanel;
  Ref<Text> currentNights;
  Ref<Text> bestNights;
  int32_t minMoney = 5;
  int32_t maxMoney = 50;
  int32_t killedZombies = 0;
  /// True from StartDay until the day begins: the night button waits.
  bool dayStarting = false;
  /// True from GameOver on: no more days or nights in this run.
  bool gameOver = false;
  /// Seconds the money pill takes to count up to what the dawn paid.
  float moneyCountTime = 1;
  /// True from a survived night until its day begins: that day's pay is counted up.
  bool dawn = false;
  /// How much of the building grid shows: it fades out with the light as the night comes and
  /// back in with it at dawn (1 whole, 0 gone).
  float gridAlpha = 1;

  /// True from the night button until the night is survived (the countdown included).
  bool IsNight() const { return statusMode == StatusMode::Play && !dayStarting; }
  /// True while the top bar's night pill counts kills: by night, and once the run is over (it
  /// ends on the kills it made); the nights survived the rest of the time. The pill's caption
  /// and its number both follow it.
  bool TallyIsKills() const { return IsNight() || gameOver; }
  /// The night pill's number: the kills or the nights survived, as TallyIsKills says.
  int32_t Tally() const { return TallyIsKills() ? killedZombies : night; }

  void Start() override;
  void StartGame();
  void StartNight();
  void StartDay();
  /// Counts the night just survived and begins the next day; called by the wave spawner when
  /// the wave is over. A run that has ended counts no more nights.
  void NightSurvived();
  void GameOver();
  /// Adds `m` to the money (a negative one spends it), stores it and announces the change.
  void GetMoney(int m);
  void GetFuel();
  void ZombieCounter();

  static void Describe(TypeBuilder<GameLogic>& b);

 private:
  void ClearMap();
  void ResetGame();
  void StartingDay();
  Routine DayLight(float a, float b, float duration, bool isDay);
  /// Shows the grid at `alpha` of its own colour's cover.
  void TintGrid(float alpha);
  /// Lets the grid's colliders stop what falls on it and the placing rays, or not.
  void SolidGrid(bool solid);
  Routine FogOfWar(float a, float b, float duration);
  Routine WaitToStartSpawning(float time);
  Routine WaitToShowGameOverScreen();
  Routine CountMoneyUp(int32_t from);
  /// Writes the night pill's number, the one its caption names.
  void ShowTally();

  /// Counts the changes of light, so that only the latest one fades the grid.
  uint32_t lightChange_ = 0;
};

}  // namespace nf
