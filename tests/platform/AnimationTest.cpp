#include "TestSupport.h"

#include "platform/animation/Animation.h"
#include "platform/model/Model.h"
#include "platform/model/ModelRenderer.h"
#include "platform/reflect/LoadContext.h"

#include <cmath>

namespace nf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// Records the animation events that reach it, with the state time they came at.
class ClipProbe : public Behaviour {
 public:
  std::vector<std::string> calls;
  void Mark(std::string what) { calls.push_back(what); }
  // Binds the method under the name that the events in the controllers below give as their
  // "method"; the two spellings must agree.
  static void Describe(TypeBuilder<ClipProbe>& b) { b.Method("Mark", &ClipProbe::Mark); }
};

// Key values are stored x, y, z, w, while the Quat constructor takes w first, so the components
// are reordered and not copied straight across.
Quat AsQuat(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}

// Loads `path` as a scene's field of type T would, through the resource store; null with the
// message of the DataError in `error` when it does not load.
template <class T>
std::shared_ptr<const T> LoadField(World& w, const std::string& path, std::string* error) {
  // Only a DataError is turned into text; any other exception escapes and fails the test. On
  // success `error` is left untouched, so a string reused across calls may still hold an earlier
  // message.
  LoadContext ctx("(scene)", w.app.types(), &w.app.resources());
  std::shared_ptr<const T> loaded;
  try {
    CodecOf<std::shared_ptr<const T>>().Load(&loaded, Json(path), ctx);
  } catch (const DataError& e) {
    *error = e.what();
  }
  return loaded;
}

// How far apart two rotations are, in degrees (q and -q being one).
float DegreesBetween(const Quat& a, const Quat& b) {
  // Rounding can bring the dot product of two equal rotations slightly above 1, where acos gives
  // NaN, hence the cap. The absolute value makes q and -q count as one rotation.
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  // The dot product is the cosine of half the angle between the rotations, hence the doubling: for
  // a quarter turn it is 0.707, acos gives 45 degrees, and the result is 90.
  return glm::degrees(2 * std::acos(d));
}

TEST(QuaternionTrack, NlerpTakesTheShortWayAndStepKeysHold) {
  AnimationClip::Track track;
  track.property = AnimatedProperty::LocalQuaternion;
  const Quat quarter = AngleAxis(90, Vec3(0, 1, 0));
  // The second key is the quarter turn written as its negative, the long way round from the
  // first one.
  track.keys = {{0, Vec4(0, 0, 0, 1)}, {1, -Vec4(quarter.x, quarter.y, quarter.z, quarter.w)}};
  const Vec4 half = track.Sample(0.5f);
  EXPECT_NEAR(glm::length(half), 1, 1e-6f);
  // Half way the two keys weigh the same, so the normalised sum lies exactly on the 45 degree turn
  // and the tolerance can be tight.
  EXPECT_LT(DegreesBetween(AsQuat(half), AngleAxis(45, Vec3(0, 1, 0))), 0.01f);
  // Away from the middle, a normalised linear blend does not turn at constant speed. At 0.25 it
  // gives about 21.6 degrees where an even turn gives 22.5, so this tolerance is wider.
  EXPECT_LT(DegreesBetween(AsQuat(track.Sample(0.25f)), AngleAxis(90 * 0.25f, Vec3(0, 1, 0))), 2);

  track.interpolation = Interpolation::Step;
  track.keys.push_back({2, Vec4(1, 0, 0, 0)});
  // A step track holds a key until the next key's own time, at which the new one already applies,
  // and it holds the last key after the end. Exact equality also shows that the negated second key
  // comes back with its sign unchanged.
  EXPECT_EQ(track.Sample(0.99f), track.keys[0].value);
  EXPECT_EQ(track.Sample(1), track.keys[1].value);
  EXPECT_EQ(track.Sample(1.5f), track.keys[1].value);
  EXPECT_EQ(track.Sample(5), track.keys[2].value);
}

