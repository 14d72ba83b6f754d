#pragma once
// The catalogue of building kinds, and placing and demolishing buildings on the map's grid by
// day: the stock of each kind (kept in the stored settings under the kind's name), the building
// list from which the player picks a kind, and taps or clicks on the map turned into placements
// and removals.

#include "core/GameEnums.h"
#include "platform/app/Layers.h"
#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Component.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

class GameLogic;
class PlacingGhost;
struct NightBegins;
struct RunReset;
class Image;
class Input;
class Text;
class Texture;

/// One building kind of the catalogue.
struct BuildingList {
  /// Shown in both lists, and the stored-settings key of the kind's stock.
  std::string name;
  /// The kind's picture; empty when the resource is missing.
  std::shared_ptr<const Texture> image;
  /// What a placement copies into the scene.
  Ref<GameObject> buildingTemplate;
  /// Owned buildings of this kind not yet placed.
  int32_t amount = 0;
  /// The price in money.
  int32_t cost = 0;
  /// The radius of free space a placement needs around its point.
  float size = 0;
  /// The stock label of the kind's entry in the building list.
  Ref<Text> amountTextBuildList;
  /// The stock label of the kind's entry in the shop list.
  Ref<Text> amountTextShopList;
  /// The kind's entry in the building list; its own image is the highlight of the picked kind.
  Ref<GameObject> buildingListObject;
  static void Describe(TypeBuilder<BuildingList>& b);
};

/// Whether the picked kind can go on a tile, and if not, why.
#define NF_PLACE_VERDICTS(X) X(Fits, 0) X(Taken, 1) X(OffGrid, 2) X(NoneLeft, 3)
NF_NAMED_ENUM(PlaceVerdict, NF_PLACE_VERDICTS)

/// Where a press would put the picked kind, and whether it may.
struct PlaceAim {
  /// The tile's centre on the ground (whole world units).
  Vec3 tile{0, 0, 0};
  /// Whether the kind may go there, and if not, why.
  PlaceVerdict verdict = PlaceVerdict::OffGrid;
};

class BuildAndDemolish : public Behaviour {
 public:
  /// The catalogue: a header line, then one kind a line in tab-separated fields (name, file,
  /// cost, size).
  TextAsset buildingsTextFile;
  /// The kinds in catalogue order; a kind's index names its list entries and placed copies.
  std::vector<BuildingList> buildingList;
  /// The demolish button's image, light blue while demolishing.
  Ref<Image> demolishButton;
  /// The question asked before the day's first demolition: Take back or Keep.
  Ref<GameObject> demolishQuestion;
  /// What the placement ray may hit.
  LayerMask groundLayerMask = LayerMask::Nothing();
  /// What the demolish ray may hit.
  LayerMask demolishLayerMask = LayerMask::Nothing();
  /// What counts as taken space for a new placement.
  LayerMask buildingLayerMask = LayerMask::Nothing();
  /// One entry of the building list.
  Ref<GameObject> buildingListTemplate;
  /// The parent of the building-list entries.
  Ref<Transform> canvasBuildingParent;
  /// The preview of a placement under the finger or the mouse, which also shows a refused tap;
  /// optional.
  Ref<PlacingGhost> placingGhost;
  /// How far a pointer may wander between its press and its release, as a share of the
  /// screen's shorter side, for the release to place or demolish: beyond it, it was dragging
  /// the view.
  float tapSlop = 0.04f;
  /// The game state on the same object.
  Ref<GameLogic> gameLogic;
  /// The picked kind's index, -1 for none.
  int32_t pickedBuilding = -1;
  /// What a press on the map does.
  BuildMode buildMode = BuildMode::Placing;
  /// The building the open question is about; null while none is asked.
  Ref<GameObject> questionedBuilding;
  /// True once a demolition was agreed to this day: the rest of the day's need no question.
  bool demolitionAgreed = false;
  /// The pointer whose press on the map is held (-1 the mouse, a finger's id), or kNoPress.
  int32_t pressPointer = kNoPress;
  /// Where that press came down, in screen pixels.
  Vec2 pressFrom{0, 0};
  /// Whether that press has wandered beyond tapSlop: its release does nothing.
  bool pressDragged = false;

