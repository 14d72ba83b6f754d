#pragma once
// A zombie's attack: the damage of one hit and the time between hits, which the wave spawner
// draws for each new zombie.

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
