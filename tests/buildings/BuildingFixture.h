#pragma once
// A map scene for placing, demolishing and buying: the central object with the game state, the
// catalogue and the shop; an 80 by 50 grid generated around the origin on the ground layer (6),
// with a rock on it on the same layer; a camera looking straight down on the grid; a wall template
// on the buildings' layer (9) with a picture, and an armed mine template without one; the two
// list-entry templates; the shop's panels and labels; a button in the lower-left corner of the
// screen and a plain picture in the upper-right one. Each test writes the catalogue and the stored
// settings it starts from.

#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"
#include "platform/engine/Engine.h"

#include "buildings/BuildAndDemolish.h"
#include "buildings/Shop.h"
#include "core/GameLogic.h"
#include "game/GameTypes.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/ui/UI.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nf::test {

inline constexpr const char* kBuilderComponent = R"(
      { "type": "BuildAndDemolish", "buildingsTextFile": "Buildings", "demolishButton": "@Hud/Demolish:Image",
        "groundLayerMask": [6], "demolishLayerMask": [9], "buildingLayerMask": [9],
        "buildingListTemplate": "@Templates/BuildEntry", "canvasBuildingParent": "@Hud/BuildList" })";

inline constexpr const char* kShopComponent = R"(
      { "type": "Shop", "shopPanel": "@Hud/ShopPanel", "moneyShopPanel": "@Hud/MoneyShopPanel",
        "notEnoughtMoneyPanel": "@Hud/NotEnough", "shopMoneyText": "@Hud/ShopMoney:Text",
        "gameMoneyText": "@Hud/GameMoney:Text", "shopListTemplate": "@Templates/ShopEntry",
        "shopListParent": "@Hud/ShopList" })";

/// The scene; `shopFirst` lists the shop before the catalogue on the central object, and
/// `extra` adds components after them (a starting gift).
inline std::string BuildingScene(bool shopFirst = false, const std::string& extra = "") {
  return std::string(R"({ "objects": [
  { "name": "Core", "tag": "GameLogic", "components": [
)") + kBareGameLogic +
         extra + "," + (shopFirst ? kShopComponent : kBuilderComponent) + "," +
         (shopFirst ? kBuilderComponent : kShopComponent) + R"( ] },
  { "name": "Setup", "components": [ { "type": "MapSetup", "mapGrid": "@Yard", "sizeX": 80, "sizeZ": 50 } ] },
  { "name": "Yard", "tag": "Grid", "layer": 6, "transform": { "position": [-40, 0, -25] }, "components": [
      { "type": "MeshRenderer" }, { "type": "MeshCollider" } ] },
  { "name": "Rock", "layer": 6, "transform": { "position": [-30, 0, 0] }, "components": [
      { "type": "BoxCollider", "size": [4, 1, 4] } ] },
  { "name": "View", "tag": "MainCamera", "transform": { "position": [0, 20, 0], "rotation": [90, 0, 0] },
    "components": [ { "type": "Camera", "fieldOfView": 90 } ] },
  { "name": "Hud", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "BuildList", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] } ] },
      { "name": "ShopList", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] } ] },
      { "name": "Demolish", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] },
                                            { "type": "Image", "raycastTarget": false } ], "children": [
          { "name": "Picked", "active": false, "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] },
                                                                { "type": "Image", "raycastTarget": false } ] } ] },
      { "name": "ShopPanel", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "MoneyShopPanel", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "NotEnough", "active": false, "components": [ { "type": "RectTransform" } ] },
      { "name": "ShopMoney", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
      { "name": "GameMoney", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
      { "name": "Button", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [200, 100] },
          { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Badge", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [1080, 620], "sizeDelta": [200, 100] },
          { "type": "Image" } ] } ] },
  { "name": "Templates", "active": false, "children": [
      { "name": "BuildEntry", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] },
          { "type": "Image", "raycastTarget": false }, { "type": "Button" } ], "children": [
          { "name": "Content", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] } ], "children": [
              { "name": "Picture", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] },
                                                   { "type": "Image", "raycastTarget": false } ] },
              { "name": "Name", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
              { "name": "Amount", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] } ] },
          { "name": "Picked", "active": false, "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] },
                                                                { "type": "Image", "raycastTarget": false } ] } ] },
      { "name": "ShopEntry", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Button" } ], "children": [
          { "name": "Content", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] } ], "children": [
              { "name": "Picture", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] },
                                                   { "type": "Image", "raycastTarget": false } ] },
              { "name": "Name", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
              { "name": "Amount", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
              { "name": "Price", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] },
              { "name": "Description", "components": [ { "type": "RectTransform", "sizeDelta": [0, 0] }, { "type": "Text" } ] } ] } ] } ] },
)" + kBareGameStateObjects +
         R"( ] })";
}

/// The header, a wall for 12 needing 1 unit of space, and a mine for 5 needing half a unit.
inline constexpr const char* kTwoKinds =
    "Name\tFile\tCost\tSize\nWall\tWall\t12\t1\nMine\tMine\t5\t0.5";

