#include "character/CameraMovement.h"

#include "character/ClearView.h"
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
#include <limits>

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

/// The most the night's framing raises the camera, as a multiple of its height for the screen.
constexpr float kMostRaise = 3;
/// What framing the survivor off the screen's middle costs, against raising the camera: a
/// clear part whose middle is off by a tenth of the width must spare a tenth of the height.
constexpr float kOffCentreCost = 1;

/// `v` brought into [lo, hi]; with lo above hi, lo wins.
float ClampTo(float v, float lo, float hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

/// How far in from the clear part's edges the framed ground keeps, as a share of the screen's
/// shorter side: a zombie on the ground's rim shows whole, not cut by a bar's edge.
constexpr float kMarginShare = 0.02f;

/// The ground that the night's view keeps clear around the survivor, and what stands on it.
struct Zone {
  /// How far around the survivor, in world units.
  float radius = 0;
  /// How high and how far either side of its middle a figure standing there reaches.
  float height = 0, reach = 0;
};

/// The view's geometry in the vertical plane through its middle, where the survivor stands.
struct ViewPlane {
  /// How far the view looks below the horizon (radians).
  float pitch = 0;
  /// Pixels on the screen per unit of tangent from the view's axis.
  float focal = 0;
  /// How far below the horizon the rays through the clear part's top and bottom rows run.
  float topAngle = 0, bottomAngle = 0;
  /// Half the clear part's width, in pixels.
  float halfWidth = 0;
  /// How far the clear part's middle lies from the screen's, in pixels: the camera stands
  /// aside by as much at the survivor's depth, and a nearer point of the ground shows further
  /// out to that side.
  float offCentre = 0;

  /// The ground distance ahead of the camera beyond which a figure's top leaves the clear part
  /// over it, seen from `height`; unbounded where the clear part reaches above the horizon.
  float Farthest(float height, float figure) const {
    if (topAngle <= 1e-4f) return std::numeric_limits<float>::infinity();
    return (height - figure) / std::tan(topAngle);
  }
  /// The ground distance ahead of the camera short of which the ground leaves the clear part
  /// under it (behind the camera, negative, when the view looks back under itself).
  float Nearest(float height) const {
    return height * std::cos(bottomAngle) / std::sin(bottomAngle);
  }
  /// Where the survivor stands, ahead of the camera on the ground: halfway between the two.
  float Distance(float height, const Zone& zone) const {
    const float far = Farthest(height, zone.height), near = Nearest(height);
    return std::isfinite(far) ? (far + near) / 2 : near + 2 * zone.radius;
  }
  /// The distance along the view to a point `distance` ahead of a camera at `height` and `up`
  /// over the ground.
  float Depth(float height, float distance, float up = 0) const {
    return distance * std::cos(pitch) + (height - up) * std::sin(pitch);
  }
  /// Whether the zone around the survivor shows inside the clear part from `height`.
  bool Fits(float height, const Zone& zone) const {
    if (height <= zone.height) return false;
    if (Farthest(height, zone.height) - Nearest(height) < 2 * zone.radius) return false;
    // The ground circle is widest on the screen a little short of the survivor: there its
    // half width is focal * radius / sqrt(depth^2 - (radius cos pitch)^2), at its widest where
    // the figures' tops come nearest; a figure's own reach adds at most focal * reach over the
    // nearest depth.
    const float depth = Depth(height, Distance(height, zone), zone.height);
    const float across = zone.radius * std::cos(pitch);
    if (depth <= across) return false;
    const float wide = zone.radius / std::sqrt(depth * depth - across * across);
    // The camera's sideways step, seen at the nearest depth rather than the survivor's.
    const float middle = Depth(height, Distance(height, zone));
    const float aside = offCentre * (middle / (middle - across) - 1);
    return focal * (wide + zone.reach / (depth - across)) + std::max(aside, 0.0f) <= halfWidth;
  }
};

/// The view's plane for a camera of `fieldOfView` degrees looking along `forward` at a screen of
/// `screen` pixels with its clear part `clear`; false when the view does not look down at the
/// ground or the clear part has no size.
bool PlaneOf(float fieldOfView, const Vec3& forward, const Vec2& screen, const Rect& clear,
             ViewPlane& plane) {
  const float margin = kMarginShare * std::min(screen.x, screen.y);
  if (!std::isfinite(fieldOfView) || fieldOfView <= 0 || fieldOfView >= 180 || screen.y <= 0 ||
      clear.size.x <= 2 * margin || clear.size.y <= 2 * margin || forward.y >= -1e-3f ||
      forward.x * forward.x + forward.z * forward.z < 1e-6f)
    return false;
  plane.pitch = std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
  plane.focal = screen.y * 0.5f / std::tan(fieldOfView * kDegToRad * 0.5f);
  const float middle = screen.y * 0.5f;
  plane.topAngle = plane.pitch - std::atan((clear.max().y - margin - middle) / plane.focal);
  plane.bottomAngle = plane.pitch - std::atan((clear.min.y + margin - middle) / plane.focal);
  plane.halfWidth = clear.size.x * 0.5f - margin;
  plane.offCentre = std::abs(clear.center().x - screen.x * 0.5f);
  return plane.bottomAngle > plane.topAngle && plane.bottomAngle < kPi - 1e-3f;
}

/// The ground `view` frames by night, from its fields; false when framing is off.
bool ZoneOf(const CameraMovement& view, Zone& zone) {
  if (view.hudCover.empty() || !(view.clearRadius > 0) || !std::isfinite(view.clearRadius) ||
      !std::isfinite(view.figureHeight) || !std::isfinite(view.figureWidth))
    return false;
  zone = {view.clearRadius, std::max(view.figureHeight, 0.0f),
          std::max(view.figureWidth, 0.0f) / 2};
  return true;
}

/// The lowest height from `from` up, to `from` times kMostRaise, at which `zone` fits the view.
float LowestFit(const ViewPlane& plane, const Zone& zone, float from) {
  if (plane.Fits(from, zone)) return from;
  float lo = from, hi = from * kMostRaise;
  if (!plane.Fits(hi, zone)) return hi;
  // Every fit only widens as the camera rises, so halving the range finds the lowest.
  for (int i = 0; i < 24; ++i) {
    const float mid = (lo + hi) / 2;
    (plane.Fits(mid, zone) ? hi : lo) = mid;
  }
  return hi;
}

/// `box` grown over the shown buttons under `parent`, which a row's own rectangle may not hold
/// all of when the row is given more than fit.
void GrowOverButtons(Rect& box, const Transform& parent) {
  for (const Transform* child : parent.children()) {
    const GameObject& object = child->gameObject();
    if (!object.activeInHierarchy()) continue;
    const RectTransform* r = object.GetComponent<RectTransform>();
    if (r && object.GetComponent<Selectable>()) {
      const Rect inner = r->screenRect();
      const Vec2 lo = glm::min(box.min, inner.min), hi = glm::max(box.max(), inner.max());
      box = {lo, hi - lo};
    }
    GrowOverButtons(box, *child);
  }
}

bool SameRects(const std::vector<Rect>& a, const std::vector<Rect>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const Rect& x, const Rect& y) {
           return x.min == y.min && x.size == y.size;
         });
}
}  // namespace

