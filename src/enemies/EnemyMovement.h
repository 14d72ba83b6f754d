#pragma once
// A zombie's walk toward the survivor. So far only its speed, which the wave spawner raises for
// each new zombie; the walk itself follows with the rest of the zombies' behaviour.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class EnemyMovement : public Behaviour {
 public:
  float movementSpeed = 1;

  static void Describe(TypeBuilder<EnemyMovement>& b) { NF_FIELD(b, movementSpeed); }
};

}  // namespace nf
