// Placing and demolishing on the first map as a finger does it: the ghost of the picked kind
// on the tile under the finger, tinted and marked for yes or no; a refused tap that shakes it,
// sounds and says why; a demolition by a tap anywhere on the building's tile.

#include "ScriptedGame.h"

#include "buildings/BuildAndDemolish.h"
#include "buildings/PlacingGhost.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <string>

namespace nf::test {
namespace {

constexpr int kTurret = 0;

std::function<void(ApplicationConfig&)> OnThePhone() {
  return [](ApplicationConfig& c) { c.platform = Platform::Touch; };
}

class Placing : public ::testing::Test {
 protected:
  ScriptedGame g{OnThePhone()};

  void SetUp() override {
    g.Run("pref set Turret 3");
    g.Run("scene Map_0");
    g.Run("wait 1.6");
    ASSERT_EQ(g.Value("get #GameLogic:GameLogic.statusMode"), 1);  // Build
  }
  BuildAndDemolish& Buildings() {
    return *g.scene().Find("GameLogic")->GetComponent<BuildAndDemolish>();
  }
  PlacingGhost& Ghost() { return *g.scene().Find("PlacingGhost")->GetComponent<PlacingGhost>(); }
  Input& Fingers() { return *g.app.system<Input>(); }
  Vec2 Screen(const Vec3& world) {
    const Vec3 p = Camera::main(g.app)->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  void Pick(int kind) { g.Run("tap UI/DayPanel/BuildingList/" + std::to_string(kind)); }
  /// A finger down on the ground point, held there for a few frames.
  void HoldOn(const Vec3& world) {
    Fingers().PointerDown(0, Screen(world));
    g.Run("step 2");
  }
  void Lift(const Vec3& world) {
    Fingers().PointerUp(0, Screen(world));
    g.Run("step 1");
  }
  void TapOn(const Vec3& world) {
    HoldOn(world);
    Lift(world);
  }
  /// The placed buildings of kind k: objects at the top of the scene named with its index.
  std::vector<GameObject*> Placed(int k) {
    std::vector<GameObject*> found;
    for (GameObject* root : g.scene().roots())
      if (root->name() == std::to_string(k) && !root->isRemoved()) found.push_back(root);
    return found;
  }
  /// The ground's plane under a screen pixel.
  Vec3 GroundAt(const Vec2& screen) {
    const Ray ray = Camera::main(g.app)->ScreenPointToRay(screen);
    return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
  }
  Color TileTint() {
    return g.scene().Find("PlacingGhost/Ghost/Tile")->GetComponent<MeshRenderer>()->color;
  }
};

TEST_F(Placing, TheGhostStandsOnTheFingersTileTintedAndMarkedForAFreeAndATakenTile) {
  Pick(kTurret);
  TapOn({-2, 0, 1});
  ASSERT_EQ(Placed(kTurret).size(), 1u);
  struct Case {
    const char* what;
    Vec3 finger;  // a point on the tile, off its centre
    Vec3 tile;
    bool fits;
  } cases[] = {{"a free tile", {2.3f, 0, 0.8f}, {2, 0, 1}, true},
               {"a taken tile", {-1.7f, 0, 1.2f}, {-2, 0, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Placed(kTurret).size();
    HoldOn(c.finger);
    ASSERT_TRUE(Ghost().Shown());
    const Vec3 at = g.scene().Find("PlacingGhost/Ghost")->transform().position();
    EXPECT_FLOAT_EQ(at.x, c.tile.x);
    EXPECT_FLOAT_EQ(at.z, c.tile.z);
    EXPECT_EQ(Ghost().fits, c.fits);
    EXPECT_EQ(TileTint(), c.fits ? Ghost().yesColor : Ghost().noColor);
    // "No" tells by a shape as well as by its colour.
    EXPECT_EQ(g.Shown("PlacingGhost/Ghost/Cross"), !c.fits);
    // The copy of the turret stands in the ghost, see-through in the same tint.
    const MeshRenderer* copy =
        g.scene().Find("PlacingGhost/Ghost/Model")->GetComponentInChildren<MeshRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->color, c.fits ? Ghost().yesColor : Ghost().noColor);
    EXPECT_LT(copy->color.a, 1);
    // It only draws: nothing in it meets the rays that place, nor the free-space test.
    EXPECT_EQ(g.scene().Find("PlacingGhost")->GetComponentInChildren<Collider>(true), nullptr);
    // Nothing is placed while the finger is down; the ghost goes with it.
    EXPECT_EQ(Placed(kTurret).size(), before);
    Fingers().PointerUp(0, Screen(c.finger));
    g.Run("wait 0.5");
    EXPECT_FALSE(Ghost().Shown());
  }
  // The free tile took the turret at the finger's lifting; the taken one did not.
  ASSERT_EQ(Placed(kTurret).size(), 2u);
  EXPECT_FLOAT_EQ(Placed(kTurret)[1]->transform().position().x, 2);
  // The ghost follows the finger while it is held (the view moves with a drag): it stays on
  // the tile under the finger.
  HoldOn({4, 0, 1});
  const Vec2 moved = Screen({4, 0, 1}) + Vec2(60, 90);
  Fingers().PointerMove(0, moved);
  g.Run("step 2");
  const Vec3 under = GroundAt(moved);
  const Vec3 at = g.scene().Find("PlacingGhost/Ghost")->transform().position();
  EXPECT_FLOAT_EQ(at.x, std::round(under.x));
  EXPECT_FLOAT_EQ(at.z, std::round(under.z));
  // A drag was the view's: its lifting places nothing.
  Lift({4, 0, 1});
  EXPECT_EQ(Placed(kTurret).size(), 2u);
}

TEST_F(Placing, ARefusedTapShakesTheGhostSoundsAndSaysWhy) {
  Pick(kTurret);
  TapOn({-2, 0, 1});
  ASSERT_EQ(Placed(kTurret).size(), 1u);
  const AudioSource* sound = g.scene().Find("PlacingGhost")->GetComponent<AudioSource>();
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->clip);
  // The top left corner of the screen shows ground beyond the grid's end at x = -10.5.
  const Vec3 offGrid = GroundAt({20, 700});
  ASSERT_LT(offGrid.x, -11);
  struct Case {
    const char* reason;
    Vec3 at;
    int stock;
  } cases[] = {{"Tile taken", {-2, 0, 1}, 2},
               {"Not on the grid", offGrid, 2},
               {"None left: buy more in the shop", {3, 0, 3}, 0}};
  int refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Buildings().buildingList[kTurret].amount = c.stock;
    EXPECT_FALSE(sound->isPlaying());
    HoldOn(c.at);
    Fingers().PointerUp(0, Screen(c.at));
    g.Run("step 2");
    EXPECT_EQ(Ghost().refusals, ++refusals);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(g.Shown("UI/DayPanel/Notice"));
    EXPECT_EQ(g.Value("get UI/DayPanel/Notice/Label:Text.text"), c.reason);
    // The ghost stays on the refused tile while it shakes, off its centre, then goes.
    ASSERT_TRUE(Ghost().Shown());
    EXPECT_GT(Ghost().shakeLeft, 0);
    EXPECT_NE(g.scene().Find("PlacingGhost/Ghost")->transform().position().x, Ghost().at.x);
    g.Run("wait 2");
    EXPECT_FALSE(Ghost().Shown());
    EXPECT_FALSE(g.Shown("UI/DayPanel/Notice"));
    EXPECT_EQ(Placed(kTurret).size(), 1u);
  }
}

TEST_F(Placing, ATapOnTheEdgeOfABuildingsTileTakesThatBuilding) {
  Pick(kTurret);
  TapOn({2, 0, 1});
  TapOn({3, 0, 1});
  ASSERT_EQ(Placed(kTurret).size(), 2u);
  Pick(kTurret);  // un-picked
  g.Run("tap UI/DayPanel/DemolishButton");
  ASSERT_EQ(Buildings().buildMode, BuildMode::Removing);
  // The tile of (2, 1) runs from 1.5 to 2.5 in x and 0.5 to 1.5 in z: a tap inside its
  // near edge, in front of the turret's volume, meets the ground and not the model.
  const Vec3 edge{2.45f, 0, 0.53f};
  TapOn(edge);
  ASSERT_TRUE(g.Shown("UI/DemolishQuestion"));
  ASSERT_NE(Buildings().questionedBuilding.get(), nullptr);
  EXPECT_FLOAT_EQ(Buildings().questionedBuilding->transform().position().x, 2);
  g.Run("tap UI/DemolishQuestion/Window/TakeBack");
  g.Run("step 1");
  ASSERT_EQ(Placed(kTurret).size(), 1u);
  EXPECT_FLOAT_EQ(Placed(kTurret)[0]->transform().position().x, 3);
  EXPECT_EQ(Buildings().buildingList[kTurret].amount, 2);
  // A tap on an empty tile takes nothing, and says so.
  TapOn({-3, 0, 2});
  EXPECT_EQ(Placed(kTurret).size(), 1u);
  EXPECT_EQ(g.Value("get UI/DayPanel/Notice/Label:Text.text"), "Nothing to take back here");
}

}  // namespace
}  // namespace nf::test
