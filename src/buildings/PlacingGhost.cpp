#include "buildings/PlacingGhost.h"

#include "platform/audio/Audio.h"
#include "platform/model/ModelRenderer.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <numbers>

namespace nf {

namespace {

// How much wider the outline of a refusing tile grows at the top of a pulse.
constexpr float kPulseGrowth = 0.08f;

// Whether the object or one below it (shown ones only) draws something.
bool DrawsSomething(const GameObject& o) {
  if (o.GetComponent<ModelRenderer>() || o.GetComponent<MeshRenderer>()) return true;
  for (const Transform* child : o.transform().children())
    if (child->gameObject().activeSelf() && DrawsSomething(child->gameObject())) return true;
  return false;
}

// The renderers of `source` copied onto `copy`; the copies cast no shadow, since the ghost is
// no thing standing in the light.
void CopyRenderers(const GameObject& source, GameObject& copy) {
  if (const ModelRenderer* m = source.GetComponent<ModelRenderer>()) {
    auto& c = copy.AddComponent<ModelRenderer>();
    c.model = m->model;
    c.texture = m->texture;
    c.part = m->part;
    c.rimLight = m->rimLight;
    c.castShadows = false;
  }
  const MeshRenderer* r = source.GetComponent<MeshRenderer>();
  // A bending body needs its bones, which the ghost has not: it is left out.
  if (!r || dynamic_cast<const SkinnedMeshRenderer*>(r)) return;
  auto& c = copy.AddComponent<MeshRenderer>();
  c.primitive = r->primitive;
  if (std::shared_ptr<const Mesh> mesh = r->mesh()) c.SetMesh(std::move(mesh));
  c.material() = *r->sharedMaterial();
  c.color = r->color;
  c.castShadows = false;
}

void CopyChildren(const GameObject& source, Transform& into) {
  for (const Transform* child : source.transform().children()) {
    const GameObject& part = child->gameObject();
    if (!part.activeSelf() || !DrawsSomething(part)) continue;
    GameObject& copy = into.gameObject().scene().CreateGameObject(part.name(), &into);
    copy.transform().SetLocalPosition(child->localPosition());
    copy.transform().SetLocalRotation(child->localRotation());
    copy.transform().SetLocalScale(child->localScale());
    CopyRenderers(part, copy);
    CopyChildren(part, copy.transform());
  }
}

void TintAll(const GameObject& o, const Color& color) {
  if (MeshRenderer* r = o.GetComponent<MeshRenderer>()) r->color = color;
  for (const Transform* child : o.transform().children())
    TintAll(child->gameObject(), color);
}

}  // namespace

void PlacingGhost::Describe(TypeBuilder<PlacingGhost>& b) {
  NF_FIELD(b, ghost).Required();
  NF_FIELD(b, model);
  NF_FIELD(b, tile);
  NF_FIELD(b, outline);
  NF_FIELD(b, cross);
  NF_FIELD(b, refuseSound);
  NF_FIELD(b, notice);
  NF_FIELD(b, noticeText);
  NF_FIELD(b, yesColor);
  NF_FIELD(b, noColor);
  NF_FIELD(b, shakeTime);
  NF_FIELD(b, shakeDistance);
  NF_FIELD(b, shakeRate);
  NF_FIELD(b, pulseRate);
  NF_FIELD(b, noticeTime);
  NF_STATE(b, shownKind);
  NF_STATE(b, fits);
  NF_STATE(b, at);
  NF_STATE(b, shakeLeft);
  NF_STATE(b, noticeLeft);
  NF_STATE(b, refusals);
  NF_STATE(b, hideAfterShake);
  NF_INTERNAL(b, reported_);
  b.Method("Hide", &PlacingGhost::Hide);
}

void PlacingGhost::Start() {
  Hide();
  if (GameObject* line = notice.get(); line && noticeLeft <= 0) line->SetActive(false);
}

void PlacingGhost::Update() {
  const float dt = time().deltaTime();
  if (noticeLeft > 0) {
    noticeLeft -= dt;
    if (noticeLeft <= 0)
      if (GameObject* line = notice.get()) line->SetActive(false);
  }
  Transform* g = ghost.get();
  if (!g || !g->gameObject().activeSelf()) return;
  Vec3 place = at;
  if (shakeLeft > 0) {
    shakeLeft = std::max(0.0f, shakeLeft - dt);
    // A fading side-to-side shake, as a head shakes no.
    const float fade = shakeTime > 0 ? shakeLeft / shakeTime : 0;
    const float phase = 2 * std::numbers::pi_v<float> * shakeRate * (shakeTime - shakeLeft);
    place.x += std::sin(phase) * shakeDistance * fade;
    if (shakeLeft <= 0 && hideAfterShake) {
      Hide();
      return;
    }
  }
  g->SetPosition(place);
  if (Transform* ring = outline.get()) {
    const float pulse = 2 * std::numbers::pi_v<float> * pulseRate * time().time();
    const float grow = fits ? 0 : kPulseGrowth * (0.5f + 0.5f * std::sin(pulse));
    ring->SetLocalScale(Vec3(1 + grow, 1, 1 + grow));
  }
}

void PlacingGhost::Show(int kind, const GameObject& buildingTemplate, const Vec3& tile,
                        bool fitsThere) {
  Transform* g = ghost.get();
  if (!g) {
    Report("its ghost object is gone; no preview is shown");
    return;
  }
  if (kind != shownKind) RemakeModel(kind, buildingTemplate);
  const bool moved = tile.x != at.x || tile.z != at.z;
  at = tile;
  // A shake belongs to the tile that refused: moving on ends it.
  if (moved) shakeLeft = 0;
  fits = fitsThere;
  hideAfterShake = false;
  g->gameObject().SetActive(true);
  g->SetPosition(at);
  Tint();
}

void PlacingGhost::Hide() {
  if (Transform* g = ghost.get()) g->gameObject().SetActive(false);
  shakeLeft = 0;
  hideAfterShake = false;
}

bool PlacingGhost::Shown() const {
  const Transform* g = ghost.get();
  return g && g->gameObject().activeSelf();
}

void PlacingGhost::Refuse(std::string_view reason, bool hideAfter) {
  ++refusals;
  if (Shown()) {
    shakeLeft = shakeTime;
    hideAfterShake = hideAfter;
    if (hideAfter && !(shakeTime > 0)) Hide();
  }
  if (AudioSource* sound = refuseSound.get()) sound->Play();
  if (GameObject* line = notice.get()) {
    if (Text* text = noticeText.get()) text->text = std::string(reason);
    line->SetActive(true);
    noticeLeft = noticeTime;
  }
}

void PlacingGhost::Tint() {
  const Color& color = fits ? yesColor : noColor;
  if (MeshRenderer* mark = tile.get()) mark->color = color;
  if (Transform* ring = outline.get()) {
    // The outline reads over any ground: the tint without its see-through.
    TintAll(ring->gameObject(), Color{color.r, color.g, color.b, 0.95f});
    if (fits) ring->SetLocalScale(Vec3(1, 1, 1));
  }
  if (GameObject* no = cross.get()) no->SetActive(!fits);
  if (Transform* copy = model.get()) TintAll(copy->gameObject(), color);
}

void PlacingGhost::RemakeModel(int kind, const GameObject& buildingTemplate) {
  shownKind = kind;
  Transform* holder = model.get();
  if (!holder) return;
  for (Transform* child : holder->children()) {
    // Removal waits for the end of the frame; the old copy must not show beside the new one.
    child->gameObject().SetActive(false);
    Destroy(child->gameObject());
  }
  // Built switched off, so that the copied model renderers have their fields before they wake
  // and build their parts.
  GameObject& copy = scene().CreateGameObject(buildingTemplate.name(), holder);
  copy.SetActive(false);
  CopyLook(buildingTemplate, copy.transform());
  copy.SetActive(true);
}

void PlacingGhost::CopyLook(const GameObject& source, Transform& into) {
  CopyRenderers(source, into.gameObject());
  CopyChildren(source, into);
}

void PlacingGhost::Report(const std::string& problem) {
  if (reported_) return;
  reported_ = true;
  log().Error("PlacingGhost on \"" + gameObject().name() + "\": " + problem);
}

}  // namespace nf
