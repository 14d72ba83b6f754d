// The survivor's weapons on the first map's first night, as the player's taps reach them: a
// grenade tapped while the gun is busy thrown once it is ready, and the kind in hand marked on
// the ammunition rows from the night's first frame.

#include "ScriptedGame.h"

#include "character/CharacterShooting.h"

#include <string>
#include <vector>

namespace nf::test {
namespace {

class NightWeapons : public ::testing::Test {
 protected:
  ScriptedGame g;

  void SetUp() override {
    g.Run("scene Map_0");
    g.Run("wait 1.6");
    g.Run("tap UI/DayPanel/NightButton");
    ASSERT_EQ(g.Value("get #GameLogic:GameLogic.statusMode"), 0);  // Play
  }
  CharacterShooting& Gun() {
    return *g.scene().Find("Survivor")->GetComponent<CharacterShooting>();
  }
  /// Which rows of the ammunition panel show their marker.
  std::vector<bool> AmmoMarks() {
    std::vector<bool> marks;
    for (int i = 0; i < 4; ++i)
      marks.push_back(g.Shown("UI/NightPanel/AmmoPanel/Ammo" + std::to_string(i) + "/Selected"));
    return marks;
  }
};

TEST_F(NightWeapons, AGrenadeTappedRightAfterAShotIsThrownOnceTheGunIsReady) {
  const int frags = Gun().grenadeList[0].currentGrenadeAmount;
  ASSERT_GT(frags, 1);
  g.Run("call #Character:CharacterShooting.IsShooting true");
  g.Run("step 1");
  g.Run("call #Character:CharacterShooting.IsShooting false");
  ASSERT_GT(Gun().nextFireGun, g.app.time().time());  // the gun is busy after its shot
  // Three taps while it is busy: one grenade waits, not three.
  for (int tap = 0; tap < 3; ++tap) {
    g.Run("tap UI/NightPanel/GrenadeButton");
    EXPECT_EQ(Gun().grenadeList[0].currentGrenadeAmount, frags);
  }
  g.Run("wait 0.5");
  EXPECT_EQ(Gun().grenadeList[0].currentGrenadeAmount, frags - 1);
  g.Run("wait 3");
  EXPECT_EQ(Gun().grenadeList[0].currentGrenadeAmount, frags - 1);
}

TEST_F(NightWeapons, ThePistolIsMarkedFromTheFirstFrameAndAgainWhenAKindRunsOut) {
  g.Run("step 1");
  EXPECT_EQ(AmmoMarks(), (std::vector<bool>{true, false, false, false}));
  g.Run("tap UI/NightPanel/AmmoPanel/Ammo2");
  EXPECT_EQ(AmmoMarks(), (std::vector<bool>{false, false, true, false}));
  Gun().ammoList[2].currentAmmoAmount = 1;
  g.Run("call #Character:CharacterShooting.IsShooting true");
  g.Run("step 3");
  g.Run("call #Character:CharacterShooting.IsShooting false");
  EXPECT_EQ(Gun().pickedAmmo, 0);
  EXPECT_EQ(AmmoMarks(), (std::vector<bool>{true, false, false, false}));
}

}  // namespace
}  // namespace nf::test
