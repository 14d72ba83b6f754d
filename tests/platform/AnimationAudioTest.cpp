#include "TestSupport.h"

#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/reflect/LoadContext.h"
#include "platform/scene/DataFile.h"
#include "platform/ui/UI.h"

namespace nf::test {
namespace {

using ::testing::ElementsAre;

/// Counts the animation events that reach it.
class EventProbe : public Behaviour {
 public:
  std::vector<std::string> calls;
  void Mark(std::string what) { calls.push_back(what + "@" + std::to_string(time().frameCount())); }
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
    clip("Idle", R"({ "length": 1, "loop": true, "tracks": [
      { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 0, 1, 0]] } ] })");
    clip("Walk", R"({ "length": 1, "loop": true, "tracks": [
      { "path": "Arm", "property": "localPosition", "keys": [[0, 2, 0, 0], [1, 2, 1, 0]] } ],
      "events": [ { "time": 0.5, "component": "EventProbe", "method": "Mark", "arg": "step" } ] })");
    clip("Attack", R"({ "length": 0.5, "tracks": [
      { "path": "Arm", "property": "localRotation", "keys": [[0, 0, 0, 0], [0.5, 90, 0, 0]] } ],
      "events": [ { "time": 0.25, "component": "EventProbe", "method": "Mark", "arg": "hit" },
                  { "time": 0.5, "component": "EventProbe", "method": "Mark", "arg": "end" } ] })");
    clip("Run", R"({ "length": 1, "loop": true, "tracks": [] })");
    clip(
        "Fade",
        R"({ "length": 1, "tracks": [ { "property": "color", "keys": [[0, 0, 0, 0, 0], [1, 0, 0, 0, 1]] } ],
      "events": [ { "time": 1, "component": "EventProbe", "method": "Mark", "arg": "faded" } ] })");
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
    WriteFile(assets / "scenes/Stage.json", R"({ "objects": [
      { "name": "Hero", "components": [
          { "type": "Animator", "controller": "Animations/Hero" }, { "type": "EventProbe" }, { "type": "Image" } ],
        "children": [ { "name": "Arm" } ] } ] })");
    world = std::make_unique<World>(assets);
    world->app.types().Register<EventProbe>();
    std::string error;
    ASSERT_TRUE(world->app.LoadSceneNow("Stage", &error)) << error;
    hero = world->scene().Find("Hero");
    animator = hero->GetComponent<Animator>();
    arm = &world->scene().Find("Hero/Arm")->transform();
  }
  std::unique_ptr<World> world;
  GameObject* hero = nullptr;
  Animator* animator = nullptr;
  Transform* arm = nullptr;
};

TEST_F(AnimatorTest, FloatsBlendClipsAndTriggersAndConditionsMoveBetweenStates) {
  world->Frames(25);  // 0.5 s of idle
  EXPECT_EQ(animator->currentState(), "Move");
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-3f);
  EXPECT_NEAR(arm->localPosition().x, 0, 1e-5f);
  animator->SetFloat("Speed", 0.25f);  // a quarter of the way to the walk
  world->Frames(1);
  EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-5f);

  animator->SetTrigger("Attack");
  world->Frames(1);
  EXPECT_EQ(animator->currentState(), "Attack");
  world->Frames(30);  // past its end: back to moving
  EXPECT_EQ(animator->currentState(), "Move");
  EXPECT_NEAR(arm->localEulerAngles().x, 90, 1e-2f);  // the attack's last pose stays

  animator->SetFloat("Speed", 3);
  world->Frames(1);
  EXPECT_EQ(animator->currentState(), "Run");
  animator->SetFloat("Speed", 1);
  world->Frames(1);
  EXPECT_EQ(animator->currentState(), "Move");

  // Unknown names are reported once and change nothing.
  animator->SetTrigger("Jump");
  animator->SetTrigger("Jump");
  animator->SetFloat("Height", 2);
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
  const int64_t start = world->app.time().frameCount();
  animator->SetTrigger("Attack");
  world->Frames(1);   // enters the attack; 0.02 s in
  world->Frames(11);  // 0.24 s
  EXPECT_TRUE(probe.calls.empty());
  world->Frames(1);  // 0.26 s: past "hit"
  ASSERT_EQ(probe.calls.size(), 1u);
  EXPECT_EQ(probe.calls[0], "hit@" + std::to_string(start + 13));
  // One long frame steps over the end: "end" fires once, and the state goes back to moving.
  world->app.RunFrame(0.4);
  world->Frames(5);
  EXPECT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls.back().substr(0, 4), "end@");
  EXPECT_EQ(animator->currentState(), "Move");
}