// Zombie.glb beside controllers and clip files in a fresh assets folder, and a zombie that
// shows the model and animates it.
class ModelClipTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  void SetUp() override {
    std::filesystem::create_directories(assets / "Resources/Models");
    std::filesystem::copy_file(
        std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "Resources/Models/Zombie.glb",
        assets / "Resources/Models/Zombie.glb");
  }
  // Loads a scene of one zombie playing `controller` (its file's text).
  void Play(const std::string& controller) {
    WriteFile(assets / "Resources/Animations/Zombie.controller.json", controller);
    WriteFile(assets / "scenes/Yard.json", R"({ "objects": [ { "name": "Walker", "components": [
        { "type": "ModelRenderer", "model": "Models/Zombie" },
        { "type": "Animator", "controller": "Animations/Zombie" }, { "type": "ClipProbe" } ] } ] })");
    world = std::make_unique<World>(assets);
    world->app.types().Register<ClipProbe>();
    std::string error;
    ASSERT_TRUE(world->app.LoadSceneNow("Yard", &error)) << error;
    animator = world->scene().Find("Walker")->GetComponent<Animator>();
    probe = world->scene().Find("Walker")->GetComponent<ClipProbe>();
    model = world->app.resources().LoadModel("Models/Zombie");
  }
  const AnimationClip::Track* TrackOf(const char* clip, const std::string& path) {
    for (const AnimationClip::Track& t : model->FindAnimation(clip)->tracks)
      if (t.path == path && t.property == AnimatedProperty::LocalQuaternion) return &t;
    return nullptr;
  }
  // The walker's figure, whose pose the model's clips move.
  const ModelRenderer& Figure() const {
    return *world->scene().Find("Walker")->GetComponent<ModelRenderer>();
  }
  // A node of the figure's pose, read as a bone object used to be.
  struct BoneView {
    const ModelRenderer* figure;
    int node;
    Quat localRotation() const { return figure->pose()->node(node).rotation; }
  };
  std::unique_ptr<World> world;
  Animator* animator = nullptr;
  ClipProbe* probe = nullptr;
  std::shared_ptr<const Model> model;
};

TEST_F(ModelClipTest, TheZombiesAnimationsAreNamedClipsOfTheirLengthsOverItsBones) {
  ASSERT_NO_FATAL_FAILURE(
      Play(R"({ "states": [ { "name": "Walk", "clip": "Models/Zombie#Walk", "loop": true } ] })"));
  ASSERT_TRUE(model);
  std::vector<std::pair<std::string, float>> clips;
  for (const auto& clip : model->animations)
    clips.emplace_back(clip->name, std::round(clip->length * 1000) / 1000);
  EXPECT_THAT(clips, ElementsAre(std::pair<std::string, float>{"Attack", 0.75f},
                                 std::pair<std::string, float>{"Death", 1.5f},
                                 std::pair<std::string, float>{"Hit", 0.417f},
                                 std::pair<std::string, float>{"Walk", 1.333f}));
  const AnimationClip& walk = *model->FindAnimation("Walk");
  EXPECT_EQ(walk.path(), "Models/Zombie#Walk");
  // Every track reaches a built bone, and none merely holds its bone at rest.
  for (const AnimationClip::Track& t : walk.tracks) {
    SCOPED_TRACE(t.path);
    EXPECT_THAT(t.path, ::testing::StartsWith("Zombie/Root"));
    EXPECT_GE(Figure().FindBone(t.path), 0);
  }
  EXPECT_LT(walk.tracks.size(), 26u);

  // Half way through the walk the left thigh has swung away from its rest, to the sampled key.
  const std::string thighPath = "Zombie/Root/Hips/Thigh.L";
  const AnimationClip::Track* thigh = TrackOf("Walk", thighPath);
  ASSERT_TRUE(thigh);
  const BoneView bone{&Figure(), Figure().FindBone(thighPath)};
  const Quat rest = bone.localRotation();
  world->Seconds(walk.length / 2);
  const float t = animator->stateTime();
  EXPECT_NEAR(t, walk.length / 2, 0.03f);
  EXPECT_LT(DegreesBetween(bone.localRotation(), AsQuat(thigh->Sample(t))), 0.01f);
  EXPECT_GT(DegreesBetween(bone.localRotation(), rest), 5);
  // Set to loop, the walk goes on past its end.
  world->Seconds(walk.length);
  EXPECT_LT(DegreesBetween(bone.localRotation(),
                           AsQuat(thigh->Sample(std::fmod(animator->stateTime(), walk.length)))),
            0.01f);
  EXPECT_GT(DegreesBetween(bone.localRotation(), AsQuat(thigh->keys.back().value)), 5);
}

TEST_F(ModelClipTest, AStatesLoopAndEventsOverTheModelClipsOwn) {
  // The clip asks to loop while the state using it says false, so the two disagree on purpose.
  WriteFile(assets / "Resources/Animations/Sway.json", R"({ "length": 0.5, "loop": true,
      "tracks": [ { "path": "Zombie", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.5, 1, 0, 0]] } ] })");
  ASSERT_NO_FATAL_FAILURE(
      Play(R"({ "parameters": { "Attack": "trigger", "Sway": "trigger" }, "entry": "Walk",
    "states": [
      { "name": "Walk", "clip": "Models/Zombie#Walk", "loop": true,
        "events": [ { "time": 0.5, "component": "ClipProbe", "method": "Mark", "arg": "step" } ] },
      { "name": "Attack", "clip": "Models/Zombie#Attack",
        "events": [ { "time": 0.3, "component": "ClipProbe", "method": "Mark", "arg": "hit" } ] },
      { "name": "Sway", "clip": "Animations/Sway", "loop": false } ],
    "transitions": [
      { "from": "Walk", "to": "Attack", "trigger": "Attack" },
      { "from": "Walk", "to": "Sway", "trigger": "Sway" },
      { "from": "Attack", "to": "Walk", "atEnd": true },
      { "from": "Sway", "to": "Walk", "atEnd": true } ] })"));
  // Three walk cycles and a bit: the step once in each.
  world->Seconds(4.2);
  EXPECT_THAT(probe->calls, ElementsAre("step", "step", "step"));
  EXPECT_EQ(animator->currentState(), "Walk");
  probe->calls.clear();
  // The attack does not loop: its hit comes once, and at its end the walk takes over.
  animator->SetTrigger("Attack");
  // This stops at about 0.5 s of the 0.75 s attack, past its event at 0.3. The next half second
  // ends the attack and leaves the walk near 0.25, short of its own event, so "hit" stands alone.
  world->Seconds(0.5);
  EXPECT_EQ(animator->currentState(), "Attack");
  world->Seconds(0.5);
  EXPECT_EQ(animator->currentState(), "Walk");
  EXPECT_THAT(probe->calls, ElementsAre("hit"));
  // A clip that loops by itself ends when its state says it does not.
  animator->SetTrigger("Sway");
  world->Seconds(0.3);
  EXPECT_EQ(animator->currentState(), "Sway");
  // Now 0.7 s have passed since the trigger, beyond the 0.5 s clip, so the atEnd transition has
  // fired.
  world->Seconds(0.4);
  EXPECT_EQ(animator->currentState(), "Walk");
}

