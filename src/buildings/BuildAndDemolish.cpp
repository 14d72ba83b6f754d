/*
 * Turns presses on the map into placed or removed buildings and tracks the stock of each building
 * kind. Loading fills buildingList first and then creates one list entry per kind; the index in
 * that list is the shared key, written as the name of entries and placed copies and read back by
 * KindIndexOf. Update routes mouse or touch input into the same PointerDown, PointerHeld and
 * PointerUp steps, and buildMode decides whether a tap goes to Place or Demolish. AimAt judges the
 * tile for both the preview and the placement, so the two follow the same rules.
 */
#include "buildings/BuildAndDemolish.h"

#include "buildings/Mine.h"
#include "buildings/PlacingGhost.h"
#include "core/Events.h"
#include "core/GameLogic.h"
#include "core/TextTable.h"
#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace nf {

namespace {

constexpr Color kDemolishingColor{0, 157.0f / 255.0f, 1, 1};

// A null label is skipped, so a stock change may be written before a kind has its labels.
void Write(const Ref<Text>& label, int32_t amount) {
  if (Text* t = label.get()) t->text = std::to_string(amount);
}

// Child `index` of child 0 of an entry, or null when the entry is not built that way.
GameObject* EntryPart(GameObject& entry, int index) {
  Transform* content = entry.transform().GetChild(0);
  Transform* part = content ? content->GetChild(index) : nullptr;
  return part ? &part->gameObject() : nullptr;
}

}  // namespace

void BuildingList::Describe(TypeBuilder<BuildingList>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, image);
  NF_FIELD(b, buildingTemplate);
  NF_FIELD(b, amount);
  NF_FIELD(b, cost);
  NF_FIELD(b, size);
  NF_FIELD(b, description);
  NF_FIELD(b, amountTextBuildList);
  NF_FIELD(b, amountTextShopList);
  NF_FIELD(b, buildingListObject);
}

void BuildAndDemolish::Describe(TypeBuilder<BuildAndDemolish>& b) {
  NF_FIELD(b, buildingsTextFile);
  NF_STATE(b, buildingList);
  NF_FIELD(b, demolishButton);
  NF_FIELD(b, demolishQuestion);
  NF_FIELD(b, groundLayerMask);
  NF_FIELD(b, demolishLayerMask);
  NF_FIELD(b, buildingLayerMask);
  NF_FIELD(b, buildingListTemplate);
  NF_FIELD(b, canvasBuildingParent);
  NF_FIELD(b, placingGhost);
  NF_FIELD(b, tapSlop);
  NF_STATE(b, gameLogic);
  NF_FIELD(b, placeSound);
  NF_FIELD(b, demolishSound);
  NF_STATE(b, pickedBuilding);
  NF_STATE(b, buildMode);
  NF_STATE(b, questionedBuilding);
  NF_STATE(b, demolitionAgreed);
  NF_STATE(b, pressPointer);
  NF_STATE(b, pressFrom);
  NF_STATE(b, pressDragged);
  NF_INTERNAL(b, loaded_);
  b.Method("PickBuilding", &BuildAndDemolish::PickBuilding);
  b.Method("PickDemolish", &BuildAndDemolish::PickDemolish);
  b.Method("TakeBack", &BuildAndDemolish::TakeBack);
  b.Method("Keep", &BuildAndDemolish::Keep);
  b.Method("SetBuildMode", &BuildAndDemolish::SetBuildMode);
  b.Method("ShowPicked", &BuildAndDemolish::ShowPicked);
  b.Method("StopBuilding", &BuildAndDemolish::StopBuilding);
  b.Method("ClearStock", &BuildAndDemolish::ClearStock);
}

void BuildAndDemolish::Awake() {
  scene().events().Subscribe(*this, &BuildAndDemolish::OnNightBegins);
  scene().events().Subscribe(*this, &BuildAndDemolish::OnRunReset);
}

void BuildAndDemolish::Start() {
  LoadOnce();
}

// The flag goes up before any work, so a second call returns at once and no kind is loaded twice.
// LoadBuildings has to come before LoadUI, which makes one entry for each kind already in the
// list.
void BuildAndDemolish::LoadOnce() {
  if (loaded_) return;
  loaded_ = true;
  gameLogic = GetComponent<GameLogic>();
  LoadBuildings();
  LoadUI();
}

