#pragma once
// The user interface: canvases of rectangles drawn over the scene (images, text), buttons and
// the event system that routes pointer presses, drags and releases to them, layout groups, and
// two ready controls: the movement joystick and the paged scroll view.
//
// Positions on a canvas are in canvas units, which the canvas scales to screen pixels from a
// reference resolution; screen points are pixels from the bottom-left.

#include "platform/app/Application.h"
#include "platform/render/Render.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nf {

class Canvas;
class Font;
class UiSystem;

/// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

/// Where a user-interface element sits inside its parent's rectangle. Anchors are fractions of
/// the parent's rectangle; with both anchors at one point the element has its own size.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of the element that its anchored position places, as fractions of its size.
  Vec2 pivot{0.5f, 0.5f};
  /// From the anchors' reference point to the pivot, in canvas units.
  Vec2 anchoredPosition{0, 0};
  /// The size beyond what the anchors stretch it to (its size, when the anchors meet).
  Vec2 sizeDelta{100, 100};

  /// The element's rectangle in canvas units, within its canvas.
  Rect rect() const;
  /// The element's rectangle in screen pixels.
  Rect screenRect() const;
  Vec2 size() const { return rect().size; }
  void SetSize(const Vec2& size);
  /// The canvas the element is on, or null.
  Canvas* canvas() const;
  /// A screen point in the element's own units, from its pivot.
  Vec2 ScreenToLocal(const Vec2& screen) const;
  /// Puts the element in its mirror place across its parent's vertical middle (done twice, it
  /// is back where it was).
  void MirrorX();

  static void Describe(TypeBuilder<RectTransform>& b);
};

/// The root of a user interface: the whole screen, scaled from a reference resolution.
class Canvas : public Behaviour {
 public:
  Vec2 referenceResolution{1280, 720};
  /// 0 scales with the screen's width, 1 with its height, between blends the two.
  float matchWidthOrHeight = 0.5f;
  /// Higher canvases are drawn later and hit first.
  int32_t sortingOrder = 0;

  /// Screen pixels per canvas unit, times the interface's scale (UiSystem::interfaceScale).
  float scaleFactor() const;
  /// The canvas's own rectangle in canvas units (the screen, from the origin).
  Rect rect() const;

  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;
  static void Describe(TypeBuilder<Canvas>& b);

 private:
  friend class UiSystem;
  UiSystem* system_ = nullptr;
};

/// Clips what its element's children draw (and where they catch the pointer) to its rectangle:
/// a scroll view's window onto its pages.
class Mask : public Behaviour {
 public:
  static void Describe(TypeBuilder<Mask>& b) { (void)b; }
};

/// Keeps its element clear of the screen's notch, punch hole and system bars: the element's
/// anchors measure from its parent's rectangle less what the application's safe-area insets
/// (scaled to canvas units) cover of it. Elements that must fill the whole screen go without.
class SafeArea : public Behaviour {
 public:
  /// The part of `parent` (canvas units) clear of the insets, on the element's canvas.
  Rect Inset(const Rect& parent) const;
  static void Describe(TypeBuilder<SafeArea>& b) { (void)b; }
};

/// Anything drawn on a canvas; a raycast target also catches the pointer.
class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  RectTransform* rectTransform() const;
  /// Adds the element's triangles to the frame, within `clip` (screen pixels).
  virtual void Build(DrawList& frame, UiSystem& ui, const Rect& clip) = 0;
};

enum class ImageType { Simple, Sliced, Filled };
/// Radial360 fills the ellipse within the rectangle, clockwise from the top.
enum class FillMethod { Horizontal, Vertical, Radial360 };
std::span<const EnumEntry> EnumNames(ImageType);
std::span<const EnumEntry> EnumNames(FillMethod);

