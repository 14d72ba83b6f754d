#pragma once
// Breathes the fog's clear circle in and out by animating the fog radius of its renderer's
// shared material.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class FogPulse : public Behaviour {
 public:
  float minRadius = 8;
  float maxRadius = 14;
  /// Seconds for one breath in and out.
  float period = 6;

  void Update() override;
  static void Describe(TypeBuilder<FogPulse>& b);

 private:
  float phase_ = 0;
};

}  // namespace nf
