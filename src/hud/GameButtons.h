#pragma once
// The click handlers of the map scene's buttons: the night, demolish, shop and money-shop
// buttons, the ammunition buttons, pausing and going on, and leaving the map for the menu, for
// the same map again or for good. The back button and a return from the background pause too.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>

namespace nf {

class BuildAndDemolish;
class CameraMovement;
class CharacterShooting;
class Fade;
class GameAdManager;
class GameLogic;
class MoneyGain;
struct MoneyChanged;
class Shop;

class GameButtons : public Behaviour {
 public:
  /// The pause window, shown while the game is paused.
  Ref<GameObject> pausePanel;
  /// The scene's fader, which takes the player to another scene.
  Ref<Fade> fade;
  /// The game state on this object.
  Ref<GameLogic> gameLogic;
  /// The building and demolition on this object.
  Ref<BuildAndDemolish> buildAndDemolish;
  /// The shop on this object.
  Ref<nf::Shop> shop;
  /// The advert hooks on this object.
  Ref<GameAdManager> adManager;
  /// The camera's movement, found by the main camera's tag.
  Ref<CameraMovement> cameraMovement;
  /// The survivor's gun, found by the survivor's tag.
  Ref<CharacterShooting> characterShooting;
  /// The "+N" floating to the money counter now, or null.
  Ref<MoneyGain> moneyGain;

  /// Ends a pause left in force by the previous map before any of this map's start-up reads it;
  /// hears the money change, to float what was paid up to the counter.
  void Awake() override;
  /// Finds the behaviours the buttons reach.
  void Start() override;
  /// The back button pauses or goes on; back from the background the game waits paused.
  void Update() override;
  /// Lets the sound go on for the scene that follows a paused map.
  void OnDestroy() override;
  /// The night button: begins the night.
  void PlayNight();
  /// Quits the application.
  void Quit();
  /// The demolish button: demolition on, or off again.
  void Demolish();
  /// Fades to the main menu.
  void ToMenu();
  /// Fades to this same map again (in the mode still stored).
  void Again();
  /// Stops game time, holds the camera still and shows the pause window.
  void Pause();
  /// Lets game time run again, frees the camera and hides the pause window.
  void Continue();
  /// Closes the not-enough-money window.
  void CloseNotEnoughtMoney();
  /// Holds the camera still and opens the shop.
  void Shop();
  /// Closes the shop and frees the camera.
  void CloseShop();
  /// Closes the not-enough-money window and opens the money shop.
  void MoneyShop();
  /// Closes the money shop.
  void CloseMoneyShop();
  /// The free-money button: a video reward, which this game never shows, so no money.
  void GetFreeMoney();
  /// An ammunition button: selects ammunition kind `idAmmo` (1 or more) for the survivor's gun.
  void ChangeAmmo(int idAmmo);
  static void Describe(TypeBuilder<GameButtons>& b);

 private:
  void FreeCamera(bool free);
  // Closes the topmost window the day opened (the demolition question, the money shop, the
  // not-enough-money question, the shop): what the back button does before it pauses. False
  // when none is open.
  bool CloseTopWindow();
  bool paused() const;
  /// Money paid floats up to the counter as a gold "+N", the payments of one moment as one sum.
  void OnMoneyChanged(const MoneyChanged& changed);
  void LeaveFor(const std::string& sceneName);
};

}  // namespace nf
