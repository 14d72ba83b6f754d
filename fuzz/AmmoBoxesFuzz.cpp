// The ammunition box list (Resources/AmmoBoxes.txt): the input is written as the list and read
// by a box spawner when its scene starts, each line naming a box template; the scene then runs a
// few frames. A line that names no template is logged, which is a normal outcome.

#include "FuzzSupport.h"

namespace {

constexpr int kFrames = 5;

const std::filesystem::path& Assets() {
  static const std::filesystem::path assets = [] {
    const auto dir = nf::fuzz::ShippedAssetsCopy(nf::fuzz::Sounds::Short);
    nf::fuzz::WriteFile(dir / "scenes/FuzzAmmoBoxes.json", R"({ "objects": [
  { "name": "Drops", "transform": { "position": [0, 1, 0] } },
  { "name": "Spawner", "components": [
      { "type": "AmmoBoxSpawner", "ammoBoxesTextFile": "AmmoBoxes", "spawnPos": "@Drops",
        "spawnRange": [12, 12], "maxAmmoBoxesOnGround": 4, "ammoBoxLayerMask": [8] } ] } ] })");
    return dir;
  }();
  return assets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& assets = Assets();
  nf::fuzz::WriteFile(assets / "Resources/AmmoBoxes.txt", nf::fuzz::AsText(data, size));
  nf::fuzz::Game game(assets);
  if (game.app.LoadSceneNow("FuzzAmmoBoxes")) game.Frames(kFrames);
  return 0;
}
