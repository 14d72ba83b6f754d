#include "demo/Spawner.h"

#include "platform/app/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace nf {

void Spawner::Describe(TypeBuilder<Spawner>& b) {
  b.Field("prefab", &Spawner::prefab);
  b.Field("interval", &Spawner::interval);
  b.Field("lifetime", &Spawner::lifetime);
  b.Field("maxAlive", &Spawner::maxAlive);
  b.Field("radius", &Spawner::radius);
  b.Field("spawned", &Spawner::spawned);
  b.Method("SpawnOne", &Spawner::SpawnOne);
  b.Property("alive", &Spawner::Alive);
}

void Spawner::Start() {
  StartRoutine(Spawning());
}

int Spawner::Alive() const {
  return transform().childCount();
}

int Spawner::SpawnOne() {
  if (!prefab || Alive() >= maxAlive) return Alive();
  const float angle = random().Range(0.0f, 360.0f) * kDegToRad;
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
