// A night of the first map, headless, with 20 of the game's turrets on a ring around the
// survivor firing homing bullets into 500 or 1,000 zombies walking in, one frame (one fixed
// step) at a time, beside a bare Bullet step of the same zombies' capsules and as many bullets in
// flight, in the same run. The zombies do not die here, so the crowd and the stream of bullets
// stay the same size throughout.

#include "BareBullet.h"
#include "BareNight.h"
#include "MapNight.h"

#include "buildings/BuildingStats.h"
#include "buildings/Turret.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyStats.h"
#include "platform/app/Application.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace nf {
namespace {

using bench::Frames;
using bench::kFrame;
constexpr int kWarmFrames = 50;
constexpr int kTurrets = 20;
constexpr float kRing = 6;          // metres from the survivor
constexpr int kSampleFrames = 100;  // of bullets counted for the bare step's number

struct TurretNight : bench::MapNight {
  bench::BareCapsules::Setup bare;

  // The game's own turret (its model, collider, sounds and muzzle flash, firing the game's own
  // bullet template) on a ring around the survivor, made to outlast the bites of the crowd so
  // that every turret fires throughout.
  explicit TurretNight(int zombieCount) {
    if (!failure.empty()) return;
    SpawnZombies(zombieCount);
    for (GameObject* z : zombies)
      if (auto* stats = z->GetComponent<EnemyStats>()) stats->health = 1e9f;
    Frames(app, kWarmFrames);
    const GameObject* turret = app.resources().LoadTemplate("Prefabs/Buildings/Turret");
    if (!turret) {
      failure = "the template Prefabs/Buildings/Turret does not load";
      return;
    }
    for (int i = 0; i < kTurrets; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / kTurrets;
      const Vec3 at = target + Vec3(std::cos(angle) * kRing, 0, std::sin(angle) * kRing);
      GameObject& made = app.scene().Instantiate(*turret, {at.x, 0, at.z}, IdentityQuat());
      if (auto* stats = made.GetComponent<BuildingStats>()) stats->health = 1e9f;
      turrets.push_back(made.GetComponent<Turret>());
    }
    Frames(app, kWarmFrames);  // the turrets have found targets and are firing
    // A bullet is in the air for a few frames only, and the turrets fire in volleys: the bare
    // step moves as many bullets as the game has in flight on average, taken from a frame that
    // has at least that many.
    double seen = 0;
    for (int i = 0; i < kSampleFrames; ++i) {
      Frames(app, 1);
      seen += static_cast<double>(BulletsInFlight());
    }
    const size_t mean = std::max<size_t>(1, static_cast<size_t>(std::lround(seen / kSampleFrames)));
    for (int i = 0; i < 200 && BulletsInFlight() < mean; ++i)
      Frames(app, 1);
    if (BulletsInFlight() < mean) {
      failure = "fewer than " + std::to_string(mean) + " turret bullets in flight in 200 frames";
      return;
    }
    // Every zombie of the list is still there (none can die), and so are the bullets now flying.
    bare = bench::BareOf(*this);
    bare.flyers.resize(mean);
  }
  std::vector<Ref<Turret>> turrets;

  size_t BulletsInFlight() { return app.scene().FindGameObjectsWithTag(vocab::kTagBullet).size(); }
};

void BM_NightWithTurrets(benchmark::State& state) {
  TurretNight night(static_cast<int>(state.range(0)));
  if (!night.failure.empty()) {
    state.SkipWithError(night.failure.c_str());
    return;
  }
  bench::BareCapsules bare(night.bare);
  double bullets = 0;
  const bench::FrameAndBare cost = bench::TimeAgainstBare(
      state, night.app, bare, [&] { bullets += static_cast<double>(night.BulletsInFlight()); });
  const double n = static_cast<double>(state.iterations());
  state.counters["bullets"] = bullets / n;
  state.counters["bare_bullets"] = static_cast<double>(bare.flyerCount());
  state.counters["frame_ms"] = cost.FrameMs();
  double aiming = 0;
  for (const Ref<Turret>& t : night.turrets)
    aiming += t && t->target ? 1 : 0;
  state.counters["aiming"] = aiming;
  state.counters["zombies"] =
      static_cast<double>(night.app.scene().FindGameObjectsWithTag(vocab::kTagEnemy).size());
}

BENCHMARK(BM_NightWithTurrets)
    ->Arg(500)
    ->Arg(1000)
    ->ArgName("zombies")
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nf
