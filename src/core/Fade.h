#pragma once
// The fader every scene that changes scene carries: the caller names the scene to load, the
// fader's animation darkens the screen, and the animation's end event loads that scene. A scene
// that cannot be loaded leaves the player where they were: the screen clears again over the
// scene still there, and a line at the bottom tells why for a few seconds.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>

namespace nf {

class Animator;
class Text;

class Fade : public Behaviour {
 public:
  /// The fader's animation controller, with the triggers "FadeOut" and "FadeIn".
  Ref<Animator> animator;
  /// The scene to load when the fade-out ends; empty until the first FadeToLevel.
  std::string levelToLoad;
  /// The line that tells the player a scene could not be opened, on an object of its own that
  /// is hidden until then; none, and the log alone tells it.
  Ref<Text> notice;
  /// Seconds of real time the notice stays (a paused game reads it too).
  float noticeTime = 6;
  /// Seconds until the notice goes; 0 while none shows.
  float noticeLeft = 0;

  /// Remembers `level` and starts the fade-out. Called again before the end, the scene named
  /// last is the one loaded.
  void FadeToLevel(std::string level);
  /// Loads the remembered scene; the fade-out animation calls it at its end.
  void OnFadeComplete();
  /// The remembered scene could not be loaded (`error` says why): fades in again over the scene
  /// still running and shows the notice.
  void LoadFailed(const std::string& error);
  /// Takes the notice away once its time is over.
  void Update() override;
  static void Describe(TypeBuilder<Fade>& b);
};

}  // namespace nf
