#pragma once
// The player's options from the settings screen: the music and effects volumes, rumble,
// left-handed controls, the interface's size, screen shake and the sun's shadows. They live in
// the stored settings under "Option." (vocab::kOptionPrefix), each with its default while
// absent; values read back are brought into range, never trusted.

#include "platform/render/RenderNames.h"

#include <cstdint>

namespace nf {

class Application;
class Settings;

class GameOptions {
 public:
  /// Volumes in percent: 0 to kMaxVolume, in steps of kVolumeStep on the screen.
  static constexpr int kMaxVolume = 100, kVolumeStep = 10;
  /// The interface's size in percent, kMinScale to kMaxScale in steps of kScaleStep. Controls
  /// keep a thumb's size at the smallest (the canvas's touch size); the layouts reflow to hold
  /// the largest.
  static constexpr int kMinScale = 80, kMaxScale = 150, kScaleStep = 10;

  /// The music's volume in percent.
  int musicVolume = 70;
  /// The sound effects' volume in percent.
  int effectsVolume = 100;
  /// Rumble on bites and explosions.
  bool vibration = true;
  /// The movement joystick on the right, the aiming side on the left.
  bool leftHanded = false;
  /// The interface's size in percent.
  int interfaceScale = 100;
  /// The camera shakes on bites and near explosions.
  bool screenShake = true;
  /// render::kShadowsAuto, kShadowsOn or kShadowsOff.
  int shadows = render::kShadowsAuto;

  /// The stored options, each brought into range, defaults for those absent.
  static GameOptions Read(const Settings& settings);
  /// Stores every option (brought into range first).
  void Write(Settings& settings) const;
  /// Gives the volumes to the audio and the size to the interface.
  void Apply(Application& app) const;
  /// Moves a value an earlier version stored under an old key to its option, once: the old key
  /// goes, and an option already stored is kept.
  static void MoveLegacyKeys(Settings& settings);
  /// Reads, moves the old keys and applies: what each scene does as it starts.
  static GameOptions Load(Application& app);

  /// A volume brought into 0..kMaxVolume.
  static int ClampVolume(int64_t percent);
  /// A size brought into kMinScale..kMaxScale, on its nearest step.
  static int ClampScale(int64_t percent);
  /// A shadows value the renderer knows; anything else is automatic.
  static int ClampShadows(int64_t mode);
};

}  // namespace nf
