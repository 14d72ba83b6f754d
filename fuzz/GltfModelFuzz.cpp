// glTF binary files: the input is written as a model and placed by a small scene through model
// renderers (the whole tree, and one part by the name of the lamp post's bulb, which the corpus
// holds), the way the game's templates place theirs; what loads is drawn (headless) for a few
// frames and every track of its clips is sampled across the clip. A refused model is a normal
// outcome.

#include "FuzzSupport.h"

#include "platform/animation/Animation.h"
#include "platform/model/Model.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"

#include <string>

namespace {

using namespace nf;

constexpr int kFrames = 5;

const std::filesystem::path& Assets() {
  static const std::filesystem::path assets = [] {
    const auto dir = fuzz::ShippedAssetsCopy(fuzz::Sounds::Short);
    fuzz::WriteFile(dir / "scenes/FuzzModel.json", R"({ "objects": [
  { "name": "Eye", "transform": { "position": [0, 3, -8] }, "components": [ { "type": "Camera" } ] },
  { "name": "Sun", "components": [ { "type": "Light" } ] },
  { "name": "Model", "components": [ { "type": "ModelRenderer", "model": "Models/FuzzInput" } ] },
  { "name": "Part", "components": [
      { "type": "ModelRenderer", "model": "Models/FuzzInput", "part": "Bulb" } ] } ] })");
    return dir;
  }();
  return assets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& assets = Assets();
  fuzz::WriteFile(assets / "Resources/Models/FuzzInput.glb", fuzz::AsText(data, size));
  fuzz::Game game(assets);
  if (!game.app.LoadSceneNow("FuzzModel")) return 0;
  game.Frames(kFrames);
  if (const auto model = game.app.resources().LoadModel("Models/FuzzInput"))
    for (const auto& clip : model->animations)
      for (const AnimationClip::Track& track : clip->tracks)
        for (float t : {0.0f, clip->length * 0.37f, clip->length, clip->length * 2})
          (void)track.Sample(t);
  return 0;
}
