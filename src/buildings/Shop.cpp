#include "buildings/Shop.h"

#include "core/GameLogic.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UI.h"

#include <string>

namespace nf {

void Shop::Describe(TypeBuilder<Shop>& b) {
  NF_FIELD(b, shopMoneyText);
  NF_FIELD(b, gameMoneyText);
  b.Method("LoadMoney", &Shop::LoadMoney);
  NF_INTERNAL(b, gameLogic_);
}

void Shop::Start() {
  gameLogic_ = GetComponent<GameLogic>();
}

void Shop::LoadMoney() {
  GameLogic* g = gameLogic_ ? gameLogic_.get() : GetComponent<GameLogic>();
  if (!g) return;
  const std::string money = std::to_string(g->money);
  if (Text* t = shopMoneyText.get()) t->text = money;
  if (Text* t = gameMoneyText.get()) t->text = money;
}

}  // namespace nf
