#pragma once
// Makes a copy of a template every few seconds and lets each copy live for a while: the
// sandbox's use of templates and delayed removal.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Spawner : public Behaviour {
 public:
  Ref<GameObject> prefab;
  /// Seconds between copies.
  float interval = 1;
  /// Seconds a copy lives.
  float lifetime = 3;
  /// Copies at most, alive at once.
  int32_t maxAlive = 5;
  float radius = 2;
  /// Copies made so far.
  int32_t spawned = 0;

  void Start() override;
  /// Makes one copy now; answers how many are alive.
  int SpawnOne();
  int Alive() const;

  static void Describe(TypeBuilder<Spawner>& b);

 private:
  Routine Spawning();
};

}  // namespace nf
