#pragma once
// A new player's guide through the first day and night, shown once: a card of a few steps (buy
// in the shop, place on the grid, start the night, pick up what falls by night), each with a
// gold frame around the control it talks about. A step ends when the player does what it says
// or taps Next; Skip ends the guide at any step. Finished or skipped, the guide is stored as
// done (the settings screen can bring it back). The steps are the text resource Guide.txt.

#include "platform/reflect/EnumList.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

#include <string>
#include <string_view>
#include <vector>

namespace nf {

struct BuildingBought;
struct BuildingPlaced;
struct DayBegins;
struct DayComing;
struct NightBegins;
struct PickupTaken;
struct RunOver;
struct ShopOpened;
struct WaveBegins;
class Image;
class LeftHandedLayout;
class RectTransform;
class Text;

/// What a guide step waits for besides its Next button: nothing (the button alone), opening
/// the shop, buying, placing, starting the night, picking something up.
#define NF_GUIDE_ACTIONS(X) X(None, 0) X(Shop, 1) X(Buy, 2) X(Place, 3) X(Night, 4) X(Pickup, 5)
NF_NAMED_ENUM(GuideAction, NF_GUIDE_ACTIONS)

/// One step of the guide, as its line of the steps file gives it.
struct GuideStep {
  /// True for a step shown by night (from the wave on), false for one shown by day.
  bool night = false;
  /// What the player does to end the step; None for the Next button alone.
  GuideAction action = GuideAction::None;
  /// The control it points at: a path of object names from the interface's root.
  std::string pointsAt;
  /// What the card says.
  std::string text;
  /// Where the step comes from, "file:line: ", for messages about it.
  std::string where;
  static void Describe(TypeBuilder<GuideStep>& b);
};

class FirstDayGuide : public Behaviour {
 public:
  /// The steps: a header line, then one step a line in tab-separated fields (when: day or
  /// night; waits for: Shop, Buy, Place, Night, Pickup or -; points at; text).
  TextAsset guideTextFile;
  /// The card: its backdrop image, hidden while no step shows.
  Ref<RectTransform> card;
  /// The step's number, "2 / 5".
  Ref<Text> stepText;
  /// The step's text.
  Ref<Text> message;
  /// The button to the next step, and its label ("Next", "Got it" on the last step).
  Ref<RectTransform> nextButton;
  Ref<Text> nextLabel;
  /// The button that ends the guide.
  Ref<RectTransform> skipButton;
  /// The gold frame put around the control a step points at; its images pulse.
  Ref<RectTransform> frame;
  /// Windows the card keeps clear of while they show (the shop's), by standing narrower; a
  /// control under one of them gets no frame.
  std::vector<Ref<RectTransform>> avoid;
  /// The interface's left-handed layout: while it is mirrored the card stands on the right.
  Ref<LeftHandedLayout> handedness;
  /// Canvas units from the safe area's top and left edges to the card (clear of the top bar
  /// and the health bar).
  float top = 118;
  /// Where nothing is free under the health bar, the card may cover it, though never the
  /// counters over it: canvas units from the top to the card then.
  float crowdedTop = 76;
  /// On a crowded screen the message may shrink to this share of its size; where even then no
  /// spot is free, the card stands aside (the frame still shows) rather than cover a control.
  float smallText = 0.8f;
  float margin = 16;
  /// Room inside the card around its parts.
  float padding = 12;
  /// The card's width on a wide screen where nothing is avoided.
  float width = 250;
  /// The message's height in canvas units where its text cannot be measured (the card is
  /// otherwise as tall as the text needs at its width).
  float messageHeight = 100;
  /// The smallest button in dp (1/360 of the screen's short side) and in canvas units.
  float minButtonDp = 48;
  float minButtonUnits = 64;

  /// The steps in order.
  std::vector<GuideStep> steps;
  /// The step shown or waiting for its day or night; -1 while the guide is not running.
  int32_t current = -1;
  /// True from the day's start until the night button; true from the wave until dawn.
  bool isDay = false;
  bool isWave = false;
  /// True once the run is over: nothing more shows.
  bool runOver = false;