/// A picture, or a plain (optionally rounded) rectangle of colour.
class Image : public Graphic {
 public:
  std::shared_ptr<const Texture> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// How much of the image shows, for bars and cool-downs: 0 to 1.
  float fillAmount = 1;
  /// Radius of rounded corners in canvas units (plain colour only).
  float cornerRadius = 0;
  /// For sliced pictures: the border in picture pixels that keeps its size.
  float border = 0;
  /// Degrees a simple picture is turned counter-clockwise about its rectangle's centre (an
  /// arrow pointing somewhere); the pointer still meets its upright rectangle.
  float rotation = 0;

  void Build(DrawList& frame, UiSystem& ui, const Rect& clip) override;
  static void Describe(TypeBuilder<Image>& b);
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
std::span<const EnumEntry> EnumNames(TextAnchor);

/// A label in DejaVu Sans, drawn at the screen's own pixel size so it stays crisp.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 24;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Breaks lines at spaces to stay within the rectangle's width.
  bool wrap = true;
  /// A copy of the text drawn first, under it, so it reads over a busy or bright background;
  /// none while transparent. Its alpha is scaled by the text's own.
  Color shadowColor{0, 0, 0, 0};
  /// Where the shadow copy sits from the text, in canvas units (y up: [2, -2] is right, below).
  Vec2 shadowOffset{2, -2};
  /// Left, right, top, bottom: room in canvas units kept clear inside the rectangle, so that
  /// a pill's digits stay off its rounded ends.
  std::array<float, 4> padding{0, 0, 0, 0};

  void Build(DrawList& frame, UiSystem& ui, const Rect& clip) override;
  static void Describe(TypeBuilder<Text>& b);
  Text() { raycastTarget = false; }
};

/// A pointer's notification, at its screen position.
struct PointerEvent {
  int pointerId = -1;  // -1 the mouse, otherwise the finger id
  Vec2 position{0, 0};
  Vec2 pressPosition{0, 0};
  Vec2 delta{0, 0};
  /// On a pointer-up: the press ended because its element was hidden or switched off while the
  /// pointer was still down; no click follows.
  bool canceled = false;
};

/// Components that take pointer notifications for their element.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
  virtual void OnDrag(const PointerEvent& e) { (void)e; }
  /// The press ends: its pointer came up, wherever it is, or the element was hidden or switched
  /// off under it (`canceled`; the handler may be switched off by then).
  virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
  /// A press and release on the element.
  virtual void OnPointerClick(const PointerEvent& e) { (void)e; }
};

/// An element that can be selected by a press (buttons and controls).
class Selectable : public Behaviour, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Image> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Whether the target graphic shows the normal, pressed and disabled colours; off for an
  /// element whose colour the game sets itself.
  bool colorTint = true;

  /// Whether a pointer holds the element down now.
  bool pressed() const { return pressed_; }

  void Start() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void LateUpdate() override;
  static void Describe(TypeBuilder<Selectable>& b);

 protected:
  bool pressed_ = false;
};

/// Calls its handlers when clicked.
class Button : public Selectable {
 public:
  /// Handlers bound in data: target, component, method and optional argument.
  std::vector<BoundCall> onClick;

  /// A handler in code, called after those bound in data.
  void AddListener(std::function<void()> handler) { listeners_.push_back(std::move(handler)); }
  void RemoveAllListeners();
  /// Runs the handlers as a click does.
  void Click();

  void OnPointerClick(const PointerEvent& e) override;
  static void Describe(TypeBuilder<Button>& b);

 private:
  std::vector<std::function<void()>> listeners_;
};

/// A button that reports the moment it is pressed and the moment it is let go, for controls
/// that act while they are held (a fire button).
class HoldButton : public Selectable {
 public:
  /// Handlers bound in data, called when a pointer presses the element.
  std::vector<BoundCall> onPress;
  /// Called when that pointer comes up again, wherever it is.
  std::vector<BoundCall> onRelease;

  /// Whether a pointer holds the button now.
  bool held() const { return pressed(); }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  static void Describe(TypeBuilder<HoldButton>& b);
};

