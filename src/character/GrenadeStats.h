#pragma once
// A thrown grenade: it rolls under physics until its fuse has burnt down in game time, then
// either explodes, hurting every zombie nearby, or leaves a fire behind.

#include "core/GameEnums.h"
#include "platform/app/Layers.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GrenadeStats : public Behaviour {
 public:
  /// The fuse: seconds of game time left until the grenade goes off, counted down in place.
  float lifeTime = 0;
  /// Explosion or Incendiary; the throw sets it.
  GrenadeTypes grenadeType = GrenadeTypes::Explosion;
  /// Damage at the centre of the explosion.
  float damage = 0;
  /// Radius of the explosion.
  float radius = 3;
  /// The layers the explosion searches.
  LayerMask enemyLayerMask = LayerMask::Nothing();
  /// Made where an explosive grenade goes off.
  Ref<GameObject> explosionEffect;
  /// The fire left where an incendiary grenade goes off; it does the burning.
  Ref<GameObject> incendiaryEffect;

  /// Burns the fuse by the frame time; a frame that begins with it spent sets the grenade off.
  void Update() override;

  static void Describe(TypeBuilder<GrenadeStats>& b);

 private:
  void GoOff();
};

}  // namespace nf
