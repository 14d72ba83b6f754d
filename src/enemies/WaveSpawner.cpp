#include "enemies/WaveSpawner.h"

#include "core/Events.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyAttack.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyStats.h"
#include "platform/app/Random.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace nf {

void WaveSpawner::Describe(TypeBuilder<WaveSpawner>& b) {
  NF_FIELD(b, zombies).Required();
  NF_FIELD(b, radiusSpawn);
  NF_FIELD(b, spawnPos).Required();
  NF_FIELD(b, waveSound);
  NF_FIELD(b, waveState);
  NF_FIELD(b, spawnRate);
  NF_FIELD(b, startSpawnSize);
  NF_FIELD(b, multiplierSPawnSize);
  NF_FIELD(b, hordeModeMultiplier);
  NF_FIELD(b, minHealth);
  NF_FIELD(b, maxHealth);
  NF_FIELD(b, minDamage);
  NF_FIELD(b, maxDamage);
  NF_FIELD(b, minAttackSpeed);
  NF_FIELD(b, maxAttackSpeed);
  NF_FIELD(b, minMoveSpeed);
  NF_FIELD(b, maxMoveSpeed);
  NF_FIELD(b, countEnemyInWave);
  NF_FIELD(b, searchCountDown);
  NF_STATE(b, gameLogic);
  NF_STATE(b, spawnedInWave);
  NF_INTERNAL(b, standing_);
  b.Method("SpawnWave", &WaveSpawner::SpawnWave);
  b.Method("StopSpawning", &WaveSpawner::StopSpawning);
  b.Method("SetSpawnRate", &WaveSpawner::SetSpawnRate);
}

namespace {

// Kill counts at which the spawn rate steps up, and the rate from then on.
constexpr struct {
  int kills;
  float rate;
} kSpawnRates[] = {{10, 1.3f}, {20, 1.8f},  {40, 2.5f}, {70, 3.5f}, {100, 5},
                   {130, 6},   {150, 7.8f}, {180, 9},   {210, 10}};

}  // namespace

void WaveSpawner::Awake() {
  EventChannels& events = scene().events();
  events.Subscribe(*this, &WaveSpawner::OnDayComing);
  events.Subscribe(*this, &WaveSpawner::OnWaveBegins);
  events.Subscribe(*this, &WaveSpawner::OnRunOver);
  events.Subscribe(*this, &WaveSpawner::OnZombieKilled);
  events.Subscribe(*this, &WaveSpawner::OnZombieArrived);
  events.Subscribe(*this, &WaveSpawner::OnZombieFell);
  events.Subscribe(*this, &WaveSpawner::OnZombieGone);
}

void WaveSpawner::Start() {
  gameLogic = GetComponent<GameLogic>();
  // Zombies already standing when the wave wakes are counted once; from then on their
  // announcements keep the count.
  standing_ = 0;
  for (GameObject* zombie : FindGameObjectsWithTag(vocab::kTagEnemy)) {
    const EnemyStats* stats = zombie->GetComponent<EnemyStats>();
    if (!stats || !stats->isDead) ++standing_;
  }
  // The long night is one wave that never grows: it starts at one zombie a second.
  if (settings().GetInt(vocab::kModType) == vocab::kModeLongNight) SetSpawnRate(1);
}

void WaveSpawner::OnZombieArrived(const ZombieArrived&) {
  standing_ = SaturatingAdd(standing_, 1);
}

void WaveSpawner::OnZombieFell(const ZombieFell&) {
  standing_ = std::max(0, standing_ - 1);
}

void WaveSpawner::OnZombieGone(const ZombieGone& gone) {
  // A fallen zombie left the count when it fell.
  if (!gone.fallen) standing_ = std::max(0, standing_ - 1);
}

void WaveSpawner::OnZombieKilled(const ZombieKilled& killed) {
  for (const auto& step : kSpawnRates)
    if (killed.kills == step.kills) SetSpawnRate(step.rate);
}

