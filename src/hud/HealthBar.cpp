#include "hud/HealthBar.h"

#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace nf {

namespace {

constexpr Color kBackColor{0.08f, 0.04f, 0.04f, 1};
constexpr Color kFillColor{0.86f, 0.1f, 0.08f, 1};
// The fill sits this far in front of the dark strip, so the two never fight for depth.
constexpr float kFillLift = 0.01f;
// The dark strip shows this much of itself around the fill.
constexpr float kRim = 0.025f;

MeshRenderer& Strip(Scene& scene, Transform& parent, const char* name,
                    const std::shared_ptr<Material>& material, const Color& color) {
  GameObject& o = scene.CreateGameObject(name, &parent);
  auto& r = o.AddComponent<MeshRenderer>();
  r.primitive = PrimitiveType::Quad;
  r.castShadows = false;
  r.SetSharedMaterial(material);
  r.color = color;
  return r;
}

}  // namespace

void HealthBar::Describe(TypeBuilder<HealthBar>& b) {
  b.OtherBase<HealthShown>();
  NF_FIELD(b, width);
  NF_FIELD(b, thickness);
  NF_STATE(b, fraction);
  NF_INTERNAL(b, back_);
  NF_INTERNAL(b, fill_);
}

void HealthBar::Awake() {
  Build();
}

void HealthBar::Build() {
  auto material = std::make_shared<Material>();
  material->name = "HealthBar";
  material->shader = ShaderKind::Unlit;
  back_ = &Strip(scene(), transform(), "Back", material, kBackColor);
  back_->transform().SetLocalScale(Vec3(width + 2 * kRim, thickness + 2 * kRim, 1));
  fill_ = &Strip(scene(), transform(), "Fill", material, kFillColor);
  Show(1, 1);
}

void HealthBar::Show(float current, float full) {
  const bool whole = !(full > 0) || !std::isfinite(current) || current >= full;
  fraction = whole ? 1 : std::clamp(current / full, 0.f, 1.f);
  if (MeshRenderer* f = fill_.get()) {
    // Anchored at the left end: the fill shrinks towards it.
    f->transform().SetLocalScale(Vec3(std::max(width * fraction, 1e-4f), thickness, 1));
    f->transform().SetLocalPosition(Vec3(-width * (1 - fraction) / 2, 0, -kFillLift));
  }
  if (gameObject().activeSelf() == whole) gameObject().SetActive(!whole);
  if (!whole) LateUpdate();
}

bool HealthBar::shown() const {
  return gameObject().activeSelf();
}

void HealthBar::LateUpdate() {
  if (Camera* camera = Camera::main(app())) transform().SetRotation(camera->transform().rotation());
}

}  // namespace nf
