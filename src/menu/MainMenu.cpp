/*
 * Builds the menu's pages of map cards, shows each card as locked or unlocked, sells unlocks for
 * fuel canisters and starts a level in one of three modes. The stored settings hold the unlock
 * flags, the scores, the canister count and the chosen mode, and the cards are drawn from them. A
 * map's number, counted on across the pages, is its index in `maps` and makes both its settings
 * key and its card's name, which ChooseMap turns back into the number. Start therefore builds the
 * cards before it tells of an unlock.
 */
#include "menu/MainMenu.h"

#include "core/Fade.h"
#include "core/Vocabulary.h"
#include "hud/SettingsPanel.h"
#include "menu/MenuAdManager.h"
#include "platform/app/Application.h"
#include "platform/app/Links.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace nf {

namespace {

// The children of a map element, by index.
constexpr int kMapName = 0;
// These follow the order of the template's children: a child inserted among them shifts the later
// ones, and their constants must shift too.
constexpr int kMapLock = 1;
constexpr int kMapScores = 2;
constexpr int kMapPrice = 3;
constexpr int kMapModes = 4;
constexpr int kMapUnlocked = 5;

// A null parent gives null, so lookups can be chained, and Show and Write ignore a null target. A
// card lacking an optional part is then simply drawn without it.
Transform* ChildOf(Transform* t, int i) {
  return t ? t->GetChild(i) : nullptr;
}

void Show(Transform* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

Text* TextOf(Transform* t) {
  return t ? t->gameObject().GetComponent<Text>() : nullptr;
}

void Write(Text* label, const std::string& text) {
  if (label) label->text = text;
}

// The group's own label first, then depth first through the children that are shown.
Text* FirstText(Transform* group) {
  if (!group) return nullptr;
  if (Text* own = group->gameObject().GetComponent<Text>()) return own;
  for (Transform* child : group->children()) {
    // A hidden child is passed over with everything below it. The group itself is not tested, so
    // its own label is found even while it is hidden.
    if (!child->gameObject().activeSelf()) continue;
    if (Text* found = FirstText(child)) return found;
  }
  return nullptr;
}

Button* ButtonOf(Transform* t) {
  return t ? t->gameObject().GetComponent<Button>() : nullptr;
}

}  // namespace

void Map::Describe(TypeBuilder<Map>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, image);
  NF_FIELD(b, price);
  NF_STATE(b, obj);
}

void MapList::Describe(TypeBuilder<MapList>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, mapList);
}

void MainMenu::Describe(TypeBuilder<MainMenu>& b) {
  NF_FIELD(b, map);
  NF_FIELD(b, fuelCanisterCounter);
  NF_FIELD(b, fade).Required();
  NF_FIELD(b, adManager);
  NF_FIELD(b, gameVersion);
  NF_FIELD(b, pageScrollView).Required();
  NF_FIELD(b, mapTemplate).Required();
  NF_FIELD(b, mapPanel).Required();
  NF_FIELD(b, mapParent).Required();
  NF_FIELD(b, pageIndicator).Required();
  NF_FIELD(b, pageList).Required();
  NF_FIELD(b, unlockMapPanel);
  NF_FIELD(b, notEnoughtMoneyPanel);
  NF_FIELD(b, shopPanel);
  NF_FIELD(b, controlPanel);
  NF_FIELD(b, newsPanel);
  NF_FIELD(b, quitPanel);
  NF_STATE(b, maps);
  // The names are strings of their own: renaming a method leaves the name it is registered under
  // unchanged.
  b.Method("CreateMapList", &MainMenu::CreateMapList);
  b.Method("RefreshMapList", &MainMenu::RefreshMapList);
  b.Method("ChooseMap", &MainMenu::ChooseMap);
  b.Method("UnlockMap", &MainMenu::UnlockMap);
  b.Method("TellUnlock", &MainMenu::TellUnlock);
  b.Method("RefreshFuelCanister", &MainMenu::RefreshFuelCanister);
  b.Method("OpenShop", &MainMenu::OpenShop);
  b.Method("GetFuelCanister", &MainMenu::GetFuelCanister);
  b.Method("Close", &MainMenu::Close);
  b.Method("Exit", &MainMenu::Exit);
  b.Method("AskQuit", &MainMenu::AskQuit);
  b.Method("Stay", &MainMenu::Stay);
  b.Method("OpenControl", &MainMenu::OpenControl);
  b.Method("PickControl", &MainMenu::PickControl);
  b.Method("MoreFromUs", &MainMenu::MoreFromUs);
  b.Method("StartClassicMode", &MainMenu::StartClassicMode);
  b.Method("StartHordeMode", &MainMenu::StartHordeMode);
  b.Method("StartLongNightMode", &MainMenu::StartLongNightMode);
}

