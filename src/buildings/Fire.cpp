/*
 * Turns trigger contacts with enemy-tagged objects into burns on their Hurtable, with entry and
 * exit sharing one helper.
 */
#include "buildings/Fire.h"

#include "core/Hurtable.h"
#include "core/Vocabulary.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace nf {

void Fire::Describe(TypeBuilder<Fire>& b) {
  NF_FIELD(b, lifeTime);
  NF_FIELD(b, damage);
}

void Fire::Start() {
  Destroy(gameObject(), lifeTime);
}

void Fire::OnTriggerEnter(Collider& other) {
  if (Burn(other)) log().Info(std::string(vocab::kLogHit));
}

void Fire::OnTriggerExit(Collider& other) {
  Burn(other);
}

// True means only that the tag matched: an enemy without a Hurtable is not burned, yet its entry
// is still logged.
bool Fire::Burn(Collider& other) {
  GameObject& zombie = other.gameObject();
  if (!zombie.CompareTag(vocab::kTagEnemy)) return false;
  if (Hurtable* stats = zombie.GetComponent<Hurtable>()) stats->Burn(damage);
  return true;
}

}  // namespace nf
