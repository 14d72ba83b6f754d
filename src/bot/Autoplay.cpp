#include "bot/Autoplay.h"

#include "buildings/BuildAndDemolish.h"
#include "character/CharacterShooting.h"
#include "character/CharacterStats.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/render/Render.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nf {
namespace {

// Fingers of the touch platform; on a desktop the mouse takes the aiming slot.
constexpr int kTapFinger = 1;
constexpr int kMoveFinger = 2;
constexpr int kAimFinger = 3;
// Presses a day may take at most, so that a control that never answers cannot hold a run.
constexpr int kMaxPressesADay = 200;
// Seconds of day after the night button's tap before it is tapped again.
constexpr float kNightRetry = 2;
// Presses an entry may miss before the day's shopping gives up on it.
constexpr int kReachTries = 5;
// How far into its circle a joystick is pushed.
constexpr float kStickPush = 0.8f;
// Pickups closer than this to each other are taken for the same one.
constexpr float kSamePickup = 0.5f;
// Nearer by this much counts as progress toward a pickup.
constexpr float kChaseProgress = 0.25f;
// A chase not kept up for this long starts over.
constexpr float kChaseBreak = 0.5f;
// Moving less than this over stuckAfter seconds is being held up.
constexpr float kStuckDistance = 0.5f;

constexpr const char* kNightButton = "UI/DayPanel/NightButton";
constexpr const char* kShopButton = "UI/DayPanel/ShopButton";
constexpr const char* kShopPanel = "UI/ShopPanel";
constexpr const char* kShopList = "UI/ShopPanel/Window/List/";
constexpr const char* kShopClose = "UI/ShopPanel/Window/Close";
constexpr const char* kPoorPanel = "UI/NotEnoughMoneyPanel";
constexpr const char* kPoorClose = "UI/NotEnoughMoneyPanel/Window/Close";
constexpr const char* kBuildingList = "UI/DayPanel/BuildingList/";
constexpr const char* kMoveStick = "UI/Joystick";
constexpr const char* kAimStick = "UI/NightPanel/RotateJoystick";
constexpr const char* kFireButton = "UI/NightPanel/ShootButton";
constexpr const char* kGrenadeButton = "UI/NightPanel/GrenadeButton";

Vec3 Flat(const Vec3& v) {
  return {v.x, 0, v.z};
}

bool Shown(const Scene& scene, const std::string& path) {
  const GameObject* o = scene.Find(path);
  return o && o->activeInHierarchy();
}

// Where zombies or pickups stand, read off the map as a player's eyes would.
std::vector<Vec3> PlacesOf(const Scene& scene, std::string_view tag) {
  std::vector<Vec3> places;
  for (const GameObject* o : scene.FindGameObjectsWithTag(tag))
    places.push_back(Flat(o->transform().position()));
  return places;
}

}  // namespace

Autoplay::Autoplay(Application& app, BotStrategy strategy)
    : app_(app),
      input_(*app.system<Input>()),
      strategy_(std::move(strategy)),
      random_(app.config().seed) {}

void Autoplay::SceneLoaded(Scene& scene) {
  (void)scene;
  LetGoAll();
  step_ = DayStep::Shop;
  wasDay_ = false;
  gameOverAt_.reset();
  finished_ = false;
  // Places seen in the last scene mean nothing in this one (the clock runs on across scenes).
  chased_.reset();
  outOfBounds_.clear();
  stuckFrom_.reset();
}

Autoplay::Seen Autoplay::Look() {
  Seen seen;
  Scene& scene = app_.scene();
  if (GameObject* g = scene.FindWithTag(vocab::kTagGameLogic)) {
    seen.logic = g->GetComponent<GameLogic>();
    seen.catalogue = g->GetComponent<BuildAndDemolish>();
  }
  seen.survivor = scene.FindWithTag(vocab::kTagCharacter);
  if (seen.survivor) seen.shooting = seen.survivor->GetComponent<CharacterShooting>();
  return seen;
}

void Autoplay::Tally(const Seen& seen) {
  const GameLogic& logic = *seen.logic;
  // Each dawn is told as it comes, so that a run cut short still tells how far it got.
  if (logic.night > report_.nights)
    app_.log().Info(std::string(vocab::kLogAutoplayDawn) + std::to_string(logic.night) + ", " +
                    std::to_string(logic.killedZombies) + " kills");
  report_.nights = logic.night;
  report_.kills = logic.killedZombies;
  report_.gameOver = logic.gameOver;
}

