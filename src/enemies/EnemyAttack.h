#pragma once
// A zombie's attack. So far only the values the wave spawner gives each new zombie; hitting
// the survivor and the buildings in its way follows with the rest of the zombies' behaviour.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class EnemyAttack : public Behaviour {
 public:
  /// Damage of one hit.
  float damage = 0;
  /// Seconds between hits.
  float attackSpeed = 1;

  static void Describe(TypeBuilder<EnemyAttack>& b) {
    NF_FIELD(b, damage);
    NF_FIELD(b, attackSpeed);
  }
};

}  // namespace nf
