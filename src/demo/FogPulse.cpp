/*
 * Each frame advances a wrapped phase and writes the radius it yields into the shared material, so
 * everything drawn with that material changes too.
 */
#include "demo/FogPulse.h"

#include "core/Vocabulary.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>

namespace nf {

void FogPulse::Describe(TypeBuilder<FogPulse>& b) {
  NF_FIELD(b, minRadius);
  NF_FIELD(b, maxRadius);
  NF_FIELD(b, period);
  NF_INTERNAL(b, phase_);
}

void FogPulse::Update() {
  auto* renderer = GetComponent<MeshRenderer>();
  if (!renderer || period <= 0) return;
  phase_ = std::fmod(phase_ + time().deltaTime() / period, 1.0f);
  // A raised cosine: phase 0 gives minRadius and 0.5 gives maxRadius, with no jump at the wrap.
  // With 8 and 14, phase 0.25 gives 11.
  const float t = 0.5f - 0.5f * std::cos(phase_ * 2 * kPi);
  renderer->sharedMaterial()->SetFloat(vocab::kFogRadius, minRadius + (maxRadius - minRadius) * t);
}

}  // namespace nf
