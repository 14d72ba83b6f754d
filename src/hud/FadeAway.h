#pragma once
// A caption that says its word and goes: each time it is shown (the night's "Survive the night"
// as the night panel comes up) it stays for a while at its own colour, then fades out and
// stays faded until it is shown again, so it does not lie over the fight all night.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Graphic;

class FadeAway : public Behaviour {
 public:
  /// Seconds of game time the caption stays at its own colour after it is shown.
  float holdTime = 3;
  /// Seconds it then takes to fade out.
  float fadeTime = 1;
  /// The picture or text on this object that fades, found when it wakes.
  Ref<Graphic> graphic;
  /// The colour's opacity as the data gives it, which each showing starts from.
  float fullAlpha = 1;
  /// Seconds of game time since the caption was last shown.
  float shownFor = 0;

  /// Finds the graphic and keeps its opacity.
  void Awake() override;
  /// Shown again: back to its own colour, and the time starts over.
  void OnEnable() override;
  /// Holds, then fades.
  void Update() override;
  /// The opacity share (0 to 1) after `seconds` shown, held for `hold` and faded over `fade`.
  static float Share(float seconds, float hold, float fade);

  static void Describe(TypeBuilder<FadeAway>& b);

 private:
  void Apply();
};

}  // namespace nf
