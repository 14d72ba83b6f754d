#pragma once
// The health of one zombie: damage, burning, and at death the kill report, the drops, and the
// body that falls over, fades out and is removed.

#include "core/Hurtable.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace nf {

class AudioClip;
class AudioSource;
class GameLogic;
class MeshRenderer;

/// One entry of a zombie's drop table: `item` drops when minChance <= roll < maxChance, the
/// roll a whole number from 0 to 99.
struct ItemDrop {
  std::string name;
  Ref<GameObject> item;
  int32_t minChance = 0;
  int32_t maxChance = 0;
  static void Describe(TypeBuilder<ItemDrop>& b);
};

class EnemyStats : public Behaviour, public Hurtable {
 public:
  float health = 0;
  bool isDead = false;
  Ref<AudioSource> zombieSound;
  Ref<GameObject> fire;
  std::vector<ItemDrop> itemsDrop;
  /// What its death leaves for a moment where it fell (a puff of dust and blood); none when
  /// null.
  Ref<GameObject> deathEffect;
  std::vector<std::shared_ptr<const AudioClip>> sound;
  float currentHealth = 0;
  bool isBurning = false;
  int32_t burningTime = 3;
  /// Told of this zombie's death; handed over by the wave spawner that made the zombie.
  Ref<GameLogic> gameLogic;
  /// How high above the zombie's feet its health bar floats while it is hurt.
  float healthBarHeight = 2.1f;
  /// How long a hit tints the zombie white, in seconds of game time.
  float hitFlashTime = 0.08f;
  /// The object of the bar over the zombie, made at its first wound; null before.
  Ref<GameObject> healthBar;
  /// Whether a hit's flash tints the zombie now.
  bool flashing = false;
  /// Seconds the body takes to tip over onto its back at death.
  float fallTime = 0.4f;
  /// Seconds the fallen body lies still before it fades.
  float lieTime = 0.25f;
  /// Seconds the fallen body takes to fade out; it is removed then.
  float fadeTime = 1;

  /// Announces the zombie's arrival (ZombieArrived), so the counts shown need no search.
  void OnEnable() override;
  /// Announces that it went (ZombieGone), fallen or standing.
  void OnDisable() override;
  void Start() override;
  /// Hurts the zombie (a negative damage heals it) and flashes it white; damage that is not a
  /// finite number is ignored.
  void TakeDamage(float damage) override;
  /// Sets the zombie on fire: `damage` now and each second for `burningTime` ticks.
  void Burning(float damage);
  /// Fire from a barrel or a fire building: Burning.
  void Burn(float damage) override { Burning(damage); }
  /// Dead, as isDead says.
  bool fallen() const override { return isDead; }

  static void Describe(TypeBuilder<EnemyStats>& b);

 private:
  /// Lowers the health, keeps the bar in step and dies when nothing is left.
  void Hurt(float damage);
  void Death();
  /// Makes the body a corpse: no longer a zombie to the others, still, and passed through.
  void LayBodyDown();
  /// Ends a hit's flash at once, the zombie's own colours back.
  void EndFlash();
  Routine HitFlash();
  Routine Collapse();
  Routine BurningDps(float damage);

  /// The tinted renderers with the colours they had before the flash.
  std::vector<std::pair<Ref<MeshRenderer>, Color>> tinted_;
  /// Counts flashes, so that only the last one's end restores the colours.
  uint32_t flashCount_ = 0;
};

}  // namespace nf
