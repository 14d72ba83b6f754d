#include "hud/ThreatArrows.h"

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

// A zombie out of sight: its direction from the screen's centre and its distance.
struct Threat {
  Vec2 direction;
  float distance;
};

// The smaller angle between two directions, in degrees.
float AngleBetween(const Vec2& a, const Vec2& b) {
  return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * kRadToDeg;
}

// The zombies the camera does not show, nearest to `from` first.
std::vector<Threat> Unseen(const Camera& camera, const std::vector<GameObject*>& zombies,
                           const Vec3& from, float height) {
  const Vec2 screen = camera.app().screenSize();
  const Transform& eye = camera.transform();
  std::vector<Threat> unseen;
  for (const GameObject* zombie : zombies) {
    const Vec3 at = zombie->transform().position() + Vec3(0, height, 0);
    const Vec3 p = camera.WorldToScreenPoint(at);
    if (p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y) continue;
    // Across the view the camera's own right and up are the screen's: this holds behind the
    // camera too, where the projected point would be mirrored through the centre.
    const Vec3 local = glm::inverse(eye.rotation()) * (at - eye.position());
    Vec2 direction(local.x, local.y);
    const float length = glm::length(direction);
    // Straight behind the camera: towards the viewer, the bottom of the screen.
    direction = length > 1e-6f ? direction / length : Vec2(0, -1);
    unseen.push_back({direction, glm::distance(from, zombie->transform().position())});
  }
  std::stable_sort(unseen.begin(), unseen.end(),
                   [](const Threat& a, const Threat& b) { return a.distance < b.distance; });
  return unseen;
}

// Where the ray from the centre of a screen of `size` along `direction` meets the frame
// `insets` (left, right, top, bottom, in pixels) in from its edges.
Vec2 OnEdge(const Vec2& size, const Vec2& direction, const std::array<float, 4>& insets) {
  const Vec2 centre = size * 0.5f;
  const Vec2 lo(insets[0], insets[3]), hi(size.x - insets[1], size.y - insets[2]);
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
  NF_STATE(b, gameLogic);
  NF_STATE(b, survivor);
  NF_STATE(b, shown);
}

void ThreatArrows::Start() {
  if (GameObject* logic = FindWithTag(vocab::kTagGameLogic))
    gameLogic = logic->GetComponent<GameLogic>();
  if (GameObject* character = FindWithTag(vocab::kTagCharacter)) survivor = &character->transform();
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
  const std::vector<Threat> unseen =
      Unseen(*camera, FindGameObjectsWithTag(vocab::kTagEnemy), from, height);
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
    std::array<float, 4> edges{};
    // Clear of what a notch or the system's bars cover, as the rest of the interface is.
    const ScreenInsets& notch = app().safeArea();
    const std::array<float, 4> safe{notch.left, notch.right, notch.top, notch.bottom};
    for (size_t side = 0; side < edges.size(); ++side)
      edges[side] =
          (std::isfinite(insets[side]) ? std::max(insets[side], 0.0f) : 0) * scale + safe[side];
    const Vec2 at = OnEdge(app().screenSize(), threat.direction, edges);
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
