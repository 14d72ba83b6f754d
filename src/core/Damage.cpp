#include "core/Damage.h"

#include "core/Hurtable.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

#include <vector>

namespace nf {

void HitDamage(GameObject& zombie, float damage) {
  if (Hurtable* target = zombie.GetComponent<Hurtable>()) target->TakeDamage(damage);
}

void ExplosionDamage(Physics& physics, const Vec3& centre, float centreDamage, float radius,
                     LayerMask layerMask) {
  // Held as references: a death on the way drops items and may set off other handlers.
  std::vector<Ref<Collider>> found;
  for (Collider* c : physics.OverlapSphere(centre, radius, layerMask))
    found.emplace_back(c);
  for (const Ref<Collider>& c : found) {
    Collider* collider = c.get();
    if (!collider) continue;
    GameObject& target = collider->gameObject();
    const float distance = glm::distance(target.transform().position(), centre);
    HitDamage(target, centreDamage - kExplosionFallOff * distance);
  }
}

}  // namespace nf
