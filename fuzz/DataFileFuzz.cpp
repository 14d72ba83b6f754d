// Scene and template files: the input is loaded as a scene and as a template (over a copy of the
// shipped assets, so it may place the real templates), and what loads is run for a few frames,
// so values that only bite at run time are found too. A refused load is a normal outcome.

#include "FuzzSupport.h"

#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

constexpr int kFrames = 10;
constexpr const char* kScene = "FuzzInput";
// Scenes may place it as a template too, themselves included.
constexpr const char* kTemplate = "Fuzz/Input";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nf;
  static const auto assets = fuzz::ShippedAssetsCopy(fuzz::Sounds::Short);
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteFile(assets / "scenes" / (std::string(kScene) + ".json"), text);
  fuzz::WriteFile(assets / "Resources" / (std::string(kTemplate) + ".json"), text);

  fuzz::Game game(assets);
  const bool scene = game.app.LoadSceneNow(kScene);
  // A scene file is no template and a template no scene, so one game serves both: the template
  // is placed in whatever scene runs, the loaded one or the empty first one.
  GameObject* prototype = game.app.resources().LoadTemplate(kTemplate);
  if (prototype) game.app.scene().Instantiate(*prototype);
  if (scene || prototype) game.Frames(kFrames);
  return 0;
}
