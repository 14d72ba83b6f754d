#include "demo/Spinner.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>

namespace nf {

void Spinner::Describe(TypeBuilder<Spinner>& b) {
  NF_FIELD(b, speed);
  NF_FIELD(b, axis);
  NF_FIELD(b, turns);
  b.Method("Reverse", &Spinner::Reverse);
  b.Method("SetSpeed", &Spinner::SetSpeed);
  NF_INTERNAL(b, angle_);
}

void Spinner::Start() {
  StartRoutine(Spin());
}

Routine Spinner::Spin() {
  for (;;) {
    const float step = speed * time().deltaTime();
    transform().SetLocalRotation(AngleAxis(step, axis) * transform().localRotation());
    angle_ += std::fabs(step);
    while (angle_ >= 360) {
      angle_ -= 360;
      ++turns;
    }
    co_await NextFrame{};
  }
}

}  // namespace nf
