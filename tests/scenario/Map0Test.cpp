// The first map played through the console, as a script would: a whole Classic night, the next
// day, then a game over with the best score stored.

#include "ScriptedGame.h"

#include "enemies/EnemyAttack.h"
#include "platform/ui/UI.h"

#include <algorithm>

namespace nf::test {
namespace {

class Map0 : public ::testing::Test {
 protected:
  ScriptedGame game;
};

TEST_F(Map0, AClassicNightThenTheNextDayThenGameOverWithTheBestScore) {
  game.Run("scene Map_0");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 0);  // the scene's state at first
  game.Run("wait 1.6");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build

  const Json tap = game.Run("tap UI/DayPanel/NightButton");
  EXPECT_EQ(tap["selected"], "NightButton");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 0);  // Play
  EXPECT_EQ(game.Value("get UI/NightPanel/Countdown:Text.text"), "3");
  game.Run("wait 2.9");
  EXPECT_EQ(game.Value("count Enemy"), 0);
  game.Run("wait 0.15");
  EXPECT_EQ(game.Value("count Enemy"), 1);  // the wave begins at 3 s
  EXPECT_EQ(game.Value("get #GameLogic:WaveSpawner.countEnemyInWave"), 10);
  game.Run("wait 1");
  EXPECT_EQ(game.Value("count Enemy"), 2);  // a first night's zombies come one a second
  game.Run("wait 8");
  EXPECT_EQ(game.Value("count Enemy"), 10);

  for (int i = 0; i < 10; ++i)
    game.Run("call #Enemy:EnemyStats.TakeDamage 1000");
  game.Run("step 1");
  EXPECT_EQ(game.Value("count Enemy"), 0);
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.killedZombies"), 10);
  // The wave is complete a second after its last zombie, and found gone within another second:
  // the night is counted.
  game.Run("wait 2.1");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.night"), 1);
  game.Run("wait 1.6");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);
  EXPECT_EQ(game.Value("get UI/Top/Night:Text.text"), "1");
  EXPECT_EQ(game.Value("count Money"), 0);  // what the zombies dropped was paid out at dawn
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.money"), game.Value("pref get Money"));

  game.Run("call #GameLogic:GameLogic.GameOver");
  game.Run("wait 1.6");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 2);  // Waiting
  EXPECT_TRUE(game.Run("exists UI/GameOver")["active"].get<bool>());
  EXPECT_EQ(game.Value("get UI/GameOver/Score:Text.text"), "1");
  EXPECT_EQ(game.Value("get UI/GameOver/Best:Text.text"), "1");
  EXPECT_EQ(game.Value("pref get Map_0_Score"), 1);
}

// The night button is hidden, and the night refused, until the first day has begun: a press in
// the first frame leaves an ordinary first day with no zombies.
TEST_F(Map0, TheNightWaitsForTheFirstDay) {
  game.Run("scene Map_0");
  EXPECT_FALSE(game.Run("exists UI/DayPanel")["active"].get<bool>());
  EXPECT_EQ(game.Answer("tap UI/DayPanel/NightButton")["ok"], false);  // hidden
  game.Run("call #GameLogic:GameButtons.PlayNight");
  // The fog opens from its night radius (one frame along already) to its day radius.
  const float fog = game.Value("get Fog:MeshRenderer.material._FogRadius").get<float>();
  EXPECT_GE(fog, 19);
  EXPECT_LT(fog, 20);
  for (double at : {1.6, 3.1, 8.1}) {
    SCOPED_TRACE(at);
    game.Run("wait " + std::to_string(at - game.Run("time")["time"].get<double>()));
    EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build
    EXPECT_EQ(game.Value("get Sun:Light.intensity"), 1);
    EXPECT_EQ(game.Value("get Fog:MeshRenderer.material._FogRadius"), 50);
    EXPECT_EQ(game.Value("count Enemy"), 0);
    EXPECT_TRUE(game.Run("exists UI/DayPanel")["active"].get<bool>());
  }
}

// After a game over by day nothing but the game-over panel takes input: the night button and the
// joystick are gone, and a press where the button was lands on the panel.
TEST_F(Map0, AfterGameOverByDayOnlyTheGameOverPanelTakesInput) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  GameObject* button = game.scene().Find("UI/DayPanel/NightButton");
  ASSERT_NE(button, nullptr);
  const Vec2 at = button->GetComponent<RectTransform>()->screenRect().center();
  game.Run("call #GameLogic:GameLogic.GameOver");
  // Still shown for the 1.5 s before the panel, but refused.
  game.Run("tap UI/DayPanel/NightButton");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 1);
  game.Run("wait 1.6");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 2);  // Waiting
  EXPECT_FALSE(game.Run("exists UI/DayPanel")["active"].get<bool>());
  EXPECT_FALSE(game.Run("exists UI/Joystick")["active"].get<bool>());
  EXPECT_EQ(game.app.system<UiSystem>()->HitTest(at)->gameObject().name(), "GameOver");
  game.Run("click " + std::to_string(at.x) + " " + std::to_string(at.y));
  game.Run("key w down");
  game.Run("wait 4");
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 2);
  EXPECT_EQ(game.Value("count Enemy"), 0);
  EXPECT_EQ(game.Value("get Sun:Light.intensity"), 1);  // no flash of night
  EXPECT_EQ(game.Value("get UI/Joystick:FixedJoystick.vertical"), 0);
  EXPECT_TRUE(game.Run("exists UI/GameOver")["active"].get<bool>());
}