void CameraMovement::Describe(TypeBuilder<CameraMovement>& b) {
  b.OtherBase<ViewShake>();
  NF_FIELD(b, smoothSpeed);
  NF_FIELD(b, offset);
  NF_FIELD(b, minPos);
  NF_FIELD(b, maxPos);
  NF_FIELD(b, fitWidth);
  NF_FIELD(b, hudCover);
  NF_FIELD(b, clearRadius);
  NF_FIELD(b, figureHeight);
  NF_FIELD(b, figureWidth);
  NF_STATE(b, gameLogic);
  NF_STATE(b, player);
  NF_STATE(b, cam);
  NF_STATE(b, mapSetup);
  NF_STATE(b, startPos);
  NF_STATE(b, currentPos);
  NF_STATE(b, camPos);
  NF_STATE(b, backOff);
  NF_STATE(b, viewHeight);
  NF_STATE(b, clearMin);
  NF_STATE(b, clearMax);
  NF_STATE(b, shakeAmplitude_);
  NF_STATE(b, shakeLength_);
  NF_STATE(b, shakeTime_);
  NF_STATE(b, shakePhase_);
  NF_STATE(b, shakeOffset_);
  NF_INTERNAL(b, covered_);
  NF_INTERNAL(b, coveredBefore_);
  NF_INTERNAL(b, screenBefore_);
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
  const Vec2 screenWas = screenBefore_.size;
  MeasureClearArea();
  // The height eases to what the view needs, as the follow does; a new screen takes it at once.
  const float wanted = HeightWanted();
  const bool jump = !(viewHeight > 0) || !std::isfinite(viewHeight) ||
                    screenWas != screenBefore_.size || !(smoothSpeed > 0);
  viewHeight = jump ? wanted : Lerp(viewHeight, wanted, std::min(smoothSpeed, 1.0f));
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
  backOff = BackOffTo(viewHeight);
  transform().SetPosition(transform().position() + backOff);
  AddShake();
}

float CameraMovement::WidthToFit() const {
  if (std::isfinite(fitWidth) && fitWidth > 0) return fitWidth;
  if (const MapSetup* map = mapSetup.get()) return static_cast<float>(map->sizeX) * map->tileSize;
  return 0;
}

float CameraMovement::HeightForScreen() const {
  const Camera* c = cam.get();
  const Vec2 screen = app().screenSize();
  const Vec3 forward = transform().forward();
  if (!c || screen.y <= 0 || forward.y >= -1e-3f) return kHeight;
  const float pitch = std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) / kDegToRad;
  return FitHeight(kHeight, WidthToFit(), c->fieldOfView, screen.x / screen.y, pitch);
}

