/*
 * Each frame Update runs the cool-down and, once a hit is ready, spends it on the survivor within
 * reach or else on a building the forward ray meets. Both attack methods clear canAttack, which
 * starts the next cool-down. With no target the hit stays ready, so the first one to come within
 * reach is struck at once.
 */
#include "enemies/EnemyAttack.h"

#include "core/Biteable.h"
#include "core/Feedback.h"
#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <optional>
#include <string>

namespace nf {

namespace {
// The building ray starts at the zombie's pivot, so only a building touching its front is hit.
constexpr float kBuildingReach = 0.5f;
}  // namespace

void EnemyAttack::Describe(TypeBuilder<EnemyAttack>& b) {
  NF_FIELD(b, attackDistance);
  NF_FIELD(b, damage);
  NF_FIELD(b, attackSpeed);
  NF_FIELD(b, buildingLayerMask);
  NF_FIELD(b, attackSound);
  NF_FIELD(b, enemyType);
  NF_STATE(b, player);
  NF_STATE(b, canAttack);
  NF_STATE(b, currentAttackSpeed);
  NF_STATE(b, anim);
}

void EnemyAttack::Start() {
  if (GameObject* survivor = FindWithTag(vocab::kTagCharacter)) player = &survivor->transform();
  anim = GetComponentInChildren<Animator>();
  currentAttackSpeed = attackSpeed;
}

void EnemyAttack::Update() {
  // The refill comes a frame after the count runs out: with attackSpeed 1 and frames of 0.25 s,
  // four frames bring it to 0 and the fifth hits. A changed attackSpeed counts from the next
  // refill.
  if (currentAttackSpeed <= 0) {
    canAttack = true;
    currentAttackSpeed = attackSpeed;
  } else if (!canAttack) {
    currentAttackSpeed -= time().deltaTime();
  }
  const Transform& self = transform();
  // Without a survivor nothing is within reach, and only buildings can be hit.
  const Transform* target = player.get();
  const bool inReach =
      target && glm::distance(target->position(), self.position()) <= attackDistance;
  if (!canAttack) return;
  // The survivor takes precedence: while it is within reach, no building is hit.
  if (inReach) {
    AttackPlayer();
    PlayAttackSound();
    return;
  }
  Physics* physics = app().system<Physics>();
  if (!physics) return;
  const std::optional<RaycastHit> hit =
      physics->Raycast(self.position(), self.forward(), kBuildingReach, buildingLayerMask);
  if (!hit) return;
  AttackBuilding(*hit);
  PlayAttackSound();
}

void EnemyAttack::AttackPlayer() {
  if (Animator* a = anim.get()) a->SetTrigger(std::string(vocab::kTriggerAttack));
  // Spent before the target is looked up, so a survivor without a Biteable still costs a full
  // cool-down.
  canAttack = false;
  const Transform* target = player.get();
  auto* stats = target ? target->gameObject().GetComponent<Biteable>() : nullptr;
  if (!stats) return;
  // Only a survivor still alive feels it.
  if (stats->FeelsBites()) FeelBite(*this);
  // The damage comes after the feedback, so the bite that kills is still felt.
  stats->TakeBite(damage, enemyType != EnemyTypes::Human);
}

void EnemyAttack::AttackBuilding(const RaycastHit& hit) {
  if (Animator* a = anim.get()) a->SetTrigger(std::string(vocab::kTriggerAttack));
  canAttack = false;
  if (auto* building = hit.transform().gameObject().GetComponent<Biteable>())
    building->TakeBite(damage, enemyType != EnemyTypes::Human);
}

void EnemyAttack::PlayAttackSound() {
  if (AudioSource* sound = attackSound.get()) sound->Play();
}

}  // namespace nf