TEST_F(AnimatorTest, ABlendFiresTheEventsOfItsNearestClipEachLoop) {
  auto& probe = *hero->GetComponent<EventProbe>();
  world->Frames(50);  // a second of idle: no events
  EXPECT_TRUE(probe.calls.empty());
  animator->SetFloat("Speed", 0.8f);  // mostly walking
  world->Frames(100);                 // two more loops
  ASSERT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls[0].substr(0, 5), "step@");
}

TEST_F(AnimatorTest, UnscaledStatesPlayWhileTheGameIsPaused) {
  auto& probe = *hero->GetComponent<EventProbe>();
  world->app.time().SetTimeScale(0);
  animator->SetTrigger("Fade");
  world->Frames(26);  // half a second of real time
  EXPECT_EQ(animator->currentState(), "Fade");
  EXPECT_NEAR(hero->GetComponent<Image>()->color.a, 0.5f, 0.03f);
  world->Frames(30);
  EXPECT_THAT(probe.calls, testing::SizeIs(1));
  EXPECT_EQ(probe.calls[0].substr(0, 6), "faded@");
  EXPECT_FLOAT_EQ(hero->GetComponent<Image>()->color.a, 1);
}

TEST(AnimationData, BadClipsNameTheFileAndThePlace) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "Resources/Animations/Bad.json",
            R"({ "length": 1, "tracks": [ { "property": "localScale", "keys": [[0, 1, 1]] } ] })");
  WriteFile(assets / "Resources/Animations/Bad.controller.json",
            R"({ "states": [ { "name": "A", "clip": "Animations/Bad" } ] })");
  WriteFile(
      assets / "scenes/S.json",
      R"({ "objects": [ { "name": "X", "components": [ { "type": "Animator", "controller": "Animations/Bad" } ] } ] })");
  World w(assets);
  std::string error;
  EXPECT_FALSE(w.app.LoadSceneNow("S", &error));
  EXPECT_THAT(error, testing::AllOf(testing::HasSubstr("Bad.json"), testing::HasSubstr("keys[0]"),
                                    testing::HasSubstr("[time, x, y, z]")));
}

TEST(Synthesiser, EveryRecipeOfTheGameRendersItsLengthAtItsPeakWithoutClipping) {
  World w;
  size_t recipes = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(w.app.config().assetsDir / "Resources/Sounds")) {
    const std::string name = "Sounds/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    LoadContext ctx(entry.path().string(), w.app.types(), &w.app.resources());
    const Json recipe = ParseDataFile(entry.path());
    auto clip = AudioClip::Synthesize(recipe, ctx, name);
    ++recipes;
    EXPECT_NEAR(clip->length(), recipe["length"].get<float>(), 1e-3f);
    EXPECT_NEAR(clip->Peak(), recipe.value("peak", 0.9f), 1e-4f);
    EXPECT_LE(clip->Peak(), 0.98f);
    // Not silence hiding behind one spike: a fair share of the sound is audible.
    size_t audible = 0;
    for (float s : clip->samples)
      audible += std::abs(s) > 0.02f;
    EXPECT_GT(audible, clip->samples.size() / 20);
  }
  EXPECT_GE(recipes, 13u);
}