// Reads the whole trimmed field or nothing: "+40" gives 40, "12x" gives none, and a number too
// large for 32 bits gives none. "-5" does parse; LoadLine is the one that refuses costs below 0.
std::optional<int32_t> BuildAndDemolish::ParseCost(std::string_view field) {
  std::string_view digits = Trimmed(field);
  // from_chars takes a minus but no plus.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    // With the plus gone, from_chars would read the rest of "+-5" as -5, so a second sign is
    // refused here.
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// "0.5" gives 0.5, while "0,5" stops at the comma and gives none. A negative number parses here
// and is refused by LoadLine.
std::optional<float> BuildAndDemolish::ParseSize(std::string_view field) {
  const std::string text(Trimmed(field));
  if (text.empty()) return std::nullopt;
  // The classic locale reads a point as the decimal separator on every device.
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  float value = 0;
  in >> value;
  // Reaching the end of the text proves that nothing was left over: "1.5m" reads 1.5 but leaves
  // the "m", so it is refused.
  if (in.fail() || !in.eof() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Shortens a description to kMaxDescription characters at a word boundary and reports through
// `cut`, which may be null, whether it did.
std::string BuildAndDemolish::ShownDescription(std::string_view field, bool* cut) {
  const std::string_view text = Trimmed(field);
  if (cut) *cut = false;
  // Counted in characters, not bytes: a continuation byte of UTF-8 starts none.
  size_t characters = 0, end = 0;
  while (end < text.size()) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
      // The test runs only on a byte that starts a character, so `end` stops after all bytes of
      // the last character kept and the cut never splits one.
      if (characters == kMaxDescription) break;
      ++characters;
    }
    ++end;
  }
  if (end == text.size()) return std::string(text);
  if (cut) *cut = true;
  // Back to the last whole word that fits with the ellipsis.
  size_t space = text.rfind(' ', end > 0 ? end - 1 : 0);
  // Text with no space before the cut has no word boundary to go back to, so it is cut at the
  // character limit itself.
  if (space == std::string_view::npos || space == 0) space = end;
  return std::string(Trimmed(text.substr(0, space))) + "\xE2\x80\xA6";  // an ellipsis
}

// Examples: 2.5 has the even 2 below it and gives 2, 3.5 gives 4, and -1.5 has -2 below it and
// gives -2. Placing a building and finding it again both use this, so a point on a tile's edge
// gets the same answer in each.
float BuildAndDemolish::RoundHalfToEven(float v) {
  const float below = std::floor(v);
  const float over = v - below;
  if (over < 0.5f) return below;
  if (over > 0.5f) return below + 1;
  return std::fmod(below, 2.0f) == 0 ? below : below + 1;
}

// Without a catalogue asset the list stays empty and nothing is logged. Each row is passed on with
// a "file:line: " prefix for its messages.
void BuildAndDemolish::LoadBuildings() {
  if (!buildingsTextFile) return;
  const std::string& text = buildingsTextFile.text();
  const std::string file = resources().FileFor(buildingsTextFile.path(), ".txt").string();
  ForEachRow(text, [&](std::string_view row, int line) {
    LoadLine(row, file + ":" + std::to_string(line) + ": ");
  });
}

// Adds one kind, or logs why the row is refused and adds none. A refused row takes no index: if
// the second of three rows is bad, the third becomes kind 1.
void BuildAndDemolish::LoadLine(std::string_view line, const std::string& where) {
  const std::vector<std::string_view> fields = TabFields(line);
  if (fields.size() < 4) {
    log().Error(where + "a building kind needs four tab-separated fields (name, file, cost, size)" +
                (Trimmed(line).empty() ? " and the catalogue holds no empty line" : "") +
                "; line skipped");
    return;
  }
  const std::string name(fields[0]);
  const std::optional<int32_t> cost = ParseCost(fields[2]);
  const std::optional<float> size = ParseSize(fields[3]);
  std::string problem;
  // The order matters: `*cost` and `*size` are read only after the branch before them has ruled
  // out an empty value. Only the first problem found is reported.
  if (name.empty())
    problem = "the kind has no name";
  else if (vocab::IsGameStoredKey(name))
    problem = "the kind's name \"" + name + "\" is a key the game stores a value of its own under";
  else if (!cost)
    problem = "the cost \"" + std::string(fields[2]) + "\" is not a whole number";
  else if (*cost < 0)
    problem = "the cost " + std::to_string(*cost) + " is below 0";
  else if (!size)
    problem = "the size \"" + std::string(fields[3]) + "\" is not a number";
  else if (*size < 0)
    problem = "the size \"" + std::string(fields[3]) + "\" is below 0";
  if (!problem.empty()) {
    log().Error(where + problem + "; line skipped");
    return;
  }
  BuildingList kind;
  kind.name = name;
  const std::string resource(fields[1]);
  std::string error;
  // A missing picture or template doesn't drop the kind, which still gets its index and list
  // entry. Without a template, Preview hides the ghost and Place logs an error and leaves the
  // stock alone.
  kind.image = resources().LoadTexture(std::string(vocab::kBuildingImages) + resource, &error);
  if (!kind.image) log().Warning(where + "\"" + name + "\" has no picture: " + error);
  kind.buildingTemplate =
      resources().LoadTemplate(std::string(vocab::kBuildingPrefabs) + resource, &error);
  if (!kind.buildingTemplate)
    log().Error(where + "\"" + name + "\" has no building to place: " + error);
  // The stock carries over from the stored settings, with the name as its key. Names must
  // therefore be distinct, or two kinds would share one stored number.
  kind.amount = settings().GetInt(name);
  kind.cost = *cost;
  kind.size = *size;
  if (fields.size() > 4) {
    bool cut = false;
    kind.description = ShownDescription(fields[4], &cut);
    if (cut)
      log().Warning(where + "the description of \"" + name + "\" is longer than " +
                    std::to_string(kMaxDescription) + " characters; its shop entry shows \"" +
                    kind.description + "\"");
  }
  if (fields.size() > 5)
    log().Warning(where + "\"" + name + "\" has " + std::to_string(fields.size()) +
                  " fields; those after the fifth (the description) are ignored");
  // The position taken here is the kind's index for as long as the list lives. Inserting or
  // reordering later would make the names of entries and placed copies point at other kinds.
  buildingList.push_back(std::move(kind));
}

// Builds the pickable entries from the finished list. With no template the kinds still exist with
// their stock, but none can be picked.
void BuildAndDemolish::LoadUI() {
  const GameObject* entryTemplate = buildingListTemplate.get();
  if (!entryTemplate) {
    if (!buildingList.empty())
      log().Error("BuildAndDemolish on \"" + gameObject().name() +
                  "\": no building-list entry template; the kinds cannot be picked");
    return;
  }
  const Ref<BuildAndDemolish> self = this;
  for (size_t i = 0; i < buildingList.size(); ++i) {
    BuildingList& kind = buildingList[i];
    GameObject& entry = Instantiate(*entryTemplate, canvasBuildingParent.get());
    // The name carries the index back to PickBuilding, which has no other way to tell which entry
    // was clicked.
    entry.SetName(std::to_string(i));
    kind.buildingListObject = &entry;
    GameObject* picture = EntryPart(entry, 0);
    GameObject* label = EntryPart(entry, 1);
    GameObject* amount = EntryPart(entry, 2);
    if (Image* image = picture ? picture->GetComponent<Image>() : nullptr)
      image->sprite = kind.image;
    if (Text* text = label ? label->GetComponent<Text>() : nullptr) text->text = kind.name;
    if (Button* button = entry.GetComponent<Button>()) {
      // The entry may outlive this behaviour for the rest of a frame.
      button->AddListener([self] {
        if (BuildAndDemolish* b = self.get()) b->PickBuilding();
      });
    }
    kind.amountTextBuildList = amount ? amount->GetComponent<Text>() : nullptr;
    // The entries are copies of one template, so a part missing from the first is missing from the
    // rest; one message covers them.
    if (i == 0 &&
        (!picture || !label || !kind.amountTextBuildList || !entry.GetComponent<Button>()))
      log().Error("BuildAndDemolish: the building-list entry template \"" + entryTemplate->name() +
                  "\" needs a button, and a first child holding a picture, a name label and an "
                  "amount label");
    Write(kind.amountTextBuildList, kind.amount);
  }
}

void BuildAndDemolish::Update() {
  const Input* input = app().system<Input>();
  // While paused, presses belong to the pause window: demolition makes no interface test, and
  // a press on its buttons would otherwise take down the building under them.
  if (!input || time().timeScale() == 0) return;
  // While the question is open, a press on the map is no second demolition.
  if (Asking()) {
    // Dropping the held press means that its release, should it come after the question closes,
    // isn't taken for a tap.
    EndPress();
    HideGhost();
    return;
  }
  if (app().platform() == Platform::Desktop)
    MouseUpdate(*input);
  else
    TouchUpdate(*input);
}

// The mouse goes by pointer id -1. A press that began on a control leaves pressPointer at
// kNoPress, so holding and releasing it do nothing here.
void BuildAndDemolish::MouseUpdate(const Input& input) {
  const Vec2 at = input.mousePosition();
  if (input.GetMouseButtonDown(0))
    PointerDown(at, -1);
  else if (pressPointer == -1 && input.GetMouseButton(0))
    PointerHeld(at);
  // This is a separate test and not an else branch, so a press and release within one frame still
  // count as a tap.
  if (input.GetMouseButtonUp(0) && pressPointer == -1) PointerUp(at);
  // The ghost follows the mouse whether its button is held or not, but not over the controls.
  if (pressPointer == kNoPress) {
    const UiSystem* ui = app().system<UiSystem>();
    // Without a UiSystem the pointer counts as being off the controls, and the preview still
    // shows.
    if (buildMode == BuildMode::Placing && !(ui && ui->IsPointerOverGameObject(-1)))
      Preview(at);
    else
      HideGhost();
  }
}

// Follows the first touch alone; further fingers neither place nor demolish.
void BuildAndDemolish::TouchUpdate(const Input& input) {
  if (input.touchCount() == 0) {
    // The finger went without a word of its lifting (a scene's first frame, a lost window).
    if (pressPointer != kNoPress) EndPress();
    return;
  }
  const Touch& touch = input.GetTouch(0);
  if (touch.phase == TouchPhase::Began) {
    PointerDown(touch.position, touch.fingerId);
    return;
  }
  // A finger that came down on a control was never stored in pressPointer, so the rest of its
  // movement is ignored.
  if (touch.fingerId != pressPointer) return;
  // A phase other than these three, such as a cancelled touch, ends the press without a tap.
  if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary)
    PointerHeld(touch.position);
  else if (touch.phase == TouchPhase::Ended)
    PointerUp(touch.position);
  else
    EndPress();
}

