#pragma once
// Drives the showcase's screen of user interface: builds its list of buttons at run time
// (named by their index), reports the chosen one by reading the selected element's name and
// acts on it, animates the health bar and the cool-down, and walks the scout with the joystick.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nf {

class Animator;
class AudioSource;
class FixedJoystick;
class Image;
class Text;

class UiDemo : public Behaviour {
 public:
  Ref<GameObject> buttonTemplate;
  Ref<GameObject> list;
  std::vector<std::string> labels;
  Ref<Text> status;
  Ref<Image> health;
  Ref<Image> cooldown;
  Ref<FixedJoystick> joystick;
  Ref<GameObject> scout;
  /// The first list button attacks with the scout, the second sounds this, the third fades out.
  Ref<AudioSource> explosion;
  Ref<Animator> fader;
  /// Units per second at full deflection.
  float scoutSpeed = 4;
  std::string chosen;

  void Start() override;
  void Update() override;
  /// A list button's handler: names the selected button.
  void Choose();

  static void Describe(TypeBuilder<UiDemo>& b);

 private:
  float clock_ = 0;
};

}  // namespace nf
