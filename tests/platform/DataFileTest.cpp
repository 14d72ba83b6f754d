/*
 * Writes small JSON scenes, templates, scene parts and text files into an asset folder, loads them
 * through a World, and checks both the objects that come out and the messages of the loads that
 * are refused. The fixture prepares the folder, the World and the component types; its Load then
 * writes one scene and loads it by name. Kinds supplies the fields and operations that data fills
 * and calls, while Probe serves the smaller cases. Tables of Broken pair a scene with a piece of
 * its expected error, and ExpectRefused runs such a table against one World, so the cases share
 * its current scene and its template store.
 */
#include "TestSupport.h"

#include "demo/Spinner.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/scene/DataFile.h"

#include <sys/stat.h>

#include <array>

namespace nf::test {
namespace {

// The numbers are part of the tests: data may hold either the name or the number, saving writes
// the number, and the refusal message prints both.
enum class Mode { Play = 0, Build = 1, Waiting = 2 };
// The parameter is unnamed because only its type matters, to pick the overload for Mode. The table
// is static so that the returned span still points at live entries after the call. Its order is
// the order in which the error text lists the values.
std::span<const EnumEntry> EnumNames(Mode) {
  static const EnumEntry names[] = {{"Play", 0}, {"Build", 1}, {"Waiting", 2}};
  return names;
}

// A record inside a list field. Its Describe makes the keys known, so an entry may leave some out
// and keep the defaults here, while a key such as "chance" is refused as "Drop has no field".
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
  // Written in data as Euler angles in degrees and saved in the same form, although the field is a
  // quaternion.
  Quat turn = IdentityQuat();
  Color tint;
  Ref<GameObject> target;
  Ref<Transform> spot;
  Ref<Probe> probe;
  // Has the same type as `target`; the form of the value decides what it points to. "@Spawns"
  // names an object of the scene, "Prefabs/Crate" a template in the resource store.
  Ref<GameObject> prefab;
  std::vector<Ref<Transform>> spots;
  std::array<int32_t, 3> triple{};
  std::vector<Drop> drops;
  // Each entry names a target, a component and one of the operations registered in Describe, with
  // an "arg" if the operation takes one.
  std::vector<BoundCall> onClick;
  TextAsset notes;

  // The log that the operations below write to, so a test can check which ran, in what order and
  // with which converted arguments. It is left out of Describe, so it is neither loaded nor saved
  // and does not disturb the round-trip comparison.
  std::vector<std::string> calls;
  void Ping() { calls.push_back("Ping"); }
  void Give(int n) { calls.push_back("Give " + std::to_string(n)); }
  // std::to_string prints six decimals, so an argument of 0.5 is logged as "Scale 0.500000".
  void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
  void Toggle(bool b) { calls.push_back(std::string("Toggle ") + (b ? "on" : "off")); }
  void Load(std::string level) { calls.push_back("Load " + level); }
  void Pick(Mode m) { calls.push_back("Pick " + std::to_string(static_cast<int>(m))); }
  // The one operation with two parameters. It can be invoked with a list of arguments, but it is
  // not bindable, since a bound call carries a single "arg".
  void Hurt(float damage, bool bite) {
    calls.push_back("Hurt " + std::to_string(damage) + (bite ? " bite" : ""));
  }

  // The member names given to NF_FIELD are the keys that data uses and that errors print, as in
  // "Kinds.triple[1]". The strings given to Method are what a handler's "method" must match, so
  // renaming either side breaks the JSON in the tests.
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

// A field whose codec lets an error of the JSON library through, as a careless one would.
struct Fussy {
  int x = 0;
  static const Codec& DataCodec();
};
class FussyCodec final : public ValueCodec<Fussy> {
 public:
  // `at` throws the JSON library's own out_of_range error when "x" is absent, and nothing here
  // turns it into a DataError. The loader around the codec has to do that and add the object and
  // field, which the Careless case checks with { "y": 1 }.
  void Load(void* field, const Json& j, LoadContext&) const override {
    static_cast<Fussy*>(field)->x = j.at("x").get<int>();
  }
  Json Save(const void* field) const override {
    return {{"x", static_cast<const Fussy*>(field)->x}};
  }
  std::string Expected() const override { return "{\"x\": n}"; }
};
// Defined after FussyCodec because the static object needs the complete class. One codec is built
// on the first call and serves every later one, so the returned reference stays valid.
const Codec& Fussy::DataCodec() {
  static const FussyCodec codec;
  return codec;
}
// Puts Fussy into a component, so that its codec runs on the ordinary path of a scene load.
class Careless : public Behaviour {
 public:
  Fussy fussy;
  static void Describe(TypeBuilder<Careless>& b) { NF_FIELD(b, fussy); }
};

// `levels` objects, each the only child of the one before; the innermost is `innermost`.
std::string Nested(int levels, const std::string& innermost = R"({ "name": "Leaf" })") {
  // The closing text can be appended in the same order as the opening text because every level
  // closes alike. The loop starts at 1 since `innermost` is itself a level: Nested(1) is just the
  // leaf, and Nested(250) wraps it in 249 objects named "N".
  std::string open, close;
  for (int i = 1; i < levels; ++i) {
    open += R"({ "name": "N", "children": [ )";
    close += " ] }";
  }
  return open + innermost + close;
}

// Pastes the text in as it is, so `objects` may hold several objects separated by commas. The 15
// characters before it count towards the column numbers that some cases expect.
std::string SceneOf(const std::string& objects) {
  return R"({ "objects": [ )" + objects + " ] }";
}

// The fixture shared by the tests that need a World. Each test gets its own instance, so templates
// loaded in one test are not in the store of the next.
class DataFiles : public ::testing::Test {
 protected:
  // The asset files are written before the World is built on their folder. The component types
  // come last, because the registry belongs to the World's app, and they must be there before a
  // scene names them.
  void SetUp() override {
    assets = FreshDir("assets");
    // "@Lid" and "@:Probe" are read from the template's own root, where an empty name before the
    // colon means the root itself. The leading comment line also shows that data files may hold
    // comments.
    WriteFile(assets / "Resources/Prefabs/Crate.json", R"(// a template with an inner reference
      { "name": "Crate", "tag": "Crate",
        "components": [ { "type": "Probe", "label": "crate", "other": "@Lid", "peer": "@:Probe" } ],
        "children": [ { "name": "Lid", "components": [ { "type": "Probe", "label": "lid" } ] } ] })");
    // The count of 1.5 makes this template fail, but only once something loads it; the other tests
    // can leave it lying in the folder.
    WriteFile(assets / "Resources/Prefabs/Broken.json",
              R"({ "name": "Broken", "components": [ { "type": "Probe", "count": 1.5 } ] })");
    // Has no line break at its end, because the test compares the whole text exactly.
    WriteFile(assets / "Resources/Notes.txt", "line one\nline two");
    world = std::make_unique<World>(assets);
    world->app.types().Register<Kinds>();
    world->app.types().Register<Careless>();
    world->app.types().Register<Spinner>();
  }
  // Expects each case to fail to load with a message holding its text, and the template store
  // to keep nothing of the failed loads.
  void ExpectRefused(std::span<const struct Broken> cases);
  bool Load(const std::string& name, const std::string& text, std::string* error) {
    WriteFile(assets / ("scenes/" + name + ".json"), text);
    return world->app.LoadSceneNow(name, error);
  }