void BuildAndDemolish::PointerDown(const Vec2& screen, int pointer) {
  // A press on a control (one that takes the selection) belongs to it, not to the map under it,
  // with the mouse as with a finger: a click on "Start the night" would otherwise place the
  // picked building beneath the button, or take one down.
  if (PressOverUi(pointer >= 0 ? std::optional<int>(pointer) : std::nullopt)) return;
  // Storing the pointer is what lets the later held and release steps act on this press.
  pressPointer = pointer;
  pressFrom = screen;
  pressDragged = false;
  if (buildMode == BuildMode::Placing) Preview(screen);
}

// On a 1920 by 1080 screen with tapSlop 0.04 the limit is 0.04 * 1080 = 43.2 pixels. A move of
// (30, 30) has the square 1800, under 43.2 squared (about 1866), and stays a tap; (40, 20) gives
// 2000 and becomes a drag. Once set, the flag holds even if the pointer returns to its start.
void BuildAndDemolish::PointerHeld(const Vec2& screen) {
  const Vec2 size = app().screenSize();
  const float slop = tapSlop * std::min(size.x, size.y);
  const Vec2 d = screen - pressFrom;
  if (d.x * d.x + d.y * d.y > slop * slop) pressDragged = true;
  if (buildMode == BuildMode::Placing) Preview(screen);
}

