#pragma once
// What fixture scenes of the game's behaviours share: a world that knows the game's types, the
// loading of a scene with the loader's message on failure, and the least a game state needs to
// run (its component, the objects it points at and the fog material it fades).

#include "../platform/TestSupport.h"

#include "game/GameTypes.h"

#include <filesystem>
#include <memory>
#include <string>

namespace nf::test {

/// A world on a fixture's asset folder that knows the game's types.
inline std::unique_ptr<World> GameWorld(const std::filesystem::path& assets) {
  auto world = std::make_unique<World>(assets);
  RegisterGameTypes(world->app.types());
  return world;
}

/// Loads the scene `name` of the world's assets; a failure carries the loader's message.
inline ::testing::AssertionResult LoadScene(World& world, const std::string& name) {
  std::string error;
  if (world.app.LoadSceneNow(name, &error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error;
}

/// The GameLogic component, pointing at the objects of kBareGameStateObjects.
inline constexpr const char* kBareGameLogic = R"(
      { "type": "GameLogic", "mapGrid": "@Grid", "dayLight": "@Sun:Light", "nightLight": "@Lamp",
        "fogOfWar": "@Fog:MeshRenderer", "gamePanel": "@UI/Panel", "buildingListPanel": "@UI/Panel",
        "moneyText": "@UI/Label:Text", "fuelText": "@UI/Label:Text", "nightText": "@UI/Label:Text",
        "popUpText": "@UI/Label", "gameOverPanel": "@UI/Panel",
        "currentNights": "@UI/Label:Text", "bestNights": "@UI/Label:Text" })";

/// The scene objects the game state points at, as entries of a scene's object list.
inline constexpr const char* kBareGameStateObjects = R"(
  { "name": "Grid" },
  { "name": "Lamp" },
  { "name": "Sun", "components": [ { "type": "Light" } ] },
  { "name": "Fog", "components": [ { "type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Fog" } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ], "children": [
      { "name": "Panel", "components": [ { "type": "RectTransform" } ] },
      { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] })";

/// Writes the fog material the game state fades into a fixture's asset folder.
inline void WriteBareGameStateAssets(const std::filesystem::path& assets) {
  WriteFile(assets / "Resources/Materials/Fog.json",
            R"({ "shader": "Fog", "floats": { "_FogRadius": 50 } })");
}

}  // namespace nf::test
