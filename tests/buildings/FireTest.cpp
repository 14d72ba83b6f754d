/*
 * Runs real worlds frame by frame to pin down how fires, burning barrels and timed removal behave.
 * SetUp loads a yard whose inactive Templates object holds the pieces; the helpers copy them into
 * the scene, place them by code and step frames so that components start and volumes notice each
 * other. Results are read back from the zombies' health, the log and Ref handles, which turn false
 * once their object is destroyed. Times are exact to the frame, at 0.02 s each, so an extra frame
 * in a helper can shift what a test expects.
 */
#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "buildings/Barrel.h"
#include "buildings/DestroyAfter.h"
#include "buildings/Fire.h"
#include "character/BulletStats.h"
#include "core/GameLogic.h"
#include "enemies/EnemyStats.h"
#include "game/GameTypes.h"
#include "platform/physics/Physics.h"

namespace nf::test {
namespace {

// The game state (its day and night decide when a burning barrel goes), and templates: a barrel
// building whose Barrel has a burning area of radius 2, the intact model, the volume tagged
// "Barrel" that bullets hit (holding the two colliders) and the hidden flames; a fire; a zombie
// that code moves about; an explosive-capable bullet; a blast effect.
const std::string kScene = std::string(R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
)") + kBareGameLogic + R"( ] },
)" + kBareGameStateObjects +
                           R"(,
  { "name": "Templates", "active": false, "children": [
      { "name": "BarrelBuilding", "tag": "Building", "children": [
          { "name": "Barrel", "components": [
              { "type": "SphereCollider", "isTrigger": true, "radius": 2 },
              { "type": "Barrel", "fireTime": 3,
                "barrel": "@Templates/BarrelBuilding/Barrel/Model",
                "fireParticle": "@Templates/BarrelBuilding/Barrel/Flames",
                "barrelCollider1": "@Templates/BarrelBuilding/Barrel/Body:BoxCollider",
                "barrelCollider2": "@Templates/BarrelBuilding/Barrel/Body:CapsuleCollider" } ],
            "children": [
              { "name": "Model", "components": [ { "type": "MeshRenderer", "mesh": "Cylinder" } ] },
              { "name": "Body", "tag": "Barrel", "components": [
                  { "type": "BoxCollider", "size": [0.8, 1, 0.8] },
                  { "type": "CapsuleCollider", "isTrigger": true, "radius": 0.4, "height": 1 } ] },
              { "name": "Flames", "active": false } ] } ] },
      { "name": "Fire", "components": [
          { "type": "SphereCollider", "isTrigger": true, "radius": 1 }, { "type": "Fire" } ] },
      { "name": "Zombie", "tag": "Enemy", "layer": 8, "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "SphereCollider", "radius": 0.3 },
          { "type": "EnemyStats", "health": 100 } ] },
      { "name": "Bullet", "tag": "Bullet", "components": [
          { "type": "Rigidbody", "useGravity": false },
          { "type": "SphereCollider", "isTrigger": true, "radius": 0.1 },
          { "type": "BulletStats", "lifeTime": 5, "hitDamage": 5, "enemyLayerMask": [8],
            "explosionEffect": "@Templates/Blast" } ] },
      { "name": "Blast", "tag": "Blast" } ] } ] })";