  std::filesystem::path assets;
  std::unique_ptr<World> world;
};

// One scene fills the fields of Kinds, then the loaded values are checked, saved, loaded into a
// second component and saved again. Logic refers to "@Spawns" although Spawns comes later in the
// file, so references can only be resolved once all objects exist.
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
  // The last two digits of "#FF000080" are the alpha: hexadecimal 80 is 128, and 128 / 255 is
  // about 0.502.
  EXPECT_NEAR(k.tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(k.target.get(), s.Find("Spawns"));
  EXPECT_EQ(k.spot.get(), &s.Find("Spawns/North")->transform());
  EXPECT_EQ(k.probe.get(), s.Find("Spawns/North")->GetComponent<Probe>());
  // Compares pointers: the field must hold the very template that the store hands out, not a copy
  // placed in the scene.
  EXPECT_EQ(k.prefab.get(), world->app.resources().LoadTemplate("Prefabs/Crate"));
  ASSERT_EQ(k.spots.size(), 2u);
  EXPECT_EQ(k.spots[1].get(), &s.Find("Spawns/South")->transform());
  EXPECT_EQ(k.triple[2], 3);
  ASSERT_EQ(k.drops.size(), 1u);
  EXPECT_EQ(k.drops[0].maxChance, 30);
  EXPECT_EQ(k.drops[0].minChance, 0) << "a field missing from data keeps its default";
  EXPECT_EQ(k.notes.text(), "line one\nline two");

  // Invokes the handlers in the order of the list, so the log must read "Give 2" and then "Ping".
  // It also shows that a handler may target the object that holds it.
  for (const BoundCall& call : k.onClick)
    EXPECT_TRUE(call.Invoke());
  EXPECT_THAT(k.calls, ::testing::ElementsAre("Give 2", "Ping"));

  // The placed template: overrides applied, inner references point into this copy.
  GameObject* crate = s.Find("BigCrate");
  ASSERT_NE(crate, nullptr);
  auto* crateProbe = crate->GetComponent<Probe>();
  // The override key ":Probe" has no object path before the colon, so it reaches the Probe on the
  // root of the copy. The template gives no count; the 9 comes from the scene.
  EXPECT_EQ(crateProbe->count, 9);
  // The path starts at BigCrate, so this fails if the reference still points at the Lid of the
  // stored template.
  EXPECT_EQ(crateProbe->other.get(), s.Find("BigCrate/Lid"));
  EXPECT_EQ(crateProbe->peer.get(), crateProbe);
  EXPECT_FALSE(s.Find("BigCrate/Lid")->activeSelf());
  // The scene renames the copy but gives no tag, so the template's tag must survive.
  EXPECT_EQ(crate->tag(), "Crate");

  // Saving and loading again gives the same values.
  const Json saved = SaveFields(k.type(), static_cast<Component*>(&k));
  // Loaded from the name "Waiting" but saved as a number; both forms must load to the same value
  // for the round trip to hold.
  EXPECT_EQ(saved["mode"], 2);
  EXPECT_EQ(saved["spot"], "@Spawns/North");
  EXPECT_EQ(saved["probe"], "@Spawns/North:Probe");
  EXPECT_EQ(saved["prefab"], "Prefabs/Crate");
  // The angles come back from a quaternion, and JSON numbers compare by value across integers and
  // floats, so the saved angle must be exactly 45 and not 44.99999.
  EXPECT_EQ(saved["turn"], Json::array({0, 45, 0}));
  // Created in the same scene, so that the saved paths such as "@Spawns/North" lead to the same
  // objects.
  Kinds& again = s.CreateGameObject("Again").AddComponent<Kinds>();
  LoadContext ctx("(round trip)", world->app.types(), &world->app.resources());
  // Loading happens in two steps: this call fills the plain values and leaves the references with
  // `ctx`, and ResolveReferences then looks each one up through the callback. Without the second
  // step the reference fields would stay unset and the last comparison would fail.
  LoadFields(again.type(), static_cast<Component*>(&again), saved, ctx);
  ctx.ResolveReferences([&](const std::string& ref, std::string& e) {
    return ResolveReference(ref, &s, nullptr, world->app.resources(), world->app.types(), e);
  });
  // Comparing the two saved forms covers every described field at once, references included,
  // without comparing members one by one.
  EXPECT_EQ(SaveFields(again.type(), static_cast<Component*>(&again)), saved);
}

// Calls the operations through their type information, as data and the console do, rather than
// through the C++ methods. The log then shows what each argument was converted to.
TEST_F(DataFiles, OperationsTakeEachArgumentKindAndRefuseBadOnes) {
  auto& k = world->scene().CreateGameObject("K").AddComponent<Kinds>();
  const TypeInfo& t = k.type();
  // Arguments arrive as typed JSON from data, or as words from the console.
  t.FindMethod("Give")->invoke(&k, std::vector<Json>{Json(3)});
  // The word "4" must reach Give as the integer 4, just as the JSON number 3 does in the call
  // before.
  t.FindMethod("Give")->invoke(&k, std::vector<Json>{Json("4")});
  t.FindMethod("Scale")->invoke(&k, std::vector<Json>{Json("0.5")});
  t.FindMethod("Toggle")->invoke(&k, std::vector<Json>{Json("true")});
  t.FindMethod("Load")->invoke(&k, std::vector<Json>{Json("Map_3")});
  t.FindMethod("Pick")->invoke(&k, std::vector<Json>{Json(2)});
  t.FindMethod("Hurt")->invoke(&k, std::vector<Json>{Json("500"), Json("true")});
  EXPECT_THAT(k.calls, ::testing::ElementsAre("Give 3", "Give 4", "Scale 0.500000", "Toggle on",
                                              "Load Map_3", "Pick 2", "Hurt 500.000000 bite"));
  // A word that is no number, an empty argument list and a word that is no truth value each throw
  // DataError. The log was compared before these calls, so it does not show whether they left an
  // entry.
  EXPECT_THROW(t.FindMethod("Give")->invoke(&k, std::vector<Json>{Json("many")}), DataError);
  EXPECT_THROW(t.FindMethod("Give")->invoke(&k, std::vector<Json>{}), DataError);
  EXPECT_THROW(t.FindMethod("Toggle")->invoke(&k, std::vector<Json>{Json("maybe")}), DataError);
  // Bindable depends on the parameters: Give takes one, Hurt takes two, and a handler in data has
  // room for only one.
  EXPECT_TRUE(t.FindMethod("Give")->bindable());
  EXPECT_FALSE(t.FindMethod("Hurt")->bindable());
}

// One refused load: the scene's name, its text, and a piece that the error must contain. The
// fixture already names this type in its declaration of ExpectRefused, so the body of that
// function has to follow this definition.
struct Broken {
  const char* name;
  std::string text;
  const char* message;
};

void DataFiles::ExpectRefused(std::span<const Broken> cases) {
  // The count is taken once, before the first case. A table whose cases load a valid template that
  // stays in the store must have it loaded beforehand, or the comparison at the end fails although
  // every case was refused.
  const size_t templates = world->app.resources().templates().roots().size();
  for (const Broken& c : cases) {
    std::string message;
    EXPECT_FALSE(Load(c.name, c.text, &message)) << c.name;
    EXPECT_THAT(message, ::testing::HasSubstr(c.message)) << c.name;
    // Keeps messages readable whatever the input: one of the cases holds 10000 nested brackets,
    // and its error must not repeat them.
    EXPECT_LT(message.size(), 4000u) << c.name;
    // The JSON library starts its own error texts with "[json.exception.", so finding that here
    // means an error was passed on without being reworded.
    EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
  }
  EXPECT_EQ(world->app.resources().templates().roots().size(), templates);
}

// Loads a good scene first, then checks that each broken one names its file, its object path and
// its field, and that the good scene stays current. The loop is its own and does not count
// templates, since the Override case gets as far as loading the valid Prefabs/Crate.
TEST_F(DataFiles, BrokenFilesFailWithFileObjectAndField) {
  std::string error;
  ASSERT_TRUE(Load(
      "Good",
      R"({ "objects": [ { "name": "Keeper", "components": [ { "type": "Probe", "label": "keeper" } ] } ] })",
      &error))
      << error;
  // Drops what loading Keeper recorded, so that the check at the end sees only events caused by
  // the broken loads.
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
      {"HandlerTwoTargets",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "onClick": [ { "target": "@A", "targetTag": "Logic", "component": "Kinds", "method": "Fly" } ] } ] } ] })",
       "expected a bound operation"},
      {"HandlerEmptyTag",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "onClick": [ { "targetTag": "", "component": "Kinds", "method": "Give", "arg": 1 } ] } ] } ] })",
       "field \"Kinds.onClick[0].targetTag\": expected the tag of the target object"},
      {"Text",
       R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "notes": "Missing" } ] } ] })",
       "field \"Kinds.notes\": no text resource \"Missing\""},
  };
  for (const Broken& c : cases) {
    std::string message;
    EXPECT_FALSE(Load(c.name, c.text, &message)) << c.name;
    EXPECT_THAT(message, ::testing::HasSubstr(c.message)) << c.name;
    // The wording of the JSON library must not show through here either; its own error texts carry
    // this prefix.
    EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
  }
  // The two failures differ: "Absent" is a proper name without a file, while "../Good" is refused
  // as a name, whether or not a file could be found that way.
  EXPECT_FALSE(world->app.LoadSceneNow("Absent", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("no scene \"Absent\""));
  EXPECT_FALSE(world->app.LoadSceneNow("../Good", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("is not a scene name"));

  // The running scene is untouched and nothing of the broken ones woke up.
  EXPECT_EQ(world->scene().name(), "Good");
  EXPECT_NE(world->scene().Find("Keeper"), nullptr);
  EXPECT_TRUE(Events().empty());
}

// A reference only points at another template, while "template" places a copy of it, so a circle
// of references has an end. It works only if Ping can already be found in the store when Pong's
// reference back to it is resolved.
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
  // The same pointer must come back; a second Ping loaded from the same file would fail here.
  EXPECT_EQ(pong->GetComponent<Probe>()->other.get(), ping);
  EXPECT_EQ(ReferencePathOf(pong), "Prefabs/Pong");
}

