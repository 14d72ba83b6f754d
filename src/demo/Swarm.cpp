/*
 * Start makes the copies once, as children, and places them straight away by calling Update. From
 * then on each frame works out every living copy's pose afresh from one shared angle and its
 * index. A copy that is gone leaves its slot behind, so the others keep their places.
 */
#include "demo/Swarm.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>

namespace nf {

void Swarm::Describe(TypeBuilder<Swarm>& b) {
  NF_FIELD(b, prefab);
  NF_FIELD(b, count);
  NF_FIELD(b, radius);
  NF_FIELD(b, spacing);
  NF_FIELD(b, perRing);
  NF_FIELD(b, speed);
  b.Property("alive", &Swarm::Alive);
  NF_INTERNAL(b, members_);
  NF_INTERNAL(b, angle_);
}

void Swarm::Start() {
  // Update divides by perRing; with no members that division is never reached.
  if (!prefab || perRing <= 0) return;
  for (int i = 0; i < count; ++i)
    members_.push_back(&Instantiate(*prefab, &transform()));
  Update();
}

void Swarm::Update() {
  angle_ += speed * time().deltaTime();
  for (size_t i = 0; i < members_.size(); ++i) {
    GameObject* o = members_[i].get();
    if (!o) continue;
    const int ring = static_cast<int>(i) / perRing;
    const float r = radius + spacing * static_cast<float>(ring);
    // Outer rings turn more slowly and the other way, so the rings slide past each other.
    const float direction = ring % 2 ? -1.0f : 1.0f;
    // Scaling by radius / r gives all rings the same speed along their path: with radius 6 and
    // spacing 1.5, ring 2 has r = 9 and turns at 20 degrees a second instead of 30. The second
    // term spaces a ring's copies evenly, 14.4 degrees apart for 25.
    const float a = (angle_ * radius / r * direction +
                     360.0f * static_cast<float>(i % perRing) / static_cast<float>(perRing)) *
                    kDegToRad;
    const float bob = 0.25f * std::sin(a * 3 + static_cast<float>(ring));
    o->transform().SetLocalPosition({std::sin(a) * r, 0.5f + bob, std::cos(a) * r});
    // A quarter turn from the outward direction faces the copy along its path, for a positive
    // speed.
    o->transform().SetLocalRotation(AngleAxis(a * kRadToDeg + 90 * direction, {0, 1, 0}));
  }
}

int Swarm::Alive() const {
  int n = 0;
  for (const auto& m : members_)
    n += m ? 1 : 0;
  return n;
}

}  // namespace nf
