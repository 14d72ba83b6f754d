// The base's work is heard on the first map: a button's click, a purchase, a building set down
// and taken away, a wave beginning and a turret filling its emptied magazine.

#include "ScriptedGame.h"

#include "buildings/Turret.h"
#include "platform/audio/Audio.h"
#include "platform/render/Render.h"

#include <cmath>
#include <string>

namespace nf::test {
namespace {

constexpr int kTurret = 0;

int Heard(ScriptedGame& g, const char* sound) {
  return g.app.system<Audio>()->PlayedCount(sound);
}
void PressOn(ScriptedGame& g, const Vec3& world) {
  const Vec3 p = Camera::main(g.app)->WorldToScreenPoint(world);
  g.Run("click " + std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y)));
  g.Run("step 3");
}

}  // namespace

TEST(BaseSounds, BuyingPlacingDemolishingAWaveAndAReloadAreEachHeard) {
  ScriptedGame g([](ApplicationConfig& c) { c.memorySettings = true; }, 5);
  g.Run("pref set Money 500");
  g.Run("scene Map_0");
  g.Run("wait 1.6");
  const std::string turretEntry = "UI/ShopPanel/Window/List/" + std::to_string(kTurret);
  g.Run("tap UI/DayPanel/ShopButton");
  g.Run("step 1");
  const int clicks = Heard(g, "Sounds/Click");
  EXPECT_GE(clicks, 1) << "the shop button clicks";
  const int bought = Heard(g, "Sounds/Purchase");
  g.Run("tap " + turretEntry);
  EXPECT_EQ(Heard(g, "Sounds/Purchase") - bought, 1);
  g.Run("tap UI/ShopPanel/Window/Close");
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  const int placed = Heard(g, "Sounds/Place");
  PressOn(g, {2, 0, 1});
  EXPECT_EQ(Heard(g, "Sounds/Place") - placed, 1);
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  g.Run("tap UI/DayPanel/DemolishButton");
  const int demolished = Heard(g, "Sounds/Demolish");
  PressOn(g, {2, 0.3f, 1});
  g.Run("tap UI/DemolishQuestion/Window/TakeBack");
  EXPECT_EQ(Heard(g, "Sounds/Demolish") - demolished, 1);
  g.Run("tap UI/DayPanel/DemolishButton");
  // Set down again for the night, it empties its magazine into the wave and fills it again.
  g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kTurret));
  PressOn(g, {2, 0, 1});
  const int waves = Heard(g, "Sounds/WaveStart");
  g.Run("tap UI/DayPanel/NightButton");
  for (int second = 0; second < 40 && Heard(g, "Sounds/Reload") == 0; ++second)
    g.Run("wait 1");
  EXPECT_EQ(Heard(g, "Sounds/WaveStart") - waves, 1);
  EXPECT_GE(Heard(g, "Sounds/Reload"), 1);
  EXPECT_GT(Heard(g, "Sounds/Click"), clicks);
  // The console tells what was heard last, the latest at the end.
  const Json recent = g.Value("sounds");
  ASSERT_TRUE(recent.is_array());
  ASSERT_FALSE(recent.empty());
  EXPECT_LE(recent.size(), Audio::kPlayedKept);
  EXPECT_EQ(recent.back(), g.app.system<Audio>()->RecentlyPlayed().back());
}

}  // namespace nf::test