// Placing needs the whole template, so a circle of placements could never be completed. The
// message must name the file in which the circle closes and the chain of templates that led there.
TEST_F(DataFiles, ATemplateThatPlacesItselfIsRefusedWithTheChain) {
  WriteFile(assets / "Resources/Prefabs/Box.json",
            R"({ "name": "Box", "children": [ { "name": "Lid", "children": [
                 { "template": "Prefabs/Box" } ] } ] })");
  WriteFile(assets / "Resources/Prefabs/A.json",
            R"({ "name": "A", "children": [ { "template": "Prefabs/B" } ] })");
  WriteFile(assets / "Resources/Prefabs/B.json",
            R"({ "name": "B", "children": [ { "template": "Prefabs/A" } ] })");
  // This template has no object of its own before it places itself, which is why its expected
  // message names a field but no object.
  WriteFile(assets / "Resources/Prefabs/Self.json", R"({ "template": "Prefabs/Self" })");
  // A variant (a template whose root is a placed one) that the placed one refers back to.
  WriteFile(assets / "Resources/Prefabs/Front.json", R"({ "template": "Prefabs/Back" })");
  WriteFile(
      assets / "Resources/Prefabs/Back.json",
      R"({ "name": "Back", "components": [ { "type": "Probe", "other": "Prefabs/Front" } ] })");
  // For A, the chain is A, then B, then A again, and the error is reported in B.json because that
  // is where A is asked for a second time. Front fails in another way: its root is to be the copy
  // of Back, so when Back refers to Front there is no object yet to point at.
  const Broken cases[] = {
      {"Box", SceneOf(R"({ "template": "Prefabs/Box" })"),
       "Box.json: object \"Box/Lid\", field \"template\": a template cannot hold a copy of "
       "itself: Prefabs/Box -> Prefabs/Box"},
      {"AB", SceneOf(R"({ "template": "Prefabs/A" })"),
       "B.json: object \"B\", field \"template\": a template cannot hold a copy of itself: "
       "Prefabs/A -> Prefabs/B -> Prefabs/A"},
      {"Self", SceneOf(R"({ "template": "Prefabs/Self" })"),
       "Self.json: field \"template\": a template cannot hold a copy of itself: Prefabs/Self -> "
       "Prefabs/Self"},
      {"Front", SceneOf(R"({ "template": "Prefabs/Front" })"),
       "\"Prefabs/Front\" is used before its first object exists: Prefabs/Front -> Prefabs/Back "
       "-> Prefabs/Front"},
  };
  ExpectRefused(cases);
}

