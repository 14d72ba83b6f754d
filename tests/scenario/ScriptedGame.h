#pragma once
// The real game data played through the console, as a script plays it: the scenario tests'
// harness. Every command run must succeed; a failed one fails the test with the console's answer.

#include "../platform/TestSupport.h"
#include "platform/engine/Engine.h"

#include "game/GameTypes.h"
#include "platform/console/Console.h"
#include "platform/scene/DataFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nf::test {

class ScriptedGame {
 public:
  /// The game on the source tree's assets, settings in memory, 1280 x 720, frames of 0.02 s;
  /// `adjust` changes the configuration first (a settings folder, the platform, the screen).
  explicit ScriptedGame(const std::function<void(ApplicationConfig&)>& adjust = {},
                        uint64_t seed = 7)
      : owned_(std::make_unique<Engine>(Configured(adjust, seed))), app(*owned_) {
    RegisterGameTypes(app.types());
    console_ = std::make_unique<Console>(app, clock_);
    for (const auto& s : app.systems())
      s->RegisterCommands(*console_);
  }

  /// Runs one console command and gives its answer as it is, a refusal too.
  Json Answer(const std::string& line) { return *console_->Execute(line); }
  /// Runs one console command, which must succeed, and gives its answer.
  Json Run(const std::string& line) {
    Json answer = Answer(line);
    EXPECT_TRUE(answer["ok"].get<bool>()) << line << ": " << answer.dump();
    return answer;
  }
  /// The "value" of a command's answer (get, pref get, count).
  Json Value(const std::string& line) { return Run(line)["value"]; }
  /// Whether the object at `path` is shown (active in the scene).
  bool Shown(const std::string& path) { return Run("exists " + path)["active"].get<bool>(); }
  /// The errors and warnings logged so far.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> lines;
    for (const Log::Line& line : app.log().lines())
      if (line.level == Log::Level::Error || line.level == Log::Level::Warning)
        lines.push_back(line.text);
    return lines;
  }
  Scene& scene() { return app.scene(); }

  static constexpr double kFrame = 0.02;

 private:
  static ApplicationConfig Configured(const std::function<void(ApplicationConfig&)>& adjust,
                                      uint64_t seed) {
    ApplicationConfig c = World::Config(NIGHTFALL_DEFAULT_ASSETS, seed);
    if (adjust) adjust(c);
    return c;
  }

  FixedClock clock_{kFrame};
  std::unique_ptr<Application> owned_;

 public:
  Application& app;

 private:
  std::unique_ptr<Console> console_;
};

/// The game's map scenes in the order of their numbers: every scene file "Map_<n>.json" of the
/// source tree's assets, so that a new map is played by every test that plays them all.
inline std::vector<std::string> MapScenes() {
  return NumberedSceneNames(std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "scenes", "Map_");
}

}  // namespace nf::test