// Both facts are copied first because EndPress clears pressDragged and pressPointer.
void BuildAndDemolish::PointerUp(const Vec2& screen) {
  const bool tap = !pressDragged;
  const bool finger = pressPointer >= 0;
  EndPress();
  // A press that wandered off was dragging the view: it neither places nor takes down.
  if (!tap) {
    // EndPress spares a ghost that is still shaking; after a drag it is hidden all the same.
    if (finger) HideGhost();
    return;
  }
  if (buildMode == BuildMode::Removing) {
    Demolish(screen);
  } else if (buildMode == BuildMode::Placing) {
    // For a finger the ghost is to vanish afterwards, while the mouse's stays to follow the
    // pointer.
    Place(screen, finger);
  }
}

void BuildAndDemolish::EndPress() {
  // A finger's ghost goes with the finger, unless a refusal still shakes it; the mouse's stays
  // under the mouse.
  if (pressPointer >= 0)
    if (PlacingGhost* g = placingGhost.get(); g && !g->hideAfterShake) g->Hide();
  // This reset comes after the ghost test, which needs the old value to tell a finger (0 or more)
  // from the mouse or no press (both negative).
  pressPointer = kNoPress;
  pressDragged = false;
}

// Shows the ghost on the aimed tile even when the kind can't go there, and tells it whether the
// kind fits.
void BuildAndDemolish::Preview(const Vec2& screen) {
  PlacingGhost* g = placingGhost.get();
  if (!g) return;
  const std::optional<PlaceAim> aim = AimAt(screen);
  // AimAt gives a result only when pickedBuilding is a valid index, so the list can be indexed
  // without another check.
  const GameObject* original =
      aim ? buildingList[static_cast<size_t>(pickedBuilding)].buildingTemplate.get() : nullptr;
  if (!original) {
    g->Hide();
    return;
  }
  g->Show(pickedBuilding, *original, aim->tile, aim->verdict == PlaceVerdict::Fits);
}