void Autoplay::BeginFrame() {
  if (finished_) return;
  const Seen seen = Look();
  if (!seen.logic || !seen.survivor || !seen.catalogue) return;
  Tally(seen);
  const float now = app_.time().time();
  if (!seen.logic->gameOver) report_.seconds = now;
  if (seen.logic->gameOver) {
    if (!gameOverAt_) {
      LetGoAll();
      gameOverAt_ = now;
    }
    finished_ = now - *gameOverAt_ >= strategy_.endDelay;
    if (finished_ && onRestart_) {
      // A soak plays on: the same map again, from its first day.
      app_.LoadScene(app_.scene().name());
      onRestart_();
      return;
    }
    // The run is over for the bot: the program ends, as a player would put the phone away.
    if (finished_) app_.Quit();
    return;
  }
  if (tapAfterRelease_) {
    const std::string path = *std::exchange(tapAfterRelease_, std::nullopt);
    Tap(path);
    return;
  }
  const bool day = seen.logic->statusMode == StatusMode::Build && !seen.logic->dayStarting &&
                   Shown(app_.scene(), kNightButton);
  if (day != wasDay_) {
    // Dawn or dusk: every finger comes up, and a new day starts its plan over.
    LetGoAll();
    wasDay_ = day;
    if (day) {
      step_ = DayStep::Shop;
      nextSlot_ = 0;
      placingKind_ = -1;
      stockBeforeTap_ = -1;
      presses_ = 0;
      dragFrames_ = 0;
      outOfReach_.clear();
      reachTries_ = 0;
      stockSeen_ = -1;
      // The dawn cleared the map: what was out of reach is gone (a fuel canister left there is
      // tried again).
      outOfBounds_.clear();
    }
  }
  if (day)
    PlayDay(seen);
  else if (seen.logic->IsNight())
    PlayNight(seen, now);
}

void Autoplay::PlayDay(const Seen& seen) {
  // The stock labels tell how many buildings went onto the grid since the last frame.
  int32_t stock = 0;
  for (const BuildingList& kind : seen.catalogue->buildingList)
    stock += kind.amount;
  if (stockSeen_ >= 0 && stock < stockSeen_) report_.placed += stockSeen_ - stock;
  stockSeen_ = stock;
  const float now = app_.time().unscaledTime();
  if (now < nextPress_) return;
  // A day whose presses ran out goes straight to the night.
  if (presses_ >= kMaxPressesADay && step_ != DayStep::Done) step_ = DayStep::Night;
  bool pressed = false;
  if (step_ == DayStep::Shop) {
    pressed = Shop(seen);
    if (!pressed) step_ = DayStep::View;
  }
  if (step_ == DayStep::View) {
    // The view moves by a drag, a frame at a time, without waiting between presses.
    if (DragViewToSurvivor(seen)) return;
    step_ = DayStep::Place;
    // Buildings go around where the survivor stands by day.
    home_ = Flat(seen.survivor->transform().position());
  }
  if (!pressed && step_ == DayStep::Place) {
    pressed = PlaceBuildings(seen);
    if (!pressed) step_ = DayStep::Night;
  }
  if (!pressed && step_ == DayStep::Night) {
    pressed = Tap(kNightButton);
    step_ = DayStep::Done;
    nightTapAt_ = now;
  }
  // A tap the day did not take (a panel in the way) is tried again.
  if (step_ == DayStep::Done && now - nightTapAt_ > kNightRetry) step_ = DayStep::Night;
  if (pressed) {
    ++presses_;
    nextPress_ = now + strategy_.pressGap;
  }
}

// One press of the day's shopping; false once the shopping is over.
bool Autoplay::Shop(const Seen& seen) {
  const Scene& scene = app_.scene();
  if (boughtTapped_) {
    // The money counter tells what the last tap on an entry cost.
    if (seen.logic->money < moneyBefore_) report_.spent += moneyBefore_ - seen.logic->money;
    boughtTapped_ = false;
  }
  if (Shown(scene, kPoorPanel)) return Tap(kPoorClose);
  const bool open = Shown(scene, kShopPanel);
  if (const std::optional<int> next = NextPurchase(seen)) {
    if (!open) return Tap(kShopButton);
    moneyBefore_ = seen.logic->money;
    if (Tap(kShopList + std::to_string(*next))) return boughtTapped_ = true;
    // The window may still be opening; an entry out of the finger's reach for a while is not
    // bought today, and the next step of the plan is.
    if (++reachTries_ >= kReachTries) {
      outOfReach_.push_back(*next);
      reachTries_ = 0;
    }
    return true;
  }
  return open && Tap(kShopClose);
}

