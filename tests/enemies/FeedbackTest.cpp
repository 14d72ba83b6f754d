// What the player feels of a bite and an explosion: a rumble request and a shake of the camera,
// each only while its option is on, an explosion the less the farther it is from the survivor.

#include "ZombieFixture.h"

#include "character/CameraMovement.h"
#include "core/Feedback.h"
#include "core/Vocabulary.h"
#include "platform/haptics/Rumble.h"
#include "platform/settings/Settings.h"

namespace nf::test {
namespace {

// The night of the zombie fixture with a camera above the survivor (no game state: it only
// keeps its bounds and shakes).
constexpr const char* kBiteScene = R"({ "objects": [
  { "name": "Survivor", "tag": "Character", "components": [
      { "type": "CharacterStats", "startingHealth": 1000 } ] },
  { "name": "View", "tag": "MainCamera", "transform": { "position": [0, 6.5, 0] }, "components": [
      { "type": "Camera" },
      { "type": "CameraMovement", "minPos": [-20, 0, -20], "maxPos": [20, 0, 20] } ] } ] })";

// Bites come from real zombies attacking in the scene, while explosions are reported straight to
// FeelExplosion. Both are judged by the requests that Rumble keeps and by the shake state of the
// camera's CameraMovement.
class FeedbackTest : public ZombieFixture {
 protected:
  // Sets both options before loading the scene, then looks up survivor and view again, because a
  // test may call this repeatedly and the components of the previous scene must not be used
  // afterwards.
  void Open(bool vibration, bool shake) {
    WriteFile(assets / "scenes/Bite.json", kBiteScene);
    world->app.settings().SetInt(vocab::kOptionVibration, vibration ? 1 : 0);
    world->app.settings().SetInt(vocab::kOptionScreenShake, shake ? 1 : 0);
    ASSERT_TRUE(LoadScene(*world, "Bite"));
    survivor = world->scene().Find("Survivor")->GetComponent<CharacterStats>();
    view = world->scene().Find("View")->GetComponent<CameraMovement>();
    // Empties the kept list but leaves requestCount() running, so tests that open the scene again
    // compare counts with an earlier reading instead of zero.
    rumble().ClearRequests();
  }
  Rumble& rumble() { return *world->app.system<Rumble>(); }
  CameraMovement* view = nullptr;
};

TEST_F(FeedbackTest, ABiteRumblesAndShakesOnlyWhileEachOptionIsOn) {
  struct Case {
    bool vibration, shake;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vibration " << c.vibration << ", shake " << c.shake);
    Open(c.vibration, c.shake);
    PlaceSurvivor({0, 0, 1});
    Zombie("Human", {0, 0, 0}, 0, 7);
    // The count carries over from earlier cases, so only its growth during the bite's frame is
    // checked.
    const uint64_t before = rumble().requestCount();
    world->Frames(1);
    ASSERT_FLOAT_EQ(Health(), 993);  // the bite landed
    EXPECT_EQ(rumble().requestCount() - before, c.vibration ? 1u : 0u);
    if (c.vibration) {
      ASSERT_EQ(rumble().requests().size(), 1u);
      EXPECT_GT(rumble().requests().back().strength, 0);
      EXPECT_GT(rumble().requests().back().seconds, 0);
    }
    // The shake is read one frame after the bite, once the camera has had a frame to act on it.
    world->Frames(1);
    EXPECT_EQ(view->shaking(), c.shake);
    EXPECT_EQ(glm::length(view->shakeOffset()) > 0, c.shake);
  }
}

TEST_F(FeedbackTest, ADeadSurvivorFeelsNoMoreBites) {
  Open(true, true);
  PlaceSurvivor({0, 0, 1});
  // Only the flag is set and health stays at 1000, so it is isDead that must silence the bites.
  // The 20 frames last 0.4 s, several times the cool-down of 0.1 s.
  survivor->isDead = true;
  Zombie("Dog", {0, 0, 0}, 0, 7, 0.1f);
  world->Frames(20);
  EXPECT_EQ(rumble().requestCount(), 0u);
  EXPECT_FALSE(view->shaking());
}

TEST_F(FeedbackTest, AnExplosionIsFeltTheLessTheFartherItIsAndNotBeyondItsReach) {
  Open(true, true);
  PlaceSurvivor({0, 0, 0});
  // Starts above 1, the greatest strength a request can have, so the first explosion passes the
  // comparison. Should a later one request nothing, back() would still be the previous request and
  // the strict comparison would fail.
  float last = 2;
  for (float distance : {0.0f, 3.0f, 6.0f, 11.0f}) {
    SCOPED_TRACE(distance);
    FeelExplosion(*view, {distance, 0, 0});
    ASSERT_FALSE(rumble().requests().empty());
    const float strength = rumble().requests().back().strength;
    EXPECT_LT(strength, last);
    EXPECT_GT(strength, 0);
    last = strength;
  }
  const uint64_t felt = rumble().requestCount();
  // The reach itself is already too far: a blast at exactly kExplosionReach adds no request.
  FeelExplosion(*view, {kExplosionReach, 0, 0});
  FeelExplosion(*view, {0, 0, 40});
  EXPECT_EQ(rumble().requestCount(), felt);
  // With both options off, not even one at the survivor's feet.
  Open(false, false);
  FeelExplosion(*view, {0, 0, 0});
  world->Frames(1);
  EXPECT_EQ(rumble().requestCount(), felt);
  EXPECT_FALSE(view->shaking());
}

TEST(Rumble, RequestsAreBroughtIntoRangeKeptAndHandedToTheDevice) {
  World w;
  Rumble& r = *w.app.system<Rumble>();
  EXPECT_FALSE(r.hasDevice());
  EXPECT_TRUE(r.Play(0.5f, 0.2f));  // without a device: kept only
  std::vector<std::pair<float, uint32_t>> felt;
  r.SetDevice([&](float s, uint32_t ms) {
    felt.emplace_back(s, ms);
    return true;
  });
  EXPECT_TRUE(r.Play(3, 10));
  // Zero strength, negative seconds and NaN are refused: Play returns false, and the request is
  // neither kept, counted nor passed to the device.
  EXPECT_FALSE(r.Play(0, 1));
  EXPECT_FALSE(r.Play(0.5f, -1));
  EXPECT_FALSE(r.Play(std::nanf(""), 1));
  ASSERT_EQ(r.requests().size(), 2u);
  EXPECT_FLOAT_EQ(r.requests()[1].strength, 1);
  EXPECT_FLOAT_EQ(r.requests()[1].seconds, Rumble::kMaxSeconds);
  // The device got only the second request; the one made before it was attached is not replayed.
  ASSERT_EQ(felt.size(), 1u);
  EXPECT_FLOAT_EQ(felt[0].first, 1);
  EXPECT_EQ(felt[0].second, 2000u);
  for (size_t i = 0; i < Rumble::kKeptRequests + 5; ++i) r.Play(0.1f, 0.1f);
  EXPECT_EQ(r.requests().size(), Rumble::kKeptRequests);
  // The list is capped but the count is not: 2 accepted earlier plus kKeptRequests + 5 here.
  EXPECT_EQ(r.requestCount(), Rumble::kKeptRequests + 7);
}

}  // namespace
}  // namespace nf::test
