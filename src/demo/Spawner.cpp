/*
 * A routine begun in Start calls SpawnOne, then waits out the interval, endlessly. SpawnOne checks
 * the cap itself, so calls made by name through reflection obey it too. Copies are parented to the
 * spawner, whose child count serves as the tally.
 */
#include "demo/Spawner.h"

#include "platform/app/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace nf {

void Spawner::Describe(TypeBuilder<Spawner>& b) {
  NF_FIELD(b, prefab);
  NF_FIELD(b, interval);
  NF_FIELD(b, lifetime);
  NF_FIELD(b, maxAlive);
  NF_FIELD(b, radius);
  NF_FIELD(b, spawned);
  b.Method("SpawnOne", &Spawner::SpawnOne);
  b.Property("alive", &Spawner::Alive);
}

void Spawner::Start() {
  StartRoutine(Spawning());
}

// Counts every direct child, so a child that is not a copy also takes a place under maxAlive.
int Spawner::Alive() const {
  return transform().childCount();
}

int Spawner::SpawnOne() {
  if (!prefab || Alive() >= maxAlive) return Alive();
  const float angle = random().Range(0.0f, 360.0f) * kDegToRad;
  // Angle 0 lies on +z and 90 degrees on +x, in world axes whatever the spawner's rotation.
  const Vec3 at = transform().position() + Vec3(std::sin(angle), 0, std::cos(angle)) * radius;
  GameObject& copy = Instantiate(*prefab, at, IdentityQuat(), &transform());
  copy.SetName(prefab->name() + "_" + std::to_string(spawned++));
  Destroy(copy, lifetime);
  return Alive();
}

Routine Spawner::Spawning() {
  for (;;) {
    SpawnOne();
    co_await Seconds{interval};
  }
}

}  // namespace nf
