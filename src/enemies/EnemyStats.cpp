#include "enemies/EnemyStats.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/app/Random.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace nf {

void ItemDrop::Describe(TypeBuilder<ItemDrop>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, item).Required();
  NF_FIELD(b, minChance);
  NF_FIELD(b, maxChance);
}

void EnemyStats::Describe(TypeBuilder<EnemyStats>& b) {
  NF_FIELD(b, health);
  NF_FIELD(b, isDead);
  NF_FIELD(b, zombieSound);
  NF_FIELD(b, fire);
  NF_FIELD(b, itemsDrop);
  NF_FIELD(b, sound);
  NF_FIELD(b, currentHealth);
  NF_FIELD(b, isBurning);
  NF_FIELD(b, burningTime);
  NF_STATE(b, gameLogic);
  b.Method("TakeDamage", &EnemyStats::TakeDamage);
  b.Method("Burning", &EnemyStats::Burning);
}

void EnemyStats::Start() {
  currentHealth = health;
  // A zombie without voices (or without a source to speak with) stays silent.
  if (!sound.empty() && zombieSound) {
    zombieSound->clip = sound[random().Range(0, static_cast<int>(sound.size()))];
    zombieSound->Play();
  }
}

void EnemyStats::TakeDamage(float damage) {
  // NaN would leave the zombie unkillable (no comparison holds), and so the night endless.
  if (isDead || !std::isfinite(damage)) return;
  currentHealth -= damage;
  if (currentHealth <= 0) Death();
}

void EnemyStats::Burning(float damage) {
  if (!std::isfinite(damage)) return;
  StartRoutine(BurningDps(damage));
}

Routine EnemyStats::BurningDps(float damage) {
  if (fire) fire->SetActive(true);
  for (int counter = burningTime;; --counter) {
    if (counter <= 0) {
      if (fire) fire->SetActive(false);
      co_return;
    }
    if (!isDead) {
      currentHealth -= damage;
      if (currentHealth <= 0) Death();
    }
    co_await Seconds{1};
  }
}

void EnemyStats::Death() {
  isDead = true;
  if (GameLogic* logic = gameLogic.get()) logic->ZombieCounter();
  const int roll = random().Range(0, 100);
  const Vec3 p = transform().position();
  for (const ItemDrop& drop : itemsDrop)
    if (drop.minChance <= roll && roll < drop.maxChance && drop.item)
      Instantiate(*drop.item, Vec3(p.x, 0, p.z), IdentityQuat());
  Destroy(gameObject());
}

}  // namespace nf
