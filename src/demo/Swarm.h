#pragma once
// Makes copies of a template at start and keeps them circling its object in rings, bobbing as
// they go: the renderer's demo of many moving instances of one mesh and material.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nf {

class Swarm : public Behaviour {
 public:
  Ref<GameObject> prefab;
  int32_t count = 100;
  /// Radius of the innermost ring; each further ring is `spacing` wider.
  float radius = 6;
  float spacing = 1.5f;
  /// Copies on each ring.
  int32_t perRing = 25;
  /// Degrees per second on the innermost ring; outer rings go slower.
  float speed = 30;

  void Start() override;
  void Update() override;
  int Alive() const;

  static void Describe(TypeBuilder<Swarm>& b);

 private:
  std::vector<Ref<GameObject>> members_;
  float angle_ = 0;
};

}  // namespace nf
