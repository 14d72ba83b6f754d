/*
 * Detaches itself on waking, lies level at the set height and records each renderer's fresh
 * colour. From then on Update lowers one shared strength by day, and Show turns that strength into
 * the alpha of the recorded renderers.
 */
#include "buildings/ScorchMark.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>

namespace nf {

namespace {

void CollectRenderers(Transform& t, std::vector<std::pair<Ref<MeshRenderer>, Color>>& out) {
  std::vector<MeshRenderer*> own;
  t.gameObject().GetComponents(own);
  for (MeshRenderer* r : own)
    out.emplace_back(r, r->color);
  for (int i = 0; i < t.childCount(); ++i)
    if (Transform* child = t.GetChild(i)) CollectRenderers(*child, out);
}

}  // namespace

void ScorchMark::Describe(TypeBuilder<ScorchMark>& b) {
  NF_FIELD(b, dayFadeTime);
  NF_FIELD(b, height);
  NF_STATE(b, strength);
  NF_INTERNAL(b, gameLogic_);
  NF_INTERNAL(b, renderers_);
}

void ScorchMark::Awake() {
  Transform& t = transform();
  // Detached first, so the height and rotation set below no longer depend on the explosion's
  // transform.
  t.SetParent(nullptr, true);
  const Vec3 p = t.position();
  t.SetPosition(Vec3(p.x, std::isfinite(height) ? height : 0, p.z));
  t.SetRotation(IdentityQuat());
  CollectRenderers(t, renderers_);
}

void ScorchMark::Start() {
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    gameLogic_ = core->GetComponent<GameLogic>();
  Show();
}

void ScorchMark::Update() {
  // Without a game state (a test scene, the showcase) every hour is daylight.
  const GameLogic* logic = gameLogic_.get();
  if (logic && logic->IsNight()) return;
  const float fade = std::isfinite(dayFadeTime) && dayFadeTime > 0 ? dayFadeTime : 0;
  // With a fade time of 30, a frame of 0.3 seconds takes 0.01 off; a time that is zero, negative
  // or not finite ends the mark in its first daylight update.
  strength = fade > 0 ? strength - time().deltaTime() / fade : 0;
  if (strength <= 0) {
    strength = 0;
    Destroy(gameObject());
  }
  Show();
}

void ScorchMark::Show() {
  // Scaled from the fresh alpha, not the current one, so repeated calls do not compound: 0.8 at
  // strength 0.5 gives 0.4.
  for (auto& [r, fresh] : renderers_)
    if (MeshRenderer* shown = r.get())
      shown->color = {fresh.r, fresh.g, fresh.b, fresh.a * strength};
}

}  // namespace nf
