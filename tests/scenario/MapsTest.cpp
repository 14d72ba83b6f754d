// Every map scene as the menu opens it: it loads with nothing logged as an error or a warning,
// its building grid and spawn points lie on its ground, and a first night plays through: the
// zombies come from the spawn points, every one of them walks all the way to the survivor (no
// prop stands in their way), and once they are dead the night is counted and the day begins.

#include "ScriptedGame.h"

#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "enemies/WaveSpawner.h"
#include "map/MapSetup.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace nf::test {
namespace {

/// Seconds the slowest zombie may take from the farthest spawn point of a map to the survivor:
/// 30, or more on a map whose spawn points lie farther out.
double WalkSeconds(const std::string& scene) {
  if (scene == "Map_2") return 32;
  if (scene == "Map_4") return 38;
  return 30;
}

class Maps : public ::testing::TestWithParam<std::string> {
 protected:
  ScriptedGame game;

  /// The ground's top face in x and z: its box collider as its transform scales it.
  void GroundBounds(Vec2& lo, Vec2& hi) {
    GameObject* ground = game.scene().Find("Ground");
    ASSERT_NE(ground, nullptr);
    const BoxCollider* box = ground->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    const Vec3 scale = ground->transform().localScale();
    const Vec3 at = ground->transform().position();
    const Vec2 half(box->size.x * scale.x / 2, box->size.z * scale.z / 2);
    const Vec2 middle(at.x + box->center.x * scale.x, at.z + box->center.z * scale.z);
    lo = middle - half;
    hi = middle + half;
  }
  std::vector<GameObject*> Zombies() { return game.scene().FindGameObjectsWithTag("Enemy"); }
};

bool Inside(const Vec2& lo, const Vec2& hi, float x, float z) {
  return x >= lo.x && x <= hi.x && z >= lo.y && z <= hi.y;
}

TEST_P(Maps, LoadsCleanlyWithItsGridAndSpawnPointsOnItsGround) {
  game.Run("scene " + GetParam());
  game.Run("wait 1.6");
  EXPECT_EQ(game.Complaints(), std::vector<std::string>{});
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build

  Vec2 lo, hi;
  GroundBounds(lo, hi);
  GameObject* logic = game.scene().Find("GameLogic");
  ASSERT_NE(logic, nullptr);
  const MapSetup* setup = logic->GetComponent<MapSetup>();
  ASSERT_NE(setup, nullptr);
  GameObject* grid = game.scene().Find("Grid");
  ASSERT_NE(grid, nullptr);
  EXPECT_GT(setup->sizeX, 0);
  EXPECT_GT(setup->sizeZ, 0);
  const Vec3 corner = grid->transform().position();
  const float farX = corner.x + static_cast<float>(setup->sizeX) * setup->tileSize;
  const float farZ = corner.z + static_cast<float>(setup->sizeZ) * setup->tileSize;
  EXPECT_TRUE(Inside(lo, hi, corner.x, corner.z) && Inside(lo, hi, farX, farZ))
      << "the grid from (" << corner.x << ", " << corner.z << ") to (" << farX << ", " << farZ
      << ")";
  // The survivor starts on the grid, where the day's buildings go.
  GameObject* survivor = game.scene().Find("Survivor");
  ASSERT_NE(survivor, nullptr);
  const Vec3 start = survivor->transform().position();
  EXPECT_TRUE(start.x > corner.x && start.x < farX && start.z > corner.z && start.z < farZ);

  const WaveSpawner* spawner = logic->GetComponent<WaveSpawner>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_GE(spawner->spawnPos.size(), 3u);
  EXPECT_LE(spawner->spawnPos.size(), 6u);
  for (const Ref<Transform>& point : spawner->spawnPos) {
    ASSERT_NE(point.get(), nullptr);
    const Vec3 p = point.get()->position();
    SCOPED_TRACE(point.get()->gameObject().name());
    // A zombie appears anywhere on the circle round the point: all of it is on the ground.
    const float r = spawner->radiusSpawn;
    EXPECT_TRUE(Inside(lo, hi, p.x - r, p.z - r) && Inside(lo, hi, p.x + r, p.z + r))
        << "at (" << p.x << ", " << p.z << ")";
    // Outside the grid: zombies come from beyond the yard.
    EXPECT_FALSE(p.x > corner.x && p.x < farX && p.z > corner.z && p.z < farZ);
  }
}

TEST_P(Maps, EveryZombieOfTheFirstNightReachesTheSurvivorAndTheNightEnds) {
  game.Run("scene " + GetParam());
  game.Run("wait 1.6");
  game.Run("set #GameLogic:WaveSpawner.spawnRate 5");  // a quick wave keeps the test short
  game.Run("call #GameLogic:GameButtons.PlayNight");
  ASSERT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 0);  // Play
  CharacterStats* stats = game.scene().Find("Survivor")->GetComponent<CharacterStats>();
  ASSERT_NE(stats, nullptr);
  constexpr float kHealth = 1e7f;
  stats->currentHealth = kHealth;
  // The survivor stands its ground in the middle of the yard: the crowd cannot shove it away,
  // so each zombie's walk is the one from its spawn point to the yard.
  Rigidbody* body = game.scene().Find("Survivor")->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  body->SetConstraints(FreezeAll);
  game.Run("wait 3.1");  // the countdown
  ASSERT_EQ(game.Value("get #GameLogic:WaveSpawner.countEnemyInWave"), 10);
  game.Run("wait 2.2");
  ASSERT_EQ(Zombies().size(), 10u);

  const Transform& survivor = game.scene().Find("Survivor")->transform();
  Vec3 straggler{};
  auto farthest = [&] {
    float far = 0;
    for (GameObject* z : Zombies()) {
      const Vec3 d = z->transform().position() - survivor.position();
      const float distance = std::sqrt(d.x * d.x + d.z * d.z);
      if (distance > far) straggler = z->transform().position();
      far = std::max(far, distance);
    }
    return far;
  };
  EXPECT_GT(farthest(), 12) << "the zombies begin beyond the yard";
  // They crowd round the survivor, a few deep: none left standing behind a prop on the way.
  constexpr float kReached = 4;
  for (double t = 0; t < WalkSeconds(GetParam()) && farthest() > kReached; t += 0.5)
    game.Run("wait 0.5");
  EXPECT_LE(farthest(), kReached) << "one is held up at (" << straggler.x << ", " << straggler.z
                                  << "), the survivor at (" << survivor.position().x << ", "
                                  << survivor.position().z << ")";
  EXPECT_EQ(Zombies().size(), 10u);
  EXPECT_LT(stats->currentHealth, kHealth) << "the zombies bit";
  EXPECT_FALSE(stats->isDead);

  for (int i = 0; i < 10; ++i)
    game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
  game.Run("step 1");
  EXPECT_EQ(game.Value("count Enemy"), 0);
  game.Run("wait 2.8");  // found gone within a second, then the day's 1.5 s of dawn
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.night"), 1);
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build
  EXPECT_EQ(game.Complaints(), std::vector<std::string>{});
}

TEST(MapScenes, AreFoundInTheScenesFolderInTheOrderOfTheirNumbers) {
  const std::vector<std::string> maps = MapScenes();
  ASSERT_GE(maps.size(), 5u);
  for (size_t i = 0; i < maps.size(); ++i)
    EXPECT_EQ(maps[i], "Map_" + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(EachMap, Maps, ::testing::ValuesIn(MapScenes()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace nf::test
