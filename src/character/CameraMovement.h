#pragma once
// The map camera: by night it glides after the survivor; by day and after the game is over the
// player drags the view over the map (a finger on the phone, the mouse on the desktop). In every
// state it keeps inside a rectangle of the map at a fixed height; on a screen too narrow to show
// the map's width it backs off along its view until that width fits. By night it frames the
// survivor in the part of the screen the interface leaves free (between the counters at the top
// and the controls at the bottom), backing off further where that part is too small to show the
// ground around the survivor. A shake (a bite, an explosion near the survivor) trembles the view
// on top of that, fading out; it follows the time alone.

#include "core/ViewShake.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

#include <vector>

namespace nf {

class Camera;
class GameLogic;
class Input;
class MapSetup;
class RectTransform;

class CameraMovement : public Behaviour, public ViewShake {
 public:
  /// Fraction of the remaining way to the follow point covered each frame.
  float smoothSpeed = 0;
  /// The follow point is the survivor's position plus this.
  Vec3 offset{0, 0, 0};
  /// Lower bounds of the camera's x and z (y is not used).
  Vec3 minPos{0, 0, 0};
  /// Upper bounds of the camera's x and z (y is not used).
  Vec3 maxPos{0, 0, 0};
  /// The width of ground (world units) that must fit across the screen where the top of the
  /// view meets the ground; 0 takes the width of the map's grid.
  float fitWidth = 0;
  /// The interface's pieces that lie over the night's view (its bars, joysticks and buttons):
  /// their rectangles are measured every frame while they are shown, so that the view follows
  /// the interface's layout whatever it is. Each counts with the buttons under it; a joystick
  /// counts by its rim, not its moving handle.
  std::vector<Ref<RectTransform>> hudCover;
  /// How far around the survivor (world units) the night's view shows the ground clear of
  /// those pieces, with the zombies standing on it; 0 frames the survivor by `offset` alone.
  float clearRadius = 0;
  /// How high over the ground (world units) what stands on that ground reaches, a zombie's
  /// health bar included.
  float figureHeight = 2.2f;
  /// How wide what stands there is, a zombie's health bar included (world units).
  float figureWidth = 0.8f;
  /// The game state, found by its tag.
  Ref<GameLogic> gameLogic;
  /// The survivor's transform, found by its tag.
  Ref<Transform> player;
  /// The camera on this object.
  Ref<Camera> cam;
  /// The map's grid set-up on the game state's object, whose width is fitted when fitWidth is 0.
  Ref<MapSetup> mapSetup;
  /// Screen point (pixels, z 0) where the current drag began.
  Vec3 startPos{0, 0, 0};
  /// Screen point (pixels, z 0) of the pointer now.
  Vec3 currentPos{0, 0, 0};
  /// The camera's world position when the current drag began.
  Vec3 camPos{0, 0, 0};
  /// How far the camera stands back from its place in the map's rectangle for the screen's
  /// shape (zero on a screen wide enough).
  Vec3 backOff{0, 0, 0};
  /// The camera's height over the ground now, on its way to the height the view needs.
  float viewHeight = 0;
  /// Lower-left corner of the screen's clear part (pixels from the bottom-left).
  Vec2 clearMin{0, 0};
  /// Upper-right corner of the screen's clear part (pixels from the bottom-left).
  Vec2 clearMax{0, 0};

  /// Finds the game state, the survivor and the camera.
  void Start() override;
  /// After all other per-frame work: follows or drags, keeps the camera in its bounds, then
  /// adds the shake.
  void LateUpdate() override;
  /// Shakes the view by up to `amplitude` world units, fading to nothing over `seconds`; a shake
  /// weaker than what is left of the current one is not felt.
  void Shake(float amplitude, float seconds) override;
  /// How far the shake has moved the view this frame.
  Vec3 shakeOffset() const { return shakeOffset_; }
  /// What is left of the shake's strength, in world units (0 once it has faded).
  float shakeStrength() const;
  /// Whether a shake is still going on.
  bool shaking() const { return shakeTime_ < shakeLength_; }
  /// The part of the screen (pixels from the bottom-left) that the interface's pieces of
  /// `hudCover` and the notch leave free, as of this frame: of the free rectangles, the one that
  /// frames the ground around the survivor nearest and most in the middle (the roomiest when
  /// framing is off); the whole screen without any pieces.
  Rect clearArea() const { return {clearMin, clearMax - clearMin}; }
  /// The screen rectangles (pixels) of the pieces of `hudCover` shown this frame.
  const std::vector<Rect>& hudRects() const { return coveredBefore_; }

  /// The height at which a camera pitched `pitch` degrees below the horizon, with a vertical
  /// field of view of `fieldOfView` degrees on a screen of `aspect` (width over height), shows
  /// `width` units of ground across the top of the screen: `height` itself when that already
  /// shows enough, or when the top of the view does not meet the ground.
  static float FitHeight(float height, float width, float fieldOfView, float aspect, float pitch);

  static void Describe(TypeBuilder<CameraMovement>& b);

 private:
  void Follow();
  void MouseDrag(const Input& input);
  void TouchDrag(const Input& input);
  /// A finger over an element while some element is selected: the map is not dragged.
  bool TouchOverUi(int fingerId) const;
  void MoveCamera();
  void KeepInBounds();
  float WidthToFit() const;
  /// The height at which the screen shows the width to fit (the camera's own one on a wide
  /// screen).
  float HeightForScreen() const;
  /// The height the view needs now: by night also that which frames the clear ground.
  float HeightWanted() const;
  /// Along the view, from the camera's place at its own height to `height`.
  Vec3 BackOffTo(float height) const;
  /// Measures the interface's pieces and finds the clear part of the screen they leave.
  void MeasureClearArea();
  /// Of the rectangles the interface leaves free, the one to frame the night in.
  Rect BestClearRect(const Rect& safe, const std::vector<Rect>& candidates) const;
  /// The follow offset that puts the survivor in the clear part, from the camera at `height`,
  /// and whether the clear part and the view allow one.
  bool FramedOffset(float height, Vec3& framed) const;
  /// The lowest height from `from` up at which the clear ground around the survivor fits the
  /// clear part of the screen (`from` when it fits there already or framing is off).
  float FramedHeight(float from) const;
  void AddShake();

  float shakeAmplitude_ = 0;
  float shakeLength_ = 0;
  float shakeTime_ = 0;
  // Each shake starts its tremble at another point of the wave, so two do not look alike.
  float shakePhase_ = 0;
  Vec3 shakeOffset_{0, 0, 0};
  // The rectangles measured this frame and those the clear part was last found from, so that
  // it is searched again only when the interface moves; kept to spare allocations.
  std::vector<Rect> covered_;
  std::vector<Rect> coveredBefore_;
  Rect screenBefore_{};
};

}  // namespace nf
