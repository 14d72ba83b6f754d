#include "enemies/EnemyStats.h"

#include "core/Events.h"
#include "core/GameLogic.h"
#include "core/HealthShown.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyAttack.h"
#include "enemies/EnemyMovement.h"
#include "platform/animation/Animation.h"
#include "platform/app/Random.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// Above white: the lit model brightens towards white rather than keeping its own colours.
constexpr Color kHitFlashColor{3, 3, 3, 1};

}  // namespace

void ItemDrop::Describe(TypeBuilder<ItemDrop>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, item).Required();
  NF_FIELD(b, minChance);
  NF_FIELD(b, maxChance);
}

void EnemyStats::Describe(TypeBuilder<EnemyStats>& b) {
  b.OtherBase<Hurtable>();
  NF_FIELD(b, health);
  NF_FIELD(b, isDead);
  NF_FIELD(b, zombieSound);
  NF_FIELD(b, deathEffect);
  NF_FIELD(b, fire);
  NF_FIELD(b, itemsDrop);
  NF_FIELD(b, sound);
  NF_FIELD(b, currentHealth);
  NF_FIELD(b, isBurning);
  NF_FIELD(b, burningTime);
  NF_STATE(b, gameLogic);
  NF_FIELD(b, healthBarHeight);
  NF_FIELD(b, hitFlashTime);
  NF_STATE(b, healthBar);
  NF_STATE(b, flashing);
  NF_FIELD(b, fallTime);
  NF_FIELD(b, lieTime);
  NF_FIELD(b, fadeTime);
  NF_INTERNAL(b, tinted_);
  NF_INTERNAL(b, flashCount_);
  b.Method("TakeDamage", &EnemyStats::TakeDamage);
  b.Method("Burning", &EnemyStats::Burning);
}

void EnemyStats::OnEnable() {
  scene().events().Publish(ZombieArrived{});
}

void EnemyStats::OnDisable() {
  scene().events().Publish(ZombieGone{isDead});
}

void EnemyStats::Start() {
  currentHealth = health;
  // A zombie without voices (or without a source to speak with) stays silent.
  if (!sound.empty() && zombieSound) {
    zombieSound->clip = sound[random().Range(0, static_cast<int>(sound.size()))];
    zombieSound->Play();
  }
}

void EnemyStats::TakeDamage(float damage) {
  // NaN would leave the zombie unkillable (no comparison holds), and so the night endless.
  if (isDead || !std::isfinite(damage)) return;
  if (damage > 0) StartRoutine(HitFlash());
  Hurt(damage);
}

void EnemyStats::Hurt(float damage) {
  currentHealth -= damage;
  if (HealthShown* bar = HealthShownOver(*this, healthBar, healthBarHeight, currentHealth < health))
    bar->Show(currentHealth, health);
  if (currentHealth <= 0) Death();
}

namespace {

// Every renderer under `t` but those of the objects in `skip` (the bar and the flames).
void CollectRenderers(Transform& t, const std::vector<const GameObject*>& skip,
                      std::vector<std::pair<Ref<MeshRenderer>, Color>>& out) {
  if (std::find(skip.begin(), skip.end(), &t.gameObject()) != skip.end()) return;
  std::vector<MeshRenderer*> renderers;
  t.gameObject().GetComponents(renderers);
  for (MeshRenderer* r : renderers)
    out.emplace_back(r, r->color);
  for (int i = 0; i < t.childCount(); ++i)
    if (Transform* child = t.GetChild(i)) CollectRenderers(*child, skip, out);
}

}  // namespace

Routine EnemyStats::HitFlash() {
  const uint32_t mine = ++flashCount_;
  if (!flashing) {
    tinted_.clear();
    std::vector<const GameObject*> skip;
    if (GameObject* bar = healthBar.get()) skip.push_back(bar);
    if (GameObject* flames = fire.get()) skip.push_back(flames);
    CollectRenderers(transform(), skip, tinted_);
    for (auto& [r, original] : tinted_)
      if (MeshRenderer* shown = r.get()) shown->color = kHitFlashColor;
    flashing = true;
  }
  co_await Seconds{std::isfinite(hitFlashTime) ? hitFlashTime : 0};
  // A later hit's flash ends on its own time (and the death's end of it counts as one).
  if (mine != flashCount_) co_return;
  EndFlash();
}

void EnemyStats::EndFlash() {
  ++flashCount_;
  for (auto& [r, original] : tinted_)
    if (MeshRenderer* shown = r.get()) shown->color = original;
  tinted_.clear();
  flashing = false;
}

