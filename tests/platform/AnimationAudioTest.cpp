/*
 * Checks the animator, the loading of clips, controllers and sounds, and sound playback on the
 * null device. The animator tests write small JSON assets, step a world frame by frame and read
 * back poses, states and events. A table of broken files is written to disk and loaded through the
 * resource store, to see that each error names its file and place. The sound tests render recipes
 * or hand-built WAV bytes and measure the samples. Times are counted in frames of 0.02 s, so 50
 * frames make one second.
 */
#include "TestSupport.h"

#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/reflect/LoadContext.h"
#include "platform/scene/DataFile.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <optional>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

/// Counts the animation events that reach it.
class EventProbe : public Behaviour {
 public:
  // One entry per event, in the order of arrival: its argument, an @ and the frame number, such as
  // "hit@14".
  std::vector<std::string> calls;
  void Mark(std::string what) { calls.push_back(what + "@" + std::to_string(time().frameCount())); }
  // Clips name the component and method of an event as text, so the method has to be registered
  // under that same text to be reached.
  static void Describe(TypeBuilder<EventProbe>& b) { b.Method("Mark", &EventProbe::Mark); }
};

// Clips and a controller: a looping idle, a walk blended by "Speed", a one-shot attack on a
// trigger with an event, a run entered when "Speed" passes 2, and a fade on real time.
class AnimatorTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  void SetUp() override {
    auto clip = [&](const char* name, const char* text) {
      WriteFile(assets / "Resources/Animations" / (std::string(name) + ".json"), text);
    };
    // Idle and Walk raise the arm alike, from y 0 to 1 in a second, and differ in x: 0 for Idle, 2
    // for Walk. So y shows how far the clip has played and x shows how the two are blended.
    clip("Idle", R"({ "length": 1, "loop": true, "tracks": [
      { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 0, 1, 0]] } ] })");
    clip("Walk", R"({ "length": 1, "loop": true, "tracks": [
      { "path": "Arm", "property": "localPosition", "keys": [[0, 2, 0, 0], [1, 2, 1, 0]] } ],
      "events": [ { "time": 0.5, "component": "EventProbe", "method": "Mark", "arg": "step" } ] })");
    // Turns the arm without moving it, so its last pose can outlive the state. The "end" event
    // sits exactly on the clip's length, the edge where an event is easily lost or fired twice.
    clip("Attack", R"({ "length": 0.5, "tracks": [
      { "path": "Arm", "property": "localRotation", "keys": [[0, 0, 0, 0], [0.5, 90, 0, 0]] } ],
      "events": [ { "time": 0.25, "component": "EventProbe", "method": "Mark", "arg": "hit" },
                  { "time": 0.5, "component": "EventProbe", "method": "Mark", "arg": "end" } ] })");
    // Has no tracks, so the state can be entered without changing a pose.
    clip("Run", R"({ "length": 1, "loop": true, "tracks": [] })");
    // The track gives no path and so moves the animated object itself. After the time, each key
    // holds the four colour parts; the last, alpha, rises from 0 to 1.
    clip(
        "Fade",
        R"({ "length": 1, "tracks": [ { "property": "color", "keys": [[0, 0, 0, 0, 0], [1, 0, 0, 0, 1]] } ],
      "events": [ { "time": 1, "component": "EventProbe", "method": "Mark", "arg": "faded" } ] })");
    // Attack leaves at its end by itself, while Run follows the value of Speed in both directions.
    // Fade is reached from any state and has no way back.
    WriteFile(assets / "Resources/Animations/Hero.controller.json", R"({
      "parameters": { "Speed": 0, "Attack": "trigger", "Fade": "trigger" }, "entry": "Move",
      "states": [
        { "name": "Move", "blend": { "parameter": "Speed", "clips": [ ["Animations/Idle", 0], ["Animations/Walk", 1] ] } },
        { "name": "Attack", "clip": "Animations/Attack" },
        { "name": "Run", "clip": "Animations/Run" },
        { "name": "Fade", "clip": "Animations/Fade", "unscaledTime": true } ],
      "transitions": [
        { "from": "Move", "to": "Attack", "trigger": "Attack" },
        { "from": "Attack", "to": "Move", "atEnd": true },
        { "from": "Move", "to": "Run", "parameter": "Speed", "greater": 2 },
        { "from": "Run", "to": "Move", "parameter": "Speed", "less": 2 },
        { "from": "Any", "to": "Fade", "trigger": "Fade" } ] })");
    // The Image is there for Fade's colour track and the Arm child for the tracks that name it by
    // path.
    WriteFile(assets / "scenes/Stage.json", R"({ "objects": [
      { "name": "Hero", "components": [
          { "type": "Animator", "controller": "Animations/Hero" }, { "type": "EventProbe" }, { "type": "Image" } ],
        "children": [ { "name": "Arm" } ] } ] })");
    world = std::make_unique<World>(assets);
    // The scene contains an EventProbe, so its type must be known before the scene is loaded.
    world->app.types().Register<EventProbe>();
    std::string error;
    ASSERT_TRUE(world->app.LoadSceneNow("Stage", &error)) << error;
    hero = world->scene().Find("Hero");
    animator = hero->GetComponent<Animator>();
    arm = &world->scene().Find("Hero/Arm")->transform();
  }
  std::unique_ptr<World> world;
  // This pointer and the two below belong to the scene in `world`; a test that destroys one of the
  // objects must not use its pointer afterwards.
  GameObject* hero = nullptr;
  Animator* animator = nullptr;
  Transform* arm = nullptr;
};

