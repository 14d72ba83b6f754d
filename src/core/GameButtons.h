#pragma once
// The click handlers of the map scene's buttons: the night button.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameLogic;

class GameButtons : public Behaviour {
 public:
  void Start() override;
  /// The night button: begins the night.
  void PlayNight();
  static void Describe(TypeBuilder<GameButtons>& b);

 private:
  Ref<GameLogic> gameLogic_;
};

}  // namespace nf