void MainMenu::Start() {
  // Written at each start, so the first map is always unlocked. It has to come before
  // CreateMapList, which reads the flags as it draws the cards.
  settings().SetInt(vocab::MapName(0), 1);
  Write(gameVersion.get(), std::string(vocab::kVersionPrefix) + Application::version());
  CreateMapList();
  // Adding 0 leaves the count as it is and fills the counter's label.
  RefreshFuelCanister(0);
  // The flag is set as the window opens, so later starts skip the news while the flag stays
  // stored.
  if (settings().GetInt(vocab::kNews) == 0) {
    Show(newsPanel.get(), true);
    settings().SetInt(vocab::kNews, 1);
  }
  // An unlock whose moment the menu could not show (the game closed at once) shows now.
  TellUnlock();
}

void MainMenu::CreateMapList() {
  // The view lays its pages out each time it is switched on, so it goes off while they are made.
  PagedScrollView* view = pageScrollView.get();
  if (view) view->SetEnabled(false);
  // Indicators and pages go under their parents only: without one they would land loose in
  // the scene.
  const GameObject* indicator = pageList ? pageIndicator.get() : nullptr;
  // One indicator comes before those made for the pages, so three pages give four indicators.
  if (indicator) Instantiate(*indicator, pageList.get());
  if (!mapTemplate || !mapPanel || !mapParent) {
    log().Error("MainMenu on \"" + gameObject().name() +
                "\": no map element or page template, or no parent for the pages; no maps are "
                "shown");
  } else {
    // The number of maps on the pages before this one. With pages of 4 and 3 maps, the second page
    // holds maps 4, 5 and 6. Moving a map in the lists changes its number, and with it the stored
    // flag and scores it is shown with.
    int b = 0;
    for (MapList& page : map) {
      GameObject& pageObject = Instantiate(*mapPanel, mapParent.get());
      if (indicator) Instantiate(*indicator, pageList.get());
      for (size_t j = 0; j < page.mapList.size(); ++j)
        AddMap(page.mapList[j], b + static_cast<int>(j), pageObject.transform());
      b += static_cast<int>(page.mapList.size());
    }
  }
  if (view) view->SetEnabled(true);
}

// Must be called with n rising by one from 0: the card is appended to `maps`, and its place there
// has to equal n.
void MainMenu::AddMap(Map& entry, int n, Transform& page) {
  GameObject& element = Instantiate(*mapTemplate, &page);
  const std::string name = vocab::MapName(n);
  // The name is more than a label: ChooseMap reads the map's number from it and uses it as the
  // settings key.
  element.SetName(name);
  Transform* t = &element.transform();
  Write(TextOf(ChildOf(t, kMapName)), entry.name);
  if (Image* picture = element.GetComponent<Image>()) picture->sprite = entry.image;
  const Ref<MainMenu> self = this;
  if (Button* choose = element.GetComponent<Button>()) {
    // The element may outlive this behaviour for the rest of a frame.
    choose->AddListener([self] {
      if (MainMenu* m = self.get()) m->ChooseMap();
    });
  }
  Transform* modes = ChildOf(t, kMapModes);
  Button* classic = ButtonOf(ChildOf(modes, 0));
  Button* horde = ButtonOf(ChildOf(modes, 1));
  Button* longNight = ButtonOf(ChildOf(modes, 2));
  // The three mode listeners hold their own copy of the name, as the local one is gone by the time
  // a button is pressed.
  if (classic)
    classic->AddListener([self, name] {
      if (MainMenu* m = self.get()) m->StartClassicMode(name);
    });
  if (horde)
    horde->AddListener([self, name] {
      if (MainMenu* m = self.get()) m->StartHordeMode(name);
    });
  if (longNight)
    longNight->AddListener([self, name] {
      if (MainMenu* m = self.get()) m->StartLongNightMode(name);
    });
  // Checked on the first card only: the cards are made from the same template, so one message
  // speaks for all of them.
  if (n == 0 && (!ChildOf(t, kMapPrice) || !classic || !horde || !longNight ||
                 !element.GetComponent<Button>()))
    log().Error("MainMenu: the map element template \"" + mapTemplate->name() +
                "\" needs a button, a name label, a lock, a score group, a price group and a "
                "mode group of three buttons as its children 0 to 4");
  // Set before the entry is copied into `maps`, so that the copy, which the later methods work on,
  // knows its card too.
  entry.obj = t;
  maps.push_back(entry);
  ShowMapState(entry, n, true);
}

