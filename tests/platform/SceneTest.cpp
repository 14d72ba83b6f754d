/*
 * Pins down how a scene runs: the order of the lifecycle hooks, deferred removal, copying of
 * prototypes, searches, transforms, services, scene changes and resource paths. Probe components
 * write each hook to the shared Events() list, and most lifecycle tests build a World, advance it
 * by frames of 0.02 s and compare the whole list. Because the list is ordered, it shows both which
 * hooks ran and when. Tests that look at a later stretch clear it first.
 */
#include "TestSupport.h"

#include "platform/physics/Physics.h"
#include "platform/reflect/LoadContext.h"
#include "platform/scene/DataFile.h"

#include <glm/gtc/matrix_transform.hpp>

#include <functional>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

// Creation order runs depth first: A, its child, then B. OnEnable follows each component's own
// Awake directly, while Start waits until everything is awake. The starts are already in the list
// when LoadSceneNow returns, before any frame has run.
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

// Under a hidden parent not even Awake runs. Hiding and showing again later brings only OnDisable
// and OnEnable, because Awake and Start are spent after the first time.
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
  // Creates one object from inside an Update, while the scene is going through its behaviours; the
  // flag keeps later frames from making more.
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

// In its Update of one frame, switches things on, in the order given.
class Switcher : public Behaviour {
 public:
  int64_t atFrame = 0;
  // Run one after another within a single Update, so their order is also the order in which the
  // objects wake.
  std::vector<std::function<void()>> switches;
  void Update() override {
    if (time().frameCount() != atFrame) return;
    Events().push_back("switch");
    for (const auto& on : switches)
      on();
  }
};

TEST(Lifecycle, WhatAnEarlierUpdateSwitchesOnStartsNextFrameBeforeItsFirstUpdate) {
  World w;
  Scene& s = w.scene();
  // Parts added to an unbuilt object do not wake until FinishBuilding, which leaves time to label
  // the probe and switch it off. AddComponent would have woken it unlabelled and enabled.
  GameObject& switcherObject = s.NewUnbuilt("Switcher", nullptr);
  auto& switcher = static_cast<Switcher&>(s.AddUnbuilt(switcherObject, TypeOf<Switcher>()));
  // A switched-off behaviour on the switcher's own object, listed after it.
  auto& same = static_cast<Probe&>(s.AddUnbuilt(switcherObject, TypeOf<Probe>()));
  same.label = "Same";
  same.SetEnabled(false);
  s.FinishBuilding(switcherObject);
  GameObject& hidden = s.CreateGameObject("Hidden");
  // Hidden before the probe is added, so that its Awake is held back until the object is shown, by
  // which time the label is set.
  hidden.SetActive(false);
  hidden.AddComponent<Probe>().label = "Hidden";
  GameObject& parent = s.CreateGameObject("Parent");
  parent.SetActive(false);
  w.MakeProbe("Kid", &parent.transform());
  // A disabled component on an active object still gets Awake and lacks only OnEnable. A component
  // on an inactive object gets neither, which is why Hidden and Kid are absent from the first
  // list.
  Probe& off = w.MakeProbe("Off", nullptr, false);
  w.MakeProbe("On");
  // Frame 1 passes with nothing switched, to show On running alone before the change.
  switcher.atFrame = 2;
  // In creation order, so the order the engine keeps is plain to see.
  switcher.switches = {[&] { same.SetEnabled(true); }, [&] { hidden.SetActive(true); },
                       [&] { parent.SetActive(true); }, [&] { off.SetEnabled(true); }};
  EXPECT_THAT(Events(), ElementsAre("Same.Awake", "Off.Awake", "On.Awake", "On.OnEnable"));
  Events().clear();
  w.Frames(1);
  EXPECT_THAT(Events(), ElementsAre("On.Start(count=0)", "On.Update", "On.LateUpdate"));
  Events().clear();

  // The switched-on wake at once, but neither start nor update in the rest of the frame.
  w.Frames(1);
  EXPECT_THAT(Events(),
              ElementsAre("switch", "Same.OnEnable", "Hidden.Awake", "Hidden.OnEnable", "Kid.Awake",
                          "Kid.OnEnable", "Off.OnEnable", "On.Update", "On.LateUpdate"));
  Events().clear();
  // The first of the two frames holds the four starts ahead of every update; the second holds
  // none, so each Start ran once. Updates follow creation order, not the order of waking: On was
  // awake long before Hidden but comes after it.
  w.Frames(2);
  EXPECT_THAT(
      Events(),
      ElementsAre("Same.Start(count=0)", "Hidden.Start(count=0)", "Kid.Start(count=0)",
                  "Off.Start(count=0)", "Same.Update", "Hidden.Update", "Kid.Update", "Off.Update",
                  "On.Update", "Same.LateUpdate", "Hidden.LateUpdate", "Kid.LateUpdate",
                  "Off.LateUpdate", "On.LateUpdate", "Same.Update", "Hidden.Update", "Kid.Update",
                  "Off.Update", "On.Update", "Same.LateUpdate", "Hidden.LateUpdate",
                  "Kid.LateUpdate", "Off.LateUpdate", "On.LateUpdate"));
}

