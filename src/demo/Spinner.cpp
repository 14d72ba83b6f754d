#include "demo/Spinner.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
    if (std::isfinite(step)) {
      transform().SetLocalRotation(AngleAxis(std::fmod(step, 360.0f), axis) *
                                   transform().localRotation());
      // Whole turns are counted at once: a fast spinner makes many in one frame, and taking
      // 360 away one turn at a time never ends once a turn is below the angle's precision.
      const double angle = static_cast<double>(angle_) + std::fabs(static_cast<double>(step));
      const double rest = std::fmod(angle, 360.0);
      const double whole = std::round((angle - rest) / 360);
      turns = static_cast<int32_t>(
          std::min<double>(turns + whole, std::numeric_limits<int32_t>::max()));
      angle_ = static_cast<float>(rest);
    }
    co_await NextFrame{};
  }
}

}  // namespace nf