void MainMenu::ShowMapState(const Map& entry, int n, bool allScores) {
  Transform* t = entry.obj.get();
  if (!t) return;
  const std::string key = vocab::MapName(n);
  Transform* scores = ChildOf(t, kMapScores);
  Transform* price = ChildOf(t, kMapPrice);
  // Only a flag of exactly 1 counts as unlocked; anything else shows the price instead of the
  // scores.
  if (settings().GetInt(key) == 1) {
    Show(ChildOf(t, kMapLock), false);
    Show(scores, true);
    Show(price, false);
    // A score's key is the map's own key with the mode's suffix added.
    auto score = [&](std::string_view suffix) {
      return std::to_string(settings().GetInt(key + std::string(suffix)));
    };
    if (allScores) {
      Write(TextOf(ChildOf(scores, 1)), score(vocab::kScoreClassic));
      Write(TextOf(ChildOf(scores, 3)), score(vocab::kScoreHorde));
      Write(TextOf(ChildOf(scores, 5)), score(vocab::kScoreLongNight));
    } else {
      Write(FirstText(scores), score(vocab::kScoreClassic));
    }
  } else {
    // The lock stays as the template has it.
    Show(scores, false);
    Show(price, true);
    Write(FirstText(price), std::to_string(entry.price));
  }
}

// Redraws the existing cards from the settings without making new ones, so a changed flag must be
// stored before this is called.
void MainMenu::RefreshMapList() {
  for (size_t n = 0; n < maps.size(); ++n)
    ShowMapState(maps[n], static_cast<int>(n), false);
}

int MainMenu::MapIndexOf(const std::string& name) const {
  const std::string_view prefix = vocab::kMapPrefix;
  // A name without the prefix leaves no digits and so gives -1. The prefix followed by 12 gives 12
  // if the list has at least 13 maps.
  const std::string_view digits = std::string_view(name).substr(
      name.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : name.size());
  // Nine digits at most, since 999999999 still fits an int and std::stoi cannot throw for it.
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  const int n = std::stoi(std::string(digits));
  return n < static_cast<int>(maps.size()) ? n : -1;
}

// Takes no argument: the map is the one whose card the interface has selected at this moment. An
// unlocked map gets its mode buttons shown, a locked one opens the unlock window.
void MainMenu::ChooseMap() {
  const UiSystem* ui = app().system<UiSystem>();
  const GameObject* selected = ui ? ui->currentSelectedGameObject() : nullptr;
  const std::string name = selected ? selected->name() : std::string();
  const int n = MapIndexOf(name);
  if (n < 0) {
    log().Error("MainMenu: the selected element \"" + name + "\" is no map of the list (" +
                std::string(vocab::kMapPrefix) + "0 to " + std::string(vocab::kMapPrefix) +
                std::to_string(static_cast<int>(maps.size()) - 1) + "); nothing chosen");
    return;
  }
  const Map& chosen = maps[static_cast<size_t>(n)];
  if (settings().GetInt(name) == 1) {
    // Hidden on every card first, so that the chosen card alone offers its modes.
    for (const Map& m : maps)
      Show(ChildOf(m.obj.get(), kMapModes), false);
    Show(ChildOf(chosen.obj.get(), kMapModes), true);
    return;
  }
  GameObject* panel = unlockMapPanel.get();
  if (!panel) {
    log().Error("MainMenu: no unlock window; map \"" + name + "\" stays locked");
    return;
  }
  panel->SetActive(true);
  // The window's children are the title, the picture and the unlock button, in that order, and the
  // price is the button's child 1.
  Transform* window = ChildOf(&panel->transform(), 0);
  Write(TextOf(ChildOf(window, 0)), std::string(vocab::kLockedMapTitle) + chosen.name);
  if (Transform* picture = ChildOf(window, 1))
    if (Image* image = picture->gameObject().GetComponent<Image>()) image->sprite = chosen.image;
  Transform* unlock = ChildOf(window, 2);
  Write(TextOf(ChildOf(unlock, 1)), std::to_string(chosen.price));
  if (Button* button = ButtonOf(unlock)) {
    // The one window serves all maps. Without this, a press would also unlock the maps it was
    // opened for earlier.
    button->RemoveAllListeners();
    const Ref<MainMenu> self = this;
    button->AddListener([self, n] {
      if (MainMenu* m = self.get()) m->UnlockMap(n);
    });
  } else {
    log().Error("MainMenu: the unlock window \"" + panel->name() +
                "\" has no unlock button (its first child's child 2)");
  }
}