int WaveSpawner::WaveSize() const {
  const int n = gameLogic ? gameLogic->night : 0;
  const int mode = settings().GetInt(vocab::kModType);
  // In 64 bits, so that a huge night or multiplier saturates instead of wrapping round to a
  // negative wave that would count as survived at once.
  const int64_t classic = startSpawnSize + static_cast<int64_t>(n) * multiplierSPawnSize;
  if (mode == vocab::kModeClassic) return SaturateToInt32(classic);
  if (mode == vocab::kModeHorde)
    return SaturateToInt32(static_cast<int64_t>(hordeModeMultiplier) * SaturateToInt32(classic));
  return 500000;
}

void WaveSpawner::SpawnWave() {
  countEnemyInWave = WaveSize();
  spawnedInWave = 0;
  if (AudioSource* sound = waveSound.get()) sound->PlayOneShot(sound->clip);
  StartRoutine(SpawningWave(countEnemyInWave));
}

int WaveSpawner::ZombiesLeft() {
  int toCome = 0;
  if (waveState == WaveState::Waiting)
    toCome = WaveSize();
  else if (waveState == WaveState::Spawning)
    toCome = std::max(0, countEnemyInWave - spawnedInWave);
  return SaturatingAdd(toCome, standing_);
}

Routine WaveSpawner::SpawningWave(int) {
  waveState = WaveState::Spawning;
  for (int i = 0; i < countEnemyInWave; ++i) {
    if (waveState != WaveState::Spawning) co_return;
    SpawnEnemy();
    spawnedInWave = i + 1;
    // Read at the wait, so a rate raised by a kill counts from the next zombie on. A rate
    // that is not positive would never finish the wave: it waits as at one a second.
    co_await Seconds{spawnRate > 0 ? 1 / spawnRate : 1};
  }
  waveState = WaveState::Complete;
}

Vec3 WaveSpawner::RandomCircle(const Vec3& center) {
  const float angle = random().value() * 360 * 0.017453292f;
  return {center.x + radiusSpawn * std::sin(angle), center.y,
          center.z + radiusSpawn * std::cos(angle)};
}

void WaveSpawner::SpawnEnemy() {
  // A scene loads only with spawn points and templates; one removed since (by a script) sends
  // nobody in its place.
  if (spawnPos.empty() || zombies.empty()) return;
  Transform* point = spawnPos[random().Range(0, static_cast<int>(spawnPos.size()))].get();
  const Vec3 at = RandomCircle(point ? point->position() : Vec3(0, 0, 0));
  GameObject* prototype = zombies[random().Range(0, static_cast<int>(zombies.size()))].get();
  if (!point || !prototype) return;
  GameObject& zombie = Instantiate(*prototype, at, point->rotation());
  if (auto* stats = zombie.GetComponent<EnemyStats>()) {
    stats->health = random().Range(minHealth, maxHealth);
    stats->gameLogic = gameLogic;
  }
  if (auto* attack = zombie.GetComponent<EnemyAttack>()) {
    attack->damage = random().Range(minDamage, maxDamage);
    attack->attackSpeed = random().Range(minAttackSpeed, maxAttackSpeed);
  }
  if (auto* movement = zombie.GetComponent<EnemyMovement>())
    movement->movementSpeed += random().Range(minMoveSpeed, maxMoveSpeed);
}

void WaveSpawner::Update() {
  if (waveState == WaveState::Complete && !EnemyIsAlive() && gameLogic &&
      gameLogic->statusMode == StatusMode::Play)
    WaveComplete();
}

bool WaveSpawner::EnemyIsAlive() {
  searchCountDown -= time().deltaTime();
  if (searchCountDown > 0) return true;
  searchCountDown = 1;
  return FindWithTag(vocab::kTagEnemy) != nullptr;
}

void WaveSpawner::WaveComplete() {
  waveState = WaveState::Waiting;
  if (GameLogic* g = gameLogic.get()) g->NightSurvived();
}

}  // namespace nf