// A Probe that carries its label from construction, so that AddComponent's Awake names it.
struct Made : Probe {
  Made() { label = "Made"; }
};

// Its Start makes a copy of a template and a new object, then records that it is done.
class Spawner : public Behaviour {
 public:
  std::string templatePath;
  void Start() override {
    Events().push_back("Spawner.Start");
    // Templates come by resource path. On a null result the assertion leaves Start early, and the
    // missing "done" entry then fails the comparison as well.
    GameObject* original = resources().LoadTemplate(templatePath);
    ASSERT_NE(original, nullptr);
    // The copy is awake by the time Instantiate returns, but has not started. The value set here
    // is therefore what its Start reports, as "Copy.Start(count=3)".
    Instantiate(*original).GetComponent<Probe>()->count = 3;
    scene().CreateGameObject("Made").AddComponent<Made>();
    Events().push_back("Spawner.Start done");
  }
  void Update() override { Events().push_back("Spawner.Update"); }
  // Makes templatePath a field that scene data can fill in, which the Spawn scene below depends on
  // once the type is registered.
  static void Describe(TypeBuilder<Spawner>& b) { NF_FIELD(b, templatePath); }
};

// Makes a Spawner in its first Update or its first fixed step.
class SpawnerMaker : public Behaviour {
 public:
  bool inFixedStep = false;
  bool made = false;
  void FixedUpdate() override {
    if (inFixedStep) Make();
  }
  void Update() override {
    if (!inFixedStep) Make();
  }
  void Make() {
    // Marks the work as done before doing it, so that further steps or frames make no second
    // Spawner.
    if (std::exchange(made, true)) return;
    scene().CreateGameObject("Spawner").AddComponent<Spawner>().templatePath = "Prefabs/Zombie";
  }
};

