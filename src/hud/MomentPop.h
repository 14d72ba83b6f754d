#pragma once
// A moment the player should not miss (a new best, a map just unlocked): each time its element
// shows, it pops in, growing from small past its size and settling back, while a glow behind
// it flares and then breathes and its sound plays once. It may hide itself after a while.
//
// The interface lays elements out by their rectangles, not by transform scales, so the pop
// scales what sets the element's size: the point-anchored rectangles of its subtree (their
// sizes, and the children's places), its texts' sizes and its pictures' corner radii. Their own
// values are taken when it wakes and put back whenever it hides.

#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nf {

class AudioSource;
class Image;
class RectTransform;
class Text;

class MomentPop : public Behaviour {
 public:
  /// The glow behind the element: it flares as the element pops in, then breathes. Optional.
  Ref<Image> glow;
  /// Played each time the element shows. Optional.
  Ref<AudioSource> sound;
  /// Seconds from the first small size to the settled one.
  float popTime = 0.45f;
  /// The size it starts at, as a share of its own.
  float startScale = 0.35f;
  /// The largest size it grows to on the way, as a share of its own.
  float overshoot = 1.2f;
  /// Seconds of one breath of the glow once settled.
  float pulseTime = 1.4f;
  /// Seconds it stays before it hides itself; 0 (or less) stays until something hides it.
  float showTime = 0;
  /// Seconds since it last showed (on the unscaled clock: a moment plays through a pause).
  float age = 0;
  /// The share of its own size it has now.
  float scale = 1;
  /// How many times it has shown.
  int32_t shows = 0;

  /// Takes the subtree's own sizes.
  void Awake() override;
  /// Starts the moment: small, the glow at its brightest, the sound.
  void OnEnable() override;
  /// Grows, settles and breathes; hides the element once its time is over.
  void Update() override;
  /// Puts the subtree's own sizes back.
  void OnDisable() override;

  /// The size share at `t` seconds into the moment: from startScale up past overshoot's peak
  /// and back to 1 by popTime, 1 from then on.
  float ScaleAt(float t) const;

  static void Describe(TypeBuilder<MomentPop>& b);

 private:
  struct Sized {
    Ref<RectTransform> rect;
    Vec2 size, place;
    bool root = false;
  };
  struct Lettered {
    Ref<Text> text;
    float fontSize = 0;
  };
  struct Rounded {
    Ref<Image> image;
    float radius = 0;
  };
  /// Sizes the subtree at `share` of its own.
  void Apply(float share);
  /// The glow's alpha at `t` seconds into the moment.
  float GlowAt(float t) const;

  std::vector<Sized> sized_;
  std::vector<Lettered> lettered_;
  std::vector<Rounded> rounded_;
  float glowAlpha_ = 1;
  bool taken_ = false;
};

}  // namespace nf
