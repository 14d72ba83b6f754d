/*
 * Keeps a figure's health and carries it through the day and night cycle. Damage goes through
 * TakeDamage, which starts the death routine when health reaches zero; isDead then turns further
 * hits away until ResetCharacter clears it. The day and night events drive StopCharacter and
 * ResetCharacter, but only on the object found by the character tag. Awake must run first, as it
 * subscribes to those events and looks up the components that later methods test before use.
 */
#include "character/CharacterStats.h"

#include "character/CharacterMovement.h"
#include "character/CharacterShooting.h"

#include "core/Events.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/app/Random.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <string>

namespace nf {

// NF_STATE marks the members this class assigns as it runs; NF_FIELD marks the settings and
// references it only reads.
void CharacterStats::Describe(TypeBuilder<CharacterStats>& b) {
  b.OtherBase<Biteable>();
  NF_FIELD(b, startingHealth);
  NF_STATE(b, isDead);
  NF_FIELD(b, HealthBar);
  NF_FIELD(b, damageImage);
  NF_FIELD(b, flashSpeed);
  NF_FIELD(b, flashColour);
  NF_FIELD(b, dieSound);
  NF_FIELD(b, healthSound);
  NF_FIELD(b, moneySound);
  NF_FIELD(b, fuelSound);
  NF_FIELD(b, minMoney);
  NF_FIELD(b, maxMoney);
  NF_STATE(b, currentHealth);
  NF_STATE(b, damaged);
  NF_STATE(b, characterMovement);
  NF_STATE(b, characterShooting);
  NF_STATE(b, gameLogic);
  NF_STATE(b, anim);
  NF_STATE(b, characterStartPos);
  b.Method("TakeDamage", &CharacterStats::TakeDamage);
  b.Method("ResetHealth", &CharacterStats::ResetHealth);
  b.Method("ResetCharacter", &CharacterStats::ResetCharacter);
  b.Method("StopCharacter", &CharacterStats::StopCharacter);
}

void CharacterStats::Awake() {
  scene().events().Subscribe(*this, &CharacterStats::OnDayBegins);
  scene().events().Subscribe(*this, &CharacterStats::OnNightBegins);
  characterMovement = GetComponent<CharacterMovement>();
  characterShooting = GetComponent<CharacterShooting>();
  if (Transform* model = transform().GetChild(0))
    anim = model->gameObject().GetComponent<Animator>();
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    gameLogic = core->GetComponent<GameLogic>();
}

void CharacterStats::Start() {
  ResetHealth();
  characterStartPos = transform().position();
}

void CharacterStats::Update() {
  if (Image* overlay = damageImage.get()) {
    // The fade covers a share of the remaining distance per frame: at flashSpeed 5 and a 0.02 s
    // frame, a tenth of it, so alpha goes 0.1, 0.09, 0.081.
    overlay->color = damaged
                         ? flashColour
                         : Lerp(overlay->color, Color::Clear(), flashSpeed * time().deltaTime());
  }
  damaged = false;
}

void CharacterStats::TakeDamage(float damage, bool isBite) {
  // A NaN let through would stay in currentHealth, and since NaN <= 0 is false the survivor could
  // no longer die.
  if (isDead || !std::isfinite(damage)) return;
  damaged = true;
  currentHealth -= damage;
  ShowHealth(currentHealth);
  if (currentHealth <= 0) {
    StartRoutine(WaitToReset());
    if (GameLogic* g = gameLogic.get()) g->GameOver();
  }
  // A bite that kills still starts its bleeding, which finds the survivor already dead.
  if (isBite) StartRoutine(Bleeding());
}

Routine CharacterStats::Bleeding() {
  // The seven ticks cost 21 points, the first without a wait. From 20 health they leave 17, 14,
  // 11, 8, 5, 2 and -1, so the last one kills.
  for (int counter = 7; counter > 0; --counter) {
    // Passing false keeps a tick from starting a bleeding of its own.
    TakeDamage(3, false);
    co_await Seconds{1};
  }
}

Routine CharacterStats::WaitToReset() {
  isDead = true;
  SetControls(false);
  if (CharacterMovement* m = characterMovement.get()) m->ResetMovement();
  // The aim let go and the default ammunition back, as the gun's own reset does.
  if (CharacterShooting* s = characterShooting.get()) s->ResetShooting();
  if (AudioSource* sound = dieSound.get()) sound->Play();
  // The controls are already off during this pause, so the body stays in view before it is moved
  // to the origin.
  co_await Seconds{1.5f};
  transform().SetPosition(Vec3(0, 0, 0));
  StandStill();
}

void CharacterStats::ResetHealth() {
  currentHealth = startingHealth;
  ShowHealth(startingHealth);
}

bool CharacterStats::IsTheSurvivor() const {
  return FindWithTag(vocab::kTagCharacter) == &gameObject();
}

void CharacterStats::OnDayBegins(const DayBegins&) {
  if (IsTheSurvivor()) StopCharacter();
}

void CharacterStats::OnNightBegins(const NightBegins&) {
  if (IsTheSurvivor()) ResetCharacter();
}

void CharacterStats::ResetCharacter() {
  ResetHealth();
  // Until this is cleared, TakeDamage ignores hits. The position is left alone, so the night
  // starts wherever the figure was parked.
  isDead = false;
  SetControls(true);
}

void CharacterStats::StopCharacter() {
  SetControls(false);
  transform().SetPosition(characterStartPos);
  StandStill();
}

void CharacterStats::OnTriggerEnter(Collider& other) {
  GameObject& pickup = other.gameObject();
  Ref<AudioSource> heard;
  if (pickup.CompareTag(vocab::kTagHealthBox)) {
    // This refills health but does not stop a bleeding under way, whose remaining ticks still
    // count.
    ResetHealth();
    heard = healthSound;
  } else if (pickup.CompareTag(vocab::kTagMoneyPickup)) {
    // With the defaults 5 and 50 this pays 5 to 49.
    const int amount = random().Range(minMoney, maxMoney);
    if (GameLogic* g = gameLogic.get()) g->GetMoney(amount);
    heard = moneySound;
  } else if (pickup.CompareTag(vocab::kTagFuelCanister)) {
    if (GameLogic* g = gameLogic.get()) g->GetFuel();
    heard = fuelSound;
  } else {
    return;
  }
  scene().events().Publish(PickupTaken{});
  if (AudioSource* sound = heard.get()) sound->PlayOneShot(sound->clip);
  Destroy(pickup);
}

void CharacterStats::SetControls(bool on) {
  if (CharacterMovement* m = characterMovement.get()) m->SetEnabled(on);
  if (CharacterShooting* s = characterShooting.get()) s->SetEnabled(on);
}

void CharacterStats::ShowHealth(float health) {
  if (Image* bar = HealthBar.get()) bar->fillAmount = health / 100;
  // Another figure still updates its own bar, but must not announce its health as the survivor's.
  if (IsTheSurvivor()) scene().events().Publish(SurvivorHealthChanged{health, startingHealth});
}

void CharacterStats::StandStill() {
  if (Animator* a = anim.get()) {
    a->SetFloat(std::string(vocab::kFloatJoystickHorizontal), 0);
    a->SetFloat(std::string(vocab::kFloatJoystickVertical), 0);
  }
}

}  // namespace nf
