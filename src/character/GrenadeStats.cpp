/*
 * Burns a grenade's fuse down frame by frame, then deals its blast or leaves a fire where it lies,
 * and removes it.
 */
#include "character/GrenadeStats.h"

#include "core/Damage.h"
#include "core/Feedback.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace nf {

void GrenadeStats::Describe(TypeBuilder<GrenadeStats>& b) {
  NF_FIELD(b, lifeTime);
  NF_FIELD(b, grenadeType);
  NF_FIELD(b, damage);
  NF_FIELD(b, radius);
  NF_FIELD(b, enemyLayerMask);
  NF_FIELD(b, explosionEffect);
  NF_FIELD(b, incendiaryEffect);
}

void GrenadeStats::Update() {
  // A fuse still at its default 0 goes off on the first Update.
  if (lifeTime > 0) {
    lifeTime -= time().deltaTime();
    return;
  }
  GoOff();
}

void GrenadeStats::GoOff() {
  const Vec3 at = transform().position();
  if (grenadeType == GrenadeTypes::Explosion) {
    if (const GameObject* effect = explosionEffect.get()) Instantiate(*effect, at, IdentityQuat());
    // With damage 100, a zombie 2 units away loses 100 - 4 x 2 = 92.
    if (Physics* physics = app().system<Physics>())
      ExplosionDamage(*physics, at, damage, radius, enemyLayerMask);
    FeelExplosion(*this, at);
  } else if (const GameObject* fire = incendiaryEffect.get()) {
    Instantiate(*fire, at, QuatFromEuler({-90, 0, 0}));
  }
  Destroy(gameObject());
}

}  // namespace nf
