#pragma once
// The bodies of a headless night for the bare Bullet step: each zombie's capsule where it stands
// now, walking at the zombies' mean pace toward the survivor, among the still boxes of the map
// (ground, grid, props) that the zombies meet, and each bullet in flight as a trigger sphere.

#include "BareBullet.h"
#include "MapNight.h"

#include "buildings/TurretBulletStats.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyMovement.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/CpuClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
  // The bullets in flight, as they are now: a trigger sphere each, at their mean speed.
  float bulletSpeed = 0;
  for (GameObject* b : night.app.scene().FindGameObjectsWithTag(vocab::kTagBullet)) {
    if (auto* stats = b->GetComponent<TurretBulletStats>()) bulletSpeed += stats->speed;
    if (auto* sphere = b->GetComponent<SphereCollider>()) {
      const Transform& t = b->transform();
      const Vec3 scale = glm::abs(t.lossyScale());
      s.flyers.push_back({t.position() + t.rotation() * (sphere->center * t.lossyScale()),
                          sphere->radius * std::max(scale.x, std::max(scale.y, scale.z))});
    }
  }
  if (!s.flyers.empty()) s.flyerSpeed = bulletSpeed / static_cast<float>(s.flyers.size());
  return s;
}

/// What a benchmark's iterations cost: the game's frames and the bare steps beside them, each
/// in this thread's processor time and in wall time, summed, with the number of iterations.
struct FrameAndBare {
  double frameCpu = 0, frameWall = 0, bareCpu = 0, bareWall = 0, n = 0;
  double FrameMs() const { return n > 0 ? frameCpu / n * 1e3 : 0; }
  double BareMs() const { return n > 0 ? bareCpu / n * 1e3 : 0; }
  /// The game's own cost beyond the bare step, per zombie, in microseconds (processor time).
  double GameUsPer(size_t zombies) const {
    return zombies == 0 || n == 0 ? 0
                                  : (frameCpu - bareCpu) / n / static_cast<double>(zombies) * 1e6;
  }
};

/// Runs the benchmark's iterations: each one a frame of the game, then the bare step, each
/// timed apart in this thread's processor time (what the iteration reports: other programs on
/// a shared machine do not count in it) and in wall time; `afterFrame` runs after each pair,
/// untimed. Sets the counters "bare_ms" and "ratio" (processor time), "wall_ms", "bare_wall_ms"
/// and "wall_ratio".
template <class AfterFrame>
FrameAndBare TimeAgainstBare(benchmark::State& state, Application& app, BareCapsules& bare,
                             AfterFrame afterFrame) {
  using Clock = std::chrono::steady_clock;
  FrameAndBare sum;
  for (auto _ : state) {
    const auto w0 = Clock::now();
    const double c0 = ThreadCpuSeconds();
    app.RunFrame(kFrame);
    const auto w1 = Clock::now();
    const double c1 = ThreadCpuSeconds();
    bare.Step();
    const auto w2 = Clock::now();
    const double c2 = ThreadCpuSeconds();
    state.SetIterationTime(c1 - c0);
    sum.frameCpu += c1 - c0;
    sum.bareCpu += c2 - c1;
    sum.frameWall += std::chrono::duration<double>(w1 - w0).count();
    sum.bareWall += std::chrono::duration<double>(w2 - w1).count();
    afterFrame();
  }
  sum.n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = sum.BareMs();
  state.counters["ratio"] = sum.bareCpu > 0 ? sum.frameCpu / sum.bareCpu : 0;
  state.counters["wall_ms"] = sum.n > 0 ? sum.frameWall / sum.n * 1e3 : 0;
  state.counters["bare_wall_ms"] = sum.n > 0 ? sum.bareWall / sum.n * 1e3 : 0;
  state.counters["wall_ratio"] = sum.bareWall > 0 ? sum.frameWall / sum.bareWall : 0;
  return sum;
}

}  // namespace nf::bench
