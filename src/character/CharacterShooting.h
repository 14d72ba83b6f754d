#pragma once
// The survivor's gun and grenades: the ammunition and grenade kinds with their counts and
// labels, firing at each kind's rate while the aiming joystick or the shoot button is held,
// shotgun fans, throws, the selection panels and the grenade button's colour, and the
// ammunition and grenade boxes the survivor walks over.

#include "core/GameEnums.h"
#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <set>
#include <string>
#include <vector>

namespace nf {

class AmmoBoxSpawner;
class Animator;
class AudioSource;
class CircleJoystick;
class Text;

/// One ammunition kind; entry 0 of the list is the default kind, which never runs out.
struct AmmoList {
  /// The kind's name for the scene's author; the game does not read it.
  std::string name;
  /// Shots one ammunition box of this kind adds.
  int32_t pickAmmoAmount = 0;
  /// Seconds from a shot of this kind to the earliest next shot or throw.
  float fireRate = 0;
  /// The force each bullet gets once, at its creation.
  float fireForce = 0;
  /// The hit each bullet deals.
  float damage = 0;
  /// Normal or Explosion, handed to each bullet.
  AmmoTypes ammoType = AmmoTypes::Normal;
  /// The colour of each bullet's material.
  Color color = Color::White();
  /// One bullet a shot, or three pellets.
  TypeOfFire typeOfFire = TypeOfFire::Normal;
  /// Shots left.
  int32_t currentAmmoAmount = 0;
  /// Shows currentAmmoAmount.
  Ref<Text> ammoAmountText;
  static void Describe(TypeBuilder<AmmoList>& b);
};

/// One grenade kind.
struct GrenadeList {
  /// The kind's name for the scene's author; the game does not read it.
  std::string name;
  /// Grenades one grenade box of this kind adds.
  int32_t pickGrenadeAmount = 0;
  /// Seconds from a throw of this kind to the earliest next shot or throw.
  float fireRate = 0;
  /// The force the grenade gets once, at its creation.
  float fireForce = 0;
  /// Explosion or Incendiary, handed to the grenade.
  GrenadeTypes grenadeType = GrenadeTypes::Explosion;
  /// The colour of the grenade's material.
  Color color = Color::White();
  /// Grenades left.
  int32_t currentGrenadeAmount = 0;
  /// Shows currentGrenadeAmount.
  Ref<Text> grenadeAmountText;
  static void Describe(TypeBuilder<GrenadeList>& b);
};

class CharacterShooting : public Behaviour {
 public:
  /// The bullet: BulletStats and a rigid body on its object, a mesh renderer on it or below.
  Ref<GameObject> bulletTemplate;
  /// The grenade: GrenadeStats, a rigid body and a mesh renderer on its object.
  Ref<GameObject> grenadeTemplate;
  /// The muzzle: bullets and grenades start at its position and leave along its forward axis.
  Ref<Transform> shotPos;
  /// Played once a shot.
  Ref<AudioSource> gunSound;
  /// The ammunition kinds; entry 0 is the default kind.
  std::vector<AmmoList> ammoList;
  /// The grenade kinds.
  std::vector<GrenadeList> grenadeList;
  /// Sideways offsets of a shotgun's three pellets; only the first three are used.
  std::vector<float> shotgunPattern;
  /// The ammunition buttons: child j is kind j's button, whose first child is its marker (the
  /// default kind's too, so that the kind in hand is always marked).
  Ref<Transform> ammoPanel;
  /// The grenade buttons: child j is kind j's button, whose first child is its marker.
  Ref<Transform> grenadePanel;
  /// The ammunition kind in use.
  int32_t pickedAmmo = 0;
  /// The grenade kind in use.
  int32_t pickedGrenade = 0;
  /// The ready time: the gun fires, and a grenade is thrown, only once game time is past it.
  float nextFireGun = 0;
  /// The box spawner on the object tagged "GameLogic"; told of every box picked up.
  Ref<AmmoBoxSpawner> ammoBoxSpawner;
  /// The aiming joystick, on the object tagged "RotateJoystick".
  Ref<CircleJoystick> circleJoystick;
  /// The object tagged "GrenadeButton": an image, and its first child the icon's image.
  Ref<GameObject> grenadeButton;
  /// The object tagged "ShootButton".
  Ref<GameObject> shootButton;
  /// The shoot button's fire request.
  bool isShooting = false;
  /// A grenade tap that came while the gun was busy: the grenade goes as soon as the gun is
  /// ready. One waits at most; more taps meanwhile add none.
  bool grenadeQueued = false;
  /// A flash made at the muzzle with every shot, moving with it; its own behaviour removes it.
  /// Optional.
  Ref<GameObject> muzzleFlash;
  /// The model's animation controller, on the survivor's first child: every shot fires its
  /// "Attack" trigger, the shot pose.
  Ref<Animator> anim;

  /// Finds the spawner, the joystick, the two buttons and the model's animation controller.
  void Awake() override;
  /// Shows the firing control of the stored control scheme and marks the kinds in hand.
  void Start() override;
  /// The grenade button's colour, the fall-back from a spent kind, a waiting grenade, then
  /// firing while asked to.
  void Update() override;
  /// Takes in the ammunition and grenade boxes the survivor walks into.
  void OnTriggerEnter(Collider& other) override;

  /// Selects ammunition kind `idAmmo` and shows its button's marker alone. An index the list
  /// does not hold is reported and changes nothing.
  void ChangeAmmo(int idAmmo);
  /// Selects grenade kind `idGrenade` and shows its button's marker alone. An index the list
  /// does not hold is reported and changes nothing.
  void ChangeGrenade(int idGrenade);
  /// Throws a grenade of the selected kind, if one is left: at once when the gun is ready, else
  /// as soon as it is.
  void ThrowGrenade();
  /// The shoot button: true while it is held.
  void IsShooting(bool status);
  /// Lets go of the aiming joystick, drops a waiting grenade and goes back to the default
  /// ammunition.
  void ResetShooting();
  /// Goes back to the default ammunition (and marks it).
  void ResetAmmo();

  static void Describe(TypeBuilder<CharacterShooting>& b);

 private:
  void ShowFiringControl();
  void ShowGrenadeButtonState();
  void FallBackFromSpentAmmo();
  void Shoot();
  void FireBullet(const AmmoList& kind, const Transform& muzzle, const Quat& rotation,
                  const Vec3& direction);
  void PrepareBullet(GameObject& bullet, const AmmoList& kind);
  void ShowShot(Transform& muzzle);
  float PelletOffset(int pellet);
  void PickUp(GameObject& box, bool ammunition);
  AmmoList* Ammo(int index);
  GrenadeList* Grenade(int index);
  void ShowMarker(const Ref<Transform>& panel, const char* panelName, int button, bool shown);
  /// Shows kind `kind`'s marker on the panel alone.
  void MarkOnly(const Ref<Transform>& panel, const char* panelName, int kind);
  /// Writes a data error to the log the first time it is seen.
  void Report(const std::string& problem);

  /// The problems already written to the log.
  std::set<std::string> reported_;
};

}  // namespace nf
