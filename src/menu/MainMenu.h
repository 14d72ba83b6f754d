#pragma once
// The main menu: the maps on swipeable pages with their pictures, best scores or prices, the
// unlocking of maps for fuel canisters, the start of a map in one of the three modes, the
// control scheme, the version, the one-time news, the shop window and the link to our other
// games.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace nf {

class Fade;
class MenuAdManager;
class PagedScrollView;
class Text;
class Texture;

/// One map of the menu; its index over all pages names its element, its unlocked flag and its
/// scene ("Map_" and the index).
struct Map {
  /// The map's display name.
  std::string name;
  /// The map's picture.
  std::shared_ptr<const Texture> image;
  /// Fuel canisters needed to unlock it.
  int32_t price = 0;
  /// The map's element in the menu; set when the list is built.
  Ref<Transform> obj;
  static void Describe(TypeBuilder<Map>& b);
};

/// One page of maps.
struct MapList {
  /// The page's name in the scene's data; the menu does not show it.
  std::string name;
  /// The page's maps, in display order.
  std::vector<Map> mapList;
  static void Describe(TypeBuilder<MapList>& b);
};

class MainMenu : public Behaviour {
 public:
  /// The pages, in display order.
  std::vector<MapList> map;
  /// Shows the stored fuel-canister count.
  Ref<Text> fuelCanisterCounter;
  /// The scene's fader.
  Ref<Fade> fade;
  /// The menu's advert hooks.
  Ref<MenuAdManager> adManager;
  /// Shows the version.
  Ref<Text> gameVersion;
  /// The swipeable view that shows the pages.
  Ref<PagedScrollView> pageScrollView;
  /// One map element: its own image and button, and the children the menu switches.
  Ref<GameObject> mapTemplate;
  /// One page.
  Ref<GameObject> mapPanel;
  /// Parent of the pages (the scroll view's content).
  Ref<Transform> mapParent;
  /// One page indicator.
  Ref<GameObject> pageIndicator;
  /// Parent of the page indicators.
  Ref<Transform> pageList;
  /// The unlock window.
  Ref<GameObject> unlockMapPanel;
  /// The window shown when the fuel canisters do not cover a price.
  Ref<GameObject> notEnoughtMoneyPanel;
  /// The shop window.
  Ref<GameObject> shopPanel;
  /// The control-scheme window.
  Ref<GameObject> controlPanel;
  /// The news window.
  Ref<GameObject> newsPanel;
  /// The question the back button asks before the game quits.
  Ref<GameObject> quitPanel;

  /// Unlocks the first map, shows the version, builds the map list, shows the fuel count and,
  /// on the very first start, the news.
  void Start() override;
  /// The back button asks whether to quit, or takes the question away again.
  void Update() override;

  /// Creates the pages, their indicators (one more than pages) and the map elements.
  void CreateMapList();
  /// Shows each map's score group or price again from the stored settings.
  void RefreshMapList();
  /// A map element's click: the mode buttons of an unlocked map, the unlock window otherwise.
  /// The map is the element that has the selection.
  void ChooseMap();
  /// Unlocks map `i` if the fuel canisters cover its price, and shows its moment.
  void UnlockMap(int i);
  /// Shows the moment of the map last unlocked on its page, once: the stored "UnlockToTell"
  /// names it until then.
  void TellUnlock();
  /// Adds `i` (may be negative) to the stored fuel canisters and shows the count.
  void RefreshFuelCanister(int i);
  /// Closes the not-enough window and opens the shop.
  void OpenShop();
  /// Asks the advert hook for a rewarded video; no canister is granted.
  void GetFuelCanister();
  /// Hides every window.
  void Close();
  /// Quits the game.
  void Exit();
  /// Shows the quit question.
  void AskQuit();
  /// The quit question's Stay: hides it.
  void Stay();
  /// Shows the control window with the stored scheme marked.
  void OpenControl();
  /// Marks scheme `c` (0 or 1) and stores it.
  void PickControl(int c);
  /// Opens the store page of our other games.
  void MoreFromUs();
  /// Stores "ModType" 0 (Classic) and fades to the scene `_name`.
  void StartClassicMode(std::string _name);
  /// Stores "ModType" 1 (Horde) and fades to the scene `_name`.
  void StartHordeMode(std::string _name);
  /// Stores "ModType" 2 (Long Night) and fades to the scene `_name`.
  void StartLongNightMode(std::string _name);

  /// Every map of every page, in index order (filled when the list is built).
  const std::vector<Map>& allMaps() const { return maps; }
  static void Describe(TypeBuilder<MainMenu>& b);

 private:
  void AddMap(Map& entry, int n, Transform& page);
  void ShowMapState(const Map& entry, int n, bool allScores);
  void StartMode(int mode, std::string name);
  void MarkControl(int scheme);
  /// Turns the pages to the one holding the map element `card`.
  void ShowPageOf(const Transform& card);
  /// The index of the map element named `name` ("Map_" and digits within the list), or -1.
  int MapIndexOf(const std::string& name) const;
  std::vector<Map> maps;
};

}  // namespace nf
