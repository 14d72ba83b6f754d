/*
 * Runs the barrel's fire as a routine that SetFire starts and that ends by destroying the
 * building. The routine raises isBurning, which the trigger callbacks and Update read, so contacts
 * before the fire do nothing. Update can end the fire early once the game is in Build mode; both
 * endings go through RemoveBuilding.
 */
#include "buildings/Barrel.h"

#include "core/GameLogic.h"
#include "core/Hurtable.h"
#include "core/Vocabulary.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace nf {

void Barrel::Describe(TypeBuilder<Barrel>& b) {
  b.OtherBase<Ignitable>();
  NF_FIELD(b, damage);
  NF_FIELD(b, fireTime);
  NF_FIELD(b, barrel);
  NF_FIELD(b, fireParticle);
  NF_FIELD(b, barrelCollider1);
  NF_FIELD(b, barrelCollider2);
  NF_STATE(b, isBurning);
  NF_STATE(b, gameLogic);
  b.Method("SetFire", &Barrel::SetFire);
}

void Barrel::Start() {
  // Without a game logic object the reference stays null, and only the fireTime wait ends the
  // fire.
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    gameLogic = core->GetComponent<GameLogic>();
}

void Barrel::Update() {
  if (isBurning && gameLogic && gameLogic->statusMode == StatusMode::Build) RemoveBuilding();
}

void Barrel::SetFire() {
  StartRoutine(SetFireEnumerator());
}

Routine Barrel::SetFireEnumerator() {
  isBurning = true;
  if (GameObject* model = barrel.get()) Destroy(*model);
  for (const Ref<Collider>& c : {barrelCollider1, barrelCollider2})
    if (Collider* collider = c.get()) collider->SetEnabled(false);
  if (GameObject* flames = fireParticle.get()) flames->SetActive(true);
  co_await Seconds{fireTime};
  RemoveBuilding();
}

void Barrel::OnTriggerEnter(Collider& other) {
  BurnZombie(other);
}

// A zombie already inside when the fire starts causes no new entry, so it is caught on its way
// out.
void Barrel::OnTriggerExit(Collider& other) {
  BurnZombie(other);
}

void Barrel::BurnZombie(Collider& other) {
  if (!isBurning || !other.gameObject().CompareTag(vocab::kTagEnemy)) return;
  if (Hurtable* zombie = other.gameObject().GetComponent<Hurtable>()) zombie->Burn(damage);
}

void Barrel::RemoveBuilding() {
  // Destroying the parent takes the barrel with it.
  if (Transform* building = transform().parent()) {
    Destroy(building->gameObject());
    return;
  }
  // A barrel placed on its own has no building around it: it goes by itself rather than burn on.
  log().Error("Barrel on \"" + gameObject().name() +
              "\": the barrel sits under no building object; the barrel alone is removed");
  Destroy(gameObject());
}

}  // namespace nf
