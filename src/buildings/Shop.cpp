/*
 * Fills the shop list from the building catalogue and carries out purchases. Start finds the
 * catalogue and the game state on its own object, has the kinds loaded and makes one entry per
 * kind; a tap on an entry's button then leads to BuyBuilding, which works out the kind from the
 * UI's selected object. Money lives in the game state and amounts in the catalogue, so the shop
 * keeps no copy of either. The remaining methods show or hide panels, and LoadMoney writes the
 * current sum into both money texts.
 */
#include "buildings/Shop.h"

#include "buildings/BuildAndDemolish.h"
#include "core/Events.h"
#include "core/GameLogic.h"
#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include <optional>
#include <string>

namespace nf {

namespace {

void Show(const Ref<GameObject>& panel, bool shown) {
  if (GameObject* p = panel.get()) p->SetActive(shown);
}

// Child `index` of child 0 of an entry, or null when the entry is not built that way.
GameObject* EntryPart(GameObject& entry, int index) {
  Transform* content = entry.transform().GetChild(0);
  Transform* part = content ? content->GetChild(index) : nullptr;
  return part ? &part->gameObject() : nullptr;
}

Text* LabelOf(GameObject* part) {
  return part ? part->GetComponent<Text>() : nullptr;
}

}  // namespace

void Shop::Describe(TypeBuilder<Shop>& b) {
  NF_FIELD(b, shopPanel);
  NF_FIELD(b, moneyShopPanel);
  NF_FIELD(b, notEnoughtMoneyPanel);
  NF_FIELD(b, buySound);
  NF_FIELD(b, shopMoneyText);
  NF_FIELD(b, gameMoneyText);
  NF_FIELD(b, shopListTemplate);
  NF_FIELD(b, shopListParent);
  NF_STATE(b, buildAndDemolish);
  NF_STATE(b, gameLogic);
  b.Method("OpenShop", &Shop::OpenShop);
  b.Method("CloseShop", &Shop::CloseShop);
  b.Method("OpenMoneyShop", &Shop::OpenMoneyShop);
  b.Method("CloseMoneyShop", &Shop::CloseMoneyShop);
  b.Method("CloseNotEnoughtMoney", &Shop::CloseNotEnoughtMoney);
  b.Method("LoadMoney", &Shop::LoadMoney);
  b.Method("BuyBuilding", &Shop::BuyBuilding);
}

void Shop::Awake() {
  scene().events().Subscribe(*this, &Shop::OnMoneyChanged);
}

void Shop::Start() {
  buildAndDemolish = GetComponent<BuildAndDemolish>();
  gameLogic = GetComponent<GameLogic>();
  // The kinds must be loaded before the list is built from them.
  if (BuildAndDemolish* b = buildAndDemolish.get()) b->LoadOnce();
  LoadShop();
}

// An absent or empty catalogue leaves the list empty without a log line, while a missing template
// is logged as an error. Entries are added without clearing earlier ones, so a second call would
// double the list.
void Shop::LoadShop() {
  BuildAndDemolish* catalogue = buildAndDemolish.get();
  if (!catalogue || catalogue->buildingList.empty()) return;
  const GameObject* entryTemplate = shopListTemplate.get();
  if (!entryTemplate) {
    log().Error("Shop on \"" + gameObject().name() +
                "\": no shop entry template; nothing can be bought");
    return;
  }
  const Ref<Shop> self = this;
  for (size_t i = 0; i < catalogue->buildingList.size(); ++i) {
    BuildingList& kind = catalogue->buildingList[i];
    GameObject& entry = Instantiate(*entryTemplate, shopListParent.get());
    // The name is the kind's index in buildingList, so the third kind's entry is named "2".
    entry.SetName(std::to_string(i));
    GameObject* picture = EntryPart(entry, 0);
    Text* name = LabelOf(EntryPart(entry, 1));
    Text* price = LabelOf(EntryPart(entry, 3));
    if (Image* image = picture ? picture->GetComponent<Image>() : nullptr)
      image->sprite = kind.image;
    if (name) name->text = kind.name;
    if (price) price->text = std::to_string(kind.cost);
    // An entry built without a description line shows none; a kind without one leaves it empty.
    if (Text* description = LabelOf(EntryPart(entry, 4))) description->text = kind.description;
    Button* button = entry.GetComponent<Button>();
    if (button) {
      // The entry may outlive the shop for the rest of a frame.
      button->AddListener([self] {
        if (Shop* s = self.get()) s->BuyBuilding();
      });
    }
    // The kind keeps this label in the catalogue, so its text can be reached later without
    // searching the entry.
    kind.amountTextShopList = LabelOf(EntryPart(entry, 2));
    if (Text* amount = kind.amountTextShopList.get()) amount->text = std::to_string(kind.amount);
    // Checked on the first entry only: all are made from the same template, so one error covers
    // the list.
    if (i == 0 && (!picture || !name || !price || !kind.amountTextShopList || !button))
      log().Error("Shop: the shop entry template \"" + entryTemplate->name() +
                  "\" needs a button, and a first child holding a picture and labels for the "
                  "name, the amount and the price");
  }
}

void Shop::OpenShop() {
  Show(shopPanel, true);
  LoadMoney();
  // Published last, with the panel shown and the money texts refreshed.
  scene().events().Publish(ShopOpened{});
}

void Shop::CloseShop() {
  Show(shopPanel, false);
}

void Shop::OpenMoneyShop() {
  Show(moneyShopPanel, true);
}

void Shop::CloseMoneyShop() {
  Show(moneyShopPanel, false);
}

void Shop::CloseNotEnoughtMoney() {
  Show(notEnoughtMoneyPanel, false);
}

void Shop::LoadMoney() {
  // gameLogic is set in Start; a call before that looks the component up directly.
  GameLogic* g = gameLogic ? gameLogic.get() : GetComponent<GameLogic>();
  if (!g) return;
  const std::string money = std::to_string(g->money);
  if (Text* t = shopMoneyText.get()) t->text = money;
  if (Text* t = gameMoneyText.get()) t->text = money;
}

void Shop::BuyBuilding() {
  BuildAndDemolish* catalogue = buildAndDemolish.get();
  GameLogic* g = gameLogic.get();
  if (!catalogue || !g) return;
  const UiSystem* ui = app().system<UiSystem>();
  const GameObject* selected = ui ? ui->currentSelectedGameObject() : nullptr;
  // The button's listener passes no index, so the kind is known only through the UI selection;
  // without one nothing is charged.
  if (!selected) {
    log().Error("Shop: a purchase with no entry selected; ignored");
    return;
  }
  const std::optional<int> k = catalogue->KindIndexOf(*selected, "selected shop entry");
  if (!k) return;
  BuildingList& kind = catalogue->buildingList[static_cast<size_t>(*k)];
  // Read afresh at each tap: two taps in one frame cannot both spend the same money. Prices
  // are never below 0, so a purchase never leaves less than nothing.
  if (g->money < kind.cost) {
    Show(notEnoughtMoneyPanel, true);
    return;
  }
  // Paid with a negative amount: a cost of 50 passes -50. The checks above return before this
  // point, so a refused purchase changes neither money nor amount.
  g->GetMoney(-kind.cost);
  kind.amount = SaturatingAdd(kind.amount, 1);
  catalogue->ShowAndStoreAmount(*k);
  // Published after the money and the amount have changed, so listeners see the finished purchase.
  scene().events().Publish(BuildingBought{*k});
  if (AudioSource* sound = buySound.get()) sound->PlayOneShot(sound->clip);
}

}  // namespace nf