TEST(Lifecycle, ObjectsMadeInStartWakeAtOnceAndStartAndUpdateWithTheirMaker) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "Resources/Prefabs/Zombie.json", R"({ "name": "Zombie",
    "components": [ { "type": "Probe", "label": "Copy" } ],
    "children": [ { "name": "Arm", "components": [ { "type": "Probe", "label": "Arm" } ] } ] })");
  WriteFile(assets / "scenes/Spawn.json", R"({ "objects": [ { "name": "Spawner",
    "components": [ { "type": "Spawner", "templatePath": "Prefabs/Zombie" } ] } ] })");
  // The four places from which a Spawner can enter the scene. An Update in frame 1 comes after
  // that frame's starts, so its Spawner starts in frame 2. A fixed step comes before them, so its
  // Spawner starts in frame 1.
  enum class Where { SceneLoad, BeforeTheFirstFrame, AnUpdate, AFixedStep };
  struct Case {
    const char* what;
    Where where;
    int frame;  // the frame whose start-up runs the Spawner's Start; 0 is the scene's load
  } cases[] = {
      {"in the scene's start-up", Where::SceneLoad, 0},
      {"made before the first frame", Where::BeforeTheFirstFrame, 1},
      {"made by an Update", Where::AnUpdate, 2},
      {"made in a fixed step", Where::AFixedStep, 1},
  };
  // The new objects wake inside Spawner's Start, between its two entries, but their own starts
  // wait until it has returned. They still belong to the same round of starts, so all of them
  // update in that frame.
  const std::vector<std::string> made = {
      "Spawner.Start",       "Copy.Awake",         "Copy.OnEnable",      "Arm.Awake",
      "Arm.OnEnable",        "Made.Awake",         "Made.OnEnable",      "Spawner.Start done",
      "Copy.Start(count=3)", "Arm.Start(count=0)", "Made.Start(count=0)"};
  const std::vector<std::string> frame = {"Spawner.Update", "Copy.Update",     "Arm.Update",
                                          "Made.Update",    "Copy.LateUpdate", "Arm.LateUpdate",
                                          "Made.LateUpdate"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w(assets);
    w.app.types().Register<Spawner>();
    if (c.where == Where::SceneLoad) {
      std::string error;
      ASSERT_TRUE(w.app.LoadSceneNow("Spawn", &error)) << error;
    } else if (c.where == Where::BeforeTheFirstFrame) {
      // Setting the path after AddComponent is early enough, because Spawner reads it in Start and
      // not in Awake.
      w.scene().CreateGameObject("Spawner").AddComponent<Spawner>().templatePath = "Prefabs/Zombie";
    } else {
      w.scene().CreateGameObject("Maker").AddComponent<SpawnerMaker>().inFixedStep =
          c.where == Where::AFixedStep;
    }
    // For the scene load, the starts have already happened before the first frame marker. The loop
    // adds the same markers to the expected and the real list, so an entry in the wrong frame
    // fails even when the overall order is right.
    std::vector<std::string> expected = c.frame == 0 ? made : std::vector<std::string>{};
    for (int f = 1; f <= 3; ++f) {
      expected.push_back("frame " + std::to_string(f));
      if (f == c.frame) expected.insert(expected.end(), made.begin(), made.end());
      // A load counts as frame 0 but has no updates of its own, so its updates are expected from
      // frame 1 on.
      if (f >= std::max(c.frame, 1)) expected.insert(expected.end(), frame.begin(), frame.end());
      Events().push_back("frame " + std::to_string(f));
      w.Frames(1);
    }
    EXPECT_EQ(Events(), expected);
  }
}

TEST(Removal, IsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
  World w;
  Probe& parent = w.MakeProbe("Parent");
  Probe& child = w.MakeProbe("Child", &parent.transform());
  parent.gameObject().SetTag("Thing");
  // A Ref does not keep its target alive: it tests false once the object is gone, which is how the
  // end of the frame is observed below.
  Ref<GameObject> parentRef(parent.gameObject());
  Ref<Probe> childRef(child);
  w.Frames(1);
  Events().clear();

  w.scene().Destroy(parent.gameObject());
  // Still answers for the rest of the frame, but searches skip it.
  EXPECT_TRUE(parentRef);
  EXPECT_TRUE(childRef);
  // Only the parent was named in the request, yet the child is marked at once too.
  EXPECT_TRUE(childRef->gameObject().isRemoved());
  EXPECT_EQ(w.scene().FindWithTag("Thing"), nullptr);
  EXPECT_EQ(w.scene().Find("Parent"), nullptr);

  w.Frames(1);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(w.scene().objectCount(), 0u);
  // Both objects still get their full frame. At its end the parent is disabled and destroyed
  // before the child is.
  EXPECT_THAT(Events(), ElementsAre("Parent.Update", "Child.Update", "Parent.LateUpdate",
                                    "Child.LateUpdate", "Parent.OnDisable", "Parent.OnDestroy",
                                    "Child.OnDisable", "Child.OnDestroy"));
}