TEST_F(AnimatorTest, FloatsBlendClipsAndTriggersAndConditionsMoveBetweenStates) {
  world->Frames(25);  // 0.5 s of idle
  EXPECT_EQ(animator->currentState(), "Move");
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-3f);
  EXPECT_NEAR(arm->localPosition().x, 0, 1e-5f);
  // Idle stands at 0 and Walk at 1, so 0.25 gives x = 0.75 * 0 + 0.25 * 2 = 0.5.
  animator->SetFloat("Speed", 0.25f);  // a quarter of the way to the walk
  world->Frames(1);
  EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-5f);

  animator->SetTrigger("Attack");
  world->Frames(1);
  EXPECT_EQ(animator->currentState(), "Attack");
  // Thirty frames are 0.6 s, longer than the clip's 0.5 s, so the atEnd transition has been taken.
  world->Frames(30);  // past its end: back to moving
  EXPECT_EQ(animator->currentState(), "Move");
  // The clips blended in Move have no rotation track, so nothing turns the arm back from the
  // attack's last key.
  EXPECT_NEAR(arm->localEulerAngles().x, 90, 1e-2f);  // the attack's last pose stays

  // Above the bound of 2, so the state changes without a trigger; the 1 set below falls under it
  // and leads back.
  animator->SetFloat("Speed", 3);
  world->Frames(1);
  EXPECT_EQ(animator->currentState(), "Run");
  animator->SetFloat("Speed", 1);
  world->Frames(1);
  EXPECT_EQ(animator->currentState(), "Move");

  // Unknown names are reported once and change nothing.
  animator->SetTrigger("Jump");
  // Repeated on purpose: the count below must find one line for both calls.
  animator->SetTrigger("Jump");
  animator->SetFloat("Height", 2);
  // Takes the lines as a copy, so both iterators of the count refer to the same list.
  const auto lines = world->app.log().TakeNew();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.find("\"Jump\"") != std::string::npos; }),
      1);
  EXPECT_EQ(animator->currentState(), "Move");
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeEvenWhenAFrameStepsPastThem) {
  auto& probe = *hero->GetComponent<EventProbe>();
  world->Frames(1);
  // Taken just before the trigger, so that the expected frame of the event can be counted from
  // here.
  const int64_t start = world->app.time().frameCount();
  animator->SetTrigger("Attack");
  world->Frames(1);   // enters the attack; 0.02 s in
  // One frame short of the event: 12 frames in the state make 0.24 s, and "hit" is due at 0.25 s.
  world->Frames(11);  // 0.24 s
  EXPECT_TRUE(probe.calls.empty());
  world->Frames(1);  // 0.26 s: past "hit"
  ASSERT_EQ(probe.calls.size(), 1u);
  // One frame to enter, eleven to wait and one to pass the mark: 1 + 11 + 1 = 13 frames after the
  // start.
  EXPECT_EQ(probe.calls[0], "hit@" + std::to_string(start + 13));
  // One long frame steps over the end: "end" fires once, and the state goes back to moving.
  world->app.RunFrame(0.4);
  // More frames after the long one give a repeated "end" the chance to appear; the total must stay
  // at two.
  world->Frames(5);
  EXPECT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls.back().substr(0, 4), "end@");
  EXPECT_EQ(animator->currentState(), "Move");
}

TEST_F(AnimatorTest, ABlendFiresTheEventsOfItsNearestClipEachLoop) {
  auto& probe = *hero->GetComponent<EventProbe>();
  world->Frames(50);  // a second of idle: no events
  EXPECT_TRUE(probe.calls.empty());
  // 0.8 lies nearer to Walk's threshold 1 than to Idle's 0, so Walk supplies the events although
  // Idle still shares in the pose.
  animator->SetFloat("Speed", 0.8f);  // mostly walking
  // A hundred frames are two loops of one second, and each passes the "step" at 0.5 s once.
  world->Frames(100);                 // two more loops
  ASSERT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls[0].substr(0, 5), "step@");
}

TEST_F(AnimatorTest, UnscaledStatesPlayWhileTheGameIsPaused) {
  auto& probe = *hero->GetComponent<EventProbe>();
  // With game time stopped, only a state marked unscaledTime can advance, which is what Fade has
  // and the other states lack.
  world->app.time().SetTimeScale(0);
  animator->SetTrigger("Fade");
  world->Frames(26);  // half a second of real time
  EXPECT_EQ(animator->currentState(), "Fade");
  // Alpha equals the seconds played. After 26 frames that is about 0.52, and the tolerance takes
  // in the frame or so around the half second.
  EXPECT_NEAR(hero->GetComponent<Image>()->color.a, 0.5f, 0.03f);
  // 56 frames in all are 1.12 s, past the clip's end. It does not loop, so the event comes once
  // and alpha holds its last key.
  world->Frames(30);
  EXPECT_THAT(probe.calls, testing::SizeIs(1));
  EXPECT_EQ(probe.calls[0].substr(0, 6), "faded@");
  EXPECT_FLOAT_EQ(hero->GetComponent<Image>()->color.a, 1);
}

// The animator remembers the parts its tracks move; a part that is removed, or taken out from
// under the animated object, is looked up again by its path.
TEST_F(AnimatorTest, APartRemovedOrTakenAwayIsFoundAgainByItsPath) {
  world->Frames(25);  // 0.5 s of idle
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-3f);

  // Kept for the Destroy call alone; from then on neither this pointer nor `arm` may be used.
  Transform* old = arm;
  world->scene().Destroy(old->gameObject());
  // The new part has the same name under the same parent, so the track's path "Arm" now leads to
  // it.
  Transform& second = world->scene().CreateGameObject("Arm", &hero->transform()).transform();
  world->Frames(5);  // 0.6 s
  // The clock ran on while the part was replaced: 30 frames in all are 0.6 s, and y equals the
  // time.
  EXPECT_NEAR(second.localPosition().y, 0.6f, 1e-3f);

  // Moved elsewhere, the part keeps its last pose; a new one under the old path moves instead.
  second.SetParent(nullptr);
  // A copy of the position, so that the comparison after the next frames is against the earlier
  // value.
  const Vec3 left = second.localPosition();
  Transform& third = world->scene().CreateGameObject("Arm", &hero->transform()).transform();
  world->Frames(5);  // 0.7 s
  EXPECT_EQ(second.localPosition(), left);
  EXPECT_NEAR(third.localPosition().y, 0.7f, 1e-3f);

  // With no part at the path the track moves nothing and nothing breaks; a part that comes
  // back is moved again.
  third.SetParent(nullptr);
  world->Frames(5);
  // The clock has reached 0.8 s, but the detached part still holds the 0.7 it was last given.
  EXPECT_NEAR(third.localPosition().y, 0.7f, 1e-3f);
  third.SetParent(&hero->transform(), false);
  // Back in place it takes the current pose at once: 45 frames are 0.9 s, without catching up from
  // 0.7.
  world->Frames(5);  // 0.9 s
  EXPECT_NEAR(third.localPosition().y, 0.9f, 1e-3f);
}

