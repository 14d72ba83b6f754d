#include "hud/MomentPop.h"

#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// Sizes change in steps of this share, so that a text is drawn at a few pixel sizes on its way
// in (the typeface keeps the glyphs of every size it has drawn) rather than at a new one each
// frame.
constexpr float kScaleStep = 0.05f;
// The share of the pop spent growing to the overshoot; the rest settles back.
constexpr float kGrowShare = 0.6f;
// The glow breathes between these shares of its own alpha once the flare is over.
constexpr float kGlowLow = 0.45f;
constexpr float kGlowHigh = 1;

float Finite(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

float Smooth(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

}  // namespace

void MomentPop::Describe(TypeBuilder<MomentPop>& b) {
  NF_FIELD(b, glow);
  NF_FIELD(b, sound);
  NF_FIELD(b, popTime);
  NF_FIELD(b, startScale);
  NF_FIELD(b, overshoot);
  NF_FIELD(b, pulseTime);
  NF_FIELD(b, showTime);
  NF_STATE(b, age);
  NF_STATE(b, scale);
  NF_STATE(b, shows);
  NF_INTERNAL(b, sized_);
  NF_INTERNAL(b, lettered_);
  NF_INTERNAL(b, rounded_);
  NF_INTERNAL(b, glowAlpha_);
  NF_INTERNAL(b, taken_);
}

void MomentPop::Awake() {
  if (taken_) return;
  taken_ = true;
  // Depth first over the whole subtree, hidden parts too: they may show during the moment.
  std::vector<Transform*> open{&transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    GameObject& o = t->gameObject();
    const bool root = t == &transform();
    if (auto* r = o.GetComponent<RectTransform>()) {
      // A rectangle stretched between its anchors takes its size from its parent; the root's
      // place is where the moment happens and stays.
      if (!root || r->anchorMin == r->anchorMax)
        sized_.push_back({r, r->sizeDelta, r->anchoredPosition, root});
    }
    if (auto* text = o.GetComponent<Text>()) lettered_.push_back({text, text->fontSize});
    if (auto* image = o.GetComponent<Image>()) rounded_.push_back({image, image->cornerRadius});
    for (Transform* child : t->children())
      open.push_back(child);
  }
  if (Image* g = glow.get()) glowAlpha_ = g->color.a;
}

void MomentPop::OnEnable() {
  age = 0;
  shows = SaturatingAdd(shows, 1);
  Apply(ScaleAt(0));
  if (Image* g = glow.get()) g->color.a = GlowAt(0);
  if (AudioSource* s = sound.get()) s->Play();
}

void MomentPop::Update() {
  const float dt = time().unscaledDeltaTime();
  if (std::isfinite(dt) && dt > 0) age += dt;
  Apply(ScaleAt(age));
  if (Image* g = glow.get()) g->color.a = GlowAt(age);
  if (showTime > 0 && age >= showTime) gameObject().SetActive(false);
}

void MomentPop::OnDisable() {
  Apply(1);
  if (Image* g = glow.get()) g->color.a = glowAlpha_;
}

float MomentPop::ScaleAt(float t) const {
  const float duration = Finite(popTime, 0);
  if (!(duration > 0) || t >= duration) return 1;
  const float from = Finite(startScale, 1);
  const float peak = Finite(overshoot, 1);
  const float share = std::max(t, 0.f) / duration;
  if (share < kGrowShare) return from + (peak - from) * Smooth(share / kGrowShare);
  return peak + (1 - peak) * Smooth((share - kGrowShare) / (1 - kGrowShare));
}

float MomentPop::GlowAt(float t) const {
  const float duration = Finite(popTime, 0);
  const float breath = Finite(pulseTime, 0);
  float share = kGlowHigh;
  if (t >= duration && breath > 0) {
    // A slow breath from the flare's brightness down and back.
    const float phase = std::fmod(t - duration, breath) / breath;
    share = kGlowLow + (kGlowHigh - kGlowLow) * 0.5f * (1 + std::cos(phase * 2 * 3.14159265f));
  }
  return glowAlpha_ * share;
}

void MomentPop::Apply(float share) {
  share = std::max(0.f, std::round(share / kScaleStep) * kScaleStep);
  scale = share;
  for (const Sized& s : sized_) {
    RectTransform* r = s.rect.get();
    if (!r) continue;
    r->sizeDelta = s.size * share;
    if (!s.root) r->anchoredPosition = s.place * share;
  }
  for (const Lettered& l : lettered_)
    if (Text* text = l.text.get()) text->fontSize = l.fontSize * share;
  for (const Rounded& r : rounded_)
    if (Image* image = r.image.get()) image->cornerRadius = r.radius * share;
}

}  // namespace nf