/// Lays its active children out in a row, a column or a grid, each frame before drawing.
class LayoutGroup : public Behaviour {
 public:
  enum class Kind { Horizontal, Vertical, Grid };
  Kind kind = Kind::Vertical;
  /// Left, right, top, bottom.
  std::array<float, 4> padding{0, 0, 0, 0};
  Vec2 spacing{8, 8};
  /// Grid cells; in rows and columns the children keep their own sizes.
  Vec2 cellSize{100, 100};
  /// Grid columns (0: as many as fit).
  int32_t columns = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void Arrange();
  static void Describe(TypeBuilder<LayoutGroup>& b);
};
std::span<const EnumEntry> EnumNames(LayoutGroup::Kind);

/// Another place for its element on a screen taller than wide (a phone held upright); the
/// element's own place holds on a wider screen. The switch follows the screen as it turns: the
/// element's own values are kept aside while the portrait ones stand in for them.
class PortraitLayout : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  /// Puts the element in its portrait or its own place (done by the interface before layout).
  void Apply(bool portrait);
  bool inPortrait() const { return inPortrait_; }
  /// Mirrors, as RectTransform::MirrorX does, the place that is not on the element now (the
  /// portrait place, or the element's own one while in portrait).
  void MirrorX();
  void OnDisable() override;
  static void Describe(TypeBuilder<PortraitLayout>& b);

 private:
  struct Place {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  static Place Of(const RectTransform& r);
  static void Put(RectTransform& r, const Place& p);
  bool inPortrait_ = false;
  Place own_{};
};

/// The movement joystick: a background with a handle that follows the pointer within the
/// background's circle. Horizontal and vertical values lie in [-1, 1].
class FixedJoystick : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> handle;
  /// How far the handle travels, as a fraction of the background's radius.
  float handleRange = 1;
  /// Deflections up to this fraction of the radius count as none.
  float deadZone = 0;
  /// The desktop's keys (WASD and arrows) also steer it.
  bool keyboard = true;

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  bool pressed() const { return pressed_; }
  /// Centres the handle and reports (0, 0), as a release does.
  void Reset();
  /// Holds the joystick at a deflection (scripts and tests).
  void Hold(const Vec2& value);

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Update() override;
  /// Hidden or switched off: centred, and the keys' or a script's deflection dropped too, so
  /// the game reads no stale push while it is away.
  void OnDisable() override;
  static void Describe(TypeBuilder<FixedJoystick>& b);

 private:
  void Place(const Vec2& value);
  Vec2 input_{0, 0};
  bool pressed_ = false;
  bool held_ = false;  // by a script
};

/// Horizontal pages that the pointer swipes between, snapping to the nearest page. The pages
/// are the children of `content`; page indicators, when their count equals the page count,
/// show which page is current.
class PagedScrollView : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> indicators;
  Color indicatorColor{1, 1, 1, 0.35f};
  Color currentIndicatorColor{1, 1, 1, 1};
  /// A swipe longer than this fraction of the page width turns the page.
  float swipeThreshold = 0.15f;
  /// Fraction of the remaining way covered per second while snapping (higher is quicker).
  float snapSpeed = 12;
  int32_t startPage = 0;

  int pageCount() const { return pageCount_; }
  int currentPage() const { return current_; }
  /// Whether a pointer is dragging the pages now.
  bool dragging() const { return dragging_; }
  void GoToPage(int page, bool animate = true);
  /// Turns to the next page, or the previous one (buttons beside the view); the ends stay.
  void NextPage();
  void PreviousPage();
  /// Lays the pages out again from the content's children and turns to startPage (done each
  /// time it is enabled); a change of the view's width later lays them out again in place.
  void Rebuild();

  void OnEnable() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void Update() override;
  static void Describe(TypeBuilder<PagedScrollView>& b);

 private:
  void ShowIndicators();
  void LayOutPages();
  float PageWidth() const;
  int pageCount_ = 0;
  int current_ = 0;
  bool dragging_ = false;
  float dragStartX_ = 0, contentStartX_ = 0;
  float laidOutWidth_ = 0;
};