void BuildAndDemolish::HideGhost() {
  if (PlacingGhost* g = placingGhost.get(); g && g->Shown()) g->Hide();
}

// The message reaches the player through the ghost alone; with none set, a refused tap passes
// silently.
void BuildAndDemolish::Refuse(std::string_view reason, bool hideAfter) {
  if (PlacingGhost* g = placingGhost.get()) g->Refuse(reason, hideAfter);
}

// Either removes the building at once or opens the question and leaves the removal to TakeBack. If
// no question object is set, demolition goes ahead without asking.
void BuildAndDemolish::Demolish(const Vec2& screen) {
  GameObject* found = BuildingUnder(screen);
  if (!found) {
    Refuse(vocab::kRefusedNothingHere, false);
    return;
  }
  GameObject& building = *found;
  // The kind is checked before the question opens, so the player isn't asked about an object that
  // has no kind to return to.
  const std::optional<int> k = KindIndexOf(building, "demolished building");
  if (!k) return;
  if (GameObject* question = demolishQuestion.get(); question && !demolitionAgreed) {
    questionedBuilding = &building;
    question->SetActive(true);
    return;
  }
  Return(building, *k);
}

GameObject* BuildAndDemolish::BuildingUnder(const Vec2& screen) {
  const Camera* camera = Camera::main(app());
  Physics* physics = app().system<Physics>();
  if (!camera || !physics) return nullptr;
  const Ray ray = camera->ScreenPointToRay(screen);
  // The model the finger is on first: a tall building may stand over the tile behind it.
  const std::optional<RaycastHit> hit =
      physics->Raycast(ray.origin, ray.direction, Physics::kInfinity, demolishLayerMask);
  if (hit) {
    GameObject& building = hit->collider->gameObject();
    // The tag only has to contain the building tag, so longer tags built around it count too. A
    // hit on anything else falls through to the tile search.
    if (building.tag().find(vocab::kTagBuilding) != std::string::npos) return &building;
  }
  // Else whatever stands on the tile under the finger, however small its model.
  const std::optional<RaycastHit> ground =
      physics->Raycast(ray.origin, ray.direction, Physics::kInfinity, groundLayerMask);
  if (!ground || !ground->collider->gameObject().CompareTag(vocab::kTagGrid)) return nullptr;
  return BuildingOnTile(ground->point);
}

