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

#include <benchmark/benchmark.h>

#include <chrono>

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

/// Runs the benchmark's iterations: each one a frame of the game, timed, then the bare step,
/// timed apart; `afterFrame` runs after each pair, untimed. Sets the counters "bare_ms" and
/// "ratio" and answers the mean frame in seconds.
template <class AfterFrame>
double TimeAgainstBare(benchmark::State& state, Application& app, BareCapsules& bare,
                       AfterFrame afterFrame) {
  using Clock = std::chrono::steady_clock;
  double frameSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    app.RunFrame(kFrame);
    const auto t1 = Clock::now();
    bare.Step();
    const auto t2 = Clock::now();
    const double frame = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(frame);
    frameSeconds += frame;
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    afterFrame();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareSeconds / n * 1e3;
  state.counters["ratio"] = bareSeconds > 0 ? frameSeconds / bareSeconds : 0;
  return n > 0 ? frameSeconds / n : 0;
}

}  // namespace nf::bench