TEST_F(ModelClipTest, ABlendOfTwoRotationsAtHalfIsARotationBetweenThem) {
  // The same quarter turn written with opposite signs in the second clip: summed as written the
  // two would nearly cancel out.
  const Quat turn = AngleAxis(60, Vec3(0, 0, 1));
  WriteFile(assets / "Resources/Animations/Upright.json", R"({ "length": 1, "loop": true,
      "tracks": [ { "path": "Zombie", "property": "localQuaternion", "keys": [[0, 0, 0, 0, 2]] } ] })");
  WriteFile(assets / "Resources/Animations/Leaning.json",
            R"({ "length": 1, "loop": true, "tracks": [ { "path": "Zombie",
      "property": "localQuaternion", "keys": [[0, )" +
                std::to_string(-turn.x) + ", " + std::to_string(-turn.y) + ", " +
                std::to_string(-turn.z) + ", " + std::to_string(-turn.w) + "]] } ] }");
  ASSERT_NO_FATAL_FAILURE(Play(
      R"({ "parameters": { "Lean": 0 }, "states": [ { "name": "Lean", "blend": { "parameter": "Lean",
      "clips": [ ["Animations/Upright", 0], ["Animations/Leaning", 1] ] } } ] })"));
  const BoneView zombie{&Figure(), Figure().FindBone("Zombie")};
  world->Frames(2);
  EXPECT_LT(DegreesBetween(zombie.localRotation(), IdentityQuat()), 0.01f);
  animator->SetFloat("Lean", 0.5f);
  world->Frames(2);
  const Quat q = zombie.localRotation();
  EXPECT_NEAR(glm::length(q), 1, 1e-5f);
  EXPECT_LT(DegreesBetween(q, AngleAxis(30, Vec3(0, 0, 1))), 0.01f);
  animator->SetFloat("Lean", 1);
  world->Frames(2);
  EXPECT_LT(DegreesBetween(zombie.localRotation(), turn), 0.01f);
}