// With automatic aim the survivor turns to the nearest zombie by itself: holding the shoot
// button through the first night kills the first zombies before they do any harm, and letting go
// stops the gun.
TEST_F(Map0, UnderAutomaticAimTheHeldShootButtonKillsTheFirstZombies) {
  game.Run("pref set Control 1");
  game.Run("scene Map_0");
  EXPECT_FALSE(game.Run("exists UI/NightPanel/RotateJoystick")["active"].get<bool>());
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  EXPECT_TRUE(game.Run("press UI/NightPanel/ShootButton")["ok"].get<bool>());
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.isShooting"), true);
  game.Run("wait 16");
  EXPECT_GE(game.Value("get #GameLogic:GameLogic.killedZombies").get<int>(), 3);
  EXPECT_EQ(game.Value("get Survivor:CharacterStats.currentHealth"), 100);
  game.Run("release UI/NightPanel/ShootButton");
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.isShooting"), false);
  const float ready = game.Value("get Survivor:CharacterShooting.nextFireGun").get<float>();
  game.Run("wait 1");
  EXPECT_EQ(game.Value("get Survivor:CharacterShooting.nextFireGun").get<float>(),
            ready);  // no shot
}

// With the aiming joystick the survivor faces where it is pushed and fires while it is held; a
// survivor who then does nothing is reached, hit and bitten, and the game-over panel shows.
TEST_F(Map0, UnderTheAimingJoystickAnIdleSurvivorIsReachedBittenAndTheGameEnds) {
  game.Run("scene Map_0");
  game.Run("wait 1.6");
  game.Run("tap UI/DayPanel/NightButton");
  game.Run("wait 2");
  game.Run("press UI/NightPanel/RotateJoystick");
  game.Run("drag UI/NightPanel/RotateJoystick 80 0");  // to the right: heading 90
  game.Run("step 3");
  EXPECT_NEAR(game.Value("get Survivor:Transform.rotation")[1].get<float>(), 90, 0.01);
  EXPECT_GE(game.Value("count Bullet").get<int>(), 1);
  game.Run("release UI/NightPanel/RotateJoystick");
  EXPECT_EQ(game.Value("get UI/NightPanel/RotateJoystick:CircleJoystick.isPressed"), false);

  float lowest = 100;
  bool flashed = false, bitten = false, over = false;
  for (int second = 0; second < 150 && !over; ++second) {
    game.Run("wait 1");
    // A dog that has just hit (there are no buildings to hit) has bitten the survivor.
    for (GameObject* z : game.scene().FindGameObjectsWithTag("Enemy"))
      if (auto* a = z->GetComponent<EnemyAttack>(); a && a->enemyType == EnemyTypes::Dog)
        bitten |= !a->canAttack;
    lowest = std::min(lowest, game.Value("get Survivor:CharacterStats.currentHealth").get<float>());
    flashed |= game.Value("get UI/DamageFlash:Image.color")[3].get<float>() > 0;
    over = game.Run("exists UI/GameOver")["active"].get<bool>();
  }
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(bitten);
  EXPECT_LE(lowest, 0);
  ASSERT_TRUE(over);
  EXPECT_EQ(game.Value("get #GameLogic:GameLogic.statusMode"), 2);  // Waiting
  EXPECT_EQ(game.Value("get Survivor:CharacterStats.isDead"), true);
  EXPECT_EQ(game.Value("get Survivor:CharacterMovement.enabled"), false);
  EXPECT_EQ(game.Value("get UI/GameOver/Score:Text.text"), "0");
}

// Everything a night leaves behind, as text: every object's name, activity and position, and
// every field of every component.
void DescribeState(const GameObject& o, std::string& out) {
  const Vec3 p = o.transform().position();
  out += o.name() + (o.activeSelf() ? "+" : "-") + std::to_string(p.x) + "," + std::to_string(p.y) +
         "," + std::to_string(p.z) + "\n";
  for (const auto& c : o.components())
    out += c->type().name + SaveFields(c->type(), c.get()).dump() + "\n";
  for (const Transform* child : o.transform().children())
    DescribeState(child->gameObject(), out);
}

// A seeded night played by script: the countdown, the wave, some kills, a burning, the dawn.
size_t PlayedNightHash(uint64_t seed) {
  ScriptedGame game({}, seed);
  for (const char* line :
       {"scene Map_0", "wait 1.6", "tap UI/DayPanel/NightButton", "joystick UI/Joystick 0.5 1",
        "wait 4.2", "call #Enemy:EnemyStats.TakeDamage 1000", "call #Enemy:EnemyStats.Burning 20",
        "wait 1.3", "call #Enemy:EnemyStats.TakeDamage 1000", "joystick UI/Joystick 0 0", "wait 2"})
    game.Run(line);
  std::string state;
  for (const GameObject* root : game.scene().roots())
    DescribeState(*root, state);
  return std::hash<std::string>{}(state);
}

TEST(Map0Determinism, TheSameSeedAndInputsGiveTheSameNight) {
  const size_t first = PlayedNightHash(11);
  EXPECT_EQ(PlayedNightHash(11), first);
  EXPECT_NE(PlayedNightHash(12), first);  // the hash does see what the seed changes
}

}  // namespace
}  // namespace nf::test
