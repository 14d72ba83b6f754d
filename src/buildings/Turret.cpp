/*
 * Drives a turret through one decision per frame: with no target it searches, otherwise it runs
 * its magazine and fire countdowns and turns its head. Update drops a target that has lost the
 * enemy tag, so Shoot, Fire and Turn run only with one that still carries it. The countdowns move
 * only in frames with a target, so both reloading and the wait between shots pause during a
 * search. Each shot passes the damage, speed and target to a new bullet, which then flies on its
 * own.
 */
#include "buildings/Turret.h"

#include "buildings/TurretBulletStats.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace nf {
namespace {

// Linear interpolation of rotations along the shorter way round, normalised.
Quat Nlerp(const Quat& from, Quat to, float t) {
  // A quaternion and its negative are the same rotation; a negative dot product means the blend
  // would go the long way round, so the end is negated first.
  if (glm::dot(from, to) < 0) to = -to;
  const Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
               from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
  // Blending shortens the quaternion: halfway between rotations 180 degrees apart its length is
  // about 0.71. Dividing restores length 1, and a length that is zero or no number gives the end
  // rotation instead.
  const float length = glm::length(q);
  return length > 0 ? q / length : to;
}

}  // namespace

void Turret::Describe(TypeBuilder<Turret>& b) {
  NF_FIELD(b, damage);
  NF_FIELD(b, fireRate);
  NF_FIELD(b, magazineSize);
  NF_FIELD(b, reloadTime);
  NF_FIELD(b, bulletSpeed);
  NF_FIELD(b, range);
  NF_FIELD(b, rotateSpeed);
  NF_FIELD(b, color);
  NF_FIELD(b, bulletTemplate).Required();
  NF_FIELD(b, shotPos).Required();
  NF_FIELD(b, partToRotate).Required();
  NF_FIELD(b, shootingSound);
  NF_FIELD(b, fireCountDown);
  NF_STATE(b, reloadCountDown);
  NF_STATE(b, magazineCurrentSize);
  NF_STATE(b, target);
  NF_STATE(b, gameLogic);
  NF_FIELD(b, muzzleFlash);
}

void Turret::Start() {
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    gameLogic = core->GetComponent<GameLogic>();
  if (!gameLogic)
    log().Error("Turret on \"" + gameObject().name() +
                "\": no object tagged GameLogic with a GameLogic, so the turret never acts");
  if (const GameObject* bullet = bulletTemplate.get();
      bullet && !bullet->GetComponent<TurretBulletStats>())
    log().Error("Turret on \"" + gameObject().name() + "\": bulletTemplate \"" + bullet->name() +
                "\" has no TurretBulletStats, so its bullets fly nowhere and hurt nobody");
  ReportNonFinite();
  reloadCountDown = reloadTime;
  magazineCurrentSize = magazineSize;
}

// Only reports; the values stay as they are, and Turn guards its own factor against them.
void Turret::ReportNonFinite() {
  const std::pair<const char*, float> numbers[] = {
      {"damage", damage},           {"fireRate", fireRate}, {"reloadTime", reloadTime},
      {"bulletSpeed", bulletSpeed}, {"range", range},       {"rotateSpeed", rotateSpeed}};
  for (const auto& [name, value] : numbers)
    if (!std::isfinite(value))
      log().Error("Turret on \"" + gameObject().name() + "\": " + name +
                  " is no finite number, so the turret will not work as it should");
}

void Turret::Update() {
  const GameLogic* logic = gameLogic.get();
  if (!logic || logic->statusMode != StatusMode::Play) return;
  // A zombie that has fallen is no target, though its body lies there a moment.
  if (const Transform* aimed = target.get();
      aimed && !aimed->gameObject().CompareTag(vocab::kTagEnemy))
    target = nullptr;
  // Searching takes the whole frame, so a new target is first fired at in the next one.
  if (!target) {
    UpdateTarget();
    return;
  }
  Shoot();
  Turn();
}

// Measures the full distance in space, height included, from the turret's own position rather than
// from its muzzle.
void Turret::UpdateTarget() {
  const Vec3 here = transform().position();
  float bestDistance = std::numeric_limits<float>::infinity();
  GameObject* best = nullptr;
  for (GameObject* zombie : FindGameObjectsWithTag(vocab::kTagEnemy)) {
    const float distance = glm::distance(here, zombie->transform().position());
    // Strictly nearer only: of zombies equally near, the one found first stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = zombie;
    }
  }
  // The range is tested once, on the nearest: with range 10 and zombies at 10 and 12, the one at
  // 10 is taken; with only the one at 12, the target stays empty and the search repeats next
  // frame.
  target = best && bestDistance <= range ? &best->transform() : nullptr;
}

// Each countdown is tested before it is lowered, so the action comes one frame after it reaches 0.
// With fireRate 0.5 and frames of 0.25 s, two frames count down and the third fires. With
// reloadTime 1, four frames count down and the fifth refills; the fire countdown left from the
// last shot then still takes two more, so the next shot falls on the eighth.
void Turret::Shoot() {
  const float dt = time().deltaTime();
  if (magazineCurrentSize <= 0) {
    // The fire countdown waits while the magazine is refilled.
    if (reloadCountDown <= 0) {
      reloadCountDown = reloadTime;
      magazineCurrentSize = magazineSize;
    } else {
      reloadCountDown -= dt;
    }
    return;
  }
  if (fireCountDown <= 0)
    Fire();
  else
    fireCountDown -= dt;
}

void Turret::Fire() {
  const GameObject* original = bulletTemplate.get();
  Transform* muzzle = shotPos.get();
  if (const GameObject* flash = muzzleFlash.get(); flash && muzzle)
    Instantiate(*flash, muzzle->position(), muzzle->rotation(), muzzle);
  if (original && muzzle) {
    GameObject& bullet = Instantiate(*original, muzzle->position(), IdentityQuat());
    if (TurretBulletStats* stats = bullet.GetComponent<TurretBulletStats>())
      stats->SetParameters(damage, bulletSpeed, target.get());
    if (MeshRenderer* renderer = bullet.GetComponent<MeshRenderer>())
      renderer->material().color = color;
  }
  // A shot is spent and the countdown restarted even when no bullet could be made.
  --magazineCurrentSize;
  fireCountDown = fireRate;
  if (AudioSource* sound = shootingSound.get()) sound->Play();
}

void Turret::Turn() {
  Transform* head = partToRotate.get();
  const Transform* aim = target.get();
  if (!head || !aim) return;
  const Quat look = LookRotation(aim->position() - transform().position());
  // The fraction is capped at 1 so that a long frame cannot overshoot: rotateSpeed 5 and a frame
  // of 0.02 s close 0.1 of the turn, while 0.5 s would give 2.5 and simply finishes it.
  const float factor = time().deltaTime() * rotateSpeed;
  // A turning rate that is no number would leave the head with no rotation at all.
  const float t = std::isfinite(factor) ? Clamp01(factor) : 0;
  const Quat turned = Nlerp(head->rotation(), look, t);
  // Keeps only the angle about the vertical axis, so a target higher or lower does not tilt the
  // head.
  head->SetRotation(QuatFromEuler({0, EulerFromQuat(turned).y, 0}));
}

}  // namespace nf