std::optional<int> Autoplay::NextPurchase(const Seen& seen) const {
  if (!seen.catalogue) return std::nullopt;
  const std::vector<BuildingList>& kinds = seen.catalogue->buildingList;
  for (const BotStrategy::Purchase& p : strategy_.buy) {
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&p](const BuildingList& k) { return k.name == p.name; });
    if (kind == kinds.end()) continue;
    const int k = static_cast<int>(kind - kinds.begin());
    if (Owned(seen, k) >= p.upTo ||
        std::find(outOfReach_.begin(), outOfReach_.end(), k) != outOfReach_.end())
      continue;
    if (seen.logic->money >= kind->cost) return k;
    if (p.saveFor) return std::nullopt;
  }
  return std::nullopt;
}

// The kind's buildings in stock and standing on the map.
int Autoplay::Owned(const Seen& seen, int kind) const {
  int owned = seen.catalogue->buildingList[static_cast<size_t>(kind)].amount;
  const std::string name = std::to_string(kind);
  for (const GameObject* root : app_.scene().roots())
    if (root->activeInHierarchy() && root->name() == name &&
        root->tag().find(vocab::kTagBuilding) != std::string::npos)
      ++owned;
  return owned;
}

// One press of the day's placing (a pick in the building list or a tap on the grid); false
// once nothing in stock is left to place or no place is left to try.
bool Autoplay::PlaceBuildings(const Seen& seen) {
  BuildAndDemolish& catalogue = *seen.catalogue;
  if (placingKind_ >= 0) {
    // The stock label tells whether the last tap on the grid placed one.
    const int32_t stock = catalogue.buildingList[static_cast<size_t>(placingKind_)].amount;
    if (stockBeforeTap_ >= 0 && stock >= stockBeforeTap_) ++nextSlot_;
    stockBeforeTap_ = -1;
    if (stock <= 0) placingKind_ = -1;
  }
  if (placingKind_ < 0) {
    for (size_t k = 0; k < catalogue.buildingList.size(); ++k)
      if (catalogue.buildingList[k].amount > 0) placingKind_ = static_cast<int>(k);
    if (placingKind_ < 0) return false;
  }
  if (catalogue.pickedBuilding != placingKind_) {
    if (Tap(kBuildingList + std::to_string(placingKind_))) return true;
    placingKind_ = -1;
    return false;
  }
  while (nextSlot_ < strategy_.slots.size()) {
    if (const std::optional<Vec2> screen = SlotOnScreen(nextSlot_)) {
      stockBeforeTap_ = catalogue.buildingList[static_cast<size_t>(placingKind_)].amount;
      return TapAt(*screen);
    }
    ++nextSlot_;
  }
  return false;
}

// Drags the map with a finger (or the mouse) until the survivor stands near the middle of the
// screen, as a player looks for the place to build; false once it does, or the view will not
// come (the map's edge) within a few seconds.
bool Autoplay::DragViewToSurvivor(const Seen& seen) {
  constexpr int kMaxDragFrames = 240;
  constexpr float kNearMiddle = 0.12f, kStepPixels = 12, kEdge = 0.1f;
  const Camera* camera = Camera::main(app_);
  const UiSystem* ui = app_.system<UiSystem>();
  if (!camera || !ui) return false;
  const Vec2 size = app_.screenSize();
  const Vec2 middle = size * 0.5f;
  const Vec3 p = camera->WorldToScreenPoint(seen.survivor->transform().position());
  const Vec2 off = middle - Vec2(p.x, p.y);
  if (++dragFrames_ > kMaxDragFrames ||
      (p.z > 0 && glm::length(off) < kNearMiddle * std::min(size.x, size.y))) {
    LetGo(kTapFinger);
    return false;
  }
  // Behind the camera the survivor's point is mirrored: the drag goes the other way.
  const Vec2 way = glm::normalize(p.z > 0 ? off : -off);
  if (held_[kTapFinger] != Hold::Drag) {
    if (ui->HitTest(middle)) return false;
    HoldFinger(kTapFinger, Hold::Drag, middle, middle);
    return true;
  }
  const Vec2 next = heldAt_[kTapFinger] + way * kStepPixels;
  const bool inside = next.x > kEdge * size.x && next.y > kEdge * size.y &&
                      next.x < (1 - kEdge) * size.x && next.y < (1 - kEdge) * size.y;
  if (!inside || ui->HitTest(next)) {
    // Out of room: the finger comes up, and the next drag starts from the middle again.
    LetGo(kTapFinger);
    return true;
  }
  HoldFinger(kTapFinger, Hold::Drag, middle, next);
  return true;
}

