#include "TestSupport.h"

#include "platform/scene/DataFile.h"

namespace nf::test {
namespace {

using ::testing::ElementsAre;

TEST(Lifecycle, SceneWakesEveryObjectBeforeAnyStartThenRunsHooksInCreationOrder) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "scenes/Order.json", R"({ "objects": [
    { "name": "A", "components": [ { "type": "Probe", "label": "A1" }, { "type": "Probe", "label": "A2" } ],
      "children": [ { "name": "Child", "components": [ { "type": "Probe", "label": "C" } ] } ] },
    { "name": "B", "components": [ { "type": "Probe", "label": "B" } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Order", &error)) << error;
  EXPECT_THAT(Events(), ElementsAre("A1.Awake", "A1.OnEnable", "A2.Awake", "A2.OnEnable", "C.Awake",
                                    "C.OnEnable", "B.Awake", "B.OnEnable", "A1.Start(count=0)",
                                    "A2.Start(count=0)", "C.Start(count=0)", "B.Start(count=0)"));
  Events().clear();
  w.Frames(1);
  EXPECT_THAT(Events(),
              ElementsAre("A1.Update", "A2.Update", "C.Update", "B.Update", "A1.LateUpdate",
                          "A2.LateUpdate", "C.LateUpdate", "B.LateUpdate"));
}

TEST(Lifecycle, InactiveObjectsWakeWhenShownAndStartOnlyOnce) {
  World w;
  GameObject& parent = w.scene().CreateGameObject("Parent");
  parent.SetActive(false);
  w.MakeProbe("P", &parent.transform());
  EXPECT_TRUE(Events().empty());

  parent.SetActive(true);
  EXPECT_THAT(Events(), ElementsAre("P.Awake", "P.OnEnable"));
  w.Frames(1);
  parent.SetActive(false);
  parent.SetActive(true);
  w.Frames(1);
  EXPECT_THAT(Events(),
              ElementsAre("P.Awake", "P.OnEnable", "P.Start(count=0)", "P.Update", "P.LateUpdate",
                          "P.OnDisable", "P.OnEnable", "P.Update", "P.LateUpdate"));
}

TEST(Lifecycle, ComponentCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
  struct Maker : Behaviour {
    bool made = false;
    void Update() override {
      if (made) return;
      made = true;
      GameObject& o = scene().CreateGameObject("Late");
      o.AddComponent<Probe>().label = "Late";
    }
  };
  World w;
  w.scene().CreateGameObject("Maker").AddComponent<Maker>();
  w.Frames(1);
  // Awake ran inside AddComponent, before the label was set.
  EXPECT_THAT(Events(), ElementsAre(".Awake", ".OnEnable"));
  Events().clear();
  w.Frames(1);
  EXPECT_THAT(Events(), ElementsAre("Late.Start(count=0)", "Late.Update", "Late.LateUpdate"));
}

TEST(Removal, IsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
  World w;
  Probe& parent = w.MakeProbe("Parent");
  Probe& child = w.MakeProbe("Child", &parent.transform());
  parent.gameObject().SetTag("Thing");
  Ref<GameObject> parentRef(parent.gameObject());
  Ref<Probe> childRef(child);
  w.Frames(1);
  Events().clear();

  w.scene().Destroy(parent.gameObject());
  // Still answers for the rest of the frame, but searches skip it.
  EXPECT_TRUE(parentRef);
  EXPECT_TRUE(childRef);
  EXPECT_TRUE(childRef->gameObject().isRemoved());
  EXPECT_EQ(w.scene().FindWithTag("Thing"), nullptr);
  EXPECT_EQ(w.scene().Find("Parent"), nullptr);

  w.Frames(1);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(w.scene().objectCount(), 0u);
  EXPECT_THAT(Events(), ElementsAre("Parent.Update", "Child.Update", "Parent.LateUpdate",
                                    "Child.LateUpdate", "Parent.OnDisable", "Parent.OnDestroy",
                                    "Child.OnDisable", "Child.OnDestroy"));
}

TEST(Removal, DelayedRemovalHappensAfterItsGameTimeAndTheEarliestRequestWins) {
  World w;
  Ref<GameObject> a(w.scene().CreateGameObject("A"));
  Ref<GameObject> b(w.scene().CreateGameObject("B"));
  w.scene().Destroy(*a, 0.1f);
  w.scene().Destroy(*b, 0.1f);
  w.scene().Destroy(*b, 0.5f);   // later request: no effect
  w.scene().Destroy(*a, 0.04f);  // earlier request: wins
  w.Frames(1);                   // t = 0.02
  EXPECT_TRUE(a);
  w.Frames(1);  // t = 0.04
  EXPECT_FALSE(a);
  w.Frames(3);  // t = 0.10
  EXPECT_FALSE(b);
}

TEST(Removal, DelayedRemovalWaitsWhileTheGameIsPaused) {
  World w;
  Ref<GameObject> a(w.scene().CreateGameObject("A"));
  w.scene().Destroy(*a, 0.05f);
  w.app.time().SetTimeScale(0);
  w.Frames(100);
  EXPECT_TRUE(a);
  w.app.time().SetTimeScale(1);
  w.Frames(3);
  EXPECT_FALSE(a);
}

TEST(Instantiate, CopyPointsIntoItselfAndTakesFieldsBeforeStart) {
  World w;
  Scene& store = w.app.resources().templates();
  GameObject& outside = w.scene().CreateGameObject("Outside");

  // A prototype: root Probe refers to its child and to the child's Probe, and to an outsider.
  GameObject& root = store.NewUnbuilt("Zombie", nullptr);
  auto& rootProbe = static_cast<Probe&>(store.AddUnbuilt(root, TypeOf<Probe>()));
  GameObject& arm = store.NewUnbuilt("Arm", &root.transform());
  auto& armProbe = static_cast<Probe&>(store.AddUnbuilt(arm, TypeOf<Probe>()));
  rootProbe.label = "Root";
  armProbe.label = "Arm";
  rootProbe.other = &arm;
  rootProbe.peer = &armProbe;
  armProbe.other = &outside;
  root.SetTag("Enemy");
  store.FinishBuilding(root);
  EXPECT_TRUE(Events().empty()) << "prototypes never wake";

  GameObject& copy = w.scene().Instantiate(root, Vec3(3, 0, 4), QuatFromEuler({0, 90, 0}));
  auto* copyProbe = copy.GetComponent<Probe>();
  copyProbe->count = 5;  // the caller's value, before Start
  EXPECT_THAT(Events(), ElementsAre("Root.Awake", "Root.OnEnable", "Arm.Awake", "Arm.OnEnable"));

  Transform* copyArm = copy.transform().GetChild(0);
  ASSERT_NE(copyArm, nullptr);
  EXPECT_EQ(copyProbe->other.get(), &copyArm->gameObject());
  EXPECT_EQ(copyProbe->peer.get(), copyArm->gameObject().GetComponent<Probe>());
  EXPECT_EQ(copyArm->gameObject().GetComponent<Probe>()->other.get(), &outside);
  EXPECT_EQ(copy.tag(), "Enemy");
  EXPECT_EQ(copy.name(), "Zombie");
  EXPECT_NEAR(copy.transform().position().x, 3, 1e-6);
  EXPECT_NEAR(copy.transform().eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(rootProbe.other.get(), &arm) << "the prototype keeps its own references";

  w.Frames(1);
  EXPECT_EQ(Events()[4], "Root.Start(count=5)");
}

TEST(Instantiate, UnderAParentKeepsTheLocalPose) {
  World w;
  GameObject& parent = w.scene().CreateGameObject("Panel");
  parent.transform().SetLocalPosition({10, 0, 0});
  GameObject& original = w.scene().CreateGameObject("Label");
  original.transform().SetLocalPosition({1, 2, 3});
  GameObject& copy = w.scene().Instantiate(original, &parent.transform());
  EXPECT_EQ(copy.transform().parent(), &parent.transform());
  EXPECT_EQ(copy.transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(copy.transform().position(), Vec3(11, 2, 3));
  EXPECT_EQ(parent.transform().GetChild(0), &copy.transform());
}

TEST(Tags, SearchesGiveActiveLiveObjectsInCreationOrder) {
  World w;
  Scene& s = w.scene();
  std::vector<GameObject*> made;
  for (int i = 0; i < 6; ++i) {
    GameObject& o = s.CreateGameObject("O" + std::to_string(i));
    o.SetTag(i % 2 ? "Enemy" : "Other");
    made.push_back(&o);
  }
  made[0]->SetTag("Enemy");  // the oldest object, re-tagged, goes back to its place
  made[3]->SetActive(false);
  s.Destroy(*made[5]);
  EXPECT_THAT(s.FindGameObjectsWithTag("Enemy"), ElementsAre(made[0], made[1]));
  EXPECT_EQ(s.FindWithTag("Enemy"), made[0]);
  EXPECT_EQ(s.FindWithTag("Nobody"), nullptr);
  EXPECT_TRUE(made[1]->CompareTag("Enemy"));
  made[3]->SetActive(true);
  EXPECT_THAT(s.FindGameObjectsWithTag("Enemy"), ElementsAre(made[0], made[1], made[3]));
}

TEST(Components, SearchThisObjectThenChildrenOrParents) {
  World w;
  Probe& top = w.MakeProbe("Top");
  GameObject& middle = w.scene().CreateGameObject("Middle", &top.transform());
  Probe& bottom = w.MakeProbe("Bottom", &middle.transform());
  EXPECT_EQ(middle.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(middle.GetComponentInChildren<Probe>(), &bottom);
  EXPECT_EQ(middle.GetComponentInParent<Probe>(), &top);
  bottom.gameObject().SetActive(false);
  EXPECT_EQ(middle.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(middle.GetComponentInChildren<Probe>(true), &bottom);
  EXPECT_EQ(w.scene().Find("Top/Middle/Bottom"), &bottom.gameObject());
}

TEST(Transforms, ReparentingKeepsTheWorldPoseAndEulerAnglesRoundTrip) {
  World w;
  GameObject& a = w.scene().CreateGameObject("A");
  a.transform().SetLocalPosition({5, 0, 0});
  a.transform().SetLocalEulerAngles({0, 90, 0});
  GameObject& b = w.scene().CreateGameObject("B");
  b.transform().SetPosition({5, 0, 1});
  b.transform().SetParent(&a.transform());
  EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(5, 0, 1)), 0, 1e-5);
  // Turning +90 about y takes forward (+z) to +x.
  EXPECT_NEAR(glm::distance(a.transform().forward(), Vec3(1, 0, 0)), 0, 1e-6);
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(300, 45, 5), Vec3(0, 270, 0), Vec3(80, 0, 350)}) {
    const Quat q = QuatFromEuler(e);
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1, 1e-5) << e.x << " " << e.y << " " << e.z;
  }
  EXPECT_NEAR(glm::distance(LookRotation({1, 0, 0}) * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0, 1e-6);
}

}  // namespace
}  // namespace nf::test

namespace nf::test {
namespace {

class SceneChanger : public Behaviour {
 public:
  std::string next;
  void Update() override {
    if (!next.empty()) app().LoadScene(std::exchange(next, {}));
  }
};

TEST(SceneLoads, HappenAtTheEndOfTheFrameAndKeepTheTimeScale) {
  auto assets = FreshDir("assets");
  WriteFile(
      assets / "scenes/First.json",
      R"({ "objects": [ { "name": "Old", "components": [ { "type": "Probe", "label": "old" } ] } ] })");
  WriteFile(
      assets / "scenes/Second.json",
      R"({ "objects": [ { "name": "New", "components": [ { "type": "Probe", "label": "new" } ] } ] })");
  World w(assets);
  ASSERT_TRUE(w.app.LoadSceneNow("First"));
  auto& changer = w.scene().CreateGameObject("Changer").AddComponent<SceneChanger>();
  changer.next = "Second";
  w.app.time().SetTimeScale(0.5f);
  Events().clear();
  w.Frames(1);
  EXPECT_EQ(w.scene().name(), "Second");
  EXPECT_EQ(w.scene().Find("Old"), nullptr);
  EXPECT_EQ(w.app.time().timeScale(), 0.5f);
  // The old scene finishes its frame; its removal runs before the new scene wakes.
  EXPECT_THAT(Events(),
              ElementsAre("old.Update", "old.LateUpdate", "old.OnDisable", "old.OnDestroy",
                          "new.Awake", "new.OnEnable", "new.Start(count=0)"));

  // A scene that cannot be loaded leaves the running one in place and says why in the log.
  w.scene().CreateGameObject("Changer").AddComponent<SceneChanger>().next = "Nowhere";
  w.Frames(1);
  EXPECT_EQ(w.scene().name(), "Second");
  ASSERT_FALSE(w.app.log().lines().empty());
  EXPECT_THAT(w.app.log().lines().back().text,
              ::testing::HasSubstr("cannot load scene \"Nowhere\""));
}

TEST(ResourcesTest, TextsAreCachedAndPathsStayInsideTheStore) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "Resources/Data/Buildings.txt", "Name\tFile\tCost\tSize\nMine\tMine\t10\t0.5");
  World w(assets);
  TextAsset a = w.app.resources().LoadText("Data/Buildings");
  ASSERT_TRUE(a);
  EXPECT_EQ(&a.text(), &w.app.resources().LoadText("Data/Buildings").text());
  EXPECT_EQ(a.path(), "Data/Buildings");
  EXPECT_FALSE(w.app.resources().LoadText("Data/Missing"));
  for (const char* bad : {"../secret", "/etc/passwd", "Data/../../x", "Data\\x", "", "Data/"})
    EXPECT_FALSE(Resources::IsSafePath(bad)) << bad;
  std::string error;
  EXPECT_EQ(w.app.resources().LoadTemplate("../scenes/First", &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("not a valid resource path"));
}

}  // namespace
}  // namespace nf::test