TEST_F(AnimatorTest, AControllerSetWhilePlayingStartsFromItsEntry) {
  // A single state and no "entry", so this also shows that a controller may leave the entry out.
  WriteFile(assets / "Resources/Animations/Still.controller.json",
            R"({ "states": [ { "name": "Still", "clip": "Animations/Run" } ] })");
  animator->SetTrigger("Attack");
  world->Frames(2);
  // The precondition of the test: a state index of 1 kept from the old controller would point past
  // the new one's single state.
  ASSERT_EQ(animator->currentState(), "Attack");  // the second of four states
  LoadContext ctx("(console)", world->app.types(), &world->app.resources());
  // Writes the field through the type's description and a JSON value, as a console would, so that
  // the change takes the same loading path as a scene's field.
  animator->type()
      .FindField("controller")
      ->Write(static_cast<Component*>(animator), Json("Animations/Still"), ctx);
  world->Frames(2);
  EXPECT_EQ(animator->currentState(), "Still");
  // Two frames of 0.02 s: the time counts from the change and does not go on from the attack.
  EXPECT_FLOAT_EQ(animator->stateTime(), 0.04f);
}

// A blend by two floats weighs its clips by the length of the vector they make, whichever way
// it points: a joystick's deflection walks the figure the same in every direction.
TEST(AnimatorBlend, TwoFloatsBlendByTheLengthOfTheirVector) {
  auto assets = FreshDir("assets");
  // The arm's x is 0 here and 2 in Stride, with no movement over time, so x is twice the blend
  // weight in any frame.
  WriteFile(assets / "Resources/Animations/Stand.json", R"({ "length": 1, "loop": true, "tracks": [
    { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 0, 0]] } ] })");
  WriteFile(assets / "Resources/Animations/Stride.json", R"({ "length": 1, "loop": true, "tracks": [
    { "path": "Arm", "property": "localPosition", "keys": [[0, 2, 0, 0]] } ],
    "events": [ { "time": 0.5, "component": "EventProbe", "method": "Mark", "arg": "step" } ] })");
  // Names two parameters instead of one. Their vector's length is set against the thresholds 0 and
  // 1.
  WriteFile(assets / "Resources/Animations/Stick.controller.json", R"({
    "parameters": { "MoveX": 0, "MoveY": 0 }, "entry": "Move",
    "states": [ { "name": "Move", "blend": { "parameters": ["MoveX", "MoveY"],
      "clips": [ ["Animations/Stand", 0], ["Animations/Stride", 1] ] } } ] })");
  WriteFile(assets / "scenes/Stage.json", R"({ "objects": [
    { "name": "Figure", "components": [ { "type": "Animator", "controller": "Animations/Stick" },
      { "type": "EventProbe" } ], "children": [ { "name": "Arm" } ] } ] })");
  World w(assets);
  w.app.types().Register<EventProbe>();
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Stage", &error)) << error;
  auto* animator = w.scene().Find("Figure")->GetComponent<Animator>();
  const Transform& arm = w.scene().Find("Figure/Arm")->transform();

  struct Case {
    float x, y, arm;  // the arm's x: 0 standing, 2 striding
  };
  // The expected x is twice the length, held at 2: (-0.3, 0.4) has length 0.5 and gives 1, while
  // (3, -4) has length 5 and still gives 2. Squaring 3e38 overflows a float, whose limit is about
  // 3.4e38, so the last case checks that huge input still ends at a full stride.
  for (const Case& c : {Case{0, 0, 0}, Case{0.6f, 0.8f, 2}, Case{-0.3f, 0, 0.6f}, Case{0, -0.5f, 1},
                        Case{-0.3f, 0.4f, 1}, Case{3, -4, 2}, Case{3e38f, 3e38f, 2}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    animator->SetFloat("MoveX", c.x);
    animator->SetFloat("MoveY", c.y);
    // One frame is enough, since the blend follows the parameters directly without easing towards
    // them.
    w.Frames(1);
    EXPECT_NEAR(arm.localPosition().x, c.arm, 1e-4f);
  }
  // Pushed down and left, the stride is the nearest clip: its events fire.
  auto& probe = *w.scene().Find("Figure")->GetComponent<EventProbe>();
  // Drops the steps that the cases above may have recorded.
  probe.calls.clear();
  // With -0.6 on the other axis the length is about 0.78, nearer to Stride at 1 than to Stand at
  // 0, although both values are negative.
  animator->SetFloat("MoveX", -0.5f);
  animator->SetFloat("MoveY", -0.6f);
  // Exactly one loop, so the event at 0.5 s is passed once, wherever in the clip the count begins.
  w.Frames(50);
  EXPECT_THAT(probe.calls, testing::SizeIs(1));
  // Both at 0.2 give a length of about 0.28, so Stand is the nearest clip, and it has no events.
  animator->SetFloat("MoveX", 0.2f);
  animator->SetFloat("MoveY", 0.2f);
  probe.calls.clear();
  w.Frames(50);
  EXPECT_TRUE(probe.calls.empty());
}

