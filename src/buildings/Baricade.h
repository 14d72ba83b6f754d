#pragma once
// A barricade: every zombie volume that walks into it is hurt. It is never used up.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Baricade : public Behaviour {
 public:
  /// Damage of each contact.
  float damage = 10;

  /// A zombie walking in is hurt.
  void OnTriggerEnter(Collider& other) override;

  static void Describe(TypeBuilder<Baricade>& b);
};

}  // namespace nf