// The counterpart of Front and Back: Holder has a root of its own before it places Part, so Part's
// reference back to Holder finds an object.
TEST_F(DataFiles, APlacedTemplateMayReferToTheOneThatPlacesIt) {
  WriteFile(assets / "Resources/Prefabs/Holder.json",
            R"({ "name": "Holder", "children": [ { "template": "Prefabs/Part" } ] })");
  WriteFile(
      assets / "Resources/Prefabs/Part.json",
      R"({ "name": "Part", "components": [ { "type": "Probe", "other": "Prefabs/Holder" } ] })");
  std::string error;
  GameObject* holder = world->app.resources().LoadTemplate("Prefabs/Holder", &error);
  ASSERT_NE(holder, nullptr) << error;
  GameObject* part = world->app.resources().LoadTemplate("Prefabs/Part", &error);
  ASSERT_NE(part, nullptr) << error;
  EXPECT_EQ(part->GetComponent<Probe>()->other.get(), holder);
  Transform* copy = holder->transform().Find("Part");
  ASSERT_NE(copy, nullptr);
  // The copy inside Holder must point at Holder as well, just like the stored Part checked above.
  EXPECT_EQ(copy->gameObject().GetComponent<Probe>()->other.get(), holder);
  // Only Holder and Part are in the store. The Crate and Broken files written by the fixture do
  // not count, as nothing has asked for them.
  EXPECT_EQ(world->app.resources().templates().roots().size(), 2u) << "each template loads once";
}

// A scene part shared by several scenes: its objects refer to "@Spot", which each scene holds.
constexpr const char* kCorePart = R"(// the shared core
  { "objects": [
    { "name": "Logic", "components": [ { "type": "Probe", "label": "core", "count": 3, "other": "@Spot",
                                         "peer": "@Rig/Lens:Probe" } ] },
    { "name": "Rig", "children": [ { "name": "Lens", "components": [ { "type": "Probe" } ] },
                                   { "template": "Prefabs/Crate", "name": "Box" } ] } ] })";