// The files of a malformed-data table: a clip, a controller, a sound recipe or a WAV file.
enum class Format { Clip, Controller, Recipe, Wav };

// One row of the table. The name is also the name of the file written for it, so it must be unique
// within its folder, and another row may refer to it.
struct Malformed {
  const char* name;
  Format format;
  // A std::string and not a C string, because WAV bytes contain zeros that would end a C string
  // early.
  std::string content;
  std::vector<std::string> says;  // the place in the file and what was expected there
};

// The defaults describe a well-formed file: 64 bytes of 16-bit mono sound, which are 32 samples. A
// case overrides just the fields it wants to break and keeps the rest valid.
struct WavHeader {
  uint16_t format = 1, channels = 1, bits = 16;
  uint32_t rate = 8000, fmtSize = 16;
  std::string data = std::string(64, '\0');
  // Left unset, both sizes are worked out from the real content; a value set here is written as it
  // stands, even where it contradicts the bytes.
  std::optional<uint32_t> dataSize = std::nullopt, riffSize = std::nullopt;
  bool hasData = true;
};

// WAV numbers are little-endian, and shifting makes that hold whatever the machine's own order.
// 1000 is 0x3E8 and becomes E8 03 00 00.
std::string U32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string U16(uint16_t v) {
  return {char(v), char(v >> 8)};
}

// A WAV file with this header: the format chunk at byte 12, the data chunk at byte 36.
std::string Wav(const WavHeader& w) {
  // Bytes for one sample of all channels: two channels of 16 bits give 2 * 16 / 8 = 4. Widening
  // first keeps the product in unsigned 32-bit arithmetic.
  const uint32_t frame = uint32_t{w.channels} * w.bits / 8;
  // For the absurd rate the product with the frame size exceeds 32 bits. Unsigned arithmetic wraps
  // without undefined behaviour, and the rate itself is still written whole.
  std::string fmt = U16(w.format) + U16(w.channels) + U32(w.rate) + U32(w.rate * frame) +
                    U16(static_cast<uint16_t>(frame)) + U16(w.bits);
  // A declared size below 16 shortens the chunk to match, so 8 gives 8 real bytes. A huge size
  // leaves the 16 bytes as they are, and the header then promises more than the file holds.
  fmt.resize(std::min<size_t>(w.fmtSize, 16));
  // The chunk's name is four characters long with its trailing space. "RIFF" and its size take
  // bytes 0 to 7 and "WAVE" 8 to 11, which puts this chunk at 12 and the data at 12 + 8 + 16 = 36.
  std::string body = "WAVEfmt " + U32(w.fmtSize) + fmt;
  if (w.hasData)
    body += "data" + U32(w.dataSize.value_or(static_cast<uint32_t>(w.data.size()))) + w.data;
  // The RIFF size counts what follows its own eight bytes, which is exactly the body.
  return "RIFF" + U32(w.riffSize.value_or(static_cast<uint32_t>(body.size()))) + body;
}

// A valid recipe with this many layers, so that the number alone decides whether it is accepted;
// the table uses 17, one above the limit.
std::string Layers(int count) {
  std::string layers;
  for (int i = 0; i < count; ++i)
    layers += std::string(i ? ", " : "") + R"({ "wave": "sine" })";
  return R"({ "length": 0.1, "layers": [ )" + layers + " ] }";
}

// A correct track, so that the clip without a length has nothing else wrong with it.
const char* kTrack = R"("tracks": [ { "property": "localPosition", "keys": [[0, 0, 0, 0]] } ])";

// Supplies the opening and a length of 1, so event times in the rows below may run from 0 to 1.
std::string Clip(const std::string& tail) {
  return R"({ "length": 1, )" + tail + " }";
}

