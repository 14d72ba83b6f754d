#pragma once
// A bear trap: the first zombie to step in is bitten and stops walking for good, the trap snaps
// shut, and the zombie carries the trap's building off with it until it dies or is cleared.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Animator;

class BearTrap : public Behaviour {
 public:
  /// Damage of the bite.
  float damage = 15;
  /// The trap's animation controller; "TriggerTrap" snaps it shut.
  Ref<Animator> anim;

  /// A zombie stepping in is caught: bite, speed 0, the trap shuts, its collider goes off and
  /// its building goes under the zombie where it stands.
  void OnTriggerEnter(Collider& other) override;

  static void Describe(TypeBuilder<BearTrap>& b);

 private:
  void Catch(GameObject& zombie);
};

}  // namespace nf