class BuildingFixture : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<Application> app;
  GameLogic* logic = nullptr;
  BuildAndDemolish* builder = nullptr;
  Shop* shop = nullptr;
  /// Components the next Load adds to the central object, each after a comma.
  std::string extraCore;

  void Load(const std::string& catalogue = kTwoKinds, const std::map<std::string, int>& stored = {},
            Platform platform = Platform::Desktop, bool shopFirst = false) {
    WriteBareGameStateAssets(assets);
    WriteFile(assets / "Resources/Buildings.txt", catalogue);
    std::filesystem::create_directories(assets / "Resources/Images/Buildings");
    std::filesystem::copy_file(std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) /
                                   "Resources/Images/Buildings/Barricade.png",
                               assets / "Resources/Images/Buildings/Wall.png",
                               std::filesystem::copy_options::overwrite_existing);
    WriteFile(assets / "Resources/Prefabs/Buildings/Wall.json",
              R"({ "name": "Wall", "tag": "Building", "layer": 9, "components": [
                   { "type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0] } ] })");
    WriteFile(assets / "Resources/Prefabs/Buildings/Mine.json",
              R"({ "name": "Mine", "tag": "Building/Mine", "layer": 9, "components": [
                   { "type": "BoxCollider", "size": [0.4, 0.2, 0.4], "center": [0, 0.1, 0] } ],
                   "children": [ { "name": "Lid", "tag": "Building", "layer": 9,
                     "transform": { "position": [0, 0, 3] }, "components": [
                     { "type": "BoxCollider", "size": [0.4, 0.2, 0.4] } ] },
                     { "name": "Charge", "components": [ { "type": "Mine" } ] } ] })");
    WriteFile(assets / "scenes/Map_0.json", BuildingScene(shopFirst, extraCore));
    ApplicationConfig config = World::Config(assets, 7);
    config.platform = platform;
    app = std::make_unique<Engine>(config);
    RegisterGameTypes(app->types());
    for (const auto& [key, value] : stored)
      app->settings().SetInt(key, value);
    std::string error;
    ASSERT_TRUE(app->LoadSceneNow("Map_0", &error)) << error;
    GameObject* core = app->scene().Find("Core");
    logic = core->GetComponent<GameLogic>();
    builder = core->GetComponent<BuildAndDemolish>();
    shop = core->GetComponent<Shop>();
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      app->RunFrame(World::kFrame);
  }
  /// Past the first day's transition: building time.
  void Day() { Frames(80); }
  Input& input() { return *app->system<Input>(); }
  UiSystem& ui() { return *app->system<UiSystem>(); }
  /// Where the world point on the ground shows on the screen.
  Vec2 Screen(const Vec3& world) { return Vec2(Camera::main(*app)->WorldToScreenPoint(world)); }
  /// A press and release at a screen point, by mouse on the desktop and by finger 3 on touch.
  void PressAt(const Vec2& screen) {
    if (app->platform() == Platform::Desktop) {
      input().MouseDown(screen);
      Frames(1);
      input().MouseUp(screen);
    } else {
      input().PointerDown(3, screen);
      Frames(1);
      input().PointerUp(3, screen);
    }
    Frames(1);
  }
  void Press(const Vec3& world) { PressAt(Screen(world)); }
  /// A tap on entry `k` of a list: the entry has the selection when its handlers run.
  void Tap(const char* list, int k) {
    GameObject* entry = Entry(list, k);
    ui().SetSelectedGameObject(entry);
    entry->GetComponent<Button>()->Click();
  }
  GameObject* Entry(const char* list, int k) {
    return app->scene().Find(std::string("Hud/") + list + "/" + std::to_string(k));
  }
  std::string EntryLabel(const char* list, int k, int part) {
    return Entry(list, k)
        ->transform()
        .GetChild(0)
        ->GetChild(part)
        ->gameObject()
        .GetComponent<Text>()
        ->text;
  }
  std::string Label(const char* path) {
    return app->scene().Find(path)->GetComponent<Text>()->text;
  }
  int Stored(const std::string& key) { return app->settings().GetInt(key); }
  /// The placed buildings of every kind, top-level copies named with their kind.
  std::vector<GameObject*> Placed() {
    std::vector<GameObject*> all = app->scene().FindGameObjectsWithTag("Building");
    app->scene().FindGameObjectsWithTag("Building/Mine", all);
    std::vector<GameObject*> placed;
    for (GameObject* o : all)
      if (!o->transform().parent()) placed.push_back(o);
    return placed;
  }
  std::vector<std::string> LogTexts(Log::Level level) {
    std::vector<std::string> lines;
    for (const Log::Line& line : app->log().lines())
      if (line.level == level) lines.push_back(line.text);
    return lines;
  }
  bool Highlighted(int k) { return Entry("BuildList", k)->GetComponent<Image>()->enabled(); }
  /// Whether entry k shows its picked mark (the tick besides the ring).
  bool Ticked(int k) {
    return Entry("BuildList", k)->transform().Find("Picked")->gameObject().activeSelf();
  }
  Color DemolishColor() { return app->scene().Find("Hud/Demolish")->GetComponent<Image>()->color; }
  /// Whether the demolish button shows its mark of the demolishing mode.
  bool DemolishMarked() { return app->scene().Find("Hud/Demolish/Picked")->activeSelf(); }
};

}  // namespace nf::test