TEST(Removal, DelayedRemovalHappensAfterItsGameTimeAndTheEarliestRequestWins) {
  World w;
  Ref<GameObject> a(w.scene().CreateGameObject("A"));
  Ref<GameObject> b(w.scene().CreateGameObject("B"));
  // Of several requests for one object the earliest time holds, whichever order they come in. At
  // 0.02 s a frame, "A" goes after 2 frames instead of 5, and "B" after 5 instead of 25.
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
  // The 100 frames at scale zero used up nothing of the delay. 0.05 s is two and a half frames, so
  // the object goes in the third.
  w.Frames(3);
  EXPECT_FALSE(a);
}

TEST(Instantiate, CopyPointsIntoItselfAndTakesFieldsBeforeStart) {
  World w;
  // Prototypes live in a scene of their own, so finishing one there wakes nothing.
  Scene& store = w.app.resources().templates();
  GameObject& outside = w.scene().CreateGameObject("Outside");

  // A prototype: root Probe refers to its child and to the child's Probe, and to an outsider.
  GameObject& root = store.NewUnbuilt("Zombie", nullptr);
  auto& rootProbe = static_cast<Probe&>(store.AddUnbuilt(root, TypeOf<Probe>()));
  GameObject& arm = store.NewUnbuilt("Arm", &root.transform());
  auto& armProbe = static_cast<Probe&>(store.AddUnbuilt(arm, TypeOf<Probe>()));
  rootProbe.label = "Root";
  armProbe.label = "Arm";
  // Three kinds of reference: to an object inside the prototype, to a component inside it, and to
  // an object outside. The first two have to be redirected into the copy, while the last must go
  // on naming the same object.
  rootProbe.other = &arm;
  rootProbe.peer = &armProbe;
  armProbe.other = &outside;
  root.SetTag("Enemy");
  store.FinishBuilding(root);
  EXPECT_TRUE(Events().empty()) << "prototypes never wake";

  GameObject& copy = w.scene().Instantiate(root, Vec3(3, 0, 4), QuatFromEuler({0, 90, 0}));
  auto* copyProbe = copy.GetComponent<Probe>();
  // Instantiate has already run Awake and OnEnable, but Start waits for the next frame and so sees
  // the 5.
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
  // The first four entries are the wake-up of the two probes, so index 4 is the first start.
  EXPECT_EQ(Events()[4], "Root.Start(count=5)");
}

TEST(Instantiate, UnderAParentKeepsTheLocalPose) {
  World w;
  GameObject& parent = w.scene().CreateGameObject("Panel");
  parent.transform().SetLocalPosition({10, 0, 0});
  GameObject& original = w.scene().CreateGameObject("Label");
  original.transform().SetLocalPosition({1, 2, 3});
  // This form takes a parent and no pose. The copy keeps (1, 2, 3) relative to the panel at (10,
  // 0, 0), which puts it at (11, 2, 3) in the world rather than where the original stands.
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
  // Odd numbers start as "Enemy": 1, 3 and 5. Number 0 joins them, 3 is hidden and 5 is marked for
  // removal, which leaves 0 and 1.
  for (int i = 0; i < 6; ++i) {
    GameObject& o = s.CreateGameObject("O" + std::to_string(i));
    o.SetTag(i % 2 ? "Enemy" : "Other");
    made.push_back(&o);
  }
  // Tagged last but created first: a list kept in order of tagging would give it at the end.
  made[0]->SetTag("Enemy");  // the oldest object, re-tagged, goes back to its place
  made[3]->SetActive(false);
  s.Destroy(*made[5]);
  EXPECT_THAT(s.FindGameObjectsWithTag("Enemy"), ElementsAre(made[0], made[1]));
  EXPECT_EQ(s.FindWithTag("Enemy"), made[0]);
  EXPECT_EQ(s.FindWithTag("Nobody"), nullptr);
  EXPECT_TRUE(made[1]->CompareTag("Enemy"));
  made[3]->SetActive(true);
  // Showing number 3 puts it back in its place. Number 5 stays out although no frame has ended
  // since its removal was requested.
  EXPECT_THAT(s.FindGameObjectsWithTag("Enemy"), ElementsAre(made[0], made[1], made[3]));
}

