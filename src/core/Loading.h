#pragma once
// The loading scene's hand-over: its data calls LoadLevel once the opening has shown, and the
// scene's fader takes the player to the main menu. From its second frame on, while the title
// and the fade show, one scene a frame of `preload` is read into a scratch scene that is then
// dropped: the pictures, sounds, music, models and templates it names stay in the resource store,
// so the menu and the first map find them there instead of reading and decoding them when the
// player asks.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace nf {

class Application;
class Fade;

class Loading : public Behaviour {
 public:
  /// The loading scene's fader.
  Ref<Fade> fade;
  /// The scenes whose resources are read ahead, in this order, one a frame.
  std::vector<std::string> preload;
  /// How many scenes of `preload` have been read ahead or passed over (run-time state).
  int preloaded = 0;
  /// Whether the first frame, which only shows the title, has run (run-time state).
  bool titleShown = false;

  /// Fades to the main menu.
  void LoadLevel();
  /// Reads the next scene of `preload` ahead, from the second frame on.
  void Update() override;
  /// Reads the scene `name` into a scratch scene and drops it, leaving what it loaded in the
  /// resource store; false with the reason (the file, the object and the field) when it cannot.
  static bool Preload(Application& app, const std::string& name, std::string* error);
  static void Describe(TypeBuilder<Loading>& b);
};

}  // namespace nf
