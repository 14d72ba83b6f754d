#include "hud/FadeAway.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace nf {

void FadeAway::Describe(TypeBuilder<FadeAway>& b) {
  NF_FIELD(b, holdTime);
  NF_FIELD(b, fadeTime);
  NF_STATE(b, graphic);
  NF_STATE(b, fullAlpha);
  NF_STATE(b, shownFor);
}

float FadeAway::Share(float seconds, float hold, float fade) {
  if (!std::isfinite(seconds)) return 0;
  const float h = std::isfinite(hold) ? std::max(hold, 0.0f) : 0;
  if (seconds <= h) return 1;
  // No fade time (or none that is a number) ends the caption at once.
  if (!std::isfinite(fade) || fade <= 0) return 0;
  return std::clamp(1 - (seconds - h) / fade, 0.0f, 1.0f);
}

void FadeAway::Awake() {
  graphic = GetComponent<Graphic>();
  if (const Graphic* g = graphic.get()) fullAlpha = g->color.a;
}

void FadeAway::OnEnable() {
  shownFor = 0;
  Apply();
}

void FadeAway::Update() {
  // Stops counting once faded, so a night of any length never loses the precision.
  if (Share(shownFor, holdTime, fadeTime) > 0) shownFor += time().deltaTime();
  Apply();
}

void FadeAway::Apply() {
  if (Graphic* g = graphic.get()) g->color.a = fullAlpha * Share(shownFor, holdTime, fadeTime);
}

}  // namespace nf