TEST(Components, SearchThisObjectThenChildrenOrParents) {
  World w;
  Probe& top = w.MakeProbe("Top");
  GameObject& middle = w.scene().CreateGameObject("Middle", &top.transform());
  Probe& bottom = w.MakeProbe("Bottom", &middle.transform());
  // Middle has no probe of its own, so each result below must come from the level under it or
  // above it.
  EXPECT_EQ(middle.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(middle.GetComponentInChildren<Probe>(), &bottom);
  EXPECT_EQ(middle.GetComponentInParent<Probe>(), &top);
  bottom.gameObject().SetActive(false);
  EXPECT_EQ(middle.GetComponentInChildren<Probe>(), nullptr);
  // Passing true takes in inactive objects. The lookup by path further down finds Bottom although
  // it is still switched off.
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
  // By default SetParent works out new local values so that the world pose stays. Keeping the
  // locals instead would swing "B" away, because "A" is moved and turned.
  b.transform().SetParent(&a.transform());
  EXPECT_NEAR(glm::distance(b.transform().position(), Vec3(5, 0, 1)), 0, 1e-5);
  // Turning +90 about y takes forward (+z) to +x.
  EXPECT_NEAR(glm::distance(a.transform().forward(), Vec3(1, 0, 0)), 0, 1e-6);
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(300, 45, 5), Vec3(0, 270, 0), Vec3(80, 0, 350)}) {
    const Quat q = QuatFromEuler(e);
    // The angles themselves may come back in another form, such as -60 for 300, so the rotations
    // are compared. A quaternion and its negative stand for the same rotation, hence the absolute
    // value of the dot product.
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1, 1e-5) << e.x << " " << e.y << " " << e.z;
  }
  EXPECT_NEAR(glm::distance(LookRotation({1, 0, 0}) * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0, 1e-6);
}

// The world pose worked out from the local values of the transform and of all its parents.
Mat4 WorldFromLocals(const Transform& t) {
  // Read from right to left: scale, then rotate, then move, and finally the parent's pose. It is
  // worked out afresh on each call from local values only, so a stale world pose in the transform
  // cannot slip into the expected result.
  const Mat4 local = glm::translate(Mat4(1), t.localPosition()) *
                     glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1), t.localScale());
  return t.parent() ? WorldFromLocals(*t.parent()) * local : local;
}
Quat RotationFromLocals(const Transform& t) {
  // Kept apart from the matrix because uneven scale above a turned child skews the axes, and the
  // rotation can then no longer be read off them.
  return t.parent() ? RotationFromLocals(*t.parent()) * t.localRotation() : t.localRotation();
}

void ExpectWorldPoseFromLocals(const Transform& t) {
  // glm stores matrices by column, so the first index is the column and column 3 holds the
  // position.
  const Mat4 want = WorldFromLocals(t), got = t.localToWorldMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(got[c][r], want[c][r], 1e-4f)
          << t.gameObject().name() << " [" << c << "][" << r << "]";
  EXPECT_NEAR(glm::distance(t.position(), Vec3(want[3])), 0, 1e-4f) << t.gameObject().name();
  EXPECT_NEAR(std::abs(glm::dot(t.rotation(), RotationFromLocals(t))), 1, 1e-5f)
      << t.gameObject().name();
}

