/*
 * Decides what a bullet does to what it touches: an enemy takes the hit, a barrel is ignited, and
 * anything else is ignored. Both kinds of hit end the same way, with an explosion if the
 * ammunition calls for one and then the bullet's removal.
 */
#include "character/BulletStats.h"

#include "core/Damage.h"
#include "core/Feedback.h"
#include "core/Ignitable.h"
#include "core/Vocabulary.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

#include <cmath>

namespace nf {

void BulletStats::Describe(TypeBuilder<BulletStats>& b) {
  NF_FIELD(b, hitDamage);
  NF_FIELD(b, lifeTime);
  NF_FIELD(b, hitEffect);
  NF_FIELD(b, ammoType);
  NF_FIELD(b, explosionDamage);
  NF_FIELD(b, radius);
  NF_FIELD(b, enemyLayerMask);
  NF_FIELD(b, explosionEffect);
}

void BulletStats::Update() {
  // A lifetime that is no number would never come due, and would only pile up requests.
  if (std::isfinite(lifeTime)) Destroy(gameObject(), lifeTime);
}

void BulletStats::OnTriggerEnter(Collider& other) {
  GameObject& target = other.gameObject();
  if (target.CompareTag(vocab::kTagEnemy))
    HitZombie(target);
  else if (target.CompareTag(vocab::kTagBarrel))
    HitBarrel(target);
}

void BulletStats::HitZombie(GameObject& zombie) {
  HitDamage(zombie, hitDamage);
  if (const GameObject* effect = hitEffect.get())
    Destroy(Instantiate(*effect, zombie.transform().position(), IdentityQuat()), 1);
  // The explosion comes on top of the direct hit and is centred on the bullet, not on the zombie.
  if (ammoType == AmmoTypes::Explosion) Explode();
  Destroy(gameObject());
}

void BulletStats::HitBarrel(GameObject& target) {
  // The touched collider may sit on a child of the barrel, so the search also climbs to the
  // objects above it.
  if (Ignitable* barrel = target.GetComponentInParent<Ignitable>()) {
    barrel->Ignite();
  } else {
    log().Error("BulletStats: \"" + target.name() +
                "\" is tagged Barrel but neither it nor an object above it has a Barrel");
  }
  // Runs with or without an Ignitable found, so a wrongly set up barrel still stops the bullet.
  if (ammoType == AmmoTypes::Explosion) Explode();
  Destroy(gameObject());
}

void BulletStats::Explode() {
  const Vec3 centre = transform().position();
  if (const GameObject* effect = explosionEffect.get())
    Instantiate(*effect, centre, IdentityQuat());
  // Without a physics system no damage is dealt, but the explosion is still shown and felt.
  if (Physics* physics = app().system<Physics>())
    ExplosionDamage(*physics, centre, explosionDamage, radius, enemyLayerMask);
  FeelExplosion(*this, centre);
}

}  // namespace nf