// The part's objects become roots of the scene at the position of the include, with no object
// around them. Its "@Spot" is found in the including scene, even though Spot stands after the
// include.
TEST_F(DataFiles, AnIncludedPartIsBuiltInPlaceWithItsOverridesAndReachesTheScenesObjects) {
  WriteFile(assets / "Resources/Parts/Core.json", kCorePart);
  std::string error;
  ASSERT_TRUE(Load("WithCore", SceneOf(R"({ "name": "Before" },
      { "include": "Parts/Core",
        "overrides": { "Logic:Probe": { "label": "mine" }, "Rig/Lens": { "active": false },
                       "Rig/Box/Lid:Probe": { "label": "open" } } },
      { "name": "Spot", "tag": "Spot" })"),
                   &error))
      << error;
  Scene& scene = world->scene();
  std::vector<std::string> roots;
  for (GameObject* root : scene.roots())
    roots.push_back(root->name());
  // Logic and Rig stand between Before and Spot, exactly where the include was written.
  EXPECT_THAT(roots, ::testing::ElementsAre("Before", "Logic", "Rig", "Spot"));
  const Probe* logic = scene.Find("Logic")->GetComponent<Probe>();
  // "Logic:Probe" picks a component and overrides its fields, while "Rig/Lens" without a colon
  // overrides keys of the object itself, such as "active".
  EXPECT_EQ(logic->label, "mine");
  EXPECT_EQ(logic->count, 3) << "what the overrides leave out keeps the part's value";
  EXPECT_EQ(logic->other.get(), scene.Find("Spot"));
  EXPECT_EQ(logic->peer.get(), scene.Find("Rig/Lens")->GetComponent<Probe>());
  EXPECT_FALSE(scene.Find("Rig/Lens")->activeSelf());
  // The override path runs through the part into a template placed there: Rig and Box come from
  // the part, Lid from Prefabs/Crate.
  EXPECT_EQ(scene.Find("Rig/Box/Lid")->GetComponent<Probe>()->label, "open");
  EXPECT_EQ(scene.Find("Rig/Box")->GetComponent<Probe>()->other.get(), scene.Find("Rig/Box/Lid"))
      << "a template placed in the part keeps its inner references";

  // A second scene with a spot of its own: the same part reaches that one.
  ASSERT_TRUE(Load("Other", SceneOf(R"({ "name": "Spot" }, { "include": "Parts/Core" })"), &error))
      << error;
  // Back to "core": the label "mine" belonged to the first scene's include and must not have
  // changed the part for later scenes.
  EXPECT_EQ(world->scene().Find("Logic")->GetComponent<Probe>()->label, "core");
  EXPECT_EQ(world->scene().Find("Logic")->GetComponent<Probe>()->other.get(),
            world->scene().Find("Spot"));
}

// Errors name the scene's file and put the part in brackets at the front of the object path, as in
// "[Parts/Core]/Logic", so both places can be found from one message.
TEST_F(DataFiles, BrokenIncludesFailWithTheSceneThePartAndThePlace) {
  WriteFile(assets / "Resources/Parts/Core.json", kCorePart);
  WriteFile(assets / "Resources/Parts/Nested.json",
            R"({ "objects": [ { "include": "Parts/Core" } ] })");
  WriteFile(assets / "Resources/Parts/One.json", R"({ "name": "One" })");
  WriteFile(
      assets / "Resources/Parts/Typo.json",
      R"({ "objects": [ { "name": "T", "components": [ { "type": "Probe", "cont": 1 } ] } ] })");
  // Supplies the object that Core refers to. Without it these cases would hold a second mistake,
  // and the message about "@Spot" could come in place of the expected one.
  const std::string spot = R"({ "name": "Spot" }, )";
  // The part places this template; loaded once, it stays in the store whatever the scene.
  ASSERT_NE(world->app.resources().LoadTemplate("Prefabs/Crate"), nullptr);
  // NoPart and NoPartFile are the same scene, because a Broken holds one piece of text and the
  // message has two to check. InATemplate shows that an include is known only in the scene's top
  // list; its object has no name and is reported as "GameObject".
  const Broken cases[] = {
      {"NoPart", SceneOf(R"({ "include": "Parts/Gone" })"), "NoPart.json: field \"include\": "},
      {"NoPartFile", SceneOf(R"({ "include": "Parts/Gone" })"), "Parts/Gone.json: does not exist"},
      {"NotAPath", SceneOf(R"({ "include": "../Core" })"),
       "field \"include\": expected the resource path of a scene part"},
      {"NotText", SceneOf(R"({ "include": 7 })"), "field \"include\": expected the resource path"},
      {"ExtraKey", SceneOf(R"({ "include": "Parts/Core", "name": "X" })"), "unknown key \"name\""},
      {"OneObject", SceneOf(R"({ "include": "Parts/One" })"),
       "the scene part \"Parts/One\" must be {\"objects\": [...]}"},
      {"Nested", SceneOf(R"({ "include": "Parts/Nested" })"),
       "object \"[Parts/Nested]\": a scene part cannot include another (\"Parts/Core\")"},
      {"LacksSpot", SceneOf(R"({ "include": "Parts/Core" })"),
       "LacksSpot.json: object \"[Parts/Core]/Logic\", field \"Probe.other\": reference \"@Spot\": "
       "no object \"Spot\" in the scene"},
      {"TypoInPart", SceneOf(R"({ "include": "Parts/Typo" })"),
       "TypoInPart.json: object \"[Parts/Typo]/T\", field \"Probe.cont\": Probe has no field"},
      {"NoSuchTarget",
       SceneOf(spot +
               R"({ "include": "Parts/Core", "overrides": { "Rig/Nope": { "active": false } } })"),
       "field \"overrides[\"Rig/Nope\"]\": the scene part \"Parts/Core\" has no object "
       "\"Rig/Nope\""},
      {"NoRootName",
       SceneOf(spot + R"({ "include": "Parts/Core", "overrides": { ":Probe": { "count": 1 } } })"),
       "the scene part \"Parts/Core\" has no object \"\""},
      {"BadOverride",
       SceneOf(spot +
               R"({ "include": "Parts/Core", "overrides": { "Logic:Probe": { "count": "x" } } })"),
       "object \"[Parts/Core]\", field \"overrides[\"Logic:Probe\"].count\": expected a "
       "whole number"},
      {"InATemplate", SceneOf(R"({ "name": "A", "children": [ { "include": "Parts/Core" } ] })"),
       "object \"A/GameObject\", field \"include\": unknown key \"include\""},
  };
  ExpectRefused(cases);
}