  /// Hears the day, the night and what the player does.
  void Awake() override;
  /// Loads the steps, and starts at the first unless the guide was done before.
  void Start() override;
  /// Shows the current step's card and frame when its time has come, laid out for the screen.
  void LateUpdate() override;
  /// The Next button: the following step, or the end after the last.
  void Next();
  /// The Skip button: the guide ends and is stored as done.
  void Skip();
  /// Starts the guide again from its first step (the settings screen's replay).
  void Restart();
  /// Whether a step's card shows now.
  bool Showing() const;

  /// The action a steps file names, or none (false) when the name is no action.
  static bool ParseAction(std::string_view name, GuideAction& action);
  static void Describe(TypeBuilder<FirstDayGuide>& b);

 private:
  void OnDayBegins(const DayBegins&) { isDay = true; }
  void OnDayComing(const DayComing&) { isWave = false; }
  void OnNightBegins(const NightBegins&);
  void OnWaveBegins(const WaveBegins&) { isWave = true; }
  void OnRunOver(const RunOver&) { runOver = true; }
  void OnShopOpened(const ShopOpened&) { Done(GuideAction::Shop); }
  void OnBuildingBought(const BuildingBought&) { Done(GuideAction::Buy); }
  void OnBuildingPlaced(const BuildingPlaced&) { Done(GuideAction::Place); }
  void OnPickupTaken(const PickupTaken&) { Done(GuideAction::Pickup); }
  void LoadSteps();
  void LoadLine(std::string_view line, const std::string& where);
  /// The player did `action`: the guide moves past the first step from the current one on that
  /// waits for it.
  void Done(GuideAction action);
  void GoTo(int32_t step);
  void Finish();
  void ShowStep();
  /// How the card holds its parts: the message beside the buttons, above them side by side,
  /// or above them stacked.
  enum class CardShape { Row, Column, Stacked };
  /// A card's shape, its top-left corner on the screen (pixels) and its size (canvas units).
  struct CardPlace {
    CardShape shape = CardShape::Column;
    Vec2 topLeft{0, 0};
    Vec2 size{0, 0};
  };
  /// The message's least width beside the buttons, and how much taller it stands over stacked
  /// buttons, in canvas units.
  static constexpr float kLeastMessage = 100;
  static constexpr float kStackedText = 1.6f;
  /// The message's width from which the Row's buttons widen, and the Row's widest in a
  /// landscape screen, in card widths.
  static constexpr float kRoomyMessage = 260;
  static constexpr float kRowWidths = 2.6f;
  /// The buttons' width in a card of the Row shape whose inside is `inner` wide.
  float RowButtonWidth(float inner, float button) const;
  /// The message's height in a card of `shape` and `cardWidth`: what its text needs.
  float TextHeight(CardShape shape, float cardWidth, float button);
  Vec2 CardSize(CardShape shape, float cardWidth, float button);
  float LeastWidth(CardShape shape, float button) const;
  /// Places the message and the buttons inside a card of `size`.
  void Arrange(CardShape shape, const Vec2& size, float button);
  /// What the card may not cover (pixels): every control shown but the guide's own, the band
  /// of the counters and the health bar (at tier 2 the counters' alone, at tier 3 none), and at
  /// tier 0 the windows to avoid.
  std::vector<Rect> Obstacles(const Rect& area, float scale, int tier) const;
  /// The spot and shape nearest the card's corner that cover nothing of the above, trying
  /// each tier in turn; false when the screen leaves none.
  bool FindPlace(const Rect& area, float scale, bool portrait, float button, CardPlace& place);
  /// Lays the card out in its spot; false when it has none.
  bool LayOut(const RectTransform& root, bool portrait, float button);
  void PlaceFrame(const RectTransform& root);
  RectTransform* Target();
  /// The control's rectangle, or for a list the rectangle around its entries.
  static Rect FramedRect(const RectTransform& target);
  /// Whether a window to avoid shows over the control (it is not one of the window's own).
  bool Covered(const RectTransform& target) const;
  void Show(bool shown);

  /// The current step's control, found when the step began (or later, once it exists).
  Ref<RectTransform> target_;
  /// The step whose missing control was reported, so that it is reported once.
  int32_t reportedTarget_ = -1;
  /// The message's own font size, which a crowded screen shrinks.
  float messageFontSize_ = 19;
};

}  // namespace nf
