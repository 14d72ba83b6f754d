#pragma once
// Drops ammunition and grenade boxes on the map by night. So far the call that starts the
// dropping when a wave begins; the dropping follows with the boxes themselves.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class AmmoBoxSpawner : public Behaviour {
 public:
  /// Starts dropping boxes until the night ends (with the boxes' Part).
  void StartDropping() { ++droppings; }
  int32_t droppings = 0;  // how often the dropping was started

  static void Describe(TypeBuilder<AmmoBoxSpawner>& b) {
    NF_FIELD(b, droppings);
    b.Method("StartDropping", &AmmoBoxSpawner::StartDropping);
  }
};

}  // namespace nf
