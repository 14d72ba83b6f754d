#include "buildings/TurretBulletStats.h"

#include "core/Damage.h"
#include "core/Vocabulary.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>

namespace nf {

void TurretBulletStats::Describe(TypeBuilder<TurretBulletStats>& b) {
  NF_FIELD(b, damage);
  NF_FIELD(b, speed);
  NF_FIELD(b, target);
  NF_FIELD(b, hitEffect);
}

void TurretBulletStats::SetParameters(float _damage, float _speed, Transform* _target) {
  damage = _damage;
  speed = _speed;
  target = _target;
}

void TurretBulletStats::Update() {
  const Transform* followed = target.get();
  // A fallen zombie's body cannot be hit: the bullet goes as it would with the body gone.
  if (!followed || !followed->gameObject().CompareTag(vocab::kTagEnemy)) {
    Destroy(gameObject());
    return;
  }
  const Vec3 toward = followed->position() - transform().position();
  const float distance = glm::length(toward);
  // Sitting on the target's point there is no way to head; a bullet there waits for the touch.
  // A speed that is no number would carry the bullet off to no place at all.
  if (!(distance > 0) || !std::isfinite(distance) || !std::isfinite(speed)) return;
  transform().Translate(toward / distance * (speed * time().deltaTime()));
}

void TurretBulletStats::OnTriggerEnter(Collider& other) {
  GameObject& zombie = other.gameObject();
  if (!zombie.CompareTag(vocab::kTagEnemy)) return;
  HitDamage(zombie, damage);
  if (const GameObject* effect = hitEffect.get())
    Destroy(Instantiate(*effect, zombie.transform().position(), IdentityQuat()), 1);
  Destroy(gameObject());
}

}  // namespace nf
