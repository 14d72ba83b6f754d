#pragma once
// The health of one zombie: damage, burning, and at death the kill report, the drops and the
// zombie's removal.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace nf {

class AudioClip;
class AudioSource;
class GameLogic;

/// One entry of a zombie's drop table: `item` drops when minChance <= roll < maxChance, the
/// roll a whole number from 0 to 99.
struct ItemDrop {
  std::string name;
  Ref<GameObject> item;
  int32_t minChance = 0;
  int32_t maxChance = 0;
  static void Describe(TypeBuilder<ItemDrop>& b);
};

class EnemyStats : public Behaviour {
 public:
  float health = 0;
  bool isDead = false;
  Ref<AudioSource> zombieSound;
  Ref<GameObject> fire;
  std::vector<ItemDrop> itemsDrop;
  std::vector<std::shared_ptr<const AudioClip>> sound;
  float currentHealth = 0;
  bool isBurning = false;
  int32_t burningTime = 3;
  /// Told of this zombie's death; handed over by the wave spawner that made the zombie.
  Ref<GameLogic> gameLogic;

  void Start() override;
  /// Hurts the zombie; damage that is not a finite number is ignored.
  void TakeDamage(float damage);
  /// Sets the zombie on fire: `damage` now and each second for `burningTime` ticks.
  void Burning(float damage);

  static void Describe(TypeBuilder<EnemyStats>& b);

 private:
  void Death();
  Routine BurningDps(float damage);
};

}  // namespace nf
