#pragma once
// The settings screen, the same on the main menu and in a map's pause window: steppers for the
// music and effects volumes and the interface's size, switches for rumble, left-handed
// controls, screen shake and shadows, and a button that shows the first-day guide again. Each
// change is stored at once and applied at once. As its scene starts, the panel reads the stored
// options and applies them.

#include "core/GameOptions.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Text;

class SettingsPanel : public Behaviour {
 public:
  /// The screen itself (its backdrop and window), hidden until opened.
  Ref<GameObject> screen;
  /// Shows the music's volume.
  Ref<Text> musicValue;
  /// Shows the effects' volume.
  Ref<Text> effectsValue;
  /// Shows whether the phone rumbles.
  Ref<Text> vibrationValue;
  /// The vibration option's row, hidden where the platform has no way to shake.
  Ref<GameObject> vibrationRow;
  /// Shows whether the controls are left-handed.
  Ref<Text> leftHandedValue;
  /// Shows the interface's size.
  Ref<Text> scaleValue;
  /// Shows whether the camera shakes.
  Ref<Text> shakeValue;
  /// Shows whether the sun casts shadows.
  Ref<Text> shadowsValue;
  /// The guide button's label: ready to replay, or queued for the next day.
  Ref<Text> guideValue;

  /// Reads the stored options, brings them into range and applies them.
  void Awake() override;
  /// Shows the screen with the options as they are (the vibration row only where it can shake).
  void Open();
  /// Hides the screen.
  void Close();
  /// Whether the screen is shown.
  bool isOpen() const;
  /// The music's volume `steps` steps up (negative: down).
  void StepMusic(int steps);
  /// The effects' volume `steps` steps up (negative: down).
  void StepEffects(int steps);
  /// The interface's size `steps` steps up (negative: down).
  void StepScale(int steps);
  /// Rumble on, or off again.
  void ToggleVibration();
  /// Left-handed controls on, or off again.
  void ToggleLeftHanded();
  /// Screen shake on, or off again.
  void ToggleShake();
  /// The sun's shadows on, or off again (from what the renderer draws now).
  void ToggleShadows();
  /// Shows the first-day guide again: stored as not done, and started over at once on a map
  /// (its first step shows by day).
  void ReplayGuide();
  /// Closes the scene's settings screen (found by its tag) if it is open: what the back button
  /// does first. True when there was one to close.
  static bool CloseOpen(const Component& from);
  /// The options as the panel last stored or read them.
  const GameOptions& options() const { return options_; }

  static void Describe(TypeBuilder<SettingsPanel>& b);

 private:
  void Change(const GameOptions& changed);
  void ShowValues();
  bool ShadowsShown() const;
  GameOptions options_;
};

}  // namespace nf
