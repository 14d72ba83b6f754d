// PNG pictures: the input is written as a picture and used by a small scene the way the game
// uses its pictures, as a user interface image and as a material's texture, and drawn
// (headless) for a few frames. A refused picture is a normal outcome.

#include "FuzzSupport.h"

#include "platform/scene/Scene.h"

#include <string>

namespace {

using namespace nf;

constexpr int kFrames = 2;

const std::filesystem::path& Assets() {
  static const std::filesystem::path assets = [] {
    const auto dir = fuzz::ShippedAssetsCopy(fuzz::Sounds::Short);
    fuzz::WriteFile(dir / "Resources/Materials/FuzzInput.json",
                    R"({ "shader": "Lit", "texture": "Textures/FuzzInput" })");
    fuzz::WriteFile(dir / "scenes/FuzzPicture.json", R"({ "objects": [
  { "name": "Eye", "transform": { "position": [0, 3, -8] }, "components": [ { "type": "Camera" } ] },
  { "name": "Board", "components": [
      { "type": "MeshRenderer", "mesh": "Quad", "material": "Materials/FuzzInput" } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ],
    "children": [ { "name": "Icon", "components": [
      { "type": "RectTransform", "sizeDelta": [64, 64] },
      { "type": "Image", "sprite": "Textures/FuzzInput" } ] } ] } ] })");
    return dir;
  }();
  return assets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& assets = Assets();
  fuzz::WriteFile(assets / "Resources/Textures/FuzzInput.png", fuzz::AsText(data, size));
  fuzz::Game game(assets);
  if (game.app.LoadSceneNow("FuzzPicture")) game.Frames(kFrames);
  return 0;
}
