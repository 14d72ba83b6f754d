#pragma once
// The application: the engine's services, the running scene and the frame loop.

#include "platform/app/Layers.h"
#include "platform/app/Random.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/time/Time.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nf {

class Component;
class Console;
class Resources;
class Scene;
class Settings;

/// Which input path the game takes.
enum class Platform {
  Desktop,  // mouse-driven
  Touch,    // phones, browsers, and the desktop under --touch
};

/// A service that takes part in the frame (input, physics, drawing, audio). Each hook runs at
/// its place in Application::RunFrame.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// Before the scene's frame: window events, input state.
  virtual void BeginFrame() {}
  /// After every behaviour's FixedUpdate in a fixed step: the physics step and its notifications.
  virtual void FixedStep() {}
  /// After removals: drawing the frame.
  virtual void Draw() {}
  /// A new scene has been built and woken; the old one is gone.
  virtual void SceneLoaded(Scene& scene) { (void)scene; }
  /// The scene is about to be discarded.
  virtual void SceneUnloading(Scene& scene) { (void)scene; }
  /// A component of the running scene stops being active and enabled (switched off, its object
  /// or an ancestor hidden, or removed), just before its OnDisable.
  virtual void ComponentDisabled(Component& component) { (void)component; }
  /// Adds this service's console commands.
  virtual void RegisterCommands(Console& console) { (void)console; }
};

/// The edges of the screen, in pixels, that a notch, a punch hole or the system's bars cover;
/// the interface keeps its controls clear of them.
struct ScreenInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenInsets&) const = default;
};

/// What one frame cost: the wall clock's time and this thread's processor time (negative where
/// the system cannot tell), in seconds: all RunFrame did, the commit of the stored changes and a
/// scene load asked for during the frame included.
struct FrameCost {
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

struct ApplicationConfig {
  std::filesystem::path assetsDir = NIGHTFALL_DEFAULT_ASSETS;
  /// Folder of the stored settings; empty: the user's data folder.
  std::filesystem::path dataDir;
  /// Keep settings in memory only (tests).
  bool memorySettings = false;
  /// Another copy of the game (another browser tab) holds the stored settings: read them, write
  /// none.
  bool settingsInUse = false;
  uint64_t seed = 1;
  /// Frame time seen by start-up work before the first frame.
  float initialDeltaTime = 1.0f / 60.0f;
  int screenWidth = 1280;
  int screenHeight = 720;
  Platform platform = Platform::Desktop;
  /// The covered edges of the screen (see ScreenInsets).
  ScreenInsets safeArea;
};

class Application {
 public:
  explicit Application(ApplicationConfig config = {});
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Settings& settings() { return *settings_; }
  Resources& resources() { return *resources_; }
  TypeRegistry& types() { return types_; }
  const Layers& layers() const { return layers_; }
  Layers& layers() { return layers_; }
  /// Why the project file (assets/Project.json) could not be read; empty when it could.
  const std::string& projectError() const { return projectError_; }
  const ApplicationConfig& config() const { return config_; }
  /// The address of the store page of our other games, from the project file's "storeUrl";
  /// empty when the project names none.
  const std::string& storeUrl() const { return storeUrl_; }
  /// The sound every button of the interface makes when clicked, from the project file's
  /// "clickSound" (a resource path, "Sounds/Click"); empty when the project names none.
  const std::string& clickSound() const { return clickSound_; }

  /// The running scene (an empty one named "" before the first load).
  Scene& scene() { return *scene_; }

  /// Loads the named scene at the end of the frame; a scene that fails to load is reported in
  /// the log and the current one goes on, and `failed` (when given) is told why, so that what
  /// asked for the scene can undo what it did for it. A later call replaces an earlier one.
  void LoadScene(std::string name, std::function<void(const std::string& error)> failed = {});
  /// Loads the named scene now and runs its start-up (every Awake and OnEnable, then every
  /// Start). False, with the reason in `error`, when the scene cannot be loaded (or when asked
  /// from inside a frame); the current scene then stays.
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
  const std::string& pendingScene() const { return pendingScene_; }

  /// Runs one frame that took `unscaledSeconds`; the stored settings it changed are in the file
  /// when it returns.
  void RunFrame(double unscaledSeconds);

  /// What the last RunFrame cost (zero before the first).
  const FrameCost& lastFrameCost() const { return lastFrameCost_; }
  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  Platform platform() const { return config_.platform; }
  static const char* version() { return NIGHTFALL_VERSION; }
  /// The window was resized (or the phone turned).
  void SetScreenSize(int width, int height) {
    config_.screenWidth = width;
    config_.screenHeight = height;
  }
  /// The screen (or, headless, the virtual screen) in pixels.
  Vec2 screenSize() const {
    return {static_cast<float>(config_.screenWidth), static_cast<float>(config_.screenHeight)};
  }
  /// The window back end (or a test) tells what the screen's notch and bars cover; an inset
  /// that is not a number, or is negative, counts as none.
  void SetSafeArea(const ScreenInsets& insets);
  /// The covered edges of the screen, in pixels.
  const ScreenInsets& safeArea() const { return config_.safeArea; }

  /// Adds a service to the frame, after those added before it.
  EngineSystem& AddSystem(std::unique_ptr<EngineSystem> system);
  /// The service of type T (or derived from it), or null. Each type is searched for once; later
  /// calls read its slot.
  template <class T>
  T* system() const {
    const size_t slot = SystemSlot<T>();
    if (slot < slots_.size() && slots_[slot].known) return static_cast<T*>(slots_[slot].system);
    T* found = nullptr;
    for (const auto& s : systems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    Remember(slot, found);
    return found;
  }
  const std::vector<std::unique_ptr<EngineSystem>>& systems() const { return systems_; }

  std::filesystem::path SceneFile(const std::string& name) const;

 private:
  // A number per service type asked for, shared by every application: the index of its slot.
  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }
  struct SystemSlotEntry {
    void* system = nullptr;
    bool known = false;
  };
  void Remember(size_t slot, void* system) const;

  ApplicationConfig config_;
  Time time_;
  Random random_;
  Log log_;
  TypeRegistry types_;
  Layers layers_;
  std::string projectError_;
  std::string storeUrl_;
  std::string clickSound_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Resources> resources_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  // What system<T>() found, by type slot; forgotten whenever the list of services changes.
  mutable std::vector<SystemSlotEntry> slots_;
  std::unique_ptr<Scene> scene_;
  std::string pendingScene_;
  std::function<void(const std::string&)> pendingFailed_;
  FrameCost lastFrameCost_;
  bool inFrame_ = false;
  bool quit_ = false;
};

/// Registers the engine's own component types.
void RegisterPlatformTypes(TypeRegistry& types);

}  // namespace nf