// For the point (3.4, 0, 6.7) the tile is (3, 7) and the sphere sits at (3, 0.5, 7). It may touch
// the volume of a building at (4, 0, 7), which is passed over because its x rounds to 4.
GameObject* BuildAndDemolish::BuildingOnTile(const Vec3& point) {
  Physics* physics = app().system<Physics>();
  if (!physics) return nullptr;
  const float x = RoundHalfToEven(point.x), z = RoundHalfToEven(point.z);
  // A tile's half-width reaches every volume standing on it; the neighbours' are told apart by
  // where their buildings stand.
  constexpr float kHalfTile = 0.5f;
  for (Collider* collider :
       physics->OverlapSphere(Vec3(x, kHalfTile, z), kHalfTile, demolishLayerMask)) {
    GameObject& o = collider->gameObject();
    // An object already removed is skipped, so one building can't be given back twice.
    if (o.isRemoved() || o.tag().find(vocab::kTagBuilding) == std::string::npos) continue;
    const Vec3 p = o.transform().position();
    // Comparing floats for equality works here because both sides are whole numbers from the same
    // rounding.
    if (RoundHalfToEven(p.x) == x && RoundHalfToEven(p.z) == z) return &o;
  }
  return nullptr;
}

// Finishes both the direct demolition and the agreed one. `k` must come from KindIndexOf, since it
// indexes the list unchecked.
void BuildAndDemolish::Return(GameObject& building, int k) {
  // The building comes back whole, whatever its state, and no money changes hands. A mine
  // building with no mine left is no building any more (the dawn would clear it): taking it
  // away clears it and gives nothing back.
  if (!Mine::Spent(building)) {
    BuildingList& kind = buildingList[static_cast<size_t>(k)];
    kind.amount = SaturatingAdd(kind.amount, 1);
    ShowAndStoreAmount(k);
  }
  Destroy(building);
  if (AudioSource* sound = demolishSound.get()) sound->PlayOneShot(sound->clip);
}

// Looks at the question object and not at questionedBuilding, so a question whose building has
// meanwhile gone still holds back the map until it is answered.
bool BuildAndDemolish::Asking() const {
  const GameObject* question = demolishQuestion.get();
  return question && question->activeSelf();
}

void BuildAndDemolish::TakeBack() {
  // Fetched before CloseQuestion, which clears the reference.
  GameObject* building = questionedBuilding.get();
  CloseQuestion();
  // The building may have gone while the question was open (a zombie, the end of the day).
  if (!building) return;
  const std::optional<int> k = KindIndexOf(*building, "demolished building");
  if (!k) return;
  // Set only when a building is really taken back; if it had gone, the next demolition asks again.
  demolitionAgreed = true;
  Return(*building, *k);
}

void BuildAndDemolish::Keep() {
  CloseQuestion();
}

// Also fine to call with no question open: the reference is then null already and the object is
// simply set inactive again.
void BuildAndDemolish::CloseQuestion() {
  questionedBuilding = nullptr;
  if (GameObject* question = demolishQuestion.get()) question->SetActive(false);
}

// Finds the tile under a screen point and judges it without changing anything, so Preview can call
// it as often as it likes.
std::optional<PlaceAim> BuildAndDemolish::AimAt(const Vec2& screen) {
  if (pickedBuilding < 0 || static_cast<size_t>(pickedBuilding) >= buildingList.size())
    return std::nullopt;
  const BuildingList& kind = buildingList[static_cast<size_t>(pickedBuilding)];
  const Camera* camera = Camera::main(app());
  Physics* physics = app().system<Physics>();
  if (!camera || !physics) return std::nullopt;
  const Ray ray = camera->ScreenPointToRay(screen);
  const std::optional<RaycastHit> hit =
      physics->Raycast(ray.origin, ray.direction, Physics::kInfinity, groundLayerMask);
  Vec3 point;
  if (hit) {
    point = hit->point;
  } else {
    // Off every ground the press still points somewhere on the ground's plane, where the
    // ghost says no.
    if (!(ray.direction.y < 0) || !(ray.origin.y > 0)) return std::nullopt;
    // Follows the ray down to height 0. From (0, 10, 0) along (0.6, -0.8, 0) the factor is 10 /
    // 0.8 = 12.5, the point is (7.5, 0, 0), and the tile's x becomes 8.
    point = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
  }
  PlaceAim aim;
  // Whole world units, whatever the grid's tiles.
  aim.tile = Vec3(RoundHalfToEven(point.x), 0, RoundHalfToEven(point.z));
  // The first reason that applies wins: off the grid, then no stock, then taken. Testing `!hit`
  // first also keeps the collider from being read when the ray met nothing.
  if (!hit || !hit->collider->gameObject().CompareTag(vocab::kTagGrid))
    aim.verdict = PlaceVerdict::OffGrid;
  else if (kind.amount <= 0)
    aim.verdict = PlaceVerdict::NoneLeft;
  else if (physics->CheckSphere(aim.tile, kind.size, buildingLayerMask))
    aim.verdict = PlaceVerdict::Taken;
  else
    aim.verdict = PlaceVerdict::Fits;
  return aim;
}

