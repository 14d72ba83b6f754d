#pragma once
// The screen's fader: its animator darkens the screen, and the animation's end event calls
// OnFadeComplete, which loads the next scene.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>

namespace nf {

class Fader : public Behaviour {
 public:
  std::string nextScene;
  int32_t completed = 0;

  void OnFadeComplete();
  static void Describe(TypeBuilder<Fader>& b);
};

}  // namespace nf
