#pragma once
// A turret's homing bullet: it flies straight at its zombie each frame, hurts the first zombie
// whose volume it enters and is removed there, and is removed without effect once the zombie it
// follows is gone.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class TurretBulletStats : public Behaviour {
 public:
  /// The hit the zombie it touches takes; the turret sets it on each new bullet.
  float damage = 0;
  /// Flight speed in units per second; the turret sets it on each new bullet.
  float speed = 0;
  /// The zombie the bullet follows; the turret sets it on each new bullet.
  Ref<Transform> target;
  /// Made where a zombie is hit, and removed a second later.
  Ref<GameObject> hitEffect;

  /// Sets the hit, the speed and the zombie to follow in one call.
  void SetParameters(float _damage, float _speed, Transform* _target);
  /// Moves the bullet toward its zombie, or removes it when that zombie is gone.
  void Update() override;
  /// A zombie's volume is hit and the bullet removed; anything else is flown through.
  void OnTriggerEnter(Collider& other) override;

  static void Describe(TypeBuilder<TurretBulletStats>& b);
};

}  // namespace nf
