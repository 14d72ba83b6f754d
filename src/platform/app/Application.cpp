#include "platform/app/Application.h"

#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/CpuClock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace nf {

namespace {

// A text field of the project file, or "" when it has none (or there is no project file); a
// value that is no text is refused with the file and the field. What the text may be (which
// addresses may be opened, which sound is a resource) is for its user to judge.
std::string ReadProjectText(const std::filesystem::path& file, const char* field,
                            const char* what) {
  std::error_code ec;
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return "";
  const Json j = ParseDataFile(file);
  if (!j.is_object() || !j.contains(field)) return "";
  if (!j[field].is_string())
    throw DataError(file.string() + ": field \"" + field + "\": expected " + what + " (text)");
  return j[field].get<std::string>();
}

}  // namespace

Application::Application(ApplicationConfig config) : config_(std::move(config)) {
  SetSafeArea(config_.safeArea);
  random_.SetSeed(config_.seed);
  time_.SetInitialDeltaTime(config_.initialDeltaTime);
  RegisterPlatformTypes(types_);
  try {
    const auto project = config_.assetsDir / "Project.json";
    layers_.Load(project);
    storeUrl_ = ReadProjectText(project, "storeUrl", "a web address");
    clickSound_ = ReadProjectText(project, "clickSound", "a sound's resource path");
  } catch (const DataError& e) {
    projectError_ = e.what();
    log_.Error(projectError_);
  }
  if (config_.memorySettings) {
    settings_ = std::make_unique<Settings>();
  } else {
    const auto dir = config_.dataDir.empty() ? Settings::DefaultDirectory() : config_.dataDir;
    const auto file = dir / Settings::kFileName;
    settings_ =
        config_.settingsInUse
            ? Settings::OpenForReading(
                  file, "another copy of the game (another tab) holds " + file.string(), log_)
            : Settings::Open(file, log_);
    // The log echoes nothing yet, and console runs never echo it (their standard output carries
    // the answers): a broken settings file is told on standard error all the same.
    if (!settings_->notice().empty())
      std::fprintf(stderr, "%s\n", Log::Format({Log::Level::Warning, settings_->notice()}).c_str());
  }
  resources_ = std::make_unique<Resources>(*this, config_.assetsDir);
  scene_ = std::make_unique<Scene>(*this, "");
}

Application::~Application() {
  // The scene's hooks may still reach services; it goes first, the services after.
  if (scene_) scene_->Clear();
  scene_.reset();
  // Later services lean on earlier ones (the user interface on the renderer): last in, first out.
  while (!systems_.empty()) {
    slots_.clear();
    systems_.pop_back();
  }
  slots_.clear();
  resources_.reset();
}

EngineSystem& Application::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  slots_.clear();
  return *systems_.back();
}

size_t Application::NextSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Application::Remember(size_t slot, void* system) const {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  slots_[slot] = {system, true};
}

void Application::SetSafeArea(const ScreenInsets& insets) {
  const auto sane = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  config_.safeArea = {sane(insets.left), sane(insets.top), sane(insets.right), sane(insets.bottom)};
}

std::filesystem::path Application::SceneFile(const std::string& name) const {
  return config_.assetsDir / "scenes" / (name + ".json");
}

void Application::LoadScene(std::string name,
                            std::function<void(const std::string& error)> failed) {
  pendingScene_ = std::move(name);
  pendingFailed_ = std::move(failed);
}

bool Application::LoadSceneNow(const std::string& name, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (inFrame_)
    return fail(
        "a scene cannot be replaced in the middle of a frame; LoadScene loads it at the "
        "frame's end");
  if (!IsValidSceneName(name))
    return fail("\"" + ShortText(name) + "\" is not a scene name (letters, digits, '_' and '-')");
  const auto file = SceneFile(name);
  // Anything there that is no file (a folder, a loop of links) is told by the loader.
  std::error_code ec;
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found)
    return fail("no scene \"" + name + "\" (looked for " + file.string() + ")");
  auto next = std::make_unique<Scene>(*this, name);
  try {
    LoadSceneFile(file, *next, *resources_, types_);
  } catch (const DataError& e) {
    // Nothing of the new scene woke up, so dropping it runs no hooks.
    return fail(e.what());
  }
  for (auto& s : systems_)
    s->SceneUnloading(*scene_);
  // The old scene is still the current one while its objects' OnDisable and OnDestroy run.
  scene_->Clear();
  scene_ = std::move(next);
  // Commits what the old scene's last hooks changed, then folds the log into the file.
  settings_->Checkpoint();
  for (GameObject* root : std::vector<GameObject*>(scene_->roots()))
    scene_->FinishBuilding(*root);
  scene_->RunPendingStarts();
  for (auto& s : systems_)
    s->SceneLoaded(*scene_);
  return true;
}

void Application::RunFrame(double unscaledSeconds) {
  // The frame's stored changes are written together, once, when RunFrame returns (a scene load
  // commits them earlier).
  // Made first so that it ends last: the cost covers the commit of the stored changes too.
  struct Timing {
    FrameCost& cost;
    const std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    ~Timing() {
      const double cpuEnd = ThreadCpuSeconds();
      cost.wallSeconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
      cost.cpuSeconds = cpuStart >= 0 && cpuEnd >= 0 ? cpuEnd - cpuStart : -1;
    }
  } timing{lastFrameCost_};
  Settings::Frame settingsFrame(*settings_);
  inFrame_ = true;
  time_.BeginFrame(unscaledSeconds);
  for (auto& s : systems_)
    s->BeginFrame();
  Scene& scene = *scene_;
  scene.RunPendingStarts();
  while (time_.TakeFixedStep()) {
    scene.RunFixedUpdate();
    for (auto& s : systems_)
      s->FixedStep();
  }
  time_.EndFixedSteps();
  // Objects made during the fixed steps start before their first Update.
  scene.RunPendingStarts();
  scene.RunUpdate();
  scene.RunRoutines();
  scene.RunLateUpdate();
  scene.FlushRemovals();
  for (auto& s : systems_)
    s->Draw();
  inFrame_ = false;
  if (!pendingScene_.empty()) {
    const std::string name = std::exchange(pendingScene_, {});
    const std::function<void(const std::string&)> failed = std::exchange(pendingFailed_, {});
    std::string error;
    if (!LoadSceneNow(name, &error)) {
      log_.Error("cannot load scene \"" + name + "\": " + error);
      if (failed) failed(error);
    }
  }
}

}  // namespace nf