// Two sound states, a trigger "Go" and a float "Speed" surround the given transition, so an error
// can come only from the fields passed in.
std::string Transition(const std::string& fields) {
  return R"({ "parameters": { "Go": "trigger", "Speed": 0 },
    "states": [ { "name": "A", "clip": "Animations/Good" }, { "name": "B", "clip": "Animations/Good" } ],
    "transitions": [ { )" +
         fields + " } ] }";
}

// One state named A with the given fields; its single parameter is the float "Speed", so any other
// name in a blend is unknown.
std::string State(const std::string& fields) {
  return R"({ "parameters": { "Speed": 0 }, "states": [ { "name": "A", )" + fields + " } ] }";
}

// Each row names a file, its format, its content and the texts its error must contain. Places
// count from zero: tracks[0].keys[1][0] is the time of the first track's second key. 1e39 is a
// valid double but too large for a float, hence "finite". BadClipInside loads the clip of the
// KeysOfNumber row, so that row must stay, and its error must name both places. The last row holds
// 601000 one-byte samples at 1000 a second, which makes 601 s, one above the limit.
const Malformed kMalformed[] = {
    {"TrackOfText",
     Format::Clip,
     Clip(R"("tracks": ["x"])"),
     {"field \"tracks[0]\"", "expected a track", "got \"x\""}},
    {"KeysOfNumber",
     Format::Clip,
     Clip(R"("tracks": [ { "property": "localPosition", "keys": 5 } ])"),
     {"field \"tracks[0].keys\"", "expected a list", "got 5"}},
    {"KeyTimeOfText",
     Format::Clip,
     Clip(R"("tracks": [ { "property": "localScale", "keys": [[0, 1, 1, 1], ["x", 1, 1, 1]] } ])"),
     {"field \"tracks[0].keys[1][0]\"", "expected a number, got \"x\""}},
    {"KeyTooShort",
     Format::Clip,
     Clip(R"("tracks": [ { "property": "localScale", "keys": [[0, 1, 1]] } ])"),
     {"field \"tracks[0].keys[0]\"", "[time, x, y, z]"}},
    {"KeyValueTooBig",
     Format::Clip,
     Clip(R"("tracks": [ { "property": "color", "keys": [[0, 1, 1e39, 1, 1]] } ])"),
     {"field \"tracks[0].keys[0][2]\"", "expected a finite number, got 1e+39"}},
    {"KeysOutOfOrder",
     Format::Clip,
     Clip(
         R"("tracks": [ { "property": "localScale", "keys": [[0.5, 1, 1, 1], [0.2, 1, 1, 1]] } ])"),
     {"field \"tracks[0].keys[1]\"", "time order: 0.2 comes after 0.5"}},
    {"NoKeys",
     Format::Clip,
     Clip(R"("tracks": [ { "property": "localScale", "keys": [] } ])"),
     {"field \"tracks[0].keys\"", "at least one"}},
    {"PropertyOfNumber",
     Format::Clip,
     Clip(R"("tracks": [ { "property": 99, "keys": [[0, 0, 0, 0]] } ])"),
     {"field \"tracks[0].property\"", "expected one of \"localPosition\"", "got 99"}},
    {"NegativeLength",
     Format::Clip,
     R"({ "length": -1 })",
     {"field \"length\"", "expected a number from 0.001 to 3600, got -1"}},
    {"EndlessLength", Format::Clip, R"({ "length": 1e39 })", {"field \"length\"", "got 1e+39"}},
    {"LengthOfText",
     Format::Clip,
     R"({ "length": "1" })",
     {"field \"length\"", "expected a number, got \"1\""}},
    {"NoLength", Format::Clip, std::string("{ ") + kTrack + " }", {"missing \"length\""}},
    {"LoopOfText",
     Format::Clip,
     Clip(R"("loop": "yes")"),
     {"field \"loop\"", "expected true or false"}},
    {"MisspeltKey",
     Format::Clip,
     Clip(R"("lenght": 2)"),
     {"field \"lenght\"", "unknown key \"lenght\""}},
    {"ClipOfList", Format::Clip, "[1, 2]", {"expected a clip", "got [1,2]"}},
    {"EventMethodOfNumber",
     Format::Clip,
     Clip(R"("events": [ { "time": 0.5, "component": "Fader", "method": 5 } ])"),
     {"field \"events[0].method\"", "expected a text"}},
    {"EventPastTheEnd",
     Format::Clip,
     Clip(R"("events": [ { "time": 2, "component": "Fader", "method": "Go" } ])"),
     {"field \"events[0].time\"", "from 0 to 1, got 2"}},
    {"EventWithoutMethod",
     Format::Clip,
     Clip(R"("events": [ { "time": 0, "component": "Fader" } ])"),
     {"field \"events[0]\"", "missing \"method\""}},

    {"FromOfNumber",
     Format::Controller,
     Transition(R"("from": 1, "to": "B", "trigger": "Go")"),
     {"field \"transitions[0].from\"", "expected a text in double quotes, got 1"}},
    {"FromNoState",
     Format::Controller,
     Transition(R"("from": "C", "to": "B", "trigger": "Go")"),
     {"field \"transitions[0].from\"", "no state \"C\""}},
    {"GreaterOfText",
     Format::Controller,
     Transition(R"("from": "A", "to": "B", "parameter": "Speed", "greater": "x")"),
     {"field \"transitions[0].greater\"", "expected a number, got \"x\""}},
    {"TwoConditions",
     Format::Controller,
     Transition(R"("from": "A", "to": "B", "trigger": "Go", "atEnd": true)"),
     {"field \"transitions[0]\"", "one condition"}},
    {"ParameterWithoutBound",
     Format::Controller,
     Transition(R"("from": "A", "to": "B", "parameter": "Speed")"),
     {"field \"transitions[0]\"", "\"greater\" or \"less\""}},
    {"UnknownTrigger",
     Format::Controller,
     Transition(R"("from": "A", "to": "B", "trigger": "Jump")"),
     {"field \"transitions[0].trigger\"", "no trigger \"Jump\""}},
    {"NoStates", Format::Controller, R"({ "entry": "A" })", {"missing \"states\""}},
    {"StatesOfObject",
     Format::Controller,
     R"({ "states": {} })",
     {"field \"states\"", "expected a list"}},
    {"StateOfText",
     Format::Controller,
     R"({ "states": ["A"] })",
     {"field \"states[0]\"", "expected a state"}},
    {"ClipOfNumber",
     Format::Controller,
     State(R"("clip": 5)"),
     {"field \"states[0].clip\"", "expected the resource path of an animation clip, got 5"}},
    {"ClipAndBlend",
     Format::Controller,
     State(R"("clip": "Animations/Good", "blend": { "parameter": "Speed", "clips": [] })"),
     {"field \"states[0]\"", "either a \"clip\" or a \"blend\""}},
    {"BadClipInside",
     Format::Controller,
     State(R"("clip": "Animations/KeysOfNumber")"),
     {"field \"states[0].clip\"", "KeysOfNumber.json: field \"tracks[0].keys\""}},
    {"BlendClipTooShort",
     Format::Controller,
     State(R"("blend": { "parameter": "Speed", "clips": [ ["Animations/Good"] ] })"),
     {"field \"states[0].blend.clips[0]\"", "expected a blend clip"}},
    {"ThresholdOfText",
     Format::Controller,
     State(R"("blend": { "parameter": "Speed", "clips": [ ["Animations/Good", "x"] ] })"),
     {"field \"states[0].blend.clips[0][1]\"", "expected a number"}},
    {"ThresholdsDown",
     Format::Controller,
     State(
         R"("blend": { "parameter": "Speed", "clips": [ ["Animations/Good", 1], ["Animations/Good", 0] ] })"),
     {"field \"states[0].blend.clips[1][1]\"",
      "thresholds go up from one blend clip to the next: 0 comes after 1"}},
    {"BlendOfNoFloat",
     Format::Controller,
     State(R"("blend": { "parameter": "Height", "clips": [ ["Animations/Good", 0] ] })"),
     {"field \"states[0].blend.parameter\"", "no float parameter \"Height\""}},
    {"BlendOfTwoOneMissing",
     Format::Controller,
     State(R"("blend": { "parameters": ["Speed", "Lean"], "clips": [ ["Animations/Good", 0] ] })"),
     {"field \"states[0].blend.parameters[1]\"", "no float parameter \"Lean\""}},
    {"BlendOfThree",
     Format::Controller,
     State(
         R"("blend": { "parameters": ["Speed", "Speed", "Speed"], "clips": [ ["Animations/Good", 0] ] })"),
     {"field \"states[0].blend.parameters\"", "expected two float parameters"}},
    {"BlendParameterOfNumber",
     Format::Controller,
     State(R"("blend": { "parameters": ["Speed", 4], "clips": [ ["Animations/Good", 0] ] })"),
     {"field \"states[0].blend.parameters[1]\"", "expected a float parameter's name, got 4"}},
    {"BlendOfOneAndTwo",
     Format::Controller,
     State(
         R"("blend": { "parameter": "Speed", "parameters": ["Speed", "Speed"], "clips": [ ["Animations/Good", 0] ] })"),
     {"field \"states[0].blend\"", "either one float \"parameter\" or two \"parameters\""}},
    {"NegativeSpeed",
     Format::Controller,
     State(R"("clip": "Animations/Good", "speed": -1)"),
     {"field \"states[0].speed\"", "from 0 to 100, got -1"}},
    {"ParameterOfBool",
     Format::Controller,
     R"({ "parameters": { "Speed": true }, "states": [ { "name": "A", "clip": "Animations/Good" } ] })",
     {"field \"parameters.Speed\"", "\"trigger\" or a float's starting value, got true"}},
    {"EntryOfNumber",
     Format::Controller,
     R"({ "entry": 3, "states": [ { "name": "A", "clip": "Animations/Good" } ] })",
     {"field \"entry\"", "expected a text"}},
    {"TwoStatesAlike",
     Format::Controller,
     R"({ "states": [ { "name": "A", "clip": "Animations/Good" }, { "name": "A", "clip": "Animations/Good" } ] })",
     {"field \"states[1].name\"", "another state is named \"A\""}},

    {"WaveOfNumber",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "wave": 5 } ] })",
     {"field \"layers[0].wave\"", "expected one of \"sine\"", "got 5"}},
    {"Kazoo",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "wave": "kazoo" } ] })",
     {"field \"layers[0].wave\"", "got \"kazoo\""}},
    {"TenHours",
     Format::Recipe,
     R"({ "length": 36000, "layers": [ { "wave": "sine" } ] })",
     {"field \"length\"", "expected a number from 0.001 to 60, got 36000"}},
    {"RecipeLengthOfText",
     Format::Recipe,
     R"({ "length": "x", "layers": [ { } ] })",
     {"field \"length\"", "expected a number, got \"x\""}},
    {"NegativeRecipe",
     Format::Recipe,
     R"({ "length": -0.5, "layers": [ { } ] })",
     {"field \"length\"", "got -0.5"}},
    {"NoLayers", Format::Recipe, R"({ "length": 1 })", {"missing \"layers\""}},
    {"EmptyLayers",
     Format::Recipe,
     R"({ "length": 1, "layers": [] })",
     {"field \"layers\"", "at least one"}},
    {"TooManyLayers", Format::Recipe, Layers(17), {"field \"layers\"", "at most 16"}},
    {"LayerOfNumber",
     Format::Recipe,
     R"({ "length": 1, "layers": [ 5 ] })",
     {"field \"layers[0]\"", "expected a layer"}},
    {"NegativeFrequency",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "frequency": -5 } ] })",
     {"field \"layers[0].frequency\"", "from 1 to 20000, got -5"}},
    {"VibratoOfNumber",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "vibrato": 3 } ] })",
     {"field \"layers[0].vibrato\"", "expected a vibrato"}},
    {"TremoloDepthOfText",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "tremolo": { "depth": "deep" } } ] })",
     {"field \"layers[0].tremolo.depth\"", "expected a number"}},
    {"StartPastTheEnd",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "start": 2 } ] })",
     {"field \"layers[0].start\"", "from 0 to 1, got 2"}},
    {"HugeSeed",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "seed": 1e30 } ] })",
     {"field \"layers[0].seed\"", "from 0 to 1e+09"}},
    {"MisspeltLayerKey",
     Format::Recipe,
     R"({ "length": 1, "layers": [ { "frequncy": 3 } ] })",
     {"field \"layers[0].frequncy\"", "unknown key"}},

    {"Cut", Format::Wav, "RIFF", {"not a WAV file"}},
    {"RiffPastTheEnd",
     Format::Wav,
     Wav({.riffSize = 5000}),
     {"the RIFF header at byte 0 gives 5000 bytes"}},
    {"RiffTiny", Format::Wav, "RIFF0000WAVEjunk", {"the RIFF header at byte 0 gives"}},
    {"DataPastTheEnd",
     Format::Wav,
     Wav({.dataSize = 1000}),
     {"chunk \"data\" at byte 36", "its size 1000 runs past the end"}},
    {"FmtPastTheEnd",
     Format::Wav,
     Wav({.fmtSize = 0xFFFFFFF0u}),
     {"chunk \"fmt \" at byte 12", "runs past the end"}},
    {"FmtTooShort",
     Format::Wav,
     Wav({.fmtSize = 8}),
     {"chunk \"fmt \" at byte 12", "8 bytes, where a format needs 16"}},
    {"NoChannels", Format::Wav, Wav({.channels = 0}), {"chunk \"fmt \" at byte 12", "0 channels"}},
    {"RateZero", Format::Wav, Wav({.rate = 0}), {"chunk \"fmt \" at byte 12", "a rate of 0"}},
    {"RateAbsurd",
     Format::Wav,
     Wav({.rate = 4000000000u}),
     {"chunk \"fmt \" at byte 12", "a rate of 4000000000"}},
    {"TwentyFourBits",
     Format::Wav,
     Wav({.bits = 24}),
     {"chunk \"fmt \" at byte 12", "format 1 with 24-bit samples"}},
    {"NoData", Format::Wav, Wav({.hasData = false}), {"no \"data\" chunk"}},
    {"HalfASample",
     Format::Wav,
     Wav({.data = "x"}),
     {"chunk \"data\" at byte 36", "holds no sound"}},
    {"TooLong",
     Format::Wav,
     Wav({.bits = 8, .rate = 1000, .data = std::string(601000, '\x80')}),
     {"chunk \"data\" at byte 36", "601 seconds of sound, where a clip holds at most 600"}},
};

