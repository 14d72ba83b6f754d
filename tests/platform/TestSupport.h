#pragma once
// Helpers for engine tests: a fresh application with settings in memory, temporary asset
// folders, and a behaviour that records its hooks.

#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nf::test {

/// Opens up a folder a test may have left read-only, so that it can be cleared.
inline void MakeWritable(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
}

/// This test process's own temporary folder, made on first use and removed when the process
/// ends, so that test runs sharing a machine never share a folder.
inline const std::filesystem::path& ProcessTempDir() {
  struct Owned {
    std::filesystem::path dir;
    pid_t owner = getpid();
    Owned() {
      std::string pattern =
          (std::filesystem::path(::testing::TempDir()) / "nightfall-tests-XXXXXX").string();
      if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
      dir = pattern;
    }
    ~Owned() {
      // A forked child that returns normally must not remove its parent's folder.
      if (getpid() != owner) return;
      MakeWritable(dir);
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Owned owned;
  return owned.dir;
}

/// A new empty folder for this test, inside this process's own temporary folder.
inline std::filesystem::path FreshDir(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir =
      ProcessTempDir() / (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
  if (std::filesystem::exists(dir)) MakeWritable(dir);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// Runs a shell command and returns what it wrote on standard output; its exit code goes to
/// `exitCode` (-1 when it could not be started or did not exit).
inline std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p))
    out += buf;
  const int status = p ? pclose(p) : -1;
  if (exitCode) *exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

/// Every hook of every Probe, as "label.Hook", in call order.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

/// Records its hooks; fields of most kinds, for data and copy tests.
class Probe : public Behaviour {
 public:
  std::string label;
  int32_t count = 0;
  float speed = 1;
  Ref<GameObject> other;
  Ref<Probe> peer;

  void Awake() override { Events().push_back(label + ".Awake"); }
  void OnEnable() override { Events().push_back(label + ".OnEnable"); }
  void Start() override {
    Events().push_back(label + ".Start(count=" + std::to_string(count) + ")");
  }
  void Update() override { Events().push_back(label + ".Update"); }
  void LateUpdate() override { Events().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Events().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Events().push_back(label + ".OnDestroy"); }

  static void Describe(TypeBuilder<Probe>& b) {
    NF_FIELD(b, label);
    NF_FIELD(b, count);
    NF_FIELD(b, speed);
    NF_FIELD(b, other);
    NF_FIELD(b, peer);
  }
};

/// An application for one test: settings in memory, a fixed frame of 1/50 s.
class World {
 public:
  explicit World(std::filesystem::path assets = NIGHTFALL_DEFAULT_ASSETS, uint64_t seed = 7)
      : app(Config(std::move(assets), seed)) {
    app.types().Register<Probe>();
    Events().clear();
  }
  static ApplicationConfig Config(std::filesystem::path assets, uint64_t seed) {
    ApplicationConfig c;
    c.assetsDir = std::move(assets);
    c.memorySettings = true;
    c.seed = seed;
    c.initialDeltaTime = kFrame;
    return c;
  }
  Scene& scene() { return app.scene(); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      app.RunFrame(kFrame);
  }
  /// Frames of kFrame until `seconds` have passed (rounded to whole frames).
  void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
  /// A finished object with a Probe of that label; a Probe made switched off wakes without
  /// OnEnable.
  Probe& MakeProbe(const std::string& label, Transform* parent = nullptr, bool enabled = true) {
    GameObject& o = scene().NewUnbuilt(label, parent);
    auto& p = static_cast<Probe&>(scene().AddUnbuilt(o, TypeOf<Probe>()));
    p.label = label;
    p.SetEnabled(enabled);
    scene().FinishBuilding(o);
    return p;
  }

  static constexpr double kFrame = 0.02;
  Engine app;
};

}  // namespace nf::test