// Sorting is by number, so Map_2 comes before Map_10, which plain text order would reverse. Left
// out are a leading zero (01), no digits, letters, a minus sign, a number of 19 digits, another
// extension and a prefix in lower case.
TEST(NumberedSceneNames, ListTheSeriesInTheOrderOfItsNumbers) {
  const std::filesystem::path dir = FreshDir("scenes");
  for (const char* file : {"Map_10.json", "Map_2.json", "Map_0.json", "Map_01.json", "Map_.json",
                           "Map_x.json", "Map_3.txt", "Map_-1.json", "MainMenu.json", "Map_4a.json",
                           "Map_1234567890123456789.json", "map_6.json"})
    WriteFile(dir / file, "{}");
  // A folder with a fitting name must not be listed, since it cannot be loaded as a scene.
  std::filesystem::create_directories(dir / "Map_5.json");
  EXPECT_THAT(NumberedSceneNames(dir, "Map_"), ::testing::ElementsAre("Map_0", "Map_2", "Map_10"));
  // A folder that does not exist gives an empty list instead of an exception.
  EXPECT_TRUE(NumberedSceneNames(dir / "missing", "Map_").empty());
}

TEST_F(DataFiles, DeepNestingIsRefusedAtItsLimit) {
  // The depths, columns and chains below are worked out from these two limits. If either changes,
  // the test stops here instead of failing later with puzzling numbers.
  ASSERT_EQ(kMaxObjectDepth, 250);
  ASSERT_EQ(kMaxValueDepth, 1000);
  std::string error;
  // Exactly at the limit: 249 wrappers and the leaf make 250 levels. The first refused case has
  // one more.
  ASSERT_TRUE(Load("Deepest", SceneOf(Nested(250)), &error)) << error;
  EXPECT_NE(world->scene().Find("N/N/N/N/N/N/N/N/N/N"), nullptr);

  // Tall and Tower have the same 200 levels, but only Tall is loaded ahead. Placed under 59
  // wrappers, both would reach 259 levels; Tall is refused when it is about to be copied, Tower
  // while its own file is being loaded.
  WriteFile(assets / "Resources/Prefabs/Tall.json", Nested(200, R"({ "name": "Top" })"));
  WriteFile(assets / "Resources/Prefabs/Tower.json", Nested(200, R"({ "name": "Top" })"));
  ASSERT_NE(world->app.resources().LoadTemplate("Prefabs/Tall", &error), nullptr) << error;
  // V0 places V1, V1 places V2 and so on up to V20, which is an ordinary object. The chain has an
  // end and no circle, so only the limit of 16 on nested loads can refuse it.
  for (int i = 0; i < 20; ++i)
    WriteFile(assets / ("Resources/Prefabs/V" + std::to_string(i) + ".json"),
              R"({ "template": "Prefabs/V)" + std::to_string(i + 1) + R"(" })");
  WriteFile(assets / "Resources/Prefabs/V20.json", R"({ "name": "End" })");
  // Five brackets and braces are open before the value of "count" starts. With 10000 more, the
  // parser's limit of 1000 is passed; with 900 it is not, so the second text gets through to the
  // field and is refused there as no whole number.
  const std::string deepCount = std::string(10000, '[') + std::string(10000, ']');
  const std::string wrongCount = std::string(900, '[') + std::string(900, ']');
  auto counted = [](const std::string& count) {
    return SceneOf(R"({ "name": "A", "components": [ { "type": "Probe", "count": )" + count +
                   " } ] }");
  };
  // The columns can be checked by hand. In DeepValue the value starts at column 75 at depth 5, so
  // its 996th bracket is the 1001st level, at column 1070. In Thousands, 15 characters and then
  // 499 levels of 29 characters reach depth 1000, and the next brace stands at column 14487.
  const Broken cases[] = {
      {"TooDeep", SceneOf(Nested(251)),
       "TooDeep.json: object \"N/N/N/.../N/N/N/N\": objects nest more than 250 levels deep"},
      {"Thousands", SceneOf(Nested(3000)),
       "Thousands.json: line 1, column 14487: arrays and objects nest more than 1000 levels deep"},
      {"DeepValue", counted(deepCount),
       "DeepValue.json: line 1, column 1070: arrays and objects nest more than 1000 levels deep"},
      {"WrongValue", counted(wrongCount),
       "field \"Probe.count\": expected a whole number, got [[[[[[[[[...]]]]]]]]]"},
      {"PlacedDeep", SceneOf(Nested(60, R"({ "template": "Prefabs/Tall" })")),
       "field \"template\": a copy of \"Prefabs/Tall\" here would nest objects more than 250 "
       "levels deep"},
      {"LoadedDeep", SceneOf(Nested(60, R"({ "template": "Prefabs/Tower" })")),
       "Tower.json: object \"N/N/N/.../N/N/N/N\": objects nest more than 250 levels deep"},
      {"Variants", SceneOf(R"({ "template": "Prefabs/V0" })"),
       "templates load inside each other more than 16 deep: Prefabs/V0 -> Prefabs/V1 -> "},
  };
  ExpectRefused(cases);
}

