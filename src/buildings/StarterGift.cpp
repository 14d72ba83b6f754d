/*
 * Hands out the start gift once per install: Start checks a stored flag, sets it, then passes the
 * buildings to the BuildAndDemolish and the money to the GameLogic, both looked up on its own
 * object. The two halves are independent, so a missing component or a bad entry is logged and
 * costs only its own share.
 */
#include "buildings/StarterGift.h"

#include "buildings/BuildAndDemolish.h"
#include "core/GameLogic.h"
#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"

namespace nf {

void StarterStock::Describe(TypeBuilder<StarterStock>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, amount);
}

void StarterGift::Describe(TypeBuilder<StarterGift>& b) {
  NF_FIELD(b, money);
  NF_FIELD(b, stock);
}

void StarterGift::Start() {
  if (settings().GetInt(vocab::kStarterGift) != 0) return;
  // Stored first: a gift that went wrong halfway is not given twice either.
  settings().SetInt(vocab::kStarterGift, 1);
  GiveStock();
  if (money < 0) {
    log().Error("StarterGift on \"" + gameObject().name() + "\": money " + std::to_string(money) +
                " is below 0; none given");
  } else if (money > 0) {
    if (GameLogic* logic = GetComponent<GameLogic>())
      logic->GetMoney(money);
    else
      log().Error("StarterGift on \"" + gameObject().name() +
                  "\": no GameLogic on the object to give the money to");
  }
}

void StarterGift::GiveStock() {
  // With an empty list a missing catalogue is no error, as nothing would be put into it.
  if (stock.empty()) return;
  BuildAndDemolish* catalogue = GetComponent<BuildAndDemolish>();
  if (!catalogue) {
    log().Error("StarterGift on \"" + gameObject().name() +
                "\": no BuildAndDemolish on the object; the buildings are not given");
    return;
  }
  // The kinds must be loaded before they can be found by name.
  catalogue->LoadOnce();
  for (size_t i = 0; i < stock.size(); ++i) {
    const StarterStock& gift = stock[i];
    const std::string where =
        "StarterGift on \"" + gameObject().name() + "\": stock[" + std::to_string(i) + "]";
    if (gift.amount < 0) {
      log().Error(where + ".amount " + std::to_string(gift.amount) + " is below 0; not given");
      continue;
    }
    // Names must match exactly, case included, and the first match wins. With kinds A, B, C, the
    // name "B" stops at k = 1, while an unknown name runs to k = 3, the list's size, which the
    // check below reads as not found.
    int k = 0;
    while (static_cast<size_t>(k) < catalogue->buildingList.size() &&
           catalogue->buildingList[static_cast<size_t>(k)].name != gift.name)
      ++k;
    if (static_cast<size_t>(k) == catalogue->buildingList.size()) {
      log().Error(where + ".name \"" + gift.name +
                  "\" is no building kind of the catalogue; not given");
      continue;
    }
    BuildingList& kind = catalogue->buildingList[static_cast<size_t>(k)];
    // Adds to the stock already held, so two entries naming the same kind both count: 2 and 3 on a
    // stock of 1 give 6.
    kind.amount = SaturatingAdd(kind.amount, gift.amount);
    catalogue->ShowAndStoreAmount(k);
  }
}

}  // namespace nf
