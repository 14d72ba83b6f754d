// The first map's night as its data builds it: the controls fit a phone's thumbs without
// covering each other, the muzzle's line finds every kind of zombie, the layers keep shots off
// the survivor and leave pickups and fire to sense only who they are for, the figures walk and
// strike, and the effects play and leave nothing behind.

#include "../platform/TestSupport.h"

#include "character/CharacterMovement.h"
#include "character/CharacterShooting.h"
#include "character/GrenadeStats.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemyStats.h"
#include "game/GameTypes.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/model/ModelRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace nf::test {
namespace {

/// Names the objects whose volumes begin to overlap its own.
class EntryLog : public Behaviour {
 public:
  std::vector<std::string> entered;
  void OnTriggerEnter(Collider& other) override {
    GameObject* o = &other.gameObject();
    // A collider on a child of a body speaks for the body's object.
    if (Rigidbody* rb = other.attachedRigidbody()) o = &rb->gameObject();
    if (std::find(entered.begin(), entered.end(), o->name()) == entered.end())
      entered.push_back(o->name());
  }
  static void Describe(TypeBuilder<EntryLog>& b) { NF_INTERNAL(b, entered); }
};

class NightData : public ::testing::Test {
 protected:
  World w;

  void SetUp() override {
    RegisterGameTypes(w.app.types());
    w.app.types().Register<EntryLog>();
    std::string error;
    ASSERT_TRUE(w.app.LoadSceneNow("Map_0", &error)) << error;
  }
  GameObject& Find(const std::string& path) {
    GameObject* o = w.scene().Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  GameObject& Place(const std::string& templatePath, const Vec3& at,
                    const Vec3& euler = {0, 0, 0}) {
    std::string error;
    GameObject* prototype = w.app.resources().LoadTemplate(templatePath, &error);
    if (!prototype) throw std::runtime_error(error);
    return w.scene().Instantiate(*prototype, at, QuatFromEuler(euler));
  }
  /// Starts the night as the night button does, once the first day has begun.
  void StartNight() {
    w.Seconds(1.6);
    auto* button = Find("UI/DayPanel/NightButton").GetComponent<Button>();
    button->Click();
    w.Frames(2);
    ASSERT_TRUE(Find("UI/NightPanel").activeInHierarchy());
  }
  int Layer(const char* name) {
    auto layer = w.app.layers().Find(name);
    if (!layer) throw std::runtime_error(std::string("no layer ") + name);
    return *layer;
  }
};

/// Every component of type T on the object and below it, active or not.
template <class T>
std::vector<const T*> AllIn(const GameObject& o) {
  std::vector<const T*> out;
  for (const auto& c : o.components())
    if (const T* t = dynamic_cast<const T*>(c.get())) out.push_back(t);
  for (const Transform* child : o.transform().children())
    for (const T* t : AllIn<T>(child->gameObject()))
      out.push_back(t);
  return out;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

TEST_F(NightData, TheNightControlsFitPhoneScreensWithoutCoveringEachOtherOrTheBars) {
  StartNight();
  // The controls a thumb reaches for, and what they must leave uncovered.
  const char* controls[] = {"UI/Joystick", "UI/NightPanel/RotateJoystick",
                            "UI/NightPanel/GrenadeButton", "UI/NightPanel/AmmoPanel",
                            "UI/NightPanel/GrenadePanel"};
  const char* bars[] = {"UI/Health", "UI/Top/Money", "UI/Top/Fuel", "UI/Top/Night",
                        "UI/NightPanel/Survive"};
  const char* buttons[] = {
      "UI/NightPanel/RotateJoystick",       "UI/NightPanel/ShootButton",
      "UI/NightPanel/GrenadeButton",        "UI/NightPanel/AmmoPanel/Ammo0",
      "UI/NightPanel/AmmoPanel/Ammo1",      "UI/NightPanel/AmmoPanel/Ammo2",
      "UI/NightPanel/AmmoPanel/Ammo3",      "UI/NightPanel/GrenadePanel/Grenade0",
      "UI/NightPanel/GrenadePanel/Grenade1"};
  struct Screen {
    int width, height;
  };
  for (const Screen s : {Screen{1280, 720}, Screen{844, 390}, Screen{390, 844}, Screen{2400, 1080},
                         Screen{1024, 768}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    w.app.SetScreenSize(s.width, s.height);
    w.Frames(1);
    const Rect screen{{0, 0}, {static_cast<float>(s.width), static_cast<float>(s.height)}};
    auto rectOf = [&](const char* path) {
      return Find(path).GetComponent<RectTransform>()->screenRect();
    };
    std::vector<std::pair<const char*, Rect>> placed;
    for (const char* path : controls)
      placed.emplace_back(path, rectOf(path));
    for (const char* path : bars)
      placed.emplace_back(path, rectOf(path));
    for (size_t i = 0; i < placed.size(); ++i) {
      const Rect& r = placed[i].second;
      EXPECT_TRUE(screen.Contains(r.min) && screen.Contains(r.max())) << placed[i].first;
      for (size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(Overlap(r, placed[j].second)) << placed[i].first << " and " << placed[j].first;
    }
    // The shoot button takes the aiming joystick's place: one of the two is shown.
    const Vec2 shoot = rectOf("UI/NightPanel/ShootButton").center();
    const Vec2 aim = rectOf("UI/NightPanel/RotateJoystick").center();
    EXPECT_NEAR(shoot.x, aim.x, 0.5f);
    EXPECT_NEAR(shoot.y, aim.y, 0.5f);
    // The row buttons lie within their panels, in order from left to right.
    for (const char* panel : {"UI/NightPanel/AmmoPanel", "UI/NightPanel/GrenadePanel"}) {
      const Transform& row = Find(panel).transform();
      float left = -1;
      for (const Transform* child : row.children()) {
        const Rect r = child->gameObject().GetComponent<RectTransform>()->screenRect();
        EXPECT_TRUE(rectOf(panel).Contains(r.center())) << child->gameObject().name();
        EXPECT_GT(r.min.x, left) << child->gameObject().name();
        left = r.max().x;
      }
    }
    for (const char* path : buttons) {
      const Vec2 size = Find(path).GetComponent<RectTransform>()->rect().size;
      EXPECT_GE(std::min(size.x, size.y), 90) << path;  // canvas units: a thumb's width
    }
  }
}

TEST_F(NightData, TheKindButtonsAndTheGrenadeButtonHoldThePartsTheGameSwitches) {
  // Children 0 and 1 are the texts of the two ways to play a night.
  const Transform& panel = Find("UI/NightPanel").transform();
  EXPECT_EQ(panel.GetChild(0)->gameObject().name(), "Survive");
  EXPECT_EQ(panel.GetChild(1)->gameObject().name(), "Endless");
  struct Row {
    const char* path;
    std::vector<std::string> buttons;
    int selected;  // the button whose marker shows at first, or -1
  } rows[] = {{"UI/NightPanel/AmmoPanel", {"Ammo0", "Ammo1", "Ammo2", "Ammo3"}, 0},
              {"UI/NightPanel/GrenadePanel", {"Grenade0", "Grenade1"}, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const Transform& t = Find(row.path).transform();
    ASSERT_EQ(t.childCount(), static_cast<int>(row.buttons.size()));
    for (int i = 0; i < t.childCount(); ++i) {
      const GameObject& button = t.GetChild(i)->gameObject();
      EXPECT_EQ(button.name(), row.buttons[i]);
      EXPECT_NE(button.GetComponent<Button>(), nullptr);
      const GameObject& marker = button.transform().GetChild(0)->gameObject();
      EXPECT_EQ(marker.name(), "Selected");
      EXPECT_EQ(marker.activeSelf(), i == row.selected);
      const Transform* count = button.transform().Find("Count");
      ASSERT_NE(count, nullptr);
      EXPECT_NE(count->gameObject().GetComponent<Text>(), nullptr);
    }
  }
  for (const auto& [path, tag] : {std::pair{"UI/Joystick", "Joystick"},
                                  std::pair{"UI/NightPanel/RotateJoystick", "RotateJoystick"},
                                  std::pair{"UI/NightPanel/ShootButton", "ShootButton"},
                                  std::pair{"UI/NightPanel/GrenadeButton", "GrenadeButton"}})
    EXPECT_EQ(Find(path).tag(), tag);
  // The aiming joystick's handle never takes the finger from its background.
  EXPECT_FALSE(Find("UI/NightPanel/RotateJoystick/Handle").GetComponent<Image>()->raycastTarget);

  // The game tints the grenade button's face and icon every frame; its own press shows on a
  // shade of its own and leaves that tint alone.
  StartNight();
  GameObject& grenade = Find("UI/NightPanel/GrenadeButton");
  ASSERT_EQ(grenade.transform().GetChild(0)->gameObject().name(), "Icon");
  Image* face = grenade.GetComponent<Image>();
  Image* icon = grenade.transform().GetChild(0)->gameObject().GetComponent<Image>();
  Image* shade = Find("UI/NightPanel/GrenadeButton/Shade").GetComponent<Image>();
  ASSERT_NE(icon, nullptr);
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  // No grenade of the chosen kind left: the game greys the face and icon.
  Find("Survivor").GetComponent<CharacterShooting>()->grenadeList[0].currentGrenadeAmount = 0;
  w.Frames(1);
  ASSERT_EQ(face->color, grey);
  ASSERT_EQ(icon->color, grey);
  auto& ui = *w.app.system<UiSystem>();
  const Vec2 at = grenade.GetComponent<RectTransform>()->screenRect().center();
  EXPECT_EQ(ui.HitTest(at)->gameObject().name(), "GrenadeButton");
  ui.Press(1, at);
  w.Frames(1);
  EXPECT_EQ(face->color, grey);
  EXPECT_EQ(icon->color, grey);
  EXPECT_GT(shade->color.a, 0.2f);
  ui.Release(1, at);
  w.Frames(1);
  EXPECT_EQ(face->color, grey);
  EXPECT_EQ(shade->color.a, 0);
}

TEST_F(NightData, TheMuzzlesLineFindsEveryKindOfZombieWhicheverWayItStands) {
  GameObject& survivor = Find("Survivor");
  const Transform& muzzle = Find("Survivor/ShotPos").transform();
  auto& physics = *w.app.system<Physics>();
  const LayerMask enemies = LayerMask::Of(Layer("Enemy"));
  // Turned any way, the muzzle looks where the survivor looks, and starts past its body.
  for (float heading : {0.0f, 90.0f, 215.0f}) {
    survivor.transform().SetEulerAngles({0, heading, 0});
    EXPECT_GT(glm::dot(muzzle.forward(), survivor.transform().forward()), 0.9999f) << heading;
  }
  survivor.transform().SetEulerAngles({0, 0, 0});
  const Vec3 ahead = survivor.transform().position() + survivor.transform().forward() * 6.0f;
  const Vec3 off = muzzle.position() - survivor.transform().position();
  EXPECT_GT(glm::length(Vec3(off.x, 0, off.z)), 0.5f);
  for (const char* zombie : {"Prefabs/Enemies/Human", "Prefabs/Enemies/Dog"}) {
    for (float facing : {180.0f, 90.0f, 30.0f}) {
      SCOPED_TRACE(std::string(zombie) + " turned " + std::to_string(facing));
      GameObject& z = Place(zombie, ahead, {0, facing, 0});
      auto hit = physics.Raycast(muzzle.position(), muzzle.forward(), 20, enemies);
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->gameObject, &z);
      w.scene().Destroy(z);
      w.Frames(1);
    }
  }
}

TEST_F(NightData, ShotsAndGrenadesPassTheSurvivorAndOnlyWhoTheyAreForTripPickupsAndFire) {
  StartNight();  // the grid, with its own floor, is put away
  // A grenade rolling through the survivor keeps going; one meeting a zombie is stopped.
  GameObject& human = Place("Prefabs/Enemies/Human", {6, 0, 0}, {0, 270, 0});
  human.GetComponent<EnemyStats>()->health = 100;  // as the wave gives it: it lives through a burn
  GameObject& through = Place("Prefabs/Projectiles/Grenade", {-2, 0.6f, 0});
  GameObject& blocked = Place("Prefabs/Projectiles/Grenade", {4, 0.6f, 0});
  // Only their flight is looked at here: their fuses are put out.
  for (GameObject* g : {&through, &blocked})
    g->GetComponent<GrenadeStats>()->SetEnabled(false);
  w.Frames(1);
  through.GetComponent<Rigidbody>()->SetVelocity({7, 0, 0});
  blocked.GetComponent<Rigidbody>()->SetVelocity({7, 0, 0});
  w.Seconds(0.6);
  EXPECT_GT(through.transform().position().x, 1.5f);
  EXPECT_LT(blocked.transform().position().x, human.transform().position().x);
  // The ground holds them up: they come to lie on it.
  w.Seconds(2);
  EXPECT_NEAR(through.transform().position().y, 0.15f, 0.03f);

  // A box is picked up by the survivor, not by a zombie; a fire burns zombies, not the survivor.
  GameObject& box = Place("Prefabs/AmmoBoxes/AmmoBox_3", {-3, 0, 4});
  GameObject& fire = Place("Prefabs/Effects/Fire", {3, 0.15f, 4}, {-90, 0, 0});
  // Untagged, the box is no ammunition to the gun, which would take it away: only who senses
  // it is looked at here.
  box.SetTag("Untagged");
  auto& boxLog = box.AddComponent<EntryLog>();
  auto& fireLog = fire.AddComponent<EntryLog>();
  GameObject& survivor = Find("Survivor");
  // Both are walked by hand here: the zombie not after the survivor, the survivor not by its
  // joystick.
  human.GetComponent<EnemyMovement>()->SetEnabled(false);
  survivor.GetComponent<CharacterMovement>()->SetEnabled(false);
  survivor.transform().SetPosition({-8, 0, 4});
  human.transform().SetPosition({-8, 0, 6.5f});
  w.Frames(1);
  for (int i = 0; i < 80; ++i) {  // both walk east past the box and through the fire
    survivor.GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    human.GetComponent<Rigidbody>()->MovePosition(human.transform().position() +
                                                  Vec3(10 * 0.02f, 0, 0));
    w.Frames(1);
    if (i == 0) human.transform().SetPosition({-8, 0, 4.6f});
  }
  EXPECT_GT(survivor.transform().position().x, 6);
  EXPECT_GT(human.transform().position().x, 6);
  EXPECT_THAT(boxLog.entered, testing::ElementsAre("Survivor"));
  EXPECT_THAT(fireLog.entered, testing::ElementsAre("Human"));
}

// The bone of a model's figure, found by its path in the pose of the model's object.
struct BoneView {
  const ModelRenderer* figure;
  int node;
  Quat localRotation() const { return figure->pose()->node(node).rotation; }
  Vec3 position() const { return Vec3(figure->BoneMatrix(node)[3]); }
};
BoneView Bone(const GameObject& model, const std::string& path) {
  const ModelRenderer* figure = model.GetComponent<ModelRenderer>();
  const int node = figure ? figure->FindBone(path) : -1;
  if (node < 0) throw std::runtime_error("no bone " + path + " under " + model.name());
  return {figure, node};
}

// The largest angle, in degrees, by which a bone turns away from its rest over `seconds`.
float Swing(World& w, const BoneView& t, double seconds) {
  const Quat rest = t.localRotation();
  float most = 0;
  for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02)); ++i) {
    w.Frames(1);
    const Quat q = glm::inverse(rest) * t.localRotation();
    most = std::max(most, 2 * std::acos(std::min(1.0f, std::abs(q.w))) * kRadToDeg);
  }
  return most;
}

// A thrown grenade shows its kind on its band, the first renderer under it; the model beside
// the band keeps its own colours.
TEST_F(NightData, AThrownGrenadeShowsItsKindOnItsBandBesideItsModel) {
  StartNight();
  auto* gun = Find("Survivor").GetComponent<CharacterShooting>();
  ASSERT_NE(gun, nullptr);
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    gun->ChangeGrenade(kind);
    gun->grenadeList[static_cast<size_t>(kind)].currentGrenadeAmount = 1;
    gun->nextFireGun = 0;
    gun->ThrowGrenade();
    GameObject* grenade = nullptr;
    for (GameObject* o : w.scene().FindGameObjectsWithTag("Bullet"))
      if (o->GetComponent<GrenadeStats>()) grenade = o;
    ASSERT_NE(grenade, nullptr);
    const Color want = gun->grenadeList[static_cast<size_t>(kind)].color;
    Transform* band = grenade->transform().Find("Band");
    Transform* body = grenade->transform().Find("Body/Grenade");
    ASSERT_NE(band, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(band->gameObject().GetComponent<MeshRenderer>()->material().color, want);
    const MeshRenderer* part = body->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part->sharedMaterial()->color, want);
    w.scene().Destroy(*grenade);
    w.Frames(1);
  }
}

TEST_F(NightData, TheSurvivorStridesAsFarAsTheJoystickIsPushedAndTheZombiesStrikeOnAttack) {
  GameObject& survivor = Place("Prefabs/Characters/Survivor", {0, 0, -6});
  const GameObject& model = survivor.transform().GetChild(0)->gameObject();
  ASSERT_EQ(model.name(), "Model");
  auto* anim = model.GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  // The joystick floats are set by hand here, not by its walking.
  survivor.GetComponent<CharacterMovement>()->SetEnabled(false);
  const BoneView thigh = Bone(model, "Survivor/Root/Hips/Thigh.L");
  auto stride = [&](float h, float v) {
    anim->SetFloat("JoystickHorizontal", h);
    anim->SetFloat("JoystickVertical", v);
    w.Seconds(0.2);  // into the blend
    return Swing(w, thigh, 1.0);
  };
  const float still = stride(0, 0), full = stride(0.6f, -0.8f), sideways = stride(-1, 0);
  const float half = stride(-0.3f, 0.4f);
  EXPECT_LT(still, 8);  // breathing, no stride
  EXPECT_GT(full, 25);
  EXPECT_NEAR(sideways, full, 5);  // whichever way it is pushed
  EXPECT_NEAR(half, (still + full) / 2, 5);
  // A shot kicks the rifle back, and the survivor walks on.
  const BoneView rifle = Bone(model, "Survivor/Root/Hips/Spine/Chest/Rifle");
  auto reach = [&] {
    return glm::dot(rifle.position() - survivor.transform().position(),
                    survivor.transform().forward());
  };
  anim->SetFloat("JoystickHorizontal", 0);
  anim->SetFloat("JoystickVertical", 0);
  w.Seconds(0.3);
  const float rest = reach();
  anim->SetTrigger("Attack");
  w.Frames(2);
  EXPECT_EQ(anim->currentState(), "Attack");
  EXPECT_LT(reach(), rest - 0.02f);
  w.Seconds(0.3);
  EXPECT_EQ(anim->currentState(), "Move");

  for (const auto& [zombie, leg] :
       {std::pair{"Prefabs/Enemies/Human", "Zombie/Root/Hips/Thigh.L"},
        std::pair{"Prefabs/Enemies/Dog", "Dog/Root/Hips/Chest/FrontUpper.L"}}) {
    SCOPED_TRACE(zombie);
    GameObject& z = Place(zombie, {4, 0, -6});
    const GameObject& zmodel = z.transform().GetChild(0)->gameObject();
    auto* za = zmodel.GetComponentInChildren<Animator>();
    ASSERT_NE(za, nullptr);
    EXPECT_GT(Swing(w, Bone(zmodel, leg), 1.4), 15);  // it walks on and on
    za->SetTrigger("Attack");
    w.Frames(2);
    EXPECT_EQ(za->currentState(), "Attack");
    w.Seconds(0.8);
    EXPECT_EQ(za->currentState(), "Walk");
    ASSERT_NE(z.transform().Find("AttackSound"), nullptr);
    EXPECT_NE(z.transform().Find("AttackSound")->gameObject().GetComponent<AudioSource>(), nullptr);
  }
}

TEST_F(NightData, EffectsMoveAndTheOneShotsLeaveNothingBehindOnceTheyHavePlayed) {
  // The largest world size among an object's renderers.
  auto largest = [](const GameObject& o) {
    float most = 0;
    for (const MeshRenderer* r : AllIn<MeshRenderer>(o)) {
      const Vec3 s = r->transform().lossyScale();
      most = std::max({most, std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
    return most;
  };
  auto poses = [](const GameObject& o) {
    std::vector<Vec3> out;
    for (const MeshRenderer* r : AllIn<MeshRenderer>(o)) {
      out.push_back(r->transform().position());
      out.push_back(r->transform().lossyScale());
    }
    return out;
  };
  for (const char* effect :
       {"Prefabs/Effects/Hit", "Prefabs/Effects/Muzzle", "Prefabs/Effects/Explosion"}) {
    SCOPED_TRACE(effect);
    GameObject& e = Place(effect, {0, 1, -8});
    const Ref<GameObject> alive(&e);
    w.Frames(1);
    const std::vector<Vec3> first = poses(e);
    w.Frames(2);
    EXPECT_NE(poses(e), first);  // it moves
    // By the end of its clip it has shrunk to nothing and its light is out of reach of the
    // ground; soon after it is gone.
    for (int frame = 0; frame < 70 && alive; ++frame) {
      if (alive->GetComponent<Animator>()->stateTime() < 1) {
        w.Frames(1);
        continue;
      }
      EXPECT_LT(largest(*alive), 1e-3f);
      for (const Light* l : AllIn<Light>(*alive))
        EXPECT_GT(l->transform().position().y, l->range) << l->gameObject().name();
      break;
    }
    // An explosion's smoke rolls on for about a second and a half after its clip.
    w.Seconds(1.6);
    EXPECT_FALSE(alive);
  }
  // A fire stands its flames up when a grenade leaves it (turned -90 degrees about x), lights
  // the ground around it, and flickers for as long as it lasts.
  GameObject& fire = Place("Prefabs/Effects/Fire", {0, 0.15f, -8}, {-90, 0, 0});
  w.Seconds(0.6);
  const Transform* flame = fire.transform().Find("Flames/FlameA");
  ASSERT_NE(flame, nullptr);
  EXPECT_GT(flame->up().y, 0.99f);
  const std::vector<Vec3> before = poses(fire);
  w.Seconds(0.1);
  EXPECT_NE(poses(fire), before);
  EXPECT_GT(largest(fire), 1);
  const auto lights = AllIn<Light>(fire);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_LT(lights[0]->transform().position().y, lights[0]->range / 2);
  EXPECT_EQ(fire.layer(), Layer("Effect"));
  const auto* volume = fire.GetComponent<SphereCollider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger);
}

}  // namespace
}  // namespace nf::test
