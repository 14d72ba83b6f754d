#pragma once
// The user interface service: layout, pointer routing, selection and drawing of the canvases.

#include "platform/app/Application.h"
#include "platform/render/DrawContributor.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/Rect.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nf {

class AudioClip;

class Font;
class TypeRegistry;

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
  /// How far, in dp, a press moves before an element around the pressed one that follows
  /// drags takes it: a tap that wobbles less is still a tap.
  static constexpr float kDragThreshold = 8;
  /// Screen pixels per dp: a dp is 1/360 of the screen's short side, so sizes and distances in
  /// dp look the same on every screen.
  float PixelsPerDp() const;
  /// The front-most raycast target under the screen point, or null.
  Graphic* HitTest(const Vec2& screen) const;

  /// A control the player can reach: the element whose component takes the pointer, and the
  /// part of its rectangle on screen (pixels) that its masks leave.
  struct Control {
    GameObject* object;
    Rect screen;
  };
  /// Every interactive element shown now, in drawing order: an element with a pointer-taking
  /// component (a button, a held button, a joystick, a paged view) that some shown raycast
  /// target of it or its children makes pressable, not wholly clipped by its masks and not
  /// wholly covered by a raycast target drawn over it (a window's dimmed backdrop). The
  /// elements under `except` (a panel placing itself among the others) are left out.
  std::vector<Control> Controls(const GameObject* except = nullptr) const;

  /// Pointer notifications as the input would send them (the console's tap, press and drag).
  /// A press on an element inside one that follows drags (pages) stays the inner element's
  /// until the pointer moves more than kDragThreshold from where it went down; then the outer
  /// element takes it, and the inner one's press ends with no click.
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

  /// The click every button makes (the project file's "clickSound"), at the effects volume.
  /// A sound that cannot be loaded is reported once and the buttons click silently.
  void PlayClick();

  void BeginFrame() override;
  /// A press whose element this leaves hidden or switched off ends here, with no click.
  void ComponentDisabled(Component& component) override;
  /// The presses on the old scene's elements are forgotten: its handlers are not called again.
  void SceneUnloading(Scene& scene) override;
  void AddToFrame(DrawList& frame) override;
  void RegisterCommands(Console& console) override;

 private:
  std::shared_ptr<const AudioClip> clickSound_;
  bool clickLoaded_ = false;
  struct Pointer {
    int id;
    Ref<Component> handler;  // a PointerHandler
    Ref<Graphic> target;     // the handler's own graphic, or else the one the press landed on
    Vec2 pressPosition, lastPosition;
    Ref<Component> dragOwner;  // the element around the handler that takes the press's drag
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
  // The pointer moved past the drag threshold: its drag owner takes it from the handler.
  void HandOverDrag(int pointerId, const PointerEvent& e);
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