// Each test gets its own world on disk and in memory. `logic` points into `world`, so it is valid
// only until the world is replaced, and SetUp fetches it anew.
class FireTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  GameLogic* logic = nullptr;

  void SetUp() override {
    WriteBareGameStateAssets(assets);
    WriteFile(assets / "scenes/Yard.json", kScene);
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Yard"));
    logic = world->scene().Find("Core")->GetComponent<GameLogic>();
    Run(1.6);  // past the first day's coming
    // Set by hand so that barrels are lit outside the day: the day's first frame takes a burning
    // barrel away whatever its fireTime, which would spoil the tests that time one.
    logic->statusMode = StatusMode::Play;
  }
  void Run(double seconds) { world->Seconds(seconds); }
  // The templates' parent is inactive but most of them are active themselves, so a copy placed
  // outside that parent runs. No frame passes here, so a caller can still change fields such as
  // lifeTime before the copy's first frame.
  GameObject& Make(const std::string& what, const Vec3& at) {
    return world->scene().Instantiate(*world->scene().Find("Templates/" + what), at,
                                      IdentityQuat());
  }
  // The frame lets the zombie start and lets volumes register it where it stands. A zombie made
  // inside an area has therefore already entered it when the test goes on.
  EnemyStats& Zombie(const Vec3& at) {
    EnemyStats& z = *Make("Zombie", at).GetComponent<EnemyStats>();
    world->Frames(1);
    return z;
  }
  // Moves a zombie by code and lets a frame tell the volumes of it.
  void Walk(EnemyStats& zombie, const Vec3& to) {
    // The body is kinematic, so it jumps straight to `to` without crossing what lies between.
    // Entering and leaving are judged from the two end positions.
    zombie.transform().SetPosition(to);
    world->Frames(1);
  }
  Barrel& PlaceBarrel(const Vec3& at) {
    GameObject& building = Make("BarrelBuilding", at);
    world->Frames(1);
    // Returns the Barrel on the building's first child, not on the building itself. The tests
    // reach the building through the parent, and that is the object expected to vanish when the
    // fire ends.
    return *building.transform().GetChild(0)->gameObject().GetComponent<Barrel>();
  }
  // Counts Info lines that are exactly "hit" since the world was made, so the tests compare
  // running totals: an unchanged count after a step means that the step logged nothing.
  int HitLines() {
    int n = 0;
    for (const Log::Line& line : world->app.log().lines())
      n += line.level == Log::Level::Info && line.text == "hit";
    return n;
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const Log::Line& line : world->app.log().lines())
      if (line.level == Log::Level::Error) lines.push_back(line.text);
    return lines;
  }
};

TEST_F(FireTest, AZombieEnteringAFireLogsHitAndBurnsAndLeavingBurnsAgainSilently) {
  EnemyStats& zombie = Zombie({5, 0, 0});
  Make("Fire", {0, 0, 0});
  GameObject& post = world->scene().CreateGameObject("Post");
  // The post has a body and a collider but neither the Enemy tag nor EnemyStats, so it can be
  // noticed by the fire's volume without being something that burns.
  post.AddComponent<Rigidbody>().isKinematic = true;
  post.AddComponent<SphereCollider>();
  world->Frames(1);
  EXPECT_EQ(HitLines(), 0);  // a volume that is no zombie is left alone
  Walk(zombie, {0, 0, 0});
  EXPECT_EQ(HitLines(), 1);
  EXPECT_FLOAT_EQ(zombie.currentHealth, 98);  // the burn's first tick comes at once
  Run(1);
  Walk(zombie, {5, 0, 0});
  EXPECT_EQ(HitLines(), 1);
  Run(4);
  // Each burn takes three ticks of 2, so entering and leaving cost 6 each and 12 in all, leaving
  // 88. The 4 s run gives the second burn time to finish.
  EXPECT_FLOAT_EQ(zombie.currentHealth, 100 - 2 * 2 * 3);
}

TEST_F(FireTest, AFireGoesOutLifeTimeAfterItsFirstFrame) {
  GameObject& fire = Make("Fire", {0, 0, 0});
  // Set before any frame has run, because the count starts with the fire's first frame. At 0.02 s
  // a frame, 0.5 s is 25 frames: the fire is still there after frame 25 and goes on frame 26, the
  // first one 0.5 s after frame 1.
  fire.GetComponent<Fire>()->lifeTime = 0.5f;
  const Ref<GameObject> burning = &fire;
  world->Frames(25);
  EXPECT_TRUE(burning);
  world->Frames(1);
  EXPECT_FALSE(burning);
}

TEST_F(FireTest, DestroyAfterRemovesItsObjectLifeTimeAfterItsFirstFrame) {
  struct Case {
    float lifeTime;
    // A lifeTime of zero or below keeps the object for no full frame: it exists until the first
    // frame runs and is gone after it. Frames(0) in those cases only shows that adding the
    // component removes nothing by itself.
    int framesKept;  // frames after which the object is still there
  } cases[] = {{0, 0}, {0.5f, 25}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifeTime);
    GameObject& smoke = world->scene().CreateGameObject("Smoke");
    smoke.AddComponent<DestroyAfter>().lifeTime = c.lifeTime;
    const Ref<GameObject> there = &smoke;
    world->Frames(c.framesKept);
    EXPECT_TRUE(there);
    world->Frames(1);
    EXPECT_FALSE(there);
  }
}