// Aims afresh at the release point and doesn't rely on the last preview. A refusal changes neither
// the scene nor the stock.
void BuildAndDemolish::Place(const Vec2& screen, bool hideAfter) {
  const std::optional<PlaceAim> aim = AimAt(screen);
  if (!aim) return;
  if (aim->verdict != PlaceVerdict::Fits) {
    if (aim->verdict == PlaceVerdict::Taken) log().Info(std::string(vocab::kLogHit));
    // The ghost shows the refused tile, so that the shake is seen where the finger was.
    Preview(screen);
    // Fits was ruled out above, so the last branch can only be NoneLeft.
    const std::string_view reason = aim->verdict == PlaceVerdict::Taken ? vocab::kRefusedTaken
                                    : aim->verdict == PlaceVerdict::OffGrid
                                        ? vocab::kRefusedOffGrid
                                        : vocab::kRefusedNoneLeft;
    Refuse(reason, hideAfter);
    return;
  }
  BuildingList& kind = buildingList[static_cast<size_t>(pickedBuilding)];
  const GameObject* original = kind.buildingTemplate.get();
  if (!original) {
    log().Error("BuildAndDemolish: the kind \"" + kind.name + "\" has no building to place");
    return;
  }
  GameObject& copy = Instantiate(*original, aim->tile, IdentityQuat());
  // The name is how a later demolition finds the kind to give back. Renaming a placed copy would
  // make KindIndexOf refuse it.
  copy.SetName(std::to_string(pickedBuilding));
  kind.amount = SaturatingAdd(kind.amount, -1);
  // The labels and the stored stock are brought up to date before the event goes out, so its
  // listeners find the new amount.
  ShowAndStoreAmount(pickedBuilding);
  scene().events().Publish(BuildingPlaced{pickedBuilding});
  if (hideAfter) HideGhost();
  if (AudioSource* sound = placeSound.get()) sound->PlayOneShot(sound->clip);
}

bool BuildAndDemolish::PressOverUi(std::optional<int> fingerId) const {
  const UiSystem* ui = app().system<UiSystem>();
  return ui && ui->IsPointerOverSelection(fingerId.value_or(-1));
}

// The whole name must be a number in range: with 8 kinds "7" gives 7, while "8", "-1" and "7
// (copy)" are logged and give none.
std::optional<int> BuildAndDemolish::KindIndexOf(const GameObject& object, std::string_view what) {
  const std::string& name = object.name();
  int k = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data(), end, k);
  if (!name.empty() && error == std::errc() && stop == end && k >= 0 &&
      static_cast<size_t>(k) < buildingList.size())
    return k;
  const std::string kinds =
      buildingList.empty() ? "the catalogue holds no kinds"
                           : "0 to " + std::to_string(static_cast<int>(buildingList.size()) - 1);
  log().Error("BuildAndDemolish: the " + std::string(what) + " \"" + name +
              "\" is not named with the index of a building kind (" + kinds + "); ignored");
  return std::nullopt;
}

// To be called after `amount` has changed; `k` must be a valid index.
void BuildAndDemolish::ShowAndStoreAmount(int k) {
  const BuildingList& kind = buildingList[static_cast<size_t>(k)];
  Write(kind.amountTextBuildList, kind.amount);
  Write(kind.amountTextShopList, kind.amount);
  settings().SetInt(kind.name, kind.amount);
}

