#pragma once
// A bullet of the survivor's gun in flight: it hurts the first zombie whose volume it enters,
// sets fire to a barrel it touches, explodes there when its ammunition is explosive, and is
// removed lifeTime seconds after its first frame when it hits nothing.

#include "core/GameEnums.h"
#include "platform/app/Layers.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class BulletStats : public Behaviour {
 public:
  /// The hit the zombie takes; the gun sets it on each new bullet.
  float hitDamage = 0;
  /// Seconds a bullet that hits nothing lives.
  float lifeTime = 0;
  /// Made where a zombie is hit, and removed a second later.
  Ref<GameObject> hitEffect;
  /// Explosion makes the bullet explode where it hits; the gun sets it on each new bullet.
  AmmoTypes ammoType = AmmoTypes::Normal;
  /// Damage at the centre of the bullet's explosion.
  float explosionDamage = 20;
  /// Radius of the bullet's explosion.
  float radius = 3;
  /// The layers the explosion searches.
  LayerMask enemyLayerMask = LayerMask::Nothing();
  /// Made where the bullet explodes.
  Ref<GameObject> explosionEffect;

  /// Asks again for the bullet's removal lifeTime seconds from now; the first request stands.
  void Update() override;
  /// Zombies are hit, barrels set on fire; the bullet flies on through anything else.
  void OnTriggerEnter(Collider& other) override;

  static void Describe(TypeBuilder<BulletStats>& b);

 private:
  void HitZombie(GameObject& zombie);
  void HitBarrel(GameObject& target);
  void Explode();
};

}  // namespace nf