TEST_F(FireTest, ABulletSetsABarrelBurningItsModelGoesItsCollidersGoOffAndLaterBulletsPass) {
  for (AmmoTypes ammo : {AmmoTypes::Normal, AmmoTypes::Explosion}) {
    SCOPED_TRACE(static_cast<int>(ammo));
    // Builds a new world for each kind of ammunition, so blasts, bullets and damage from one round
    // cannot leak into the next. It also replaces `logic`; the references below are declared
    // inside the loop for the same reason.
    SetUp();
    Barrel& barrel = PlaceBarrel({0, 0, 0});
    // Both handles are taken before the shot, since the model goes with the hit and the building
    // with the end of the fire. Asking the Ref stays valid after that, while a plain reference
    // would not.
    const Ref<GameObject> building = &barrel.transform().parent()->gameObject();
    const Ref<GameObject> model = barrel.barrel;
    EnemyStats& bystander = Zombie({1.5f, 0, 0});
    GameObject& bullet = Make("Bullet", {0, 0, -4});
    bullet.GetComponent<BulletStats>()->ammoType = ammo;
    bullet.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    const Ref<GameObject> first = &bullet;
    // The box's near face is at z = -0.4 and the bullet's radius is 0.1, so starting from z = -4
    // at speed 10 it touches after about 0.35 s. The run covers that and ends long before the fire
    // does.
    Run(0.6);
    EXPECT_FALSE(first);
    EXPECT_TRUE(barrel.isBurning);
    EXPECT_FALSE(model);
    EXPECT_FALSE(barrel.barrelCollider1->enabled());
    EXPECT_FALSE(barrel.barrelCollider2->enabled());
    EXPECT_TRUE(barrel.fireParticle->activeSelf());
    // The bystander stood in the area before the fire: only an explosion touches it now.
    const auto blasts = world->scene().FindGameObjectsWithTag("Blast");
    if (ammo == AmmoTypes::Explosion) {
      ASSERT_EQ(blasts.size(), 1u);
      const float distance = glm::distance(blasts[0]->transform().position(), Vec3(1.5f, 0, 0));
      // Blast damage falls off by 4 per unit from 20: at a distance of 1.5 it would be 14, leaving
      // 86. The distance is measured from the blast actually made, because it does not sit at the
      // barrel's centre.
      EXPECT_NEAR(bystander.currentHealth, 100 - (20 - 4 * distance), 1e-4f);
    } else {
      EXPECT_TRUE(blasts.empty());
      EXPECT_FLOAT_EQ(bystander.currentHealth, 100);
    }

    GameObject& second = Make("Bullet", {0, 0, -4});
    second.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    const Ref<GameObject> through = &second;
    // In 0.8 s the bullet flies from z = -4 to about z = 4, so being past 3 shows that it crossed
    // the place where the colliders were switched off.
    Run(0.8);
    ASSERT_TRUE(through);
    EXPECT_GT(through->transform().position().z, 3);
    EXPECT_TRUE(building);
    Run(2.2);  // fireTime 3 after the hit
    EXPECT_FALSE(building);
  }
}

TEST_F(FireTest, ABurningBarrelGoesOnTheFirstFrameOfTheDayAndAnIntactOneStays) {
  Barrel& burning = PlaceBarrel({0, 0, 0});
  // Far longer than the test runs, so that only the coming of the day can explain the barrel's
  // removal.
  burning.fireTime = 100;
  Barrel& intact = PlaceBarrel({10, 0, 0});
  const Ref<GameObject> lit = &burning.transform().parent()->gameObject();
  const Ref<GameObject> whole = &intact.transform().parent()->gameObject();
  burning.SetFire();
  logic->StartDay();
  // StartDay does not have to reach Build at once, so frames are stepped one by one until it does.
  // Stopping right there lets the next frame be the one that removes the burning barrel.
  while (logic->statusMode != StatusMode::Build)
    world->Frames(1);
  world->Frames(1);   // the day's first frame
  EXPECT_FALSE(lit);  // long before its fireTime
  EXPECT_TRUE(whole);
  Run(5);
  EXPECT_TRUE(whole);
  EXPECT_FALSE(intact.isBurning);
}

