#pragma once
// Removes its scene object a set time after the object's first frame: effects that nothing
// else removes (explosions, smoke) carry it.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class DestroyAfter : public Behaviour {
 public:
  /// Seconds from the object's first frame to its removal; 0 removes it at the end of that
  /// frame.
  float lifeTime = 0;

  /// Asks for the removal lifeTime seconds from now.
  void Start() override;

  static void Describe(TypeBuilder<DestroyAfter>& b);
};

}  // namespace nf
