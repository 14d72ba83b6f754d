#pragma once
// The loading scene's hand-over: its data calls LoadLevel once the opening has shown, and the
// scene's fader takes the player to the main menu.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class Fade;

class Loading : public Behaviour {
 public:
  /// The loading scene's fader.
  Ref<Fade> fade;

  /// Fades to the main menu.
  void LoadLevel();
  static void Describe(TypeBuilder<Loading>& b);
};

}  // namespace nf