void MainMenu::UnlockMap(int i) {
  // The method is registered by name as well, so the index need not come from ChooseMap.
  if (i < 0 || i >= static_cast<int>(maps.size())) {
    log().Error("MainMenu: no map " + std::to_string(i) + " to unlock (the list has " +
                std::to_string(maps.size()) + ")");
    return;
  }
  const int price = maps[static_cast<size_t>(i)].price;
  // Exactly the price is enough: 50 canisters buy a map for 50 and leave 0. With fewer, nothing is
  // stored or charged.
  if (settings().GetInt(vocab::kFuelCanister) < price) {
    Show(unlockMapPanel.get(), false);
    Show(notEnoughtMoneyPanel.get(), true);
    return;
  }
  // Stored ahead of RefreshMapList and TellUnlock, which both read this flag again.
  settings().SetInt(vocab::MapName(i), 1);
  // Stored before it shows, so that the moment is not lost if the game closes first.
  settings().SetInt(vocab::kUnlockToTell, SaturatingAdd(i, 1));
  RefreshFuelCanister(-price);
  RefreshMapList();
  Show(unlockMapPanel.get(), false);
  TellUnlock();
}

void MainMenu::TellUnlock() {
  // Stored as the map's number plus one, which leaves 0 to mean that there is nothing to tell: map
  // 3 is stored as 4.
  const int32_t stored = settings().GetInt(vocab::kUnlockToTell);
  if (stored == 0) return;
  // Shown at most once, whatever follows.
  settings().DeleteKey(vocab::kUnlockToTell);
  const int n = stored - 1;
  if (n < 0 || n >= static_cast<int>(maps.size())) {
    log().Error("MainMenu: the stored setting \"" + std::string(vocab::kUnlockToTell) + "\" is " +
                std::to_string(stored) + ", no map of the list plus one (1 to " +
                std::to_string(maps.size()) + "); no unlock is shown");
    return;
  }
  // A map locked again since (its flag changed by hand) has nothing to celebrate.
  if (settings().GetInt(vocab::MapName(n)) != 1) return;
  Transform* card = maps[static_cast<size_t>(n)].obj.get();
  Transform* moment = ChildOf(card, kMapUnlocked);
  if (!moment) {
    log().Error("MainMenu: the map element template has no unlock moment (its child " +
                std::to_string(kMapUnlocked) + "); map " + std::to_string(n) +
                " is unlocked without it");
    return;
  }
  // The card's page is brought up before the moment starts, as the player may be looking at
  // another one.
  ShowPageOf(*card);
  // Switched off first, so that it starts over even if it was still showing.
  Show(moment, false);
  Show(moment, true);
}

void MainMenu::ShowPageOf(const Transform& card) {
  PagedScrollView* view = pageScrollView.get();
  const Transform* page = card.parent();
  if (!view || !page || !mapParent) return;
  // The view counts the pages that are shown, in order.
  int index = 0;
  // Hidden and removed pages before the card's page are not counted: with the second of four
  // hidden, the fourth has index 2. If the card's parent is not among the pages, the view stays
  // where it is.
  for (const Transform* child : mapParent->children()) {
    if (child == page) {
      view->GoToPage(index);
      return;
    }
    if (child->gameObject().activeSelf() && !child->gameObject().isRemoved()) ++index;
  }
}