// The screen point of a slot, when it shows and no control covers it.
std::optional<Vec2> Autoplay::SlotOnScreen(size_t slot) const {
  const Camera* camera = Camera::main(app_);
  const UiSystem* ui = app_.system<UiSystem>();
  if (!camera || !ui) return std::nullopt;
  const Vec2 offset = strategy_.slots[slot];
  const Vec3 p = camera->WorldToScreenPoint(home_ + Vec3(offset.x, 0, offset.y));
  const Vec2 size = app_.screenSize();
  const Vec2 screen(p.x, p.y);
  if (!(p.z > 0) || !(screen.x >= 0 && screen.y >= 0 && screen.x < size.x && screen.y < size.y))
    return std::nullopt;
  if (ui->HitTest(screen)) return std::nullopt;
  return screen;
}

void Autoplay::PlayNight(const Seen& seen, float now) {
  const CharacterStats* stats = seen.survivor->GetComponent<CharacterStats>();
  if (stats && stats->isDead) {
    LetGoAll();
    return;
  }
  const Vec3 at = Flat(seen.survivor->transform().position());
  const std::vector<Vec3> zombies = PlacesOf(app_.scene(), vocab::kTagEnemy);
  const std::optional<Vec3> target = Nearest(zombies, at, strategy_.fireRange);
  if (target || zombies.empty()) lastInRange_ = now;
  if (ShouldThrow(seen, at, zombies, now) && Tap(kGrenadeButton)) {
    nextThrow_ = now + strategy_.throwGap;
    // The mouse did the tap: it aims again from the next frame.
    if (!touch()) return;
  }
  Steer(MoveDirection(at, zombies, now));
  Aim(target, at);
}

std::optional<Vec3> Autoplay::Nearest(const std::vector<Vec3>& places, const Vec3& at,
                                      float within) {
  std::optional<Vec3> nearest;
  float best = within;
  for (const Vec3& p : places)
    if (const float d = glm::length(p - at); d <= best) {
      best = d;
      nearest = p;
    }
  return nearest;
}

std::optional<Vec3> Autoplay::NearestPickup(const Vec3& at, float now) {
  std::vector<Vec3> pickups;
  for (std::string_view tag : {vocab::kTagAmmoBox, vocab::kTagGrenadeBox, vocab::kTagHealthBox,
                               vocab::kTagMoneyPickup, vocab::kTagFuelCanister}) {
    for (const Vec3& p : PlacesOf(app_.scene(), tag))
      if (std::none_of(outOfBounds_.begin(), outOfBounds_.end(),
                       [&p](const Vec3& q) { return glm::length(p - q) < kSamePickup; }))
        pickups.push_back(p);
  }
  const std::optional<Vec3> nearest = Nearest(pickups, at, strategy_.pickupRange);
  // A pickup the survivor gets no nearer to (past the map's edge, behind a wall) is given up.
  // The chase's clock starts again when it was broken off (to back away from a zombie).
  if (!nearest) return nearest;
  const float distance = glm::length(*nearest - at);
  const bool resumed = now - chasedLast_ > kChaseBreak;
  chasedLast_ = now;
  if (!chased_ || glm::length(*chased_ - *nearest) >= kSamePickup || resumed ||
      distance < chasedBest_ - kChaseProgress) {
    chased_ = *nearest;
    chasedBest_ = distance;
    chasedSince_ = now;
  } else if (now - chasedSince_ > strategy_.giveUpAfter) {
    outOfBounds_.push_back(*nearest);
    chased_.reset();
    return std::nullopt;
  }
  return nearest;
}

