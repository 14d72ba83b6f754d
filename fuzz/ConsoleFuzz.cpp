// The console: the input is a script of a few lines (split at '\n'), run on the first map as a
// script run would, every answer formatted as a line of JSON. A failed command is a normal
// outcome; a crash, a sanitizer report or an exception out of the console is a finding.
//
// Loading the map in a fresh game costs far more than a few commands, so one game serves many
// inputs: before each, the map is loaded anew (its templates, sounds and typeface are then in
// the caches) and what outlives a scene load is put back: time scale, random numbers, stored
// settings and the log. Every so many inputs, and after a `quit`, the game is made afresh.

#include "FuzzSupport.h"

#include "platform/console/Console.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <exception>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace {

using namespace nf;

constexpr const char* kScene = "Map_0";
// Frames all the `step` and `wait` lines of one input may run together.
constexpr int64_t kFrameBudget = 150;
constexpr int kInputsPerGame = 200;

/// Thrown by the clock once an input's frames are spent: the console answers it as a failed
/// command, so `step 1000000` and `wait 1e5` end at once.
class FrameBudgetSpent final : public std::exception {
 public:
  const char* what() const noexcept override { return "the fuzzing run's frame budget is spent"; }
};

class BudgetClock final : public Clock {
 public:
  void Reset() { left_ = kFrameBudget; }
  double NextFrame() override {
    if (left_ <= 0) throw FrameBudgetSpent();
    --left_;
    return fuzz::kFrame;
  }

 private:
  int64_t left_ = kFrameBudget;
};

// Answers go nowhere; formatting them is what counts.
class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class ConsoleRun {
 public:
  ConsoleRun()
      : assets_(fuzz::ShippedAssetsCopy(fuzz::Sounds::Short)),
        shot_(fuzz::ScratchDir() / "shot.png") {}

  void Run(std::string_view script) {
    if (!game_ || game_->app.quitRequested() || ++inputs_ > kInputsPerGame) NewGame();
    Application& app = game_->app;
    app.time().SetTimeScale(1);
    app.random().SetSeed(1);
    std::vector<std::string> keys;
    for (const auto& [key, value] : app.settings().values())
      keys.push_back(key);
    for (const auto& key : keys)
      app.settings().DeleteKey(key);
    std::string error;
    if (!app.LoadSceneNow(kScene, &error))
      throw std::runtime_error("the map does not load: " + error);
    app.log().Clear();
    clock_.Reset();
    std::istringstream in{std::string(script)};
    std::ostream out(&null_);
    console_->Run(in, out, false);
  }

 private:
  void NewGame() {
    console_.reset();
    game_ = std::make_unique<fuzz::Game>(assets_);
    console_ = std::make_unique<Console>(game_->app, clock_);
    for (const auto& system : game_->app.systems())
      system->RegisterCommands(*console_);
    // Screenshots land in the scratch folder whatever the line names.
    for (const Console::Command& c : console_->commands()) {
      if (c.name != "screenshot") continue;
      Console::Command confined = c;
      confined.run = [run = c.run, shot = shot_.string()](const std::vector<std::string>& args,
                                                          const std::string& rest) {
        std::vector<std::string> inScratch = args;
        if (inScratch.size() == 1) inScratch[0] = shot;
        return run(inScratch, rest);
      };
      console_->Register(confined);
      break;
    }
    inputs_ = 1;
  }

  std::filesystem::path assets_;
  std::filesystem::path shot_;
  BudgetClock clock_;
  NullBuffer null_;
  std::unique_ptr<fuzz::Game> game_;
  std::unique_ptr<Console> console_;
  int inputs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ConsoleRun run;
  run.Run(fuzz::AsText(data, size));
  return 0;
}