TEST_F(FireTest, ABurningBarrelBurnsZombiesOnTheWayInAndOutAndOnlyOnceItBurns) {
  Barrel& barrel = PlaceBarrel({0, 0, 0});
  barrel.fireTime = 100;
  EnemyStats& passer = Zombie({0, 0, 6});
  EnemyStats& early = Zombie({0, 0, -6});
  Walk(early, {0, 0, -1.5f});  // in the area before the fire: nothing
  EXPECT_FLOAT_EQ(early.currentHealth, 100);
  barrel.SetFire();
  Walk(passer, {0, 0, 1.5f});
  Run(0.5);
  Walk(passer, {0, 0, 6});
  Walk(early, {0, 0, -6});
  Run(4);
  // The passer enters and leaves while the barrel burns and pays for two burns of 6. The early one
  // was already inside when the fire began, so only its leaving counts.
  EXPECT_FLOAT_EQ(passer.currentHealth, 100 - 12);
  EXPECT_FLOAT_EQ(early.currentHealth, 100 - 6);  // burnt on the way out only
  EXPECT_EQ(HitLines(), 0);                       // barrels write nothing
}

TEST_F(FireTest, ABarrelGoesUpInABlastAndSetsTheBarrelsWithinItsReachAlightOneAfterAnother) {
  // A row two units apart, and one farther than the reach from any of them.
  std::vector<Barrel*> row;
  // With a reach of 2.5, each of the first three touches only its direct neighbours, 2 away; the
  // third is 4 from the first, and the last is 5 from the nearest. The fireTime of 100 keeps all
  // of them alive, which the plain pointers in `row` rely on.
  for (float x : {0.0f, 2.0f, 4.0f, 9.0f}) {
    Barrel& b = PlaceBarrel({x, 0, 0});
    b.fireTime = 100;
    b.chainRadius = 2.5f;
    b.chainDelay = 0.3f;
    b.explosionEffect = world->scene().Find("Templates/Blast");
    row.push_back(&b);
  }
  auto burning = [&] {
    std::vector<bool> out;
    for (Barrel* b : row)
      out.push_back(b->isBurning);
    return out;
  };
  row[0]->SetFire();
  row[0]->SetFire();  // a second shot changes nothing
  EXPECT_EQ(burning(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(world->scene().FindGameObjectsWithTag("Blast").size(), 1u);
  // One chainDelay of 0.3 s plus a frame. The next run ends at 0.62 s, just past the second delay,
  // so the third barrel must be lit by the second and not by the first.
  Run(0.32);
  EXPECT_EQ(burning(), (std::vector<bool>{true, true, false, false}));
  Run(0.3);
  EXPECT_EQ(burning(), (std::vector<bool>{true, true, true, false}));
  Run(2);
  EXPECT_EQ(burning(), (std::vector<bool>{true, true, true, false}));
  // One blast for each barrel that caught fire. The repeated SetFire on the first adds none, and
  // neighbours that already burn are not set off again.
  EXPECT_EQ(world->scene().FindGameObjectsWithTag("Blast").size(), 3u);
}

TEST_F(FireTest, ABarrelWithoutABuildingAroundItIsRemovedAloneWithAnError) {
  GameObject& lone = world->scene().CreateGameObject("LoneBarrel");
  // Added with no model, flames, colliders or parent, so this also shows that SetFire copes with
  // those fields unset. The barrel's own object is removed in place of a building.
  Barrel& barrel = lone.AddComponent<Barrel>();
  barrel.fireTime = 0.1f;
  world->Frames(1);
  barrel.SetFire();
  const Ref<GameObject> there = &lone;
  Run(0.2);
  EXPECT_FALSE(there);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_THAT(Errors()[0], testing::HasSubstr("LoneBarrel"));
}

}  // namespace
}  // namespace nf::test