// Error messages quote values through ShortJson, so it has to cope with values that are very deep,
// very long or hard to cut.
TEST(ShortJson, StaysShortAndValidForAnyValue) {
  Json deep = Json::array();
  // Builds the value from the inside out and moves each level into the next. Copying instead would
  // repeat everything built so far in each of the 100000 rounds.
  for (int i = 0; i < 100000; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  EXPECT_EQ(ShortJson(deep), "[[[[[[[[[...]]]]]]]]]");
  const Json wide(std::vector<int>(1000000, 7));
  // Each round adds one character of two bytes. A cut at a fixed number of bytes could split such
  // a character in half.
  std::string accents;
  for (int i = 0; i < 100; ++i)
    accents += "\xC3\xA9";
  // Three ways to be too long: a list of a million items, one long string, and an object whose
  // single key has 5000 letters.
  const Json values[] = {wide, Json(accents), Json{{std::string(5000, 'k'), 1}}};
  for (const Json& v : values) {
    const std::string s = ShortJson(v);
    EXPECT_LE(s.size(), 60u) << s;
    EXPECT_EQ(s.substr(s.size() - 3), "...") << s;
    // The library's dump throws on text that is not valid UTF-8, so this catches a cut in the
    // middle of a character.
    EXPECT_NO_THROW((void)Json(s).dump()) << "a message stays valid UTF-8";
  }
  // A value that fits is given whole, without spaces or dots.
  EXPECT_EQ(ShortJson(Json::parse(R"({"a": [1, 2.5, "x", null, {}]})")),
            R"({"a":[1,2.5,"x",null,{}]})");
}

TEST_F(DataFiles, NumbersBeyondTheirTypeAndErrorsOfTheJsonLibraryFailWithThePlace) {
  // `value` goes in without quotes, so that numbers reach the parser exactly as written. With a
  // field name of five letters the value starts at column 75, the column that the Huge case
  // expects.
  auto probe = [](const std::string& field, const std::string& value) {
    return SceneOf(R"({ "name": "A", "components": [ { "type": "Probe", ")" + field +
                   "\": " + value + " } ] }");
  };
  // The cases fail at different stages. 1e400 is too large even for a double, so the parser
  // refuses it by line and column; 1e39 fits a double but not a float, whose largest value is
  // about 3.4e38, so the field refuses it. 2147483648 is one more than a 32-bit integer holds. The
  // layer 4294967301 is 2^32 + 5 and would pass as layer 5 if it were cut to 32 bits before the
  // range check.
  const Broken cases[] = {
      {"Huge", probe("speed", "1e400"),
       "Huge.json: line 1, column 75: number overflow parsing '1e400'"},
      {"FloatRange", probe("speed", "1e39"),
       "object \"A\", field \"Probe.speed\": value 1e+39 is too large for a float"},
      {"IntRange", probe("count", "2147483648"),
       "field \"Probe.count\": value 2147483648 does not fit a 32-bit integer"},
      {"Unsigned", probe("count", "18446744073709551615"),
       "field \"Probe.count\": value 18446744073709551615 does not fit a 32-bit integer"},
      {"Fraction", probe("count", "2.5"),
       "field \"Probe.count\": expected a whole number, got 2.5"},
      {"LayerRange", SceneOf(R"({ "name": "A", "layer": 4294967301 })"),
       "field \"layer\": expected a layer number from 0 to 31 or a layer name, got 4294967301"},
      {"VectorRange", SceneOf(R"({ "name": "A", "transform": { "position": [0, -1e39, 0] } })"),
       "field \"transform.position\": expected a 3-vector [x, y, z], got [0,-1e+39,0]"},
      {"Careless",
       SceneOf(R"({ "name": "A", "components": [ { "type": "Careless", "fussy": { "y": 1 } } ] })"),
       "Careless.json: object \"A\", field \"Careless.fussy\": key 'x' not found"},
  };
  ExpectRefused(cases);
}

// Names and numbers are both taken, but only those in the enumeration's table. Fields that hold a
// combination of bits are checked against the named bits instead.
TEST_F(DataFiles, EnumerationsTakeOnlyTheirOwnValues) {
  auto& k = world->scene().CreateGameObject("K").AddComponent<Kinds>();
  const FieldInfo& mode = *k.type().FindField("mode");
  // What the console's `set` does.
  auto set = [&](const Json& value) {
    // Every call gets a new context, so nothing from a refused value carries over to the next one.
    LoadContext ctx("(console)", world->app.types(), &world->app.resources());
    mode.Write(static_cast<Component*>(&k), value, ctx);
    return k.mode;
  };
  EXPECT_EQ(set("Build"), Mode::Build);
  EXPECT_EQ(set(2), Mode::Waiting);
  // A number with a fraction part of zero counts as whole, so 0.0 is Play, while 1.5 is among the
  // refused values below.
  EXPECT_EQ(set(0.0), Mode::Play);
  // These lie just outside the table, do not fit a 32-bit integer, are not whole, differ from a
  // name only in case, or are of another kind. `true` must not pass as 1, nor null as 0.
  for (const Json& bad : {Json(3), Json(-1), Json(2147483648u), Json(1.5), Json(1e10),
                          Json("build"), Json(true), Json(nullptr)}) {
    try {
      set(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const DataError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("expected one of Play (0), Build (1), Waiting "
                                                 "(2), got " +
                                                 ShortJson(bad)));
    }
    // The last value taken was 0.0, so the field must still be Play after each refusal.
    EXPECT_EQ(k.mode, Mode::Play) << "a refused value leaves the field as it was";
  }

  auto one = [](const std::string& component) {
    return SceneOf(R"({ "name": "A", "components": [ )" + component + " ] }");
  };
  std::string error;
  // 126 is 2 + 4 + 8 + 16 + 32 + 64, the sum that equals FreezeAll.
  ASSERT_TRUE(Load("Bits", one(R"({ "type": "Rigidbody", "constraints": 126 })"), &error)) << error;
  EXPECT_EQ(world->scene().Find("A")->GetComponent<Rigidbody>()->constraints, FreezeAll);
  ASSERT_TRUE(
      Load("Names", one(R"({ "type": "Rigidbody", "constraints": "FreezeRotation" })"), &error))
      << error;
  // Mesh 6 is one past Quad (5), the last shape. The constraint 113 is 64 + 32 + 16 + 1, and the 1
  // belongs to no named constraint, since the lowest one is 2; a single stray bit is enough to
  // refuse the whole sum.
  const Broken cases[] = {
      {"Mesh", one(R"({ "type": "MeshRenderer", "mesh": 6 })"),
       "field \"MeshRenderer.mesh\": expected one of Cube (0), Sphere (1), Cylinder (2), Capsule "
       "(3), Plane (4), Quad (5), got 6"},
      {"MeshBelow", one(R"({ "type": "MeshRenderer", "mesh": -1 })"), "got -1"},
      {"MeshBeyond", one(R"({ "type": "MeshRenderer", "mesh": 2147483648 })"), "got 2147483648"},
      {"Light", one(R"({ "type": "Light", "lightType": 99 })"),
       "field \"Light.lightType\": expected one of Directional (0), Point (1), Ambient (2), got "
       "99"},
      {"Alignment", one(R"({ "type": "Text", "alignment": -5 })"),
       "field \"Text.alignment\": expected one of UpperLeft (0)"},
      {"StrayBit", one(R"({ "type": "Rigidbody", "constraints": 113 })"),
       "field \"Rigidbody.constraints\": expected a combination (a sum) of None (0), "
       "FreezePositionX (2)"},
  };
  ExpectRefused(cases);

  // The last guard: a value forced in by a cast draws nothing instead of reading past the table.
  const auto none = static_cast<PrimitiveType>(6);
  // The result is a real mesh without vertices, not a null pointer, so a caller can use it without
  // a check of its own.
  EXPECT_TRUE(Mesh::Primitive(none)->vertices.empty());
  EXPECT_STREQ(Mesh::PrimitiveName(none), "(no shape)");
}