// Adds `i` canisters, or takes them when it is negative, as UnlockMap does to charge the price.
// Storing and showing happen together, so the label matches the stored count.
void MainMenu::RefreshFuelCanister(int i) {
  // A stored count near the limits of its 32 bits stays within them.
  const int64_t sum = int64_t{settings().GetInt(vocab::kFuelCanister)} + i;
  // For example, 2147483640 plus 100 is held at 2147483647 instead of wrapping to a negative
  // count.
  const auto count = static_cast<int32_t>(std::clamp<int64_t>(
      sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  settings().SetInt(vocab::kFuelCanister, count);
  Write(fuelCanisterCounter.get(), std::to_string(count));
}

void MainMenu::OpenShop() {
  Show(notEnoughtMoneyPanel.get(), false);
  Show(shopPanel.get(), true);
}

// The count does not change here; this only asks the ad manager for the video, and does nothing
// without one.
void MainMenu::GetFuelCanister() {
  if (MenuAdManager* ads = adManager.get()) ads->ShowRewardFuelVideoAd();
}

// Serves all six windows alike, as hiding one that is already hidden does no harm. The settings
// screen is not among them; Update closes it through SettingsPanel::CloseOpen.
void MainMenu::Close() {
  Show(unlockMapPanel.get(), false);
  Show(notEnoughtMoneyPanel.get(), false);
  Show(shopPanel.get(), false);
  Show(controlPanel.get(), false);
  Show(newsPanel.get(), false);
  Show(quitPanel.get(), false);
}

void MainMenu::Exit() {
  app().Quit();
}

void MainMenu::Update() {
  const Input* input = app().system<Input>();
  if (!input || !input->backPressed()) return;
  // Comes first and ends the handling, so that one press does not close the settings and raise the
  // quit question too. Otherwise a press opens the question, and the next one takes it away again;
  // leaving the game is up to Exit.
  if (SettingsPanel::CloseOpen(*this)) return;
  if (const GameObject* panel = quitPanel.get(); panel && panel->activeSelf())
    Stay();
  else
    AskQuit();
}

void MainMenu::AskQuit() {
  GameObject* panel = quitPanel.get();
  if (!panel) {
    // Without the question the back button would quit at once, so it does nothing.
    log().Error(gameObject().name() + ": MainMenu has no quitPanel; the back button is ignored");
    return;
  }
  panel->SetActive(true);
}

void MainMenu::Stay() {
  Show(quitPanel.get(), false);
}

void MainMenu::OpenControl() {
  Show(controlPanel.get(), true);
  // Marks the stored scheme each time the window opens, whatever was marked before.
  MarkControl(settings().GetInt(vocab::kControl));
}

void MainMenu::PickControl(int c) {
  // Tested before anything changes, so a refused scheme is neither marked nor stored.
  if (c != 0 && c != 1) {
    log().Error("MainMenu: there is no control scheme " + std::to_string(c) +
                " (0 or 1); the scheme stays");
    return;
  }
  MarkControl(c);
  settings().SetInt(vocab::kControl, c);
}

void MainMenu::MarkControl(int scheme) {
  GameObject* panel = controlPanel.get();
  Transform* options = panel ? ChildOf(ChildOf(&panel->transform(), 0), 0) : nullptr;
  if (!options) {
    log().Error("MainMenu: the control window has no options (its first child's first child)");
    return;
  }
  // Only the image component is switched, so the option itself stays in place. A stored scheme
  // other than 0 or 1 leaves both options unmarked.
  for (int k = 0; k < 2; ++k)
    if (Transform* option = ChildOf(options, k))
      if (Image* mark = option->gameObject().GetComponent<Image>()) mark->SetEnabled(k == scheme);
}

void MainMenu::MoreFromUs() {
  if (LinkOpener* links = app().system<LinkOpener>()) links->Open(app().storeUrl());
}

void MainMenu::StartClassicMode(std::string _name) {
  StartMode(vocab::kModeClassic, std::move(_name));
}

void MainMenu::StartHordeMode(std::string _name) {
  StartMode(vocab::kModeHorde, std::move(_name));
}

void MainMenu::StartLongNightMode(std::string _name) {
  StartMode(vocab::kModeLongNight, std::move(_name));
}

// The fade is given only the level's name, so the mode goes by way of the settings and is stored
// before the fade begins. Without a fade the mode is still stored, but no level is started.
void MainMenu::StartMode(int mode, std::string name) {
  settings().SetInt(vocab::kModType, mode);
  if (Fade* f = fade.get()) f->FadeToLevel(std::move(name));
}

}  // namespace nf
