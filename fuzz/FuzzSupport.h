#pragma once
// What the fuzzing targets share: a scratch folder of this process's own holding a copy of the
// shipped assets, and the game application they run inputs in (the game's types, settings in
// memory, a fixed seed and frame time).

#include "game/GameTypes.h"
#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/time/Time.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace nf::fuzz {

/// The frame time of every run.
inline constexpr double kFrame = 0.02;

/// A folder of this process's own under the temporary folder ($TMPDIR), removed at exit.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("nightfall-fuzz-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return d;
  }();
  return dir;
}

/// Makes `file` hold exactly `bytes`.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// What a copy of the shipped assets holds.
enum class Sounds {
  AsShipped,
  // Every recipe made a hundredth of a second long, and every piece of music such a recipe:
  // synthesis and decoding cost by the sample and have a target of their own, so the other
  // targets spend their time on what they fuzz.
  Short,
};

/// A copy of the shipped assets (scenes and resources) in the scratch folder, made once; inputs
/// are written into it beside the real files, so they may name the real templates.
inline std::filesystem::path ShippedAssetsCopy(Sounds sounds) {
  namespace fs = std::filesystem;
  const fs::path dir = ScratchDir() / (sounds == Sounds::Short ? "assets-short" : "assets");
  if (fs::exists(dir)) return dir;
  fs::copy(NIGHTFALL_DEFAULT_ASSETS, dir, fs::copy_options::recursive);
  if (sounds == Sounds::Short) {
    constexpr const char* kShort = R"({ "length": 0.01, "layers": [ { "wave": "sine" } ] })";
    for (const auto& entry : fs::directory_iterator(dir / "Resources" / "Sounds"))
      if (entry.path().extension() == ".json") WriteFile(entry.path(), kShort);
    // The music too: a recipe as short stands in for each recorded piece.
    std::vector<fs::path> pieces;
    for (const auto& entry : fs::directory_iterator(dir / "Resources" / "Music"))
      if (entry.path().extension() == ".ogg") pieces.push_back(entry.path());
    for (fs::path& piece : pieces) {
      fs::remove(piece);
      WriteFile(piece.replace_extension(".json"), kShort);
    }
  }
  return dir;
}

/// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// A game over `assets` that keeps nothing from one input to the next.
class Game {
 public:
  explicit Game(const std::filesystem::path& assets) : app(Config(assets)) {
    RegisterGameTypes(app.types());
  }
  static ApplicationConfig Config(const std::filesystem::path& assets) {
    ApplicationConfig c;
    c.assetsDir = assets;
    c.memorySettings = true;
    c.seed = 1;
    c.initialDeltaTime = static_cast<float>(kFrame);
    return c;
  }
  /// Runs `frames` frames of the fixed frame time; stops when the game asks to quit.
  void Frames(int frames) {
    for (int i = 0; i < frames && !app.quitRequested(); ++i)
      app.RunFrame(kFrame);
  }

  Engine app;
};

}  // namespace nf::fuzz
