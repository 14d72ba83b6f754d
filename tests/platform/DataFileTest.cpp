#include "TestSupport.h"

#include "platform/scene/DataFile.h"

#include <array>

namespace nf::test {
namespace {

enum class Mode { Play = 0, Build = 1, Waiting = 2 };
std::span<const EnumEntry> EnumNames(Mode) {
  static const EnumEntry names[] = {{"Play", 0}, {"Build", 1}, {"Waiting", 2}};
  return names;
}

struct Drop {
  Ref<GameObject> item;
  float minChance = 0;
  float maxChance = 100;
  static void Describe(TypeBuilder<Drop>& b) {
    NF_FIELD(b, item);
    NF_FIELD(b, minChance);
    NF_FIELD(b, maxChance);
  }
};

// One field of every kind that data files can fill.
class Kinds : public Behaviour {
 public:
  bool flag = false;
  int32_t count = 0;
  float speed = 0;
  std::string text;
  Mode mode = Mode::Play;
  Vec2 range{0, 0};
  Vec3 offset{0, 0, 0};
  Quat turn = IdentityQuat();
  Color tint;
  Ref<GameObject> target;
  Ref<Transform> spot;
  Ref<Probe> probe;
  Ref<GameObject> prefab;
  std::vector<Ref<Transform>> spots;
  std::array<int32_t, 3> triple{};
  std::vector<Drop> drops;
  std::vector<BoundCall> onClick;
  TextAsset notes;

  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Give(int n) { calls.push_back("Give " + std::to_string(n)); }
  void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
  void Toggle(bool b) { calls.push_back(std::string("Toggle ") + (b ? "on" : "off")); }
  void Load(std::string level) { calls.push_back("Load " + level); }
  void Pick(Mode m) { calls.push_back("Pick " + std::to_string(static_cast<int>(m))); }
  void Hurt(float damage, bool bite) {
    calls.push_back("Hurt " + std::to_string(damage) + (bite ? " bite" : ""));
  }

  static void Describe(TypeBuilder<Kinds>& b) {
    NF_FIELD(b, flag);
    NF_FIELD(b, count);
    NF_FIELD(b, speed);
    NF_FIELD(b, text);
    NF_FIELD(b, mode);
    NF_FIELD(b, range);
    NF_FIELD(b, offset);
    NF_FIELD(b, turn);
    NF_FIELD(b, tint);
    NF_FIELD(b, target);
    NF_FIELD(b, spot);
    NF_FIELD(b, probe);
    NF_FIELD(b, prefab);
    NF_FIELD(b, spots);
    NF_FIELD(b, triple);
    NF_FIELD(b, drops);
    NF_FIELD(b, onClick);
    NF_FIELD(b, notes);
    b.Method("Ping", &Kinds::Ping);
    b.Method("Give", &Kinds::Give);
    b.Method("Scale", &Kinds::Scale);
    b.Method("Toggle", &Kinds::Toggle);
    b.Method("Load", &Kinds::Load);
    b.Method("Pick", &Kinds::Pick);
    b.Method("Hurt", &Kinds::Hurt);
  }
};

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    assets = FreshDir("assets");
    WriteFile(assets / "Resources/Prefabs/Crate.json", R"(// a template with an inner reference
      { "name": "Crate", "tag": "Crate",
        "components": [ { "type": "Probe", "label": "crate", "other": "@Lid", "peer": "@:Probe" } ],
        "children": [ { "name": "Lid", "components": [ { "type": "Probe", "label": "lid" } ] } ] })");
    WriteFile(assets / "Resources/Prefabs/Broken.json",
              R"({ "name": "Broken", "components": [ { "type": "Probe", "count": 1.5 } ] })");
    WriteFile(assets / "Resources/Notes.txt", "line one\nline two");
    world = std::make_unique<World>(assets);
    world->app.types().Register<Kinds>();
  }
  bool Load(const std::string& name, const std::string& text, std::string* error) {
    WriteFile(assets / ("scenes/" + name + ".json"), text);
    return world->app.LoadSceneNow(name, error);
  }

  std::filesystem::path assets;
  std::unique_ptr<World> world;
};