// Away from the zombies that are too close, else to the nearest pickup, else after a zombie
// that has stayed out of range too long, else home.
Vec3 Autoplay::MoveDirection(const Vec3& at, const std::vector<Vec3>& zombies, float now) {
  Vec3 away(0, 0, 0);
  for (const Vec3& z : zombies) {
    const Vec3 from = at - z;
    const float d = glm::length(from);
    if (d < strategy_.kiteDistance && d > 1e-4f) away += from / (d * d);
  }
  Vec3 goal(0, 0, 0);
  if (glm::length(away) > 1e-6f) {
    goal = away;
  } else if (const std::optional<Vec3> pickup = NearestPickup(at, now)) {
    goal = *pickup - at;
  } else if (const std::optional<Vec3> straggler =
                 Nearest(zombies, at, std::numeric_limits<float>::max());
             straggler && now - lastInRange_ >= strategy_.huntAfter) {
    goal = *straggler - at;
  } else if (glm::length(home_ - at) > strategy_.homeRadius) {
    goal = home_ - at;
  }
  if (glm::length(goal) < 1e-6f) {
    stuckFrom_.reset();
    return goal;
  }
  if (now >= nextWander_) {
    nextWander_ = now + strategy_.wanderGap;
    wander_ = random_.Range(-strategy_.wanderDegrees, strategy_.wanderDegrees) * kDegToRad;
  }
  // Held up (a fence, a wall, a wreck between the survivor and where it goes): it walks along
  // the obstacle, to one side, for a while.
  if (!stuckFrom_ || now >= stuckCheckAt_) {
    if (stuckFrom_ && glm::length(at - *stuckFrom_) < kStuckDistance) {
      detourUntil_ = now + strategy_.detourSeconds;
      detourTurn_ = (random_.Range(0, 2) == 0 ? -0.5f : 0.5f) * kPi;
    }
    stuckFrom_ = at;
    stuckCheckAt_ = now + strategy_.stuckAfter;
  }
  const float turn = wander_ + (now < detourUntil_ ? detourTurn_ : 0);
  const Vec3 d = glm::normalize(goal);
  const float c = std::cos(turn), s = std::sin(turn);
  return {d.x * c - d.z * s, 0, d.x * s + d.z * c};
}

// The movement joystick, pushed with a finger, or the movement keys on a desktop.
void Autoplay::Steer(const Vec3& direction) {
  const bool moving = glm::length(direction) > 1e-6f;
  if (touch()) {
    float radius = 0;
    const std::optional<Vec2> centre = Centre(kMoveStick, &radius);
    if (!moving || !centre) return LetGo(kMoveFinger);
    const Vec2 point = *centre + Vec2(direction.x, direction.z) * (radius * kStickPush);
    HoldFinger(kMoveFinger, Hold::Move, *centre, point);
    return;
  }
  std::vector<std::string> wanted;
  if (moving) {
    // Eight ways, as the keys allow.
    const float angle = std::atan2(direction.z, direction.x);
    const int octant = static_cast<int>(std::lround(angle / (kPi / 4))) & 7;
    static const char* const kKeys[8][2] = {{"d", ""}, {"d", "w"}, {"w", ""}, {"a", "w"},
                                            {"a", ""}, {"a", "s"}, {"s", ""}, {"d", "s"}};
    for (const char* key : kKeys[octant])
      if (*key) wanted.emplace_back(key);
  }
  for (const std::string& key : keysHeld_)
    if (std::find(wanted.begin(), wanted.end(), key) == wanted.end()) input_.KeyUp(key);
  for (const std::string& key : wanted)
    if (std::find(keysHeld_.begin(), keysHeld_.end(), key) == keysHeld_.end()) input_.KeyDown(key);
  keysHeld_ = std::move(wanted);
}

// The aiming joystick pushed toward the target, or the fire button held while one is in range.
void Autoplay::Aim(const std::optional<Vec3>& target, const Vec3& at) {
  const Scene& scene = app_.scene();
  if (target && Shown(scene, kAimStick)) {
    float radius = 0;
    const std::optional<Vec2> centre = Centre(kAimStick, &radius);
    const Vec3 to = *target - at;
    if (centre && glm::length(to) > 1e-4f) {
      const Vec3 d = glm::normalize(to);
      const Vec2 point = *centre + Vec2(d.x, d.z) * (radius * kStickPush);
      HoldFinger(kAimFinger, Hold::Aim, point, point);
      return;
    }
  }
  if (target && Shown(scene, kFireButton)) {
    if (const std::optional<Vec2> centre = Centre(kFireButton)) {
      HoldFinger(kAimFinger, Hold::Fire, *centre, *centre);
      return;
    }
  }
  LetGo(kAimFinger);
}

