// A night of the first map, headless, with 20 turrets on a ring around the survivor firing
// homing bullets into 500 or 1,000 zombies walking in, one frame (one fixed step) at a time,
// beside a bare Bullet step of the same zombies' capsules in the same run. The zombies do not
// die here, so the crowd and the stream of bullets stay the same size throughout.

#include "BareBullet.h"
#include "BareNight.h"
#include "MapNight.h"

#include "buildings/Turret.h"
#include "buildings/TurretBulletStats.h"
#include "core/Vocabulary.h"
#include "enemies/EnemyStats.h"
#include "platform/app/Application.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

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
constexpr float kRing = 6;  // metres from the survivor

// The turret and its bullet, made in code under a hidden holder so that neither acts itself:
// a base with the turret, a head a metre up and a muzzle in front of the head; a small bullet
// on the bullets' layer, a trigger on a body that code moves (so it meets the zombies'
// bodies as the survivor's bullets do), tinted by the turret, leaving the map's hit effect.
struct TurretTemplate {
  GameObject* turret = nullptr;
  std::string failure;

  explicit TurretTemplate(Application& app) {
    Scene& scene = app.scene();
    GameObject& holder = scene.CreateGameObject("TurretTemplates");
    holder.SetActive(false);
    GameObject& bullet = scene.CreateGameObject("TurretBullet", &holder.transform());
    bullet.SetTag(std::string(vocab::kTagBullet));
    if (const auto layer = app.layers().Find("Bullet"))
      bullet.SetLayer(*layer);
    else
      failure = "the project has no Bullet layer";
    Rigidbody& body = bullet.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    SphereCollider& volume = bullet.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 0.2f;
    bullet.AddComponent<MeshRenderer>().primitive = PrimitiveType::Sphere;
    TurretBulletStats& stats = bullet.AddComponent<TurretBulletStats>();
    stats.hitEffect = app.resources().LoadTemplate("Prefabs/Effects/Hit");
    if (!stats.hitEffect) failure = "the template Prefabs/Effects/Hit does not load";

    turret = &scene.CreateGameObject("Turret", &holder.transform());
    turret->SetTag(std::string(vocab::kTagBuilding));
    GameObject& head = scene.CreateGameObject("Head", &turret->transform());
    head.transform().SetLocalPosition({0, 1, 0});
    GameObject& muzzle = scene.CreateGameObject("Muzzle", &head.transform());
    muzzle.transform().SetLocalPosition({0, 0, 0.6f});
    Turret& t = turret->AddComponent<Turret>();
    t.damage = 5;
    t.fireRate = 0.06f;
    t.magazineSize = 30;
    t.reloadTime = 1;
    t.bulletSpeed = 1.2f;
    t.range = 14;
    t.rotateSpeed = 6;
    t.color = {1, 0.8f, 0.2f, 1};
    t.bulletTemplate = &bullet;
    t.shotPos = &muzzle.transform();
    t.partToRotate = &head.transform();
  }
};

struct TurretNight : bench::MapNight {
  bench::BareCapsules::Setup bare;

  explicit TurretNight(int zombieCount) {
    if (!failure.empty()) return;
    SpawnZombies(zombieCount);
    for (GameObject* z : zombies)
      if (auto* stats = z->GetComponent<EnemyStats>()) stats->health = 1e9f;
    Frames(app, kWarmFrames);
    // Taken before any zombie is hit, while every zombie of the list is still there.
    bare = bench::BareOf(*this);
    TurretTemplate made(app);
    if (!made.failure.empty()) {
      failure = made.failure;
      return;
    }
    for (int i = 0; i < kTurrets; ++i) {
      const float angle = 6.2831853f * static_cast<float>(i) / kTurrets;
      const Vec3 at = target + Vec3(std::cos(angle) * kRing, 0, std::sin(angle) * kRing);
      turrets.push_back(app.scene()
                            .Instantiate(*made.turret, {at.x, 0, at.z}, IdentityQuat())
                            .GetComponent<Turret>());
    }
    Frames(app, kWarmFrames);  // the turrets have found targets and their bullets are on the way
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
  bench::TimeAgainstBare(state, night.app, bare,
                         [&] { bullets += static_cast<double>(night.BulletsInFlight()); });
  const double n = static_cast<double>(state.iterations());
  state.counters["bullets"] = bullets / n;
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