TEST(Synthesiser, LayersSweepsAndFiltersShapeTheSound) {
  World w;
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  // A 100 Hz sine for one second crosses zero about 200 times; swept to 400 Hz, about 500.
  auto crossings = [](const AudioClip& c) {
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
  EXPECT_NEAR(crossings(*plain), 200, 3);
  EXPECT_NEAR(crossings(*swept), 2 * 300 / std::log(4.0), 8);  // the mean of an exponential sweep
  // Low-passed noise changes sign far less often than raw noise.
  const auto raw = AudioClip::Synthesize(
      Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "noise" } ] })"), ctx, "c");
  const auto dull = AudioClip::Synthesize(
      Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "noise", "lowpass": 300 } ] })"), ctx,
      "d");
  EXPECT_LT(crossings(*dull) * 4, crossings(*raw));
  // A bad recipe names the place.
  try {
    AudioClip::Synthesize(Json::parse(R"({ "length": 1, "layers": [ { "wave": "kazoo" } ] })"), ctx,
                          "e");
    FAIL();
  } catch (const DataError& e) {
    EXPECT_THAT(e.what(),
                testing::AllOf(testing::HasSubstr("layers[0]"), testing::HasSubstr("kazoo")));
  }
}

TEST(AudioClipTest, RecordedWavFilesLoadFromTheStoreAtTheEnginesRate) {
  auto assets = FreshDir("assets");
  // 0.1 s of a full-scale square wave, 8 kHz, 16-bit, two channels (one silent).
  std::string wav = "RIFF";
  auto u32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  for (int i = 0; i < 800; ++i)
    data += u16(static_cast<uint16_t>((i / 20) % 2 ? -32768 : 32767)) + u16(0);
  wav += u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(2) +
         u32(8000) + u32(8000 * 4) + u16(4) + u16(16) + "data" +
         u32(static_cast<uint32_t>(data.size())) + data;
  WriteFile(assets / "Resources/Sounds/Beep.wav", wav);
  WriteFile(assets / "Resources/Sounds/Broken.wav", "RIFF0000WAVEjunk");
  World w(assets);
  std::string error;
  std::shared_ptr<const AudioClip> clip;
  LoadContext ctx("(test)", w.app.types(), &w.app.resources());
  CodecOf<std::shared_ptr<const AudioClip>>().Load(&clip, Json("Sounds/Beep"), ctx);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 0.1f, 1e-3f);
  EXPECT_NEAR(clip->Peak(), 0.5f, 1e-3f);  // the silent channel halves it
  EXPECT_THROW(CodecOf<std::shared_ptr<const AudioClip>>().Load(&clip, Json("Sounds/Broken"), ctx),
               DataError);
}

TEST(AudioSourceTest, SourcesPlayStopAndLoopInTheNullDevice) {
  World w;
  GameObject& o = w.scene().CreateGameObject("Speaker");
  auto& source = o.AddComponent<AudioSource>();
  std::string error;
  source.clip =
      std::static_pointer_cast<const AudioClip>(std::shared_ptr<AudioClip>(AudioClip::Synthesize(
          Json::parse(R"({ "length": 0.5, "layers": [ { "wave": "sine", "frequency": 440 } ] })"),
          *std::make_unique<LoadContext>("(test)", w.app.types(), &w.app.resources()), "tone")));
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  w.Frames(20);  // 0.4 s
  EXPECT_TRUE(source.isPlaying());
  w.Frames(6);  // past 0.5 s
  EXPECT_FALSE(source.isPlaying());
  source.loop = true;
  source.Play();
  w.Frames(100);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  // Twice as high, it ends twice as soon; switched off, it stops.
  source.loop = false;
  source.pitch = 2;
  source.Play();
  w.Frames(14);
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  o.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  // Clips load from the resource store by path.
  auto* audio = w.app.system<Audio>();
  EXPECT_STREQ(audio->device().name(), "null");
}

}  // namespace
}  // namespace nf::test
