#include "buildings/BearTrap.h"

#include "core/Damage.h"
#include "core/Hurtable.h"
#include "core/Slowable.h"
#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace nf {

void BearTrap::Describe(TypeBuilder<BearTrap>& b) {
  NF_FIELD(b, damage);
  NF_FIELD(b, anim);
}

void BearTrap::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag(vocab::kTagEnemy)) Catch(other.gameObject());
}

void BearTrap::Catch(GameObject& zombie) {
  HitDamage(zombie, damage);
  if (Slowable* movement = zombie.GetComponent<Slowable>()) movement->Halt();
  if (Animator* a = anim.get()) a->SetTrigger(std::string(vocab::kTriggerTrap));
  if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
  Transform* building = transform().parent();
  if (!building) {
    // Without a building around it the trap itself is what the zombie carries off.
    log().Error("BearTrap on \"" + gameObject().name() +
                "\": the trap sits under no building object; the trap alone goes with the zombie");
    building = &transform();
  }
  building->SetParent(&zombie.transform(), true);
  // A zombie the bite killed has let go of what it carried: the building that joins it now
  // goes as well.
  const Hurtable* stats = zombie.GetComponent<Hurtable>();
  if (zombie.isRemoved() || (stats && stats->fallen())) Destroy(building->gameObject());
}

}  // namespace nf
