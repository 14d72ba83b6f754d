#pragma once
// The survivor's walking and aiming. The movement joystick drives the rigid body under both
// control schemes; the survivor aims with the aiming joystick under scheme 0, and under any
// other scheme turns by itself toward the nearest zombie within reach, or along its walk.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Animator;
class CircleJoystick;
class FixedJoystick;
class Rigidbody;

class CharacterMovement : public Behaviour {
 public:
  /// The transform that manual aiming turns (the survivor itself or its model).
  Ref<Transform> character;
  /// Top ground speed, world units per second.
  float moveSpeed = 3;
  /// The survivor's own rigid body.
  Ref<Rigidbody> rb;
  /// The on-screen movement joystick, found by its tag.
  Ref<FixedJoystick> moveJoystick;
  /// The aiming joystick, found by its tag under scheme 0 only.
  Ref<CircleJoystick> rotateJoystick;
  /// The model's animation controller, on the survivor's first child.
  Ref<Animator> anim;
  /// The control scheme from the stored settings: 0 aims by hand, anything else by itself.
  int32_t control = 0;
  /// The zombie being aimed at under automatic aiming; kept until its object is gone.
  Ref<Transform> target;

  /// Finds the body, the animation controller and the joysticks, and reads the control scheme.
  void Awake() override;
  /// Turns the survivor: by hand under scheme 0, otherwise toward a target or along the walk.
  void Update() override;
  /// Sets the body's velocity from the movement joystick and tells the model's animation.
  void FixedUpdate() override;
  /// Stops the body: nothing else would, and a survivor switched off mid-stride (parked at dawn,
  /// dead) would slide on.
  void OnDisable() override;
  /// Lets go of the movement joystick, as a release does.
  void ResetMovement();

  static void Describe(TypeBuilder<CharacterMovement>& b);

 private:
  void ManualRotation();
  void FindTarget();
  void AutomaticRotation();
};

}  // namespace nf