TEST_F(DataFiles, EveryFieldKindLoadsAndSavesBack) {
  std::string error;
  ASSERT_TRUE(Load("Full", R"({ "objects": [
    { "name": "Logic", "tag": "GameLogic", "layer": 8,
      "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
      "components": [ { "type": "Kinds", "flag": true, "count": -4, "speed": 2.5, "text": "hi",
        "mode": "Waiting", "range": [1, 2], "offset": [0, 6.5, 0], "turn": [0, 45, 0],
        "tint": "#FF000080", "target": "@Spawns", "spot": "@Spawns/North", "probe": "@Spawns/North:Probe",
        "prefab": "Prefabs/Crate", "spots": ["@Spawns/North", "@Spawns/South"], "triple": [1, 2, 3],
        "drops": [ { "item": "Prefabs/Crate", "maxChance": 30 } ],
        "onClick": [ { "target": "@Logic", "component": "Kinds", "method": "Give", "arg": 2 },
                     { "target": "@Logic", "component": "Kinds", "method": "Ping" } ],
        "notes": "Notes" } ] },
    { "name": "Spawns", "children": [
        { "name": "North", "components": [ { "type": "Probe", "label": "n" } ] },
        { "name": "South", "active": false } ] },
    { "template": "Prefabs/Crate", "name": "BigCrate", "transform": { "position": [5, 0, 5] },
      "overrides": { ":Probe": { "count": 9 }, "Lid": { "active": false } } } ] })",
                   &error))
      << error;
  Scene& s = world->scene();
  GameObject* logic = s.Find("Logic");
  ASSERT_NE(logic, nullptr);
  auto& k = *logic->GetComponent<Kinds>();
  EXPECT_EQ(logic->layer(), 8);
  EXPECT_EQ(logic->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_TRUE(k.flag);
  EXPECT_EQ(k.count, -4);
  EXPECT_EQ(k.mode, Mode::Waiting);
  EXPECT_EQ(k.offset, Vec3(0, 6.5f, 0));
  EXPECT_NEAR(k.tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(k.target.get(), s.Find("Spawns"));
  EXPECT_EQ(k.spot.get(), &s.Find("Spawns/North")->transform());
  EXPECT_EQ(k.probe.get(), s.Find("Spawns/North")->GetComponent<Probe>());
  EXPECT_EQ(k.prefab.get(), world->app.resources().LoadTemplate("Prefabs/Crate"));
  ASSERT_EQ(k.spots.size(), 2u);
  EXPECT_EQ(k.spots[1].get(), &s.Find("Spawns/South")->transform());
  EXPECT_EQ(k.triple[2], 3);
  ASSERT_EQ(k.drops.size(), 1u);
  EXPECT_EQ(k.drops[0].maxChance, 30);
  EXPECT_EQ(k.drops[0].minChance, 0) << "a field missing from data keeps its default";
  EXPECT_EQ(k.notes.text(), "line one\nline two");

  for (const BoundCall& call : k.onClick)
    EXPECT_TRUE(call.Invoke());
  EXPECT_THAT(k.calls, ::testing::ElementsAre("Give 2", "Ping"));

  // The placed template: overrides applied, inner references point into this copy.
  GameObject* crate = s.Find("BigCrate");
  ASSERT_NE(crate, nullptr);
  auto* crateProbe = crate->GetComponent<Probe>();
  EXPECT_EQ(crateProbe->count, 9);
  EXPECT_EQ(crateProbe->other.get(), s.Find("BigCrate/Lid"));
  EXPECT_EQ(crateProbe->peer.get(), crateProbe);
  EXPECT_FALSE(s.Find("BigCrate/Lid")->activeSelf());
  EXPECT_EQ(crate->tag(), "Crate");

  // Saving and loading again gives the same values.
  const Json saved = SaveFields(k.type(), static_cast<Component*>(&k));
  EXPECT_EQ(saved["mode"], 2);
  EXPECT_EQ(saved["spot"], "@Spawns/North");
  EXPECT_EQ(saved["probe"], "@Spawns/North:Probe");
  EXPECT_EQ(saved["prefab"], "Prefabs/Crate");
  EXPECT_EQ(saved["turn"], Json::array({0, 45, 0}));
  Kinds& again = s.CreateGameObject("Again").AddComponent<Kinds>();
  LoadContext ctx("(round trip)", world->app.types(), &world->app.resources());
  LoadFields(again.type(), static_cast<Component*>(&again), saved, ctx);
  ctx.ResolveReferences([&](const std::string& ref, std::string& e) {
    return ResolveReference(ref, &s, nullptr, world->app.resources(), world->app.types(), e);
  });
  EXPECT_EQ(SaveFields(again.type(), static_cast<Component*>(&again)), saved);
}

TEST_F(DataFiles, OperationsTakeEachArgumentKindAndRefuseBadOnes) {
  auto& k = world->scene().CreateGameObject("K").AddComponent<Kinds>();
  const TypeInfo& t = k.type();
  // Arguments arrive as typed JSON from data, or as words from the console.
  t.FindMethod("Give")->invoke(&k, std::vector<Json>{Json(3)});
  t.FindMethod("Give")->invoke(&k, std::vector<Json>{Json("4")});
  t.FindMethod("Scale")->invoke(&k, std::vector<Json>{Json("0.5")});
  t.FindMethod("Toggle")->invoke(&k, std::vector<Json>{Json("true")});
  t.FindMethod("Load")->invoke(&k, std::vector<Json>{Json("Map_3")});
  t.FindMethod("Pick")->invoke(&k, std::vector<Json>{Json(2)});
  t.FindMethod("Hurt")->invoke(&k, std::vector<Json>{Json("500"), Json("true")});
  EXPECT_THAT(k.calls, ::testing::ElementsAre("Give 3", "Give 4", "Scale 0.500000", "Toggle on",
                                              "Load Map_3", "Pick 2", "Hurt 500.000000 bite"));
  EXPECT_THROW(t.FindMethod("Give")->invoke(&k, std::vector<Json>{Json("many")}), DataError);
  EXPECT_THROW(t.FindMethod("Give")->invoke(&k, std::vector<Json>{}), DataError);
  EXPECT_THROW(t.FindMethod("Toggle")->invoke(&k, std::vector<Json>{Json("maybe")}), DataError);
  EXPECT_TRUE(t.FindMethod("Give")->bindable());
  EXPECT_FALSE(t.FindMethod("Hurt")->bindable());
}

struct Broken {
  const char* name;
  const char* text;
  const char* message;
};

TEST_F(DataFiles, BrokenFilesFailWithFileObjectAndField) {
  std::string error;
  ASSERT_TRUE(Load(
      "Good",
      R"({ "objects": [ { "name": "Keeper", "components": [ { "type": "Probe", "label": "keeper" } ] } ] })",
      &error))
      << error;
  Events().clear();

  const Broken cases[] = {
      {"Syntax", "{ \"objects\": [\n  { \"name\": \"A\" \n ] }",
       "Syntax.json: line 3, column 2: not valid JSON"},
      {"NotAScene", R"([1, 2])", "Scene.json: a scene file is {\"objects\": [...]}"},
      {"TopKey", R"({ "objects": [], "lights": 1 })", "unknown key \"lights\""},
      {"UnknownType", R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
       "UnknownType.json: object \"A\", field \"components[0]\": unknown component type \"Nope\""},
      {"UnknownField",
       R"({ "objects": [ { "name": "A", "children": [ { "name": "B", "components": [ { "type": "Probe", "cont": 1 } ] } ] } ] })",
       "object \"A/B\", field \"Probe.cont\": Probe has no field \"cont\""},
      {"WrongKind",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "count": "three" } ] } ] })",
       "object \"A\", field \"Probe.count\": expected a whole number, got \"three\""},
      {"ListItem",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "triple": [1, true, 3] } ] } ] })",
       "field \"Kinds.triple[1]\": expected a whole number, got true"},
      {"Record",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "drops": [ { "chance": 3 } ] } ] } ] })",
       "field \"Kinds.drops[0].chance\": Drop has no field \"chance\""},
      {"MissingRef",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "other": "@Nobody" } ] } ] })",
       "object \"A\", field \"Probe.other\": reference \"@Nobody\": no object \"Nobody\" in the "
       "scene"},
      {"WrongComponent",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "peer": "@B" } ] }, { "name": "B" } ] })",
       "field \"Probe.peer\": reference \"@B\": \"B\" has no Probe"},
      {"ObjectKey", R"({ "objects": [ { "name": "A", "nmae": "B" } ] })",
       "object \"A\", field \"nmae\": unknown key \"nmae\""},
      {"Layer", R"({ "objects": [ { "name": "A", "layer": 40 } ] })",
       "field \"layer\": expected a layer number from 0 to 31 or a layer name, got 40"},
      {"Rotation", R"({ "objects": [ { "name": "A", "transform": { "rotation": [0, 90] } } ] })",
       "field \"transform.rotation\": expected Euler angles [x, y, z] in degrees, got [0,90]"},
      {"NoTemplate", R"({ "objects": [ { "template": "Prefabs/None" } ] })",
       "field \"template\": no template \"Prefabs/None\""},
      {"UnsafePath", R"({ "objects": [ { "template": "../../etc/passwd" } ] })",
       "\"../../etc/passwd\" is not a valid resource path"},
      {"InsideTemplate", R"({ "objects": [ { "template": "Prefabs/Broken" } ] })",
       "Broken.json: object \"Broken\", field \"Probe.count\": expected a whole number, got 1.5"},
      {"Override",
       R"({ "objects": [ { "template": "Prefabs/Crate", "overrides": { "Nope:Probe": {} } } ] })",
       "the template has no object \"Nope\""},
      {"Handler",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "onClick": [ { "target": "@A", "component": "Kinds", "method": "Fly" } ] } ] } ] })",
       "field \"Kinds.onClick[0]\": Kinds has no operation \"Fly\""},
      {"HandlerArg",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "onClick": [ { "target": "@A", "component": "Kinds", "method": "Give" } ] } ] } ] })",
       "Kinds.Give needs an \"arg\""},
      {"HandlerTarget",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "onClick": [ { "target": "@A", "component": "Probe", "method": "Ping" } ] } ] } ] })",
       "Probe has no operation \"Ping\""},
      {"Text",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "notes": "Missing" } ] } ] })",
       "field \"Kinds.notes\": no text resource \"Missing\""},
  };
  for (const Broken& c : cases) {
    std::string message;
    EXPECT_FALSE(Load(c.name, c.text, &message)) << c.name;
    EXPECT_THAT(message, ::testing::HasSubstr(c.message)) << c.name;
    EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
  }
  EXPECT_FALSE(world->app.LoadSceneNow("Absent", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("no scene \"Absent\""));
  EXPECT_FALSE(world->app.LoadSceneNow("../Good", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("is not a scene name"));

  // The running scene is untouched and nothing of the broken ones woke up.
  EXPECT_EQ(world->scene().name(), "Good");
  EXPECT_NE(world->scene().Find("Keeper"), nullptr);
  EXPECT_TRUE(Events().empty());
}

TEST_F(DataFiles, TemplatesMayReferToEachOtherInACircle) {
  WriteFile(
      assets / "Resources/Prefabs/Ping.json",
      R"({ "name": "Ping", "components": [ { "type": "Probe", "other": "Prefabs/Pong" } ] })");
  WriteFile(
      assets / "Resources/Prefabs/Pong.json",
      R"({ "name": "Pong", "components": [ { "type": "Probe", "other": "Prefabs/Ping" } ] })");
  std::string error;
  GameObject* ping = world->app.resources().LoadTemplate("Prefabs/Ping", &error);
  ASSERT_NE(ping, nullptr) << error;
  GameObject* pong = ping->GetComponent<Probe>()->other.get();
  ASSERT_NE(pong, nullptr);
  EXPECT_EQ(pong->GetComponent<Probe>()->other.get(), ping);
  EXPECT_EQ(ReferencePathOf(pong), "Prefabs/Pong");
}

}  // namespace
}  // namespace nf::test