TEST(MalformedData, EveryErrorIsADataErrorNamingTheFileAndThePlace) {
  auto assets = FreshDir("assets");
  // The controllers in the table refer to this clip. It must load without error, or they would
  // fail for the wrong reason.
  WriteFile(assets / "Resources/Animations/Good.json", R"({ "length": 1 })");
  // Gives the file's place below the assets folder. The same function serves for writing and for
  // checking the message, so the two cannot drift apart.
  auto fileOf = [&](const Malformed& m) {
    switch (m.format) {
      case Format::Clip:
        return "Resources/Animations/" + std::string(m.name) + ".json";
      case Format::Controller:
        // Controllers share the clips' folder, and the longer suffix alone tells them apart.
        return "Resources/Animations/" + std::string(m.name) + ".controller.json";
      case Format::Recipe:
        return "Resources/Sounds/" + std::string(m.name) + ".json";
      case Format::Wav:
        return "Resources/Sounds/" + std::string(m.name) + ".wav";
    }
    // Not reached for the four formats; it gives the function a result on every path.
    return std::string();
  };
  // All files are written before the first is loaded, because one row's controller refers to
  // another row's clip.
  for (const Malformed& m : kMalformed)
    WriteFile(assets / fileOf(m), m.content);
  World w(assets);
  for (const Malformed& m : kMalformed) {
    SCOPED_TRACE(m.name);
    // Loaded as a scene's field would load it, through the resource store.
    LoadContext ctx("(scene)", w.app.types(), &w.app.resources());
    // The resource path has no suffix, since the store finds the file itself. The comparison
    // relies on the order of Format: Clip and Controller come before the two sound formats.
    const std::string path =
        std::string(m.format <= Format::Controller ? "Animations/" : "Sounds/") + m.name;
    // If the load throws nothing, this text remains and fails the checks below, so a broken file
    // that is accepted does not pass.
    std::string error = "(no error)";
    try {
      // The codec is picked by the type of the field, as it would be in a scene; recipes and WAV
      // files share the AudioClip codec and differ only in the file found.
      if (m.format == Format::Clip) {
        std::shared_ptr<const AnimationClip> clip;
        CodecOf<std::shared_ptr<const AnimationClip>>().Load(&clip, Json(path), ctx);
      } else if (m.format == Format::Controller) {
        std::shared_ptr<const AnimatorController> controller;
        CodecOf<std::shared_ptr<const AnimatorController>>().Load(&controller, Json(path), ctx);
      } else {
        std::shared_ptr<const AudioClip> sound;
        CodecOf<std::shared_ptr<const AudioClip>>().Load(&sound, Json(path), ctx);
      }
    } catch (const DataError& e) {
      error = e.what();
    } catch (const std::exception& e) {
      error = std::string("not a DataError: ") + e.what();
    }
    // With the colon, so that the message must give the whole file name followed by the
    // explanation.
    EXPECT_THAT(error, testing::HasSubstr(fileOf(m) + ": "));
    for (const std::string& part : m.says)
      EXPECT_THAT(error, testing::HasSubstr(part));
  }
}