// The world pose is read between changes, so that one read too early would stay behind.
TEST(Transforms, TheWorldPoseFollowsEveryChangeToItOrAboveIt) {
  World w;
  Transform& a = w.scene().CreateGameObject("A").transform();
  Transform& b = w.scene().CreateGameObject("B", &a).transform();
  Transform& c = w.scene().CreateGameObject("C", &b).transform();
  Transform& other = w.scene().CreateGameObject("Other").transform();
  // "C" stands off its parent so that turning or scaling anything above it also moves it; at the
  // origin of "B" many of these changes would leave its position alone.
  c.SetLocalPosition({0, 1, 2});
  other.SetLocalPosition({-3, 0, 4});
  LoadContext ctx("(test)", w.app.types(), nullptr);
  // The changes build on one another and share the same four transforms, so moving or dropping an
  // entry alters the state in which the later ones run.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a local position",
       [&] {
         a.SetLocalPosition({5, 0, 0});
       }},
      {"a local rotation",
       [&] {
         a.SetLocalEulerAngles({0, 90, 0});
       }},
      {"b local scale",
       [&] {
         b.SetLocalScale({2, 1, 0.5f});
       }},
      {"b local position",
       [&] {
         b.SetLocalPosition({0, 3, 0});
       }},
      {"a world position",
       [&] {
         a.SetPosition({1, 2, 3});
       }},
      {"b world rotation",
       [&] {
         // Set as a world rotation while "B" hangs under a turned "A", so the local value has to
         // be derived from the parent's.
         b.SetRotation(QuatFromEuler({30, 0, 10}));
       }},
      {"a translated",
       [&] {
         a.Translate({0, 0, 7});
       }},
      {"a rotated",
       [&] {
         a.Rotate({0, 0, 45});
       }},
      {"b looking",
       [&] {
         b.LookAt({10, 0, 0});
       }},
      {"a position and rotation",
       [&] {
         a.SetPositionAndRotation({4, 4, 4}, IdentityQuat());
       }},
      {"b under other, keeping its pose", [&] { b.SetParent(&other); }},
      {"other turned",
       [&] {
         other.SetLocalEulerAngles({0, 0, 90});
       }},
      {"b back under a, keeping its locals", [&] { b.SetParent(&a, false); }},
      {"b switched off", [&] { b.gameObject().SetActive(false); }},
      {"a moved while b is off",
       [&] {
         // Transforms under a switched-off object have to follow their parents too, or they would
         // show an old pose when switched on again.
         a.SetLocalPosition({-2, 1, 5});
       }},
      {"c moved under the switched-off b",
       [&] {
         c.SetLocalPosition({0, 3, 0});
       }},
      {"a turned while b is off",
       [&] {
         a.SetLocalEulerAngles({0, 30, 0});
       }},
      {"b switched on", [&] { b.gameObject().SetActive(true); }},
      {"c to the top", [&] { c.SetParent(nullptr); }},
      {"c back under b", [&] { c.SetParent(&b); }},
      {"a's position written as data",
       [&] {
         // Writes through the field's description, as loading data does, instead of calling the
         // setter. The poses of the transform and its children must still be brought up to date.
         a.type()
             .FindField("localPosition")
             ->Write(static_cast<Component*>(&a), Json{9, 8, 7}, ctx);
       }},
      {"b's rotation written as data",
       [&] {
         // The rotation is given as three numbers, although the local rotation itself is a
         // quaternion.
         b.type()
             .FindField("localRotation")
             ->Write(static_cast<Component*>(&b), Json{0, 45, 0}, ctx);
       }},
      {"a's scale written as data",
       [&] {
         a.type().FindField("localScale")->Write(static_cast<Component*>(&a), Json{3, 3, 3}, ctx);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    // Matrix and rotation are both read, for all four, since a change to one transform must reach
    // those below it: "A" carries "B" and "C", and for a while "Other" carries them.
    for (const Transform* t : {&a, &b, &c, &other})
      (void)t->localToWorldMatrix(), (void)t->rotation();
    change();
    for (const Transform* t : {&a, &b, &c, &other})
      ExpectWorldPoseFromLocals(*t);
  }
  // The loop compares the world pose with whatever the locals hold, so it would pass even if a
  // write by field had done nothing. This shows that the data arrived.
  EXPECT_NEAR(glm::distance(a.localPosition(), Vec3(9, 8, 7)), 0, 1e-6f);
  // A copy takes the locals of its original, and with them its world pose.
  GameObject& copy = w.scene().Instantiate(a.gameObject(), &other);
  // The path starts below the copy itself, so "B/C" reaches the copied grandchild and not the
  // original.
  const Transform* copied = copy.transform().Find("B/C");
  ASSERT_NE(copied, nullptr);
  ExpectWorldPoseFromLocals(*copied);
  EXPECT_NEAR(glm::distance(copied->localPosition(), c.localPosition()), 0, 1e-6f);
}

}  // namespace
}  // namespace nf::test

