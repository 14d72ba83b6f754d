#include "character/CameraMovement.h"

#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "map/MapSetup.h"
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {
/// The camera's height over the map, whatever the survivor's height and the offset.
constexpr float kHeight = 6.5f;
/// How far the view moves per world unit the pointer travels on the near plane; negative, so
/// that the map follows the finger.
constexpr float kDragFactor = -40.0f;
/// The shake's trembles per second across and along the view; far apart, so it never circles.
constexpr float kShakeRateX = 2 * kPi * 23, kShakeRateZ = 2 * kPi * 17;
/// Where each new shake starts its wave after the last one's (the golden angle, in radians).
constexpr float kShakePhaseStep = 2.39996f;

/// `v` brought into [lo, hi]; with lo above hi, lo wins.
float ClampTo(float v, float lo, float hi) {
  return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

void CameraMovement::Describe(TypeBuilder<CameraMovement>& b) {
  b.OtherBase<ViewShake>();
  NF_FIELD(b, smoothSpeed);
  NF_FIELD(b, offset);
  NF_FIELD(b, minPos);
  NF_FIELD(b, maxPos);
  NF_FIELD(b, fitWidth);
  NF_STATE(b, gameLogic);
  NF_STATE(b, player);
  NF_STATE(b, cam);
  NF_STATE(b, mapSetup);
  NF_STATE(b, startPos);
  NF_STATE(b, currentPos);
  NF_STATE(b, camPos);
  NF_STATE(b, backOff);
  NF_STATE(b, shakeAmplitude_);
  NF_STATE(b, shakeLength_);
  NF_STATE(b, shakeTime_);
  NF_STATE(b, shakePhase_);
  NF_STATE(b, shakeOffset_);
  b.Method("Shake", &CameraMovement::Shake);
}

float CameraMovement::FitHeight(float height, float width, float fieldOfView, float aspect,
                                float pitch) {
  if (!std::isfinite(height) || !std::isfinite(width) || !std::isfinite(fieldOfView) ||
      !std::isfinite(aspect) || !std::isfinite(pitch) || width <= 0 || aspect <= 0 ||
      fieldOfView <= 0 || fieldOfView >= 180)
    return height;
  const float halfTan = std::tan(fieldOfView * kDegToRad * 0.5f);
  const float p = pitch * kDegToRad;
  // The top edge's ray drops this much per unit of depth along the view; it meets the ground
  // at depth height / drop, where the screen is 2 * depth * halfTan * aspect units wide.
  const float drop = std::sin(p) - halfTan * std::cos(p);
  if (drop <= 1e-4f) return height;
  return std::max(height, width * drop / (2 * halfTan * aspect));
}

void CameraMovement::Start() {
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    gameLogic = core->GetComponent<GameLogic>();
  if (GameObject* survivor = FindWithTag(vocab::kTagCharacter)) player = &survivor->transform();
  cam = GetComponent<Camera>();
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    mapSetup = core->GetComponent<MapSetup>();
}

void CameraMovement::LateUpdate() {
  // Following, dragging and the bounds work on the camera's place in the map's rectangle; the
  // back-off for the screen's shape and the last frame's shake come off first, so that
  // neither following nor dragging builds on them.
  transform().SetPosition(transform().position() - backOff - shakeOffset_);
  shakeOffset_ = Vec3(0, 0, 0);
  if (const GameLogic* g = gameLogic.get()) {
    const Input* input = app().system<Input>();
    if (g->statusMode == StatusMode::Play) {
      Follow();
    } else if (input && app().platform() == Platform::Desktop) {
      MouseDrag(*input);
    } else if (input) {
      TouchDrag(*input);
    }
  }
  KeepInBounds();
  backOff = BackOffForScreen();
  transform().SetPosition(transform().position() + backOff);
  AddShake();
}

float CameraMovement::WidthToFit() const {
  if (std::isfinite(fitWidth) && fitWidth > 0) return fitWidth;
  if (const MapSetup* map = mapSetup.get()) return static_cast<float>(map->sizeX) * map->tileSize;
  return 0;
}

Vec3 CameraMovement::BackOffForScreen() const {
  const Camera* c = cam.get();
  const Vec2 screen = app().screenSize();
  const Vec3 forward = transform().forward();
  if (!c || screen.y <= 0 || forward.y >= -1e-3f) return {0, 0, 0};
  const float pitch = std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) / kDegToRad;
  const float height = FitHeight(kHeight, WidthToFit(), c->fieldOfView, screen.x / screen.y, pitch);
  // Along the view, so that the same ground point stays at the screen's centre.
  return forward * (-(height - kHeight) / -forward.y);
}

float CameraMovement::shakeStrength() const {
  if (!shaking() || shakeLength_ <= 0) return 0;
  const float left = 1 - shakeTime_ / shakeLength_;
  return shakeAmplitude_ * left * left;
}

void CameraMovement::Shake(float amplitude, float seconds) {
  if (!std::isfinite(amplitude) || !std::isfinite(seconds) || amplitude <= 0 || seconds <= 0)
    return;
  if (amplitude < shakeStrength()) return;
  shakeAmplitude_ = amplitude;
  shakeLength_ = seconds;
  shakeTime_ = 0;
  shakePhase_ = std::fmod(shakePhase_ + kShakePhaseStep, 2 * kPi);
}

void CameraMovement::AddShake() {
  if (!shaking()) return;
  shakeTime_ = std::min(shakeTime_ + time().deltaTime(), shakeLength_);
  const float a = shakeStrength();
  const float t = shakeTime_;
  // Scaled so that the two together never move the view farther than the strength.
  shakeOffset_ = Vec3(std::sin(t * kShakeRateX + shakePhase_), 0,
                      std::sin(t * kShakeRateZ + 2 * shakePhase_)) *
                 (a * 0.70710678f);
  transform().SetPosition(transform().position() + shakeOffset_);
}

void CameraMovement::Follow() {
  const Transform* survivor = player.get();
  if (!survivor) return;
  // One fixed fraction a frame, not scaled by the frame time.
  transform().SetPosition(Lerp(transform().position(), survivor->position() + offset, smoothSpeed));
}

void CameraMovement::MouseDrag(const Input& input) {
  // The mouse over any element is enough; selection plays no part.
  if (const UiSystem* ui = app().system<UiSystem>(); ui && ui->IsPointerOverGameObject(-1)) return;
  if (input.GetMouseButtonDown(0)) {
    startPos = Vec3(input.mousePosition(), 0);
    camPos = transform().position();
  }
  if (input.GetMouseButton(0)) {
    currentPos = Vec3(input.mousePosition(), 0);
    MoveCamera();
  }
}

void CameraMovement::TouchDrag(const Input& input) {
  // Only the first finger drags the view.
  if (input.touchCount() == 0) return;
  const Touch& touch = input.GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    if (TouchOverUi(touch.fingerId)) return;
    startPos = Vec3(touch.position, 0);
    camPos = transform().position();
  } else if (touch.phase == TouchPhase::Moved) {
    if (TouchOverUi(touch.fingerId)) return;
    currentPos = Vec3(touch.position, 0);
    MoveCamera();
  }
}

bool CameraMovement::TouchOverUi(int fingerId) const {
  const UiSystem* ui = app().system<UiSystem>();
  return ui && ui->IsPointerOverSelection(fingerId);
}

void CameraMovement::MoveCamera() {
  const Camera* c = cam.get();
  if (!c) return;
  const float depth = c->nearClipPlane;
  const Vec3 now = c->ScreenToWorldPoint(Vec3(currentPos.x, currentPos.y, depth));
  const Vec3 began = c->ScreenToWorldPoint(Vec3(startPos.x, startPos.y, depth));
  const Vec3 d = now - began;
  transform().SetPosition(camPos + Vec3(d.x, 0, d.z) * kDragFactor);
}

void CameraMovement::KeepInBounds() {
  const Vec3 p = transform().position();
  transform().SetPosition(
      Vec3(ClampTo(p.x, minPos.x, maxPos.x), kHeight, ClampTo(p.z, minPos.z, maxPos.z)));
}

}  // namespace nf