TEST(Synthesiser, EveryRecipeOfTheGameRendersItsLengthAtItsPeakWithoutClipping) {
  // Opened without a folder of its own, so the sounds come from the configured assets directory
  // and not from test files.
  World w;
  size_t recipes = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(w.app.config().assetsDir / "Resources/Sounds")) {
    // The stem drops the suffix: Thud.json would become "Sounds/Thud".
    const std::string name = "Sounds/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    LoadContext ctx(entry.path().string(), w.app.types(), &w.app.resources());
    // Parsed here and not fetched from the store, so that the expected length and peak come from
    // the file itself. Every entry of the folder is taken for a recipe.
    const Json recipe = ParseDataFile(entry.path());
    auto clip = AudioClip::Synthesize(recipe, ctx, name);
    ++recipes;
    EXPECT_NEAR(clip->length(), recipe["length"].get<float>(), 1e-3f);
    // A recipe without a "peak" is expected to reach 0.9.
    EXPECT_NEAR(clip->Peak(), recipe.value("peak", 0.9f), 1e-4f);
    EXPECT_LE(clip->Peak(), 0.98f);
    // Not silence hiding behind one spike: a fair share of the sound is audible.
    size_t audible = 0;
    // The comparison yields 0 or 1, so the sum counts samples; the absolute value lets both halves
    // of a wave count.
    for (float s : clip->samples)
      audible += std::abs(s) > 0.02f;
    // More than a twentieth: out of 20000 samples, at least 1001 must be louder than 0.02.
    EXPECT_GT(audible, clip->samples.size() / 20);
  }
  // Keeps the test from passing on a folder that is empty or has lost most of its sounds.
  EXPECT_GE(recipes, 13u);
}