namespace nf::test {
namespace {

// Services found by type: a lookup made before a service exists is not remembered past its
// arrival, each application answers with its own, and a base type finds the first that derives.
struct CountingService : EngineSystem {};
struct LaterService : CountingService {};

TEST(Services, LookupsFollowTheServicesAddedToEachApplication) {
  World a, b;
  // Asking first matters: if this empty answer were kept, the lookup after AddSystem would still
  // give null.
  EXPECT_EQ(a.app.system<CountingService>(), nullptr);
  auto& added = a.app.AddSystem(std::make_unique<LaterService>());
  EXPECT_EQ(a.app.system<CountingService>(), &added);
  EXPECT_EQ(a.app.system<LaterService>(), &added);
  EXPECT_EQ(b.app.system<CountingService>(), nullptr);
  auto& other = b.app.AddSystem(std::make_unique<CountingService>());
  EXPECT_EQ(b.app.system<CountingService>(), &other);
  // The search accepts a derived service for a base type but not the reverse, so a plain
  // CountingService does not answer for LaterService.
  EXPECT_EQ(b.app.system<LaterService>(), nullptr);
  EXPECT_EQ(a.app.system<CountingService>(), &added);
  // Each World comes with its own Physics; two null results would be equal and fail here.
  EXPECT_NE(a.app.system<Physics>(), b.app.system<Physics>());
  EXPECT_NE(a.app.system<Physics>(), nullptr);
}

class SceneChanger : public Behaviour {
 public:
  std::string next;
  void Update() override {
    // Empties `next` while passing it on, so the request is made once and not again in every later
    // frame.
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
  // This one frame ends the old scene and brings up the new one as far as Start. The new probe has
  // no Update in the list, since its first comes with the next frame.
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
  // Comparing addresses, not contents, shows that the second load hands out the same stored text
  // instead of reading it again.
  EXPECT_EQ(&a.text(), &w.app.resources().LoadText("Data/Buildings").text());
  EXPECT_EQ(a.path(), "Data/Buildings");
  EXPECT_FALSE(w.app.resources().LoadText("Data/Missing"));
  // Refused are paths that climb out with "..", even from the middle, and also absolute ones,
  // backslashes, an empty path and a trailing slash.
  for (const char* bad : {"../secret", "/etc/passwd", "Data/../../x", "Data\\x", "", "Data/"})
    EXPECT_FALSE(Resources::IsSafePath(bad)) << bad;
  std::string error;
  // Templates are held to the same path rule as texts. The call returns null and puts the reason
  // in `error` instead of throwing.
  EXPECT_EQ(w.app.resources().LoadTemplate("../scenes/First", &error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("not a valid resource path"));
}

}  // namespace
}  // namespace nf::test