TEST_F(ModelClipTest, AControllerNamingAMissingModelClipFailsAtTheClip) {
  struct Case {
    const char* controller;
    // Every text listed must appear in the one message: the place in the controller and, where
    // given, the reason. In the blend case, [1][0] is the clip name of the second pair, the first
    // pair being valid. The last case puts an event at 2 s in a walk of 1.333 s.
    std::vector<const char*> faults;
  } cases[] = {
      {R"({ "states": [ { "name": "Run", "clip": "Models/Zombie#Run" } ] })",
       {"states[0].clip", "no animation 'Run' in Models/Zombie; it has Attack, Death, Hit, Walk"}},
      {R"({ "parameters": { "Speed": 0 }, "states": [ { "name": "Move", "blend": { "parameter": "Speed",
           "clips": [ ["Models/Zombie#Walk", 0], ["Models/Zombie#Sprint", 1] ] } } ] })",
       {"states[0].blend.clips[1][0]", "no animation 'Sprint' in Models/Zombie"}},
      {R"({ "states": [ { "name": "Bark", "clip": "Models/Hound#Bark" } ] })",
       {"states[0].clip", "Models/Hound"}},
      {R"({ "states": [ { "name": "Walk", "clip": "Models/Zombie#Walk",
           "events": [ { "time": 2, "component": "ClipProbe", "method": "Mark" } ] } ] })",
       {"states[0].events[0].time"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.controller);
    WriteFile(assets / "Resources/Animations/Broken.controller.json", k.controller);
    // Each case gets its own world, built after the file is rewritten, so nothing loaded for the
    // previous controller can answer for this one.
    World w(assets);
    std::string error;
    EXPECT_FALSE(LoadField<AnimatorController>(w, "Animations/Broken", &error));
    EXPECT_THAT(error, HasSubstr("Broken.controller.json"));
    for (const char* fault : k.faults)
      EXPECT_THAT(error, HasSubstr(fault));
  }
}

TEST(QuaternionClipFile, KeysAreReadAsRotationsAndOneOfLengthZeroIsRefused) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "Resources/Animations/Turn.json", R"({ "length": 1, "tracks": [
      { "path": "Arm", "property": "localQuaternion", "interpolation": "step",
        "keys": [[0, 0, 0, 0, 3], [0.5, 0, 2, 0, 0]] } ] })");
  WriteFile(assets / "Resources/Animations/Flat.json", R"({ "length": 1, "tracks": [
      { "path": "Arm", "property": "localQuaternion", "keys": [[0, 0, 0, 0, 0]] } ] })");
  WriteFile(assets / "Resources/Animations/Short.json", R"({ "length": 1, "tracks": [
      { "path": "Arm", "property": "localQuaternion", "keys": [[0, 0, 0, 1]] } ] })");
  World w(assets);
  std::string error;
  auto clip = LoadField<AnimationClip>(w, "Animations/Turn", &error);
  ASSERT_TRUE(clip) << error;
  ASSERT_EQ(clip->tracks.size(), 1u);
  const AnimationClip::Track& t = clip->tracks[0];
  EXPECT_EQ(t.interpolation, Interpolation::Step);
  // The keys were written with lengths 3 and 2 but come back as unit rotations. Times 0.4 and 0.6
  // lie either side of the second key at 0.5, so each shows one held key unblended.
  EXPECT_EQ(t.Sample(0.4f), Vec4(0, 0, 0, 1));
  EXPECT_EQ(t.Sample(0.6f), Vec4(0, 1, 0, 0));
  // "Flat" has the right count of numbers but no direction to normalise, while "Short" has four
  // numbers where a time and four components are needed. Each message must name both the file and
  // the key.
  for (const auto& [name, fault] :
       {std::pair<const char*, const char*>{
            "Flat", "keys[0]\": a quaternion key of length 0 is no rotation"},
        {"Short", "keys[0]\": expected a key [time, x, y, z, w], got [0,0,0,1]"}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadField<AnimationClip>(w, std::string("Animations/") + name, &error));
    EXPECT_THAT(error, HasSubstr(std::string(name) + ".json"));
    EXPECT_THAT(error, HasSubstr(fault));
  }
}

}  // namespace
}  // namespace nf::test
