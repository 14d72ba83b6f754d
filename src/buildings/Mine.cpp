/*
 * Runs a mine's trigger: an enemy-tagged contact spawns the effect, deals the area damage with its
 * feedback, then asks for the mine's removal. Questions about armed or spent mines are passed on
 * to the shared charge helpers.
 */
#include "buildings/Mine.h"

#include "core/Damage.h"
#include "core/Feedback.h"
#include "core/Vocabulary.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace nf {

void Mine::Describe(TypeBuilder<Mine>& b) {
  b.OtherBase<Charge>();
  NF_FIELD(b, damage);
  NF_FIELD(b, radius);
  NF_FIELD(b, enemyLayerMask);
  NF_FIELD(b, explosionEffect);
  b.Method("Effect", &Mine::Effect);
}

void Mine::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(vocab::kTagEnemy)) return;
  Effect();
  Explode();
  // The one mine goes; the building around it stays for the day's clearing.
  Destroy(gameObject());
}

void Mine::Effect() {
  // With no effect set, nothing is spawned and the explosion still goes on.
  if (const GameObject* effect = explosionEffect.get())
    Instantiate(*effect, transform().position(), IdentityQuat());
}

int Mine::ArmedIn(const GameObject& holder) {
  return ChargesIn(holder);
}

bool Mine::Spent(const GameObject& building) {
  return SpentMineBuilding(building);
}

void Mine::Explode() {
  // Without a physics system no damage is dealt, but the feedback below still runs.
  if (Physics* physics = app().system<Physics>())
    ExplosionDamage(*physics, transform().position(), damage, radius, enemyLayerMask);
  FeelExplosion(*this, transform().position());
}

}  // namespace nf
