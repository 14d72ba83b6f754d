#pragma once
// The click handlers of the map scene's buttons: the night button and the ammunition buttons.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class CharacterShooting;
class GameLogic;

class GameButtons : public Behaviour {
 public:
  void Start() override;
  /// The night button: begins the night.
  void PlayNight();
  /// An ammunition button: selects ammunition kind `idAmmo` (1 or more) for the survivor's gun.
  void ChangeAmmo(int idAmmo);
  static void Describe(TypeBuilder<GameButtons>& b);

 private:
  Ref<GameLogic> gameLogic_;
  Ref<CharacterShooting> characterShooting_;
};

}  // namespace nf
