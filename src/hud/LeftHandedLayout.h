#pragma once
// Left-handed controls: the listed interface elements change sides, each mirrored across its
// parent's vertical middle, while the option is on (GameOptions::leftHanded); the change follows
// the option as the player turns it on or off, and holds for an element's upright place too.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nf {

class RectTransform;

class LeftHandedLayout : public Behaviour {
 public:
  /// The elements that change sides (the movement joystick and the aiming side's controls).
  std::vector<Ref<RectTransform>> elements;
  /// Whether the elements are on their mirrored sides now.
  bool mirrored = false;

  /// Puts the elements on the sides the stored option asks for.
  void Start() override;
  /// Follows the option when the player changes it.
  void Update() override;
  /// Mirrors the elements, or puts them back, when `leftHanded` differs from their sides now.
  void Follow(bool leftHanded);

  static void Describe(TypeBuilder<LeftHandedLayout>& b);

 private:
  void MirrorAll();
};

}  // namespace nf
