#pragma once
// The fader every scene that changes scene carries: the caller names the scene to load, the
// fader's animation darkens the screen, and the animation's end event loads that scene.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>

namespace nf {

class Animator;

class Fade : public Behaviour {
 public:
  /// The fader's animation controller, with the trigger "FadeOut".
  Ref<Animator> animator;
  /// The scene to load when the fade-out ends; empty until the first FadeToLevel.
  std::string levelToLoad;

  /// Remembers `level` and starts the fade-out. Called again before the end, the scene named
  /// last is the one loaded.
  void FadeToLevel(std::string level);
  /// Loads the remembered scene; the fade-out animation calls it at its end.
  void OnFadeComplete();
  static void Describe(TypeBuilder<Fade>& b);
};

}  // namespace nf
