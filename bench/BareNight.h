#pragma once
// The bodies of a headless night for the bare Bullet step: each zombie's capsule where it stands
// now, walking at the zombies' mean pace toward the survivor, among the still boxes of the map
// (ground, grid, props) that the zombies meet.

#include "BareBullet.h"
#include "MapNight.h"

#include "enemies/EnemyMovement.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace nf::bench {

inline void AddStillBoxes(GameObject& o, BareCapsules::Setup& s) {
  if (o.GetComponentInParent<Rigidbody>()) return;
  if (!o.activeInHierarchy()) return;
  if (auto* box = o.GetComponent<BoxCollider>(); box && !box->isTrigger && box->enabled()) {
    const Transform& t = o.transform();
    const Vec3 scale = t.lossyScale();
    s.shapedBoxes.push_back({t.position() + t.rotation() * (box->center * scale), t.rotation(),
                             glm::abs(box->size * scale) * 0.5f});
  }
  for (Transform* child : o.transform().children())
    AddStillBoxes(child->gameObject(), s);
}

inline BareCapsules::Setup BareOf(MapNight& night) {
  BareCapsules::Setup s;
  s.target = night.target;
  s.step = static_cast<float>(kFrame);
  float speed = 0;
  for (GameObject* z : night.zombies) {
    if (auto* m = z->GetComponent<EnemyMovement>()) speed += m->movementSpeed;
    if (auto* c = z->GetComponentInChildren<CapsuleCollider>()) {
      const Transform& t = c->transform();
      s.shapedCapsules.push_back({t.position() + t.rotation() * (c->center * t.lossyScale()),
                                  c->radius, c->height, c->direction});
    }
  }
  s.speed = night.zombies.empty() ? 0 : speed / static_cast<float>(night.zombies.size());
  for (GameObject* root : night.app.scene().roots())
    AddStillBoxes(*root, s);
  return s;
}

}  // namespace nf::bench
