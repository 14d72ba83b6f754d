#pragma once
// A turret building: by night it takes the nearest zombie within its range as target, fires
// homing bullets at it at a fixed rate from a magazine that it reloads when empty, and turns its
// head after it. By day it stands still, its countdowns and magazine as they were.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <cstdint>

namespace nf {

class AudioSource;
class GameLogic;

class Turret : public Behaviour {
 public:
  /// The hit each of its bullets gives.
  float damage = 0;
  /// Seconds from one shot until the next may be fired.
  float fireRate = 0;
  /// Shots in a full magazine.
  int32_t magazineSize = 0;
  /// Seconds a reload takes once the magazine is empty.
  float reloadTime = 0;
  /// Speed of its bullets in units per second.
  float bulletSpeed = 0;
  /// The farthest a zombie may be to be taken as target (that far included).
  float range = 0;
  /// Each frame the head closes this fraction of its remaining turn per second of frame time.
  float rotateSpeed = 0;
  /// The colour given to each bullet's material.
  Color color = Color::White();
  /// The bullet: TurretBulletStats and a mesh renderer on its own object.
  Ref<GameObject> bulletTemplate;
  /// Where bullets are made.
  Ref<Transform> shotPos;
  /// The head that turns after the target, about the vertical axis only.
  Ref<Transform> partToRotate;
  /// Played once per shot.
  Ref<AudioSource> shootingSound;
  /// Heard as an emptied magazine is filled again.
  Ref<AudioSource> reloadSound;
  /// Seconds left until the next shot may be fired.
  float fireCountDown = 0;
  /// Seconds left in the current reload; reloadTime before the first frame.
  float reloadCountDown = 0;
  /// Shots left in the magazine; a full magazine before the first frame.
  int32_t magazineCurrentSize = 0;
  /// The zombie being fired at; kept until that zombie is gone, in range or not.
  Ref<Transform> target;
  /// The game state, found by its tag; the turret acts only while it is Play.
  Ref<GameLogic> gameLogic;
  /// A flash made at shotPos with every shot, moving with it; its own behaviour removes it.
  /// None: the shot only sounds.
  Ref<GameObject> muzzleFlash;

  /// Finds the game state and fills the magazine.
  void Start() override;
  /// By night: the search while there is no target, else the shot and the turn.
  void Update() override;

  static void Describe(TypeBuilder<Turret>& b);

 private:
  /// The nearest zombie within range, the first found among equally near ones, or none.
  void UpdateTarget();
  /// Reloads an empty magazine, or fires when the fire countdown has run down.
  void Shoot();
  void Fire();
  /// Turns the head part of the way toward the target, keeping it level.
  void Turn();
  /// Writes to the log each number of the data that is no finite number.
  void ReportNonFinite();
};

}  // namespace nf