TEST(Synthesiser, LayersSweepsAndFiltersShapeTheSound) {
  World w;
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  // A 100 Hz sine for one second crosses zero about 200 times; swept to 400 Hz, about 500.
  auto crossings = [](const AudioClip& c) {
    // Counts the places where one sample is negative and the next is not, or the other way round.
    // That measures pitch without a frequency analysis, at two changes for each full wave.
    int n = 0;
    for (size_t i = 1; i < c.samples.size(); ++i)
      n += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
    return n;
  };
  const auto plain = AudioClip::Synthesize(
      Json::parse(R"({ "length": 1, "layers": [ { "wave": "sine", "frequency": 100 } ] })"), ctx,
      "a");
  const auto swept = AudioClip::Synthesize(
      Json::parse(
          R"({ "length": 1, "layers": [ { "wave": "sine", "frequency": 100, "to": 400 } ] })"),
      ctx, "b");
  // Two per wave at 100 waves give 200; the margin of 3 allows for the first and last samples and
  // for rounding near zero.
  EXPECT_NEAR(crossings(*plain), 200, 3);
  // The average frequency of the sweep is (400 - 100) / ln 4, about 216 Hz, so some 433 changes
  // are expected in the second.
  EXPECT_NEAR(crossings(*swept), 2 * 300 / std::log(4.0), 8);  // the mean of an exponential sweep
  // Low-passed noise changes sign far less often than raw noise.
  const auto raw = AudioClip::Synthesize(
      Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "noise" } ] })"), ctx, "c");
  const auto dull = AudioClip::Synthesize(
      Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "noise", "lowpass": 300 } ] })"), ctx,
      "d");
  // Multiplying the smaller side keeps the comparison in whole numbers: the filtered noise must
  // have less than a quarter of the raw noise's changes.
  EXPECT_LT(crossings(*dull) * 4, crossings(*raw));
}

TEST(AudioClipTest, RecordedWavFilesLoadFromTheStoreAtTheEnginesRate) {
  auto assets = FreshDir("assets");
  // 0.1 s of a full-scale square wave, 8 kHz, 16-bit, two channels (one silent).
  std::string data;
  // 800 frames at 8000 a second are 0.1 s. The sign flips every 20 frames, and the zero after each
  // sample belongs to the second channel.
  for (int i = 0; i < 800; ++i)
    data += U16(static_cast<uint16_t>((i / 20) % 2 ? -32768 : 32767)) + U16(0);
  WriteFile(assets / "Resources/Sounds/Beep.wav", Wav({.channels = 2, .data = data}));
  World w(assets);
  std::shared_ptr<const AudioClip> clip;
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  CodecOf<std::shared_ptr<const AudioClip>>().Load(&clip, Json("Sounds/Beep"), ctx);
  ASSERT_TRUE(clip);
  // The length is checked in seconds, which must survive the change from 8 kHz to another rate,
  // while the number of samples need not.
  EXPECT_NEAR(clip->length(), 0.1f, 1e-3f);
  // The channels are averaged into one: (1 + 0) / 2 = 0.5.
  EXPECT_NEAR(clip->Peak(), 0.5f, 1e-3f);  // the silent channel halves it
}

TEST(AudioSourceTest, SourcesPlayStopAndLoopInTheNullDevice) {
  World w;
  GameObject& o = w.scene().CreateGameObject("Speaker");
  auto& source = o.AddComponent<AudioSource>();
  std::string error;
  // The clip is rendered in memory, so no file is needed. The temporary LoadContext lives until
  // the end of this statement, which is as long as Synthesize needs it.
  source.clip =
      std::static_pointer_cast<const AudioClip>(std::shared_ptr<AudioClip>(AudioClip::Synthesize(
          Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "sine", "frequency": 440 } ] })"),
          *std::make_unique<LoadContext>("(test)", w.app.types(), &w.app.resources()), "tone")));
  // Giving a source its clip does not start it; that takes Play.
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  w.Frames(20);  // 0.4 s
  EXPECT_TRUE(source.isPlaying());
  // 26 frames are 0.52 s, just past the tone's end, and the source stops without a call to Stop.
  w.Frames(6);  // past 0.5 s
  EXPECT_FALSE(source.isPlaying());
  source.loop = true;
  source.Play();
  // Two seconds are four times the tone's length, so only a loop can still be playing.
  w.Frames(100);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  // Twice as high, it ends twice as soon; switched off, it stops.
  source.loop = false;
  // At double pitch the 0.5 s tone lasts 0.25 s, and the 14 frames below make 0.28 s.
  source.pitch = 2;
  source.Play();
  w.Frames(14);
  EXPECT_FALSE(source.isPlaying());
  // A pitch out of range plays at the nearest one there is; one that is no number plays nothing.
  source.pitch = 0.001f;
  source.Play();
  w.Frames(95);  // 1.9 s: at a quarter of its speed the tone lasts 2 s
  EXPECT_TRUE(source.isPlaying());
  // 105 frames are 2.1 s, past the 2 s the tone lasts at the lowest pitch. The two checks together
  // pin that lowest pitch near 0.25.
  w.Frames(10);
  EXPECT_FALSE(source.isPlaying());
  source.pitch = std::nanf("");
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  // Back to a usable pitch, or the next Play would start nothing and switching the object off
  // would prove nothing.
  source.pitch = 1;
  source.Play();
  o.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  // Clips load from the resource store by path.
  auto* audio = w.app.system<Audio>();
  // Compares the text, not the pointers. It also confirms that the timings above came from the
  // null device and not from real hardware.
  EXPECT_STREQ(audio->device().name(), "null");
}

}  // namespace
}  // namespace nf::test
