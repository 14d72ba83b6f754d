#pragma once
// Sends the zombies of a night: sizes the wave by mode and night, creates the zombies one by one
// at random spawn points with random strength, and when the wave is over and no zombie is left,
// counts the night and begins the next day.

#include "core/GameEnums.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nf {

class AudioSource;
class GameLogic;
struct DayComing;
struct RunOver;
struct WaveBegins;
struct ZombieArrived;
struct ZombieFell;
struct ZombieGone;
struct ZombieKilled;

class WaveSpawner : public Behaviour {
 public:
  std::vector<Ref<GameObject>> zombies;
  float radiusSpawn = 0;
  std::vector<Ref<Transform>> spawnPos;
  WaveState waveState = WaveState::Waiting;
  float spawnRate = 5;
  int32_t startSpawnSize = 10;
  int32_t multiplierSPawnSize = 5;
  int32_t hordeModeMultiplier = 2;
  float minHealth = 0, maxHealth = 0;
  float minDamage = 0, maxDamage = 0;
  float minAttackSpeed = 0, maxAttackSpeed = 0;
  float minMoveSpeed = 0, maxMoveSpeed = 0;
  int32_t countEnemyInWave = 1;
  float searchCountDown = 1;
  Ref<GameLogic> gameLogic;
  /// Heard as each wave begins to come.
  Ref<AudioSource> waveSound;
  /// Zombies of the current wave sent so far.
  int32_t spawnedInWave = 0;

  /// Hears the run: the wave waits by day, comes at the night's end of countdown, stops at
  /// game over, and grows faster as the kills mount.
  void Awake() override;
  void Start() override;
  void Update() override;
  void SpawnWave();
  /// The wave waits for the next night (at each day's start).
  void AwaitNight() { waveState = WaveState::Waiting; }
  /// Sends no more zombies: the wave counts as fully sent (at game over).
  void StopSpawning() { waveState = WaveState::Complete; }
  /// Zombies per second from the next one on.
  void SetSpawnRate(float rate) { spawnRate = rate; }
  /// The zombies the wave of this night and mode has.
  int WaveSize() const;
  /// The zombies of the night still to fight: those yet to come and those standing. Before the
  /// wave begins (the countdown) that is the whole coming wave.
  int ZombiesLeft();
  /// A point `radiusSpawn` from `center` in the horizontal plane, in a random direction.
  Vec3 RandomCircle(const Vec3& center);

  static void Describe(TypeBuilder<WaveSpawner>& b);

 private:
  bool EnemyIsAlive();
  void WaveComplete();
  Routine SpawningWave(int countEnemy);
  void SpawnEnemy();
  void OnDayComing(const DayComing&) { AwaitNight(); }
  // The zombies standing, kept by their announcements rather than searched for each frame.
  void OnZombieArrived(const ZombieArrived&);
  void OnZombieFell(const ZombieFell&);
  void OnZombieGone(const ZombieGone& gone);
  void OnWaveBegins(const WaveBegins&) { SpawnWave(); }
  void OnRunOver(const RunOver&) { StopSpawning(); }
  void OnZombieKilled(const ZombieKilled& killed);

  int32_t standing_ = 0;
};

}  // namespace nf
