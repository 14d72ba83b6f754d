#include "buildings/BuildingStats.h"

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace nf {

void BuildingStats::Describe(TypeBuilder<BuildingStats>& b) {
  NF_FIELD(b, health);
  NF_FIELD(b, model);
  NF_FIELD(b, destroyBuildingSound);
  b.Method("TakeDamage", &BuildingStats::TakeDamage);
}

void BuildingStats::TakeDamage(float damage) {
  // NaN would leave the health no number, and the building standing for good.
  if (!std::isfinite(damage)) return;
  health -= damage;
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
