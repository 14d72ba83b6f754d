/*
 * Start finds the survivor and the body, and each physics step then turns the zombie and moves it
 * by its current speed. The traps' calls act through that shared speed and the stun flag, which
 * nothing here clears.
 */
#include "enemies/EnemyMovement.h"

#include "core/Vocabulary.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>

namespace nf {

void EnemyMovement::Describe(TypeBuilder<EnemyMovement>& b) {
  b.OtherBase<Slowable>();
  NF_FIELD(b, movementSpeed);
  NF_STATE(b, player);
  NF_STATE(b, rb);
  NF_STATE(b, halfMovementSpeedOnStart);
  NF_STATE(b, stun);
  b.Method("Slow", &EnemyMovement::Slow);
  b.Method("Stun", &EnemyMovement::Stun);
}

void EnemyMovement::Start() {
  if (GameObject* survivor = FindWithTag(vocab::kTagCharacter)) player = &survivor->transform();
  rb = GetComponent<Rigidbody>();
  // Taken once, so a bonus has to be in movementSpeed before this runs to count in the floor.
  halfMovementSpeedOnStart = movementSpeed / 3;
}

void EnemyMovement::FixedUpdate() {
  Transform* target = player.get();
  if (!target) return;
  Transform& self = transform();
  const Vec3 goal = target->position();
  self.LookAt(goal);
  Rigidbody* body = rb.get();
  if (!body) return;
  const Vec3 offset = goal - self.position();
  // Standing on the survivor there is no direction to walk in.
  if (glm::dot(offset, offset) < 1e-12f) return;
  // At speed 2 and a step of 0.02 s the body advances 0.04 units.
  const Vec3 to =
      self.position() + glm::normalize(offset) * movementSpeed * time().fixedDeltaTime();
  // A speed that is no number (or overflows) would throw the body out of the world.
  if (!std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z)) return;
  body->MovePosition(to);
}

void EnemyMovement::Slow(float slowSpeed) {
  if (!stun || !std::isfinite(slowSpeed)) return;
  const float s = movementSpeed - slowSpeed;
  // From a starting speed of 3 the floor is 1: slowing by 1.5 gives 1.5, and again gives 1, not 0.
  movementSpeed = s <= halfMovementSpeedOnStart ? halfMovementSpeedOnStart : s;
}

void EnemyMovement::Stun() {
  if (Rigidbody* body = rb.get()) body->SetConstraints(FreezeAll);
  stun = true;
}

}  // namespace nf
