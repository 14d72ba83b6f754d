#pragma once
// A zombie's walking speed toward the survivor, which the wave spawner raises for each new
// zombie.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class EnemyMovement : public Behaviour {
 public:
  float movementSpeed = 1;

  static void Describe(TypeBuilder<EnemyMovement>& b) { NF_FIELD(b, movementSpeed); }
};

}  // namespace nf