// At this speed one step covers millions of turns, so the count must come from arithmetic on the
// angle and not from noticing single passes.
TEST_F(DataFiles, AFastSpinnerCountsItsTurnsInOneStep) {
  std::string error;
  ASSERT_TRUE(Load(
      "Spin", SceneOf(R"({ "name": "Fast", "components": [ { "type": "Spinner", "speed": 1e12 } ] },
      { "name": "Slow", "components": [ { "type": "Spinner", "speed": 36000 } ] })"),
      &error))
      << error;
  world->Frames(3);
  // The degrees turned in one step, worked out in float because `speed` is a float. Each full 360
  // of them is one turn.
  const float step = 1e12f * static_cast<float>(World::kFrame);
  const int fast = world->scene().Find("Fast")->GetComponent<Spinner>()->turns;
  // The tolerance of 4 leaves room for one turn of rounding in each of the four steps.
  EXPECT_NEAR(fast, 4.0 * step / 360, 4) << "four steps: the routine's first runs at its start";
  // 36000 degrees per second are 100 turns per second. Eight turns in four steps are two per step,
  // which fits a frame of about 0.02 seconds.
  EXPECT_NEAR(world->scene().Find("Slow")->GetComponent<Spinner>()->turns, 8, 1);
}

// Opening a pipe for reading waits until something writes to it, so a loader that simply opened
// these paths would hang. The kind of file has to be checked first, for scenes, templates and text
// resources alike.
TEST_F(DataFiles, DataFilesThatAreNoRegularFilesAreRefusedWithThePath) {
  namespace fs = std::filesystem;
  const fs::path scenes = assets / "scenes";
  fs::create_directories(scenes);
  // The target is relative to the folder of the link, so the link points at itself and can never
  // be followed to a file.
  fs::create_symlink("Loop.json", scenes / "Loop.json");
  fs::create_directories(scenes / "Folder.json");
  ASSERT_EQ(::mkfifo((scenes / "Pipe.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((assets / "Resources/Prefabs/PipeBox.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((assets / "Resources/PipeNotes.txt").c_str(), 0600), 0);
  fs::create_directories(assets / "Resources/Prefabs/FolderBox.json");
  WriteFile(scenes / "PlacesPipe.json", SceneOf(R"({ "template": "Prefabs/PipeBox" })"));
  WriteFile(scenes / "PlacesFolder.json", SceneOf(R"({ "template": "Prefabs/FolderBox" })"));
  WriteFile(
      scenes / "ReadsPipe.json",
      SceneOf(R"({ "name": "A", "components": [ { "type": "Kinds", "notes": "PipeNotes" } ] })"));
  // Sparse: it takes no room on the disk, and is refused before a byte of it is read.
  WriteFile(scenes / "Huge.json", SceneOf("{}"));
  // One byte over the limit, the smallest size that must be refused.
  fs::resize_file(scenes / "Huge.json", kMaxDataFileBytes + 1);
  // The first four expect the full path at the start, as the scene file itself is at fault. The
  // scenes that place something are proper files, and their message names the template's file
  // instead; for a text resource it names the field and the resource.
  const std::pair<const char*, std::string> cases[] = {
      {"Loop", (scenes / "Loop.json").string() + ": is a loop of links"},
      {"Huge", (scenes / "Huge.json").string() + ": is " + std::to_string(kMaxDataFileBytes + 1) +
                   " bytes, more than the " + std::to_string(kMaxDataFileBytes) + " it may hold"},
      {"Folder", (scenes / "Folder.json").string() + ": is a folder, not a file"},
      {"Pipe", (scenes / "Pipe.json").string() + ": is a pipe, not a file"},
      {"PlacesPipe", "PipeBox.json: is a pipe, not a file"},
      {"PlacesFolder", "FolderBox.json: is a folder, not a file"},
      {"ReadsPipe", "field \"Kinds.notes\": no text resource \"PipeNotes\""},
  };
  // Calls LoadSceneNow directly because the files are already in place. The fixture's Load would
  // first try to write to the path, which is a folder, a pipe or a loop in some of these cases.
  for (const auto& [name, message] : cases) {
    std::string error;
    EXPECT_FALSE(world->app.LoadSceneNow(name, &error)) << name;
    EXPECT_THAT(error, ::testing::HasSubstr(message)) << name;
  }
  // Below the level of scenes the same problem comes in two forms: ParseDataFile throws it, while
  // DataFileProblem returns it as text.
  EXPECT_THROW(ParseDataFile(scenes / "Loop.json"), DataError);
  EXPECT_THAT(DataFileProblem(assets / "Nowhere.json"), ::testing::HasSubstr("does not exist"));
}

}  // namespace
}  // namespace nf::test
