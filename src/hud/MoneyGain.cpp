#include "hud/MoneyGain.h"

#include "core/Vocabulary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nf {

namespace {

constexpr Color kGold{1, 0.82f, 0.25f, 1};
// Where the text starts above the counter's lower edge, in canvas units: it rises through the
// counter, between its caption and its number, clear of the health bar below.
constexpr float kStartAbove = 4;
// The share of its life it stays fully opaque before it fades.
constexpr float kOpaqueShare = 0.35f;

std::string Caption(int32_t amount) {
  return std::string(vocab::kMoneyGainPrefix) + std::to_string(amount);
}

}  // namespace

void MoneyGain::Describe(TypeBuilder<MoneyGain>& b) {
  NF_FIELD(b, amount);
  NF_FIELD(b, lifetime);
  NF_FIELD(b, rise);
  NF_STATE(b, age);
  NF_INTERNAL(b, label_);
  b.Method("Merge", &MoneyGain::Merge);
}

MoneyGain& MoneyGain::Show(Text& counter, int32_t amount) {
  GameObject& o =
      counter.scene().CreateGameObject(std::string(vocab::kMoneyGainName), &counter.transform());
  auto& rect = o.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = Vec2(0.5f, 0);
  rect.sizeDelta = Vec2(120, 28);
  auto& label = o.AddComponent<Text>();
  label.fontSize = 22;
  label.alignment = TextAnchor::MiddleCenter;
  label.wrap = false;
  label.color = kGold;
  auto& gain = o.AddComponent<MoneyGain>();
  gain.label_ = &label;
  gain.amount = amount;
  gain.Place();
  return gain;
}

bool MoneyGain::Merge(int32_t more) {
  if (age > 0) return false;
  const int64_t sum = static_cast<int64_t>(amount) + more;
  amount = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  Place();
  return true;
}

void MoneyGain::Update() {
  const float dt = time().deltaTime();
  if (std::isfinite(dt) && dt > 0) age += dt;
  if (!(age < lifetime)) {
    Destroy(gameObject());
    return;
  }
  Place();
}

void MoneyGain::Place() {
  const float t = lifetime > 0 ? std::clamp(age / lifetime, 0.f, 1.f) : 1.f;
  if (auto* rect = GetComponent<RectTransform>())
    rect->anchoredPosition = Vec2(8, kStartAbove + rise * t);
  if (Text* label = label_.get()) {
    label->text = Caption(amount);
    label->color.a = t < kOpaqueShare ? 1 : 1 - (t - kOpaqueShare) / (1 - kOpaqueShare);
  }
}

}  // namespace nf
