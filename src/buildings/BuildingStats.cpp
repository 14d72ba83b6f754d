#include "buildings/BuildingStats.h"

#include "core/HealthShown.h"

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace nf {

void BuildingStats::Describe(TypeBuilder<BuildingStats>& b) {
  b.OtherBase<Biteable>();
  NF_FIELD(b, health);
  NF_FIELD(b, model);
  NF_FIELD(b, destroyBuildingSound);
  NF_FIELD(b, healthBarHeight);
  NF_STATE(b, fullHealth);
  NF_STATE(b, healthBar);
  b.Method("TakeDamage", &BuildingStats::TakeDamage);
}

void BuildingStats::Start() {
  if (!(fullHealth > 0)) fullHealth = health;
}

void BuildingStats::TakeDamage(float damage) {
  // NaN would leave the health no number, and the building standing for good.
  if (!std::isfinite(damage)) return;
  // Hit before its first frame: what it has now is whole.
  if (!(fullHealth > 0)) fullHealth = health;
  health -= damage;
  // A destroyed building shows no bar: its model is gone.
  if (HealthShown* bar = HealthShownOver(*this, healthBar, healthBarHeight, health < fullHealth))
    bar->Show(health > 0 ? health : fullHealth, fullHealth);
  if (health <= 0) StartRoutine(waitToDestroy());
}

Routine BuildingStats::waitToDestroy() {
  if (AudioSource* sound = destroyBuildingSound.get()) sound->Play();
  if (GameObject* shown = model.get()) shown->SetActive(false);
  // Off at once, so that no zombie's ray finds the ruin while it waits to be removed.
  if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
  co_await Seconds{2};
  Destroy(gameObject());
}

}  // namespace nf
