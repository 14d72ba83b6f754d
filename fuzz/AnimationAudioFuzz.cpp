// Animation clips and controllers, sound recipes, WAV and Ogg Vorbis files: the input is written
// as each of the five and loaded through the resource store by a small scene that uses it, the way
// the game loads them; what loads is played for a few frames (the controller's triggers set and its
// floats swept), so that values which only bite while playing are found too. A refused load is a
// normal outcome.

#include "FuzzSupport.h"

#include "platform/animation/Animation.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <array>
#include <string>

namespace {

using namespace nf;

constexpr int kFrames = 30;

// A figure with the parts the shipped clips move, and a fader over the screen for colour tracks
// and events; `controller` names what both play.
std::string FigureScene(const std::string& controller) {
  return R"({ "objects": [
  { "name": "Figure", "components": [ { "type": "Animator", "controller": ")" +
         controller + R"(" } ],
    "children": [
      { "name": "Body", "components": [ { "type": "MeshRenderer", "mesh": "Capsule",
          "material": "Materials/Painted" } ] },
      { "name": "Head", "components": [ { "type": "MeshRenderer", "mesh": "Sphere" } ] },
      { "name": "ShoulderL", "children": [ { "name": "Arm" } ] },
      { "name": "ShoulderR", "children": [ { "name": "Arm" } ] } ] },
  { "name": "UI", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ],
    "children": [
      { "name": "Fader", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1] },
          { "type": "Image", "color": [0, 0, 0, 0] },
          { "type": "Animator", "controller": ")" +
         controller + R"(" },
          { "type": "Fader" } ] } ] } ] })";
}

std::string SoundScene(const std::string& clip) {
  return R"({ "objects": [ { "name": "Speaker", "components": [
  { "type": "AudioSource", "clip": ")" +
         clip + R"(", "playOnAwake": true, "loop": true } ] } ] })";
}

const std::filesystem::path& Assets() {
  static const std::filesystem::path assets = [] {
    const auto dir = fuzz::ShippedAssetsCopy(fuzz::Sounds::AsShipped);
    // The input as a clip plays in a controller of one state.
    fuzz::WriteFile(
        dir / "Resources/Animations/FuzzClip.controller.json",
        R"({ "entry": "Play", "states": [ { "name": "Play", "clip": "Animations/FuzzInput" } ] })");
    fuzz::WriteFile(dir / "scenes/FuzzClip.json", FigureScene("Animations/FuzzClip"));
    fuzz::WriteFile(dir / "scenes/FuzzController.json", FigureScene("Animations/FuzzInput"));
    fuzz::WriteFile(dir / "scenes/FuzzRecipe.json", SoundScene("Sounds/FuzzInput"));
    fuzz::WriteFile(dir / "scenes/FuzzWav.json", SoundScene("Sounds/FuzzWav"));
    fuzz::WriteFile(dir / "scenes/FuzzOgg.json", SoundScene("Sounds/FuzzOgg"));
    return dir;
  }();
  return assets;
}

// Plays the loaded scene, pulling every trigger and sweeping every float of its animators.
void Play(fuzz::Game& game) {
  static constexpr std::array<float, 5> kFloats = {0, 0.5f, 1, -1, 3};
  for (int frame = 0; frame < kFrames && !game.app.quitRequested(); ++frame) {
    for (const char* name : {"Figure", "UI/Fader"}) {
      GameObject* object = game.app.scene().Find(name);
      Animator* animator = object ? object->GetComponent<Animator>() : nullptr;
      if (!animator || !animator->controller) continue;
      const AnimatorController& c = *animator->controller;
      if (!c.triggers.empty()) animator->SetTrigger(c.triggers[frame % c.triggers.size()]);
      for (const std::string& f : c.floats)
        animator->SetFloat(f, kFloats[frame % kFloats.size()]);
    }
    game.app.RunFrame(fuzz::kFrame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& assets = Assets();
  const std::string_view bytes = fuzz::AsText(data, size);
  fuzz::WriteFile(assets / "Resources/Animations/FuzzInput.json", bytes);
  fuzz::WriteFile(assets / "Resources/Animations/FuzzInput.controller.json", bytes);
  fuzz::WriteFile(assets / "Resources/Sounds/FuzzInput.json", bytes);
  fuzz::WriteFile(assets / "Resources/Sounds/FuzzWav.wav", bytes);
  fuzz::WriteFile(assets / "Resources/Sounds/FuzzOgg.ogg", bytes);

  fuzz::Game game(assets);
  for (const char* scene : {"FuzzClip", "FuzzController", "FuzzRecipe", "FuzzWav", "FuzzOgg"})
    if (game.app.LoadSceneNow(scene)) Play(game);
  return 0;
}