void EnemyStats::Burning(float damage) {
  if (!std::isfinite(damage)) return;
  StartRoutine(BurningDps(damage));
}

Routine EnemyStats::BurningDps(float damage) {
  if (fire) fire->SetActive(true);
  for (int counter = burningTime;; --counter) {
    if (counter <= 0) {
      if (fire) fire->SetActive(false);
      co_return;
    }
    if (!isDead) Hurt(damage);
    co_await Seconds{1};
  }
}

void EnemyStats::Death() {
  isDead = true;
  scene().events().Publish(ZombieFell{});
  if (GameLogic* logic = gameLogic.get()) logic->ZombieCounter();
  const int roll = random().Range(0, 100);
  const Vec3 p = transform().position();
  for (const ItemDrop& drop : itemsDrop)
    if (drop.minChance <= roll && roll < drop.maxChance && drop.item)
      Instantiate(*drop.item, Vec3(p.x, 0, p.z), IdentityQuat());
  if (GameObject* effect = deathEffect.get()) Instantiate(*effect, p, IdentityQuat());
  LayBodyDown();
  StartRoutine(Collapse());
}

namespace {

// The behaviours of type T on the object and under it.
template <class T>
void CollectInTree(Transform& t, std::vector<T*>& out) {
  std::vector<T*> own;
  t.gameObject().GetComponents(own);
  out.insert(out.end(), own.begin(), own.end());
  for (int i = 0; i < t.childCount(); ++i)
    if (Transform* child = t.GetChild(i)) CollectInTree(*child, out);
}

float FiniteOrZero(float seconds) {
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

void EnemyStats::LayBodyDown() {
  // Off every list of zombies at once: the wave, the turrets, the aim, the traps, the bullets.
  gameObject().SetTag(std::string(vocab::kTagCorpse));
  EndFlash();
  // A trap's building the zombie was carrying off goes now, as it went with the zombie before.
  std::vector<GameObject*> carried;
  for (int i = 0; i < transform().childCount(); ++i)
    if (Transform* child = transform().GetChild(i);
        child && child->gameObject().tag().find(vocab::kTagBuilding) != std::string::npos)
      carried.push_back(&child->gameObject());
  for (GameObject* building : carried)
    Destroy(*building);
  std::vector<Behaviour*> acting;
  if (auto* movement = GetComponent<EnemyMovement>()) acting.push_back(movement);
  if (auto* attack = GetComponent<EnemyAttack>()) acting.push_back(attack);
  // Pushed by nothing and pushing nothing, it stays where it fell.
  if (auto* body = GetComponent<Rigidbody>()) {
    body->SetVelocity(Vec3(0, 0, 0));
    body->SetAngularVelocity(Vec3(0, 0, 0));
    body->isKinematic = true;
  }
  std::vector<Collider*> colliders;
  CollectInTree(transform(), colliders);
  acting.insert(acting.end(), colliders.begin(), colliders.end());
  // The pose it had when it was hit is the one it falls in.
  std::vector<Animator*> animators;
  CollectInTree(transform(), animators);
  acting.insert(acting.end(), animators.begin(), animators.end());
  for (Behaviour* b : acting)
    b->SetEnabled(false);
  if (GameObject* bar = healthBar.get()) bar->SetActive(false);
  if (GameObject* flames = fire.get()) flames->SetActive(false);
}

Routine EnemyStats::Collapse() {
  const Quat standing = transform().rotation();
  // About its own right-hand axis, head going backwards: it lands on its back.
  const Quat lying = standing * AngleAxis(-90, Vec3(1, 0, 0));
  const float fall = FiniteOrZero(fallTime);
  for (float t = 0; t < fall; t += time().deltaTime()) {
    const float s = t / fall;
    // Slow at first, then faster, as a body topples.
    transform().SetRotation(Slerp(standing, lying, s * s));
    co_await NextFrame{};
  }
  transform().SetRotation(lying);
  co_await Seconds{FiniteOrZero(lieTime)};
  std::vector<std::pair<Ref<MeshRenderer>, Color>> shown;
  CollectRenderers(transform(), {}, shown);
  const float fade = FiniteOrZero(fadeTime);
  for (float t = 0; t < fade; t += time().deltaTime()) {
    for (auto& [r, original] : shown)
      if (MeshRenderer* body = r.get())
        body->color = Color{original.r, original.g, original.b, original.a * (1 - t / fade)};
    co_await NextFrame{};
  }
  Destroy(gameObject());
}

}  // namespace nf