float CameraMovement::HeightWanted() const {
  const float base = HeightForScreen();
  const GameLogic* g = gameLogic.get();
  if (!g || !g->IsNight() || g->gameOver) return base;
  return FramedHeight(base);
}

Vec3 CameraMovement::BackOffTo(float height) const {
  const Vec3 forward = transform().forward();
  if (forward.y >= -1e-3f || !std::isfinite(height)) return {0, 0, 0};
  // Along the view, so that the same ground point stays at the screen's centre.
  return forward * (-(height - kHeight) / -forward.y);
}

void CameraMovement::MeasureClearArea() {
  const Vec2 screen = app().screenSize();
  const ScreenInsets& notch = app().safeArea();
  const Vec2 lo(std::max(notch.left, 0.0f), std::max(notch.bottom, 0.0f));
  const Vec2 hi(screen.x - std::max(notch.right, 0.0f), screen.y - std::max(notch.top, 0.0f));
  const Rect safe{lo, glm::max(hi - lo, Vec2(0, 0))};
  covered_.clear();
  for (const Ref<RectTransform>& piece : hudCover)
    if (const RectTransform* r = piece.get(); r && r->gameObject().activeInHierarchy()) {
      Rect box = r->screenRect();
      GrowOverButtons(box, r->transform());
      covered_.push_back(box);
    }
  const bool same = screenBefore_.size == screen && screenBefore_.min == safe.min &&
                    SameRects(covered_, coveredBefore_) && clearMax != clearMin;
  screenBefore_ = {safe.min, screen};
  if (same) return;
  coveredBefore_ = covered_;
  const Rect clear = BestClearRect(safe, ClearRects(safe, covered_));
  clearMin = clear.min;
  clearMax = clear.max();
}

Rect CameraMovement::BestClearRect(const Rect& safe, const std::vector<Rect>& candidates) const {
  if (candidates.empty()) return {safe.center(), {0, 0}};
  const Camera* c = cam.get();
  const Vec2 screen = app().screenSize();
  const float base = HeightForScreen();
  Zone zone;
  const bool framing = c && ZoneOf(*this, zone);
  Rect best = candidates.front();
  float bestScore = std::numeric_limits<float>::infinity();
  for (const Rect& candidate : candidates) {
    // Without framing the roomiest wins; with it, the one that needs the camera least far
    // back, a part off the screen's middle costing as much again as its share of the width.
    float score = -candidate.size.x * candidate.size.y;
    ViewPlane plane;
    if (framing) {
      if (!PlaneOf(c->fieldOfView, transform().forward(), screen, candidate, plane)) continue;
      const float offCentre = std::abs(candidate.center().x - screen.x * 0.5f) / screen.x;
      score = LowestFit(plane, zone, base) * (1 + kOffCentreCost * offCentre);
    }
    if (score < bestScore) {
      bestScore = score;
      best = candidate;
    }
  }
  return best;
}

bool CameraMovement::FramedOffset(float height, Vec3& framed) const {
  const Camera* c = cam.get();
  const Transform* survivor = player.get();
  ViewPlane plane;
  Zone zone;
  if (!c || !survivor || !ZoneOf(*this, zone) ||
      !PlaneOf(c->fieldOfView, transform().forward(), app().screenSize(), clearArea(), plane))
    return false;
  const Vec3 forward = transform().forward(), right = transform().right();
  const Vec3 ahead = glm::normalize(Vec3(forward.x, 0, forward.z));
  const Vec3 across = Vec3(right.x, 0, right.z);
  const float distance = plane.Distance(height, zone);
  // Sideways, so that the survivor stands over the clear part's middle.
  const float depth = plane.Depth(height, distance);
  const float shift = (app().screenSize().x * 0.5f - clearArea().center().x) * depth / plane.focal;
  const Vec3 ground(survivor->position().x, 0, survivor->position().z);
  const Vec3 eye = ground - ahead * distance +
                   (glm::length(across) > 1e-6f ? glm::normalize(across) * shift : Vec3(0)) +
                   Vec3(0, height, 0);
  framed = eye - BackOffTo(height) - survivor->position();
  return std::isfinite(framed.x) && std::isfinite(framed.y) && std::isfinite(framed.z);
}

float CameraMovement::FramedHeight(float from) const {
  const Camera* c = cam.get();
  ViewPlane plane;
  Zone zone;
  if (!c || !std::isfinite(from) || !ZoneOf(*this, zone) ||
      !PlaneOf(c->fieldOfView, transform().forward(), app().screenSize(), clearArea(), plane))
    return from;
  return LowestFit(plane, zone, from);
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
  // Framed in the clear part only while the night lasts: the follow before the first day and
  // after dawn keeps the map's own offset, where the day's view begins.
  const GameLogic* g = gameLogic.get();
  Vec3 framed = offset;
  if (!g || !g->IsNight() || g->gameOver || !FramedOffset(viewHeight, framed)) framed = offset;
  // One fixed fraction a frame, not scaled by the frame time.
  transform().SetPosition(Lerp(transform().position(), survivor->position() + framed, smoothSpeed));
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
