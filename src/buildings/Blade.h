#pragma once
// A blade trap: every zombie volume that walks in is cut and the zombie is asked to slow down
// (its movement decides whether it does). The blades are never used up.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Blade : public Behaviour {
 public:
  /// Damage of each cut.
  float damage = 10;
  /// Speed the zombie is asked to lose with each cut.
  float slowSpeed = 1;

  /// A zombie walking in is cut and asked to slow down.
  void OnTriggerEnter(Collider& other) override;

  static void Describe(TypeBuilder<Blade>& b);
};

}  // namespace nf
