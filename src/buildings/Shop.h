#pragma once
// Sells buildings for money: one entry per building kind with its picture, name, price and
// stock; a tap buys one when the money is enough and opens the not-enough-money panel when it
// is not. It also opens and closes its panels and keeps the two money labels up to date.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class AudioSource;

class BuildAndDemolish;
class GameLogic;
struct MoneyChanged;
class Text;

class Shop : public Behaviour {
 public:
  /// The shop window.
  Ref<GameObject> shopPanel;
  /// The money-shop window.
  Ref<GameObject> moneyShopPanel;
  /// Shown when a purchase costs more than the player has.
  Ref<GameObject> notEnoughtMoneyPanel;
  /// Heard when a building is bought.
  Ref<AudioSource> buySound;
  /// The money shown in the shop.
  Ref<Text> shopMoneyText;
  /// The money shown on the game's screen.
  Ref<Text> gameMoneyText;
  /// One entry of the shop list.
  Ref<GameObject> shopListTemplate;
  /// The parent of the shop entries.
  Ref<Transform> shopListParent;
  /// The catalogue on the same object.
  Ref<BuildAndDemolish> buildAndDemolish;
  /// The game state on the same object.
  Ref<GameLogic> gameLogic;

  /// Hears the money change, to show it in its labels.
  void Awake() override;
  /// Finds the catalogue and the game state and builds the shop list.
  void Start() override;
  /// Shows the shop window and refreshes the money labels.
  void OpenShop();
  /// Hides the shop window.
  void CloseShop();
  /// Shows the money-shop window.
  void OpenMoneyShop();
  /// Hides the money-shop window.
  void CloseMoneyShop();
  /// Hides the not-enough-money panel.
  void CloseNotEnoughtMoney();
  /// Shows GameLogic's money in both labels.
  void LoadMoney();
  /// The click handler of the shop entries: buys one building of the selected entry's kind.
  void BuyBuilding();
  static void Describe(TypeBuilder<Shop>& b);

 private:
  void OnMoneyChanged(const MoneyChanged&) { LoadMoney(); }
  void LoadShop();
};

}  // namespace nf
