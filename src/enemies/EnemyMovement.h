#pragma once
// A zombie's walk: every physics step it turns to face the survivor and its body moves straight
// at the survivor. Traps slow it (only once it is stunned, and never below a floor) or stop it.

#include "core/Slowable.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Rigidbody;

class EnemyMovement : public Behaviour, public Slowable {
 public:
  /// World units a second: the template's value plus the wave spawner's bonus; traps change it.
  float movementSpeed = 1;
  /// The survivor, found at start-up by its tag.
  Ref<Transform> player;
  /// The zombie's own rigid body, found at start-up.
  Ref<Rigidbody> rb;
  /// The lowest speed Slow can bring the zombie to: a third of the speed at start-up.
  float halfMovementSpeedOnStart = 0;
  /// Set by Stun; Slow acts only while it is true.
  bool stun = false;

  /// Finds the survivor and the body, and notes the floor of Slow.
  void Start() override;
  /// Faces the survivor and moves the body one step's worth of speed straight at it. Without a
  /// survivor the zombie stands; without a body it only turns.
  void FixedUpdate() override;

  /// Lowers the speed by `slowSpeed`, not below the floor, while the zombie is stunned; a value
  /// that is not a finite number changes nothing.
  void Slow(float slowSpeed) override;
  /// A bear trap's catch: no speed left.
  void Halt() override { movementSpeed = 0; }
  /// Freezes the body's position and rotation on every axis and marks the zombie stunned, for
  /// the rest of its life.
  void Stun();

  static void Describe(TypeBuilder<EnemyMovement>& b);
};

}  // namespace nf
