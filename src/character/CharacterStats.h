#pragma once
// The survivor's health: the health bar, the red flash of a hit, bites that bleed, death with
// its pause before the survivor is parked, the reset at nightfall and the parking at daybreak,
// and the health boxes, money and fuel canisters that the survivor walks into.

#include "core/Biteable.h"
#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Animator;
class AudioSource;
class CharacterMovement;
class CharacterShooting;
struct DayBegins;
class GameLogic;
class Image;
struct NightBegins;

class CharacterStats : public Behaviour, public Biteable {
 public:
  /// Health at the start and after every reset.
  float startingHealth = 100;
  /// True from the moment of death until the next night's reset.
  bool isDead = false;
  /// The health bar; 100 health points fill it.
  Ref<Image> HealthBar;
  /// The overlay whose colour flashes when the survivor is hurt.
  Ref<Image> damageImage;
  /// How fast the flash fades, per second.
  float flashSpeed = 5;
  /// The overlay's colour at the moment of a hit.
  Color flashColour{1, 0, 0, 0.1f};
  /// Played at death.
  Ref<AudioSource> dieSound;
  /// Heard as the survivor picks up a health box, money and a fuel canister (each plays its
  /// clip over whatever it plays already).
  Ref<AudioSource> healthSound;
  Ref<AudioSource> moneySound;
  Ref<AudioSource> fuelSound;
  /// A money pickup pays from minMoney up to maxMoney, maxMoney itself excluded.
  int32_t minMoney = 5;
  int32_t maxMoney = 50;
  /// The health now.
  float currentHealth = 0;
  /// Hurt since the last frame's flash.
  bool damaged = false;
  /// Walking and aiming, on the same object: switched off by day and at death.
  Ref<CharacterMovement> characterMovement;
  /// The gun, on the same object: switched off by day and at death.
  Ref<CharacterShooting> characterShooting;
  /// The game state, found at creation by its tag.
  Ref<GameLogic> gameLogic;
  /// The model's animation controller, on the survivor's first child.
  Ref<Animator> anim;
  /// Where the survivor stood when the scene began; every day parks it there.
  Vec3 characterStartPos{0, 0, 0};

  /// Finds the survivor's walking and shooting, the game state and the model's animation
  /// controller; hears the day and the night begin.
  void Awake() override;
  /// Full health, and the start position noted.
  void Start() override;
  /// Flashes the overlay on the frame after a hit, and fades it otherwise.
  void Update() override;
  /// Collects health boxes, money and fuel canisters, which vanish at once.
  void OnTriggerEnter(Collider& other) override;

  /// Hurts the survivor by `damage`; a bite also bleeds 3 points a second for 7 ticks. Ignored
  /// once the survivor is dead, and when the damage is not a finite number.
  void TakeDamage(float damage, bool isBite);
  /// Felt while the survivor is alive.
  bool FeelsBites() const override { return !isDead; }
  /// A zombie's bite: an infectious one bleeds.
  void TakeBite(float damage, bool infectious) override { TakeDamage(damage, infectious); }
  /// Health back to startingHealth, shown on the bar.
  void ResetHealth();
  /// At nightfall: full health, alive, walking and shooting again.
  void ResetCharacter();
  /// At daybreak: walking and shooting off, the survivor parked at its start position.
  void StopCharacter();

  static void Describe(TypeBuilder<CharacterStats>& b);

 private:
  /// Only the run's survivor (the first figure tagged as the character) is parked by day and
  /// readied by night; another figure placed in the map is left as it is.
  bool IsTheSurvivor() const;
  void OnDayBegins(const DayBegins&);
  void OnNightBegins(const NightBegins&);
  void ShowHealth(float health);
  void StandStill();
  void SetControls(bool on);
  Routine Bleeding();
  Routine WaitToReset();
};

}  // namespace nf