  /// pressPointer while no press on the map is held.
  static constexpr int32_t kNoPress = -2;

  /// Hears the night begin (building stops) and the run reset (the stock empties).
  void Awake() override;
  /// Finds the game state, loads the catalogue and builds the building list (once).
  void Start() override;
  /// Follows the pointer with the placement preview, and turns a tap on the map (a press
  /// released where it came down) into a placement or a removal.
  void Update() override;

  /// The click handler of the building-list entries: picks the kind of the selected entry, or
  /// un-picks it when it is the picked one. By day only.
  void PickBuilding();
  /// The demolish button: toggles demolishing by day; un-picks the kind at any time.
  void PickDemolish();
  /// The question's Take back: the asked-about building goes back into the stock (a mine
  /// building with no mine left is only cleared away), and the rest of the day's demolitions
  /// ask no more.
  void TakeBack();
  /// The question's Keep: the building and the stock stay as they were.
  void Keep();
  /// Sets what a press on the map does, and nothing else.
  void SetBuildMode(BuildMode bMode);
  /// Redraws the highlight: kind j's entry for j >= 0, the demolish button for j = -1, nothing
  /// for any other j. `type` plays no part.
  void ShowPicked(std::string type, int j);
  /// Ends placing and demolishing for the night: no mode, no highlight, no open question, and
  /// the next day's first demolition asks again.
  void StopBuilding();
  /// Empties the stock of every kind and its labels (at game over; the stored stock stays).
  void ClearStock();
  /// Where a press at the screen point would put the picked kind, and whether it may; none
  /// while no kind is picked or when the press points at no ground.
  std::optional<PlaceAim> AimAt(const Vec2& screen);
  /// The placed building whose tile holds the ground point (its position rounds to the same
  /// whole units), or null.
  GameObject* BuildingOnTile(const Vec3& point);

  /// Loads the catalogue and builds the list unless done already: the shop needs the kinds
  /// before its own start-up, whatever order the components start in.
  void LoadOnce();
  /// Shows kind k's stock in both its labels and stores it under the kind's name.
  void ShowAndStoreAmount(int k);
  /// The kind index that an object's name carries, or none (logged with `what`) when the name
  /// is not the index of a kind.
  std::optional<int> KindIndexOf(const GameObject& object, std::string_view what);

  /// The whole number of a catalogue field: optional sign, white space around it allowed.
  static std::optional<int32_t> ParseCost(std::string_view field);
  /// The decimal number of a catalogue field, with a point whatever the language settings.
  static std::optional<float> ParseSize(std::string_view field);
  /// n(v): the nearest whole number, an exact half going to the even neighbour.
  static float RoundHalfToEven(float v);

  static void Describe(TypeBuilder<BuildAndDemolish>& b);

 private:
  void OnNightBegins(const NightBegins&) { StopBuilding(); }
  void OnRunReset(const RunReset&) { ClearStock(); }
  void LoadBuildings();
  void LoadLine(std::string_view line, const std::string& where);
  void LoadUI();
  void MouseUpdate(const Input& input);
  void TouchUpdate(const Input& input);
  void PointerDown(const Vec2& screen, int pointer);
  void PointerHeld(const Vec2& screen);
  void PointerUp(const Vec2& screen);
  void EndPress();
  void Preview(const Vec2& screen);
  void HideGhost();
  /// Tells the player why a tap did nothing: the ghost shakes, a sound, the notice line.
  void Refuse(std::string_view reason, bool hideAfter);
  void Demolish(const Vec2& screen);
  GameObject* BuildingUnder(const Vec2& screen);
  void Return(GameObject& building, int k);
  void CloseQuestion();
  /// Shows or hides the entry's gold ring and its picked mark.
  static void MarkPicked(GameObject& entry, bool picked);
  /// Shows or hides the demolish button's mark of the demolishing mode.
  static void MarkDemolishing(Image& button, bool demolishing);
  bool Asking() const;
  void Place(const Vec2& screen, bool hideAfter);
  // Whether the press (the mouse, or the finger `fingerId`) is on a control with the selection.
  bool PressOverUi(std::optional<int> fingerId) const;

  bool loaded_ = false;
};

}  // namespace nf