/// The user interface service: layout, pointer routing, selection and drawing.
class UiSystem final : public EngineSystem, public DrawContributor {
 public:
  explicit UiSystem(Application& app);
  ~UiSystem() override;

  /// The element selected by the last press on a selectable element, or null.
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* object) { selected_ = object; }
  /// Whether the pointer (-1 the mouse, otherwise a finger id) is over a raycast target.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  /// Whether a press by that pointer is meant for the interface: it is over a raycast target
  /// while some element has the selection.
  bool IsPointerOverSelection(int pointerId) const {
    return IsPointerOverGameObject(pointerId) && currentSelectedGameObject() != nullptr;
  }
  /// The front-most raycast target under the screen point, or null.
  Graphic* HitTest(const Vec2& screen) const;

  /// Pointer notifications as the input would send them (the console's tap, press and drag).
  void Press(int pointerId, const Vec2& screen);
  void Drag(int pointerId, const Vec2& screen);
  void Release(int pointerId, const Vec2& screen);

  /// The interface's typeface, loaded on first use; null when it cannot be (the reason is
  /// logged once, and text is then not drawn).
  Font* font();
  /// Loads the typeface now; false with the reason (the file and what is wrong) when it cannot
  /// be, so a program can refuse to start rather than run without text.
  bool LoadFont(std::string* error);
  /// The typeface's file: fonts/DejaVuSans.ttf in the assets, else the one the build copied.
  std::filesystem::path FontFile() const;
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void Add(Canvas& c);
  void Remove(Canvas& c);
  /// Lays out every layout group (done each frame before pointers and drawing).
  void Layout();
  /// The player's interface size: every canvas's scale factor is multiplied by it.
  float interfaceScale() const { return interfaceScale_; }
  /// Sets the interface size, brought into kMinInterfaceScale..kMaxInterfaceScale (1 when it is
  /// no number).
  void SetInterfaceScale(float scale);
  static constexpr float kMinInterfaceScale = 0.5f, kMaxInterfaceScale = 2;

  void BeginFrame() override;
  /// A press whose element this leaves hidden or switched off ends here, with no click.
  void ComponentDisabled(Component& component) override;
  /// The presses on the old scene's elements are forgotten: its handlers are not called again.
  void SceneUnloading(Scene& scene) override;
  void AddToFrame(DrawList& frame) override;
  void RegisterCommands(Console& console) override;

 private:
  struct Pointer {
    int id;
    Ref<Component> handler;  // a PointerHandler
    Ref<Graphic> target;     // the handler's own graphic, or else the one the press landed on
    Vec2 pressPosition, lastPosition;
  };
  Pointer* FindPointer(int id);
  // Whether the element that took the pointer's press can still hold it: shown, switched on,
  // interactable, its graphic on a canvas that is on and still catching the pointer.
  static bool StillHolds(const Pointer& p);
  // Ends the press of every pointer whose element can no longer hold it.
  void EndStalePresses();
  // Tells the handler its press ended (canceled, no click); the pointer stays down, owned by
  // nothing, until it comes up, so the element is not pressed again until a new press.
  void EndPress(int pointerId);
  // Every drawn element in drawing order, with the clip its masks give it.
  void ForEachGraphic(const std::function<void(Graphic&, const Rect& clip)>& visit) const;

  Application& app_;
  std::vector<Canvas*> canvases_;
  std::vector<Pointer> pointers_;
  Ref<GameObject> selected_;
  std::unique_ptr<Font> font_;
  bool fontFailed_ = false;  // the load failed and was reported
  float interfaceScale_ = 1;
};

void RegisterUiTypes(TypeRegistry& types);

}  // namespace nf
