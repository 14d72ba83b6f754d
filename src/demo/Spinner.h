#pragma once
// Turns its object about an axis, one step a frame, from a timed routine; the sandbox's proof
// that data, reflection, routines and the console meet.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Spinner : public Behaviour {
 public:
  /// Degrees per second.
  float speed = 90;
  Vec3 axis{0, 1, 0};
  /// Whole turns made so far.
  int32_t turns = 0;

  void Start() override;
  /// Turns the other way.
  void Reverse() { speed = -speed; }
  void SetSpeed(float degreesPerSecond) { speed = degreesPerSecond; }

  static void Describe(TypeBuilder<Spinner>& b);

 private:
  Routine Spin();
  float angle_ = 0;
};

}  // namespace nf
