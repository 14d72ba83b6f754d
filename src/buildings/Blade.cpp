/*
 * Hurts each enemy-tagged object that enters the trigger, then passes slowSpeed to its Slowable;
 * an enemy without that component is still hurt, and other objects are ignored.
 */
#include "buildings/Blade.h"

#include "core/Damage.h"
#include "core/Slowable.h"
#include "core/Vocabulary.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace nf {

void Blade::Describe(TypeBuilder<Blade>& b) {
  NF_FIELD(b, damage);
  NF_FIELD(b, slowSpeed);
}

void Blade::OnTriggerEnter(Collider& other) {
  GameObject& zombie = other.gameObject();
  if (!zombie.CompareTag(vocab::kTagEnemy)) return;
  HitDamage(zombie, damage);
  if (Slowable* movement = zombie.GetComponent<Slowable>()) movement->Slow(slowSpeed);
}

}  // namespace nf
