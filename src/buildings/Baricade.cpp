/*
 * Deals damage once per trigger entry of an enemy-tagged collider; other colliders are ignored,
 * and staying inside adds nothing.
 */
#include "buildings/Baricade.h"

#include "core/Damage.h"
#include "core/Vocabulary.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace nf {

void Baricade::Describe(TypeBuilder<Baricade>& b) {
  NF_FIELD(b, damage);
}

void Baricade::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag(vocab::kTagEnemy)) HitDamage(other.gameObject(), damage);
}

}  // namespace nf
