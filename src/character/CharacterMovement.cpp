#include "character/CharacterMovement.h"

#include "character/CircleJoystick.h"
#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <limits>
#include <string>

namespace nf {

namespace {
/// Zombies farther away than this are not picked as a target.
constexpr float kAimRange = 30.0f;
/// How quickly the survivor turns under automatic aiming: this times the frame time is the
/// fraction of the remaining turn made in one frame.
constexpr float kTurnRate = 8.0f;
}  // namespace

void CharacterMovement::Describe(TypeBuilder<CharacterMovement>& b) {
  NF_FIELD(b, character).Required();
  NF_FIELD(b, moveSpeed);
  NF_STATE(b, rb);
  NF_STATE(b, moveJoystick);
  NF_STATE(b, rotateJoystick);
  NF_STATE(b, anim);
  NF_STATE(b, control);
  NF_STATE(b, target);
  b.Method("ResetMovement", &CharacterMovement::ResetMovement);
}

void CharacterMovement::Awake() {
  rb = GetComponent<Rigidbody>();
  if (Transform* model = transform().GetChild(0))
    anim = model->gameObject().GetComponent<Animator>();
  if (GameObject* stick = FindWithTag(vocab::kTagJoystick))
    moveJoystick = stick->GetComponent<FixedJoystick>();
  control = settings().GetInt(vocab::kControl);
  if (control == 0) {
    if (GameObject* stick = FindWithTag(vocab::kTagRotateJoystick))
      rotateJoystick = stick->GetComponent<CircleJoystick>();
  }
}

void CharacterMovement::Update() {
  if (control == 0) {
    ManualRotation();
    return;
  }
  // The survivor stops aiming at a zombie that has fallen.
  if (const Transform* aimed = target.get();
      aimed && !aimed->gameObject().CompareTag(vocab::kTagEnemy))
    target = nullptr;
  if (!target) FindTarget();
  AutomaticRotation();
}

void CharacterMovement::ManualRotation() {
  const CircleJoystick* stick = rotateJoystick.get();
  Transform* turned = character.get();
  if (!stick || !turned) return;
  // The horizontal value first: up is heading 0, right 90, left -90, down 180.
  const float heading = std::atan2(stick->Horizontal(), stick->Vertical()) * kRadToDeg;
  turned->SetEulerAngles(Vec3(0, heading, 0));
}

void CharacterMovement::FindTarget() {
  const Vec3 here = transform().position();
  float bestDistance = std::numeric_limits<float>::infinity();
  GameObject* best = nullptr;
  // Strictly nearer only: of zombies at the same distance the first found stays.
  for (GameObject* enemy : FindGameObjectsWithTag(vocab::kTagEnemy)) {
    const float distance = glm::distance(here, enemy->transform().position());
    if (distance < bestDistance) {
      bestDistance = distance;
      best = enemy;
    }
  }
  target = best && bestDistance <= kAimRange ? &best->transform() : nullptr;
}

void CharacterMovement::AutomaticRotation() {
  Transform& self = transform();
  const float fraction = time().deltaTime() * kTurnRate;
  if (const Transform* aimed = target.get()) {
    const Vec3 direction = aimed->position() - self.position();
    self.SetRotation(Slerp(self.rotation(), LookRotation(direction), fraction));
    // Only the heading stays: the survivor never leans toward a target above or below it.
    self.SetLocalEulerAngles(Vec3(0, self.eulerAngles().y, 0));
    return;
  }
  const FixedJoystick* stick = moveJoystick.get();
  if (!stick) return;
  const Vec3 direction(stick->Horizontal(), 0, stick->Vertical());
  if (direction != Vec3(0, 0, 0)) {
    self.SetRotation(Slerp(self.rotation(), LookRotation(direction), fraction));
  } else if (Rigidbody* body = rb.get()) {
    body->SetAngularVelocity(Vec3(0, 0, 0));
  }
}

void CharacterMovement::FixedUpdate() {
  const FixedJoystick* stick = moveJoystick.get();
  if (!stick) return;
  const float h = stick->Horizontal();
  const float v = stick->Vertical();
  Rigidbody* body = rb.get();
  if (body) body->SetVelocity(Vec3(h * moveSpeed, 0, v * moveSpeed));
  if (Animator* a = anim.get()) {
    a->SetFloat(std::string(vocab::kFloatJoystickHorizontal), h);
    a->SetFloat(std::string(vocab::kFloatJoystickVertical), v);
  }
  if (!body) return;
  const Vec3 velocity = body->velocity();
  const float speed = glm::length(velocity);
  if (speed > moveSpeed && speed > 0) body->SetVelocity(velocity / speed * moveSpeed);
}

void CharacterMovement::OnDisable() {
  Rigidbody* body = rb.get();
  if (!body || body->isKinematic) return;
  body->SetVelocity(Vec3(0, 0, 0));
  body->SetAngularVelocity(Vec3(0, 0, 0));
}

void CharacterMovement::ResetMovement() {
  if (FixedJoystick* stick = moveJoystick.get()) stick->Reset();
}

}  // namespace nf