bool Autoplay::ShouldThrow(const Seen& seen, const Vec3& at, const std::vector<Vec3>& zombies,
                           float now) const {
  if (now < nextThrow_ || !seen.shooting) return false;
  const CharacterShooting& gun = *seen.shooting;
  if (gun.pickedGrenade < 0 || static_cast<size_t>(gun.pickedGrenade) >= gun.grenadeList.size())
    return false;
  if (gun.grenadeList[static_cast<size_t>(gun.pickedGrenade)].currentGrenadeAmount <= 0)
    return false;
  const Vec3* nearest = nullptr;
  float best = strategy_.throwRange;
  for (const Vec3& z : zombies)
    if (const float d = glm::length(z - at); d <= best) {
      best = d;
      nearest = &z;
    }
  if (!nearest) return false;
  int crowd = 0;
  for (const Vec3& z : zombies)
    if (glm::length(z - *nearest) <= strategy_.crowdRadius) ++crowd;
  return crowd >= strategy_.crowdSize;
}

// A press and release at the centre of the control at `path`; false when it does not show or
// something else covers its centre.
bool Autoplay::Tap(const std::string& path) {
  const std::optional<Vec2> centre = Centre(path);
  if (!centre || !Reachable(path, *centre)) return false;
  if (!touch() && held_[kAimFinger] != Hold::None) {
    // One mouse: it comes up first, and the tap follows in the next frame.
    LetGo(kAimFinger);
    tapAfterRelease_ = path;
    return true;
  }
  return TapAt(*centre);
}

bool Autoplay::TapAt(const Vec2& screen) {
  if (touch()) {
    input_.PointerDown(kTapFinger, screen);
    input_.PointerUp(kTapFinger, screen);
  } else {
    input_.MouseMove(screen);
    input_.MouseDown(screen);
    input_.MouseUp(screen);
  }
  return true;
}

void Autoplay::HoldFinger(int finger, Hold what, const Vec2& press, const Vec2& now) {
  Hold& held = held_[finger];
  if (held != what) {
    LetGo(finger);
    if (touch()) {
      input_.PointerDown(finger, press);
    } else {
      input_.MouseMove(press);
      input_.MouseDown(press);
    }
    held = what;
    heldAt_[finger] = press;
  }
  if (heldAt_[finger] == now) return;
  heldAt_[finger] = now;
  if (touch())
    input_.PointerMove(finger, now);
  else
    input_.MouseMove(now);
}

void Autoplay::LetGo(int finger) {
  Hold& held = held_[finger];
  if (held == Hold::None) return;
  if (touch())
    input_.PointerUp(finger, heldAt_[finger]);
  else
    input_.MouseUp(heldAt_[finger]);
  held = Hold::None;
}

void Autoplay::LetGoAll() {
  for (int finger = 0; finger < 4; ++finger)
    LetGo(finger);
  for (const std::string& key : keysHeld_)
    input_.KeyUp(key);
  keysHeld_.clear();
}

std::optional<Vec2> Autoplay::Centre(const std::string& path, float* radius) const {
  const GameObject* o = app_.scene().Find(path);
  const RectTransform* r = o && o->activeInHierarchy() ? o->GetComponent<RectTransform>() : nullptr;
  if (!r) return std::nullopt;
  const Rect box = r->screenRect();
  if (radius) *radius = 0.5f * std::min(box.size.x, box.size.y);
  return box.center();
}

// Whether a press at `screen` lands on the control at `path` or a part of it, as the player's
// finger would: nothing else covers it there.
bool Autoplay::Reachable(const std::string& path, const Vec2& screen) const {
  const GameObject* o = app_.scene().Find(path);
  const UiSystem* ui = app_.system<UiSystem>();
  if (!o || !ui) return false;
  const Graphic* hit = ui->HitTest(screen);
  for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == o) return true;
  return false;
}

}  // namespace nf
