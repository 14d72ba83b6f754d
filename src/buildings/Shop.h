#pragma once
// The shop's money labels, which follow every change of the player's money.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace nf {

class GameLogic;
class Text;

class Shop : public Behaviour {
 public:
  Ref<Text> shopMoneyText;
  Ref<Text> gameMoneyText;

  void Start() override;
  /// Shows GameLogic's money in both labels.
  void LoadMoney();
  static void Describe(TypeBuilder<Shop>& b);

 private:
  Ref<GameLogic> gameLogic_;
};

}  // namespace nf
