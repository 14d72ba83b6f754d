#include "hud/ThreatArrows.h"

#include "character/CameraMovement.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nf {

namespace {

// A zombie out of sight: its direction from the clear part's middle and its distance.
struct Threat {
  Vec2 direction;
  float distance;
};

// The smaller angle between two directions, in degrees.
float AngleBetween(const Vec2& a, const Vec2& b) {
  return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * kRadToDeg;
}

// Whether some part of a zombie standing at `feet` (its middle `middle` above them, its body
// `radius` wide either side) shows on the screen and not under the interface.
bool InSight(const Camera& camera, const Vec3& feet, float middle, float radius,
             const ThreatArrows::Sight& sight) {
  const Vec3 side = camera.transform().right() * radius;
  for (float up : {0.05f, middle, 2 * middle})
    for (float across : {-1.0f, 0.0f, 1.0f}) {
      const Vec3 p = camera.WorldToScreenPoint(feet + Vec3(0, up, 0) + side * across);
      const Vec2 at(p.x, p.y);
      if (p.z <= 0 || !sight.screen.Contains(at)) continue;
      if (!sight.covered || std::none_of(sight.covered->begin(), sight.covered->end(),
                                         [&](const Rect& r) { return r.Contains(at); }))
        return true;
    }
  return false;
}

// The zombies out of the player's sight, nearest to `from` first.
std::vector<Threat> Unseen(const Camera& camera, const std::vector<GameObject*>& zombies,
                           const Vec3& from, float height, float radius,
                           const ThreatArrows::Sight& sight) {
  const Transform& eye = camera.transform();
  std::vector<Threat> unseen;
  for (const GameObject* zombie : zombies) {
    const Vec3 feet = zombie->transform().position();
    if (InSight(camera, feet, height, radius, sight)) continue;
    const Vec3 at = feet + Vec3(0, height, 0);
    const Vec3 p = camera.WorldToScreenPoint(at);
    // In front of the camera, the way from the middle of the clear part to where it shows;
    // behind it, where the projected point would be mirrored through the centre, the camera's
    // own right and up are the screen's.
    Vec2 direction = Vec2(p.x, p.y) - sight.clear.center();
    if (p.z <= 0) {
      const Vec3 local = glm::inverse(eye.rotation()) * (at - eye.position());
      direction = Vec2(local.x, local.y);
    }
    const float length = glm::length(direction);
    // Straight behind the camera: towards the viewer, the bottom of the screen.
    direction = length > 1e-6f ? direction / length : Vec2(0, -1);
    unseen.push_back({direction, glm::distance(from, feet)});
  }
  std::stable_sort(unseen.begin(), unseen.end(),
                   [](const Threat& a, const Threat& b) { return a.distance < b.distance; });
  return unseen;
}

// Where the ray from the centre of `area` along `direction` meets the frame `insets` (left,
// right, top, bottom, in pixels) in from its edges; the centre when the frame has no room.
Vec2 OnEdge(const Rect& area, const Vec2& direction, const std::array<float, 4>& insets) {
  const Vec2 centre = area.center();
  const Vec2 lo = area.min + Vec2(insets[0], insets[3]);
  const Vec2 hi = area.max() - Vec2(insets[1], insets[2]);
  float t = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    const float d = direction[axis];
    if (std::abs(d) < 1e-6f) continue;
    const float bound = d > 0 ? hi[axis] : lo[axis];
    t = std::min(t, std::max(0.0f, (bound - centre[axis]) / d));
  }
  return centre + direction * (std::isfinite(t) ? t : 0);
}

}  // namespace

void ThreatArrows::Describe(TypeBuilder<ThreatArrows>& b) {
  NF_FIELD(b, arrows);
  NF_FIELD(b, insets);
  NF_FIELD(b, clusterAngle);
  NF_FIELD(b, aimHeight);
  NF_FIELD(b, bodyRadius);
  NF_STATE(b, gameLogic);
  NF_STATE(b, survivor);
  NF_STATE(b, shown);
}

void ThreatArrows::Start() {
  if (GameObject* logic = FindWithTag(vocab::kTagGameLogic))
    gameLogic = logic->GetComponent<GameLogic>();
  if (GameObject* character = FindWithTag(vocab::kTagCharacter)) survivor = &character->transform();
}

ThreatArrows::Sight ThreatArrows::SightOf(const Camera& camera) const {
  const Vec2 size = app().screenSize();
  const ScreenInsets& notch = app().safeArea();
  const Vec2 lo(std::max(notch.left, 0.0f), std::max(notch.bottom, 0.0f));
  const Vec2 hi(size.x - std::max(notch.right, 0.0f), size.y - std::max(notch.top, 0.0f));
  Sight sight;
  sight.screen = {lo, glm::max(hi - lo, Vec2(0, 0))};
  sight.clear = sight.screen;
  if (const CameraMovement* view = camera.gameObject().GetComponent<CameraMovement>()) {
    const Rect clear = view->clearArea();
    if (clear.size.x > 0 && clear.size.y > 0) sight.clear = clear;
    sight.covered = &view->hudRects();
  }
  return sight;
}

void ThreatArrows::HideFrom(size_t from) {
  for (size_t i = from; i < arrows.size(); ++i)
    if (Image* arrow = arrows[i].get()) arrow->gameObject().SetActive(false);
}

void ThreatArrows::LateUpdate() {
  shown = 0;
  const GameLogic* logic = gameLogic.get();
  const Camera* camera = Camera::main(app());
  if (!logic || !logic->IsNight() || logic->gameOver || !camera) {
    HideFrom(0);
    return;
  }
  const Vec3 from = survivor ? survivor->position() : camera->transform().position();
  const float height = std::isfinite(aimHeight) ? aimHeight : 0;
  const Sight sight = SightOf(*camera);
  const float radius = std::isfinite(bodyRadius) ? std::max(bodyRadius, 0.0f) : 0;
  const std::vector<Threat> unseen =
      Unseen(*camera, FindGameObjectsWithTag(vocab::kTagEnemy), from, height, radius, sight);
  const float cluster = std::isfinite(clusterAngle) ? clusterAngle : 0;
  std::vector<Vec2> taken;
  size_t next = 0;
  for (const Threat& threat : unseen) {
    if (next >= arrows.size()) break;
    const bool covered = std::any_of(taken.begin(), taken.end(), [&](const Vec2& d) {
      return AngleBetween(d, threat.direction) < cluster;
    });
    if (covered) continue;
    Image* arrow = arrows[next].get();
    // An arrow removed since (by a script) leaves its place to the next one.
    if (!arrow) {
      ++next;
      continue;
    }
    RectTransform* place = arrow->rectTransform();
    const Canvas* canvas = place ? place->canvas() : nullptr;
    if (!place || !canvas) {
      ++next;
      continue;
    }
    const float scale = canvas->scaleFactor();
    // Inside the sight, which keeps clear of the notch and of the controls.
    std::array<float, 4> edges{};
    for (size_t side = 0; side < edges.size(); ++side)
      edges[side] = (std::isfinite(insets[side]) ? std::max(insets[side], 0.0f) : 0) * scale;
    const Vec2 at = OnEdge(sight.clear, threat.direction, edges);
    place->anchorMin = place->anchorMax = Vec2(0, 0);
    place->anchoredPosition = scale > 0 ? at / scale : at;
    arrow->rotation = std::atan2(threat.direction.y, threat.direction.x) * kRadToDeg;
    arrow->gameObject().SetActive(true);
    taken.push_back(threat.direction);
    ++next;
    ++shown;
  }
  HideFrom(next);
}

}  // namespace nf