void BuildAndDemolish::PickBuilding() {
  if (!gameLogic || gameLogic->statusMode != StatusMode::Build) return;
  const UiSystem* ui = app().system<UiSystem>();
  // All entries share this one handler, so the UI's current selection tells which was clicked.
  const GameObject* selected = ui ? ui->currentSelectedGameObject() : nullptr;
  if (!selected) {
    log().Error("BuildAndDemolish: a kind was picked with no entry selected; ignored");
    return;
  }
  const std::optional<int> k = KindIndexOf(*selected, "selected building-list entry");
  if (!k) return;
  if (*k == pickedBuilding) {
    // Tapping the picked kind again un-picks it.
    buildMode = BuildMode::None;
    ShowPicked("", -2);
    pickedBuilding = -1;
  } else {
    // ShowPicked clears the demolish highlight as well, so picking a kind while demolishing
    // switches cleanly to placing.
    ShowPicked("", *k);
    pickedBuilding = *k;
    buildMode = BuildMode::Placing;
  }
}

void BuildAndDemolish::PickDemolish() {
  if (gameLogic && gameLogic->statusMode == StatusMode::Build) {
    if (buildMode == BuildMode::Removing) {
      buildMode = BuildMode::None;
      ShowPicked("", -2);
      // Leaving the mode also withdraws an open question, which would otherwise go on blocking the
      // map.
      CloseQuestion();
    } else {
      buildMode = BuildMode::Removing;
      ShowPicked("", -1);
    }
  }
  // Outside the day check on purpose of the rule that the kind is un-picked at any time; with -1,
  // AimAt finds no aim and nothing can be placed.
  pickedBuilding = -1;
}

void BuildAndDemolish::SetBuildMode(BuildMode bMode) {
  buildMode = bMode;
}

void BuildAndDemolish::MarkPicked(GameObject& entry, bool picked) {
  if (Image* highlight = entry.GetComponent<Image>()) highlight->SetEnabled(picked);
  // The ring's colour alone would not tell the picked kind to everyone: a mark shows with it.
  if (Transform* mark = entry.transform().Find(vocab::kPickedMarkName))
    mark->gameObject().SetActive(picked);
}

void BuildAndDemolish::MarkDemolishing(Image& button, bool demolishing) {
  // Besides the rim's light blue, a mark tells that presses now take buildings back.
  if (Transform* mark = button.transform().Find(vocab::kPickedMarkName))
    mark->gameObject().SetActive(demolishing);
}

// Clears every highlight first and then sets at most one, so callers need not know what was marked
// before. With j = -2, or an index past the list, nothing stays lit.
void BuildAndDemolish::ShowPicked(std::string type, int j) {
  (void)type;
  if (Image* button = demolishButton.get()) {
    button->color = Color::White();
    MarkDemolishing(*button, j == -1);
  }
  for (const BuildingList& kind : buildingList)
    if (GameObject* entry = kind.buildingListObject.get()) MarkPicked(*entry, false);
  if (j >= 0) {
    if (static_cast<size_t>(j) >= buildingList.size()) return;
    if (GameObject* entry = buildingList[static_cast<size_t>(j)].buildingListObject.get())
      MarkPicked(*entry, true);
  } else if (j == -1) {
    if (Image* button = demolishButton.get()) button->color = kDemolishingColor;
  }
}

void BuildAndDemolish::StopBuilding() {
  buildMode = BuildMode::None;
  // The press is dropped here directly because EndPress would leave a shaking ghost on screen; at
  // nightfall it is hidden regardless.
  pressPointer = kNoPress;
  pressDragged = false;
  if (PlacingGhost* g = placingGhost.get()) g->Hide();
  ShowPicked("", -2);
  // An unanswered question keeps its building, and a new day asks again.
  CloseQuestion();
  demolitionAgreed = false;
}

// Writes the labels itself because ShowAndStoreAmount would also overwrite the stored stock with
// 0.
void BuildAndDemolish::ClearStock() {
  for (BuildingList& kind : buildingList) {
    kind.amount = 0;
    if (Text* t = kind.amountTextBuildList.get()) t->text = "0";
    if (Text* t = kind.amountTextShopList.get()) t->text = "0";
  }
}

}  // namespace nf
