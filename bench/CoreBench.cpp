// Costs of the engine core: the frame loop, template copies, tag searches, settings writes and
// scene loading. Where a plain lower-bound loop exists it runs beside the real thing, so each
// figure reads as a ratio.

#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <benchmark/benchmark.h>
#include <algorithm>

#include <filesystem>

#include <unistd.h>
#include <fstream>
#include <memory>

namespace nf {
namespace {

namespace fs = std::filesystem;

// A behaviour with a little per-frame work, as most of the game's are.
class Mover : public Behaviour {
 public:
  float speed = 1;
  Ref<GameObject> target;
  void Update() override {
    Vec3 p = transform().localPosition();
    p.x += speed * time().deltaTime();
    transform().SetLocalPosition(p);
  }
  static void Describe(TypeBuilder<Mover>& b) {
    NF_FIELD(b, speed);
    NF_FIELD(b, target);
  }
};

// One folder per run, so two benchmark runs on one machine never share files; removed at exit.
struct RunFolder {
  fs::path path = fs::temp_directory_path() /
                  ("nightfall-bench-" + std::to_string(static_cast<long>(getpid())));
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path BenchDir(const std::string& name) {
  static const RunFolder run;
  fs::path dir = run.path / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ApplicationConfig MemoryConfig(const fs::path& assets = NIGHTFALL_DEFAULT_ASSETS) {
  ApplicationConfig c;
  c.assetsDir = assets;
  c.memorySettings = true;
  return c;
}

void BM_FrameLoop(benchmark::State& state) {
  Engine app(MemoryConfig());
  app.types().Register<Mover>();
  for (int i = 0; i < state.range(0); ++i)
    app.scene().CreateGameObject("M" + std::to_string(i)).AddComponent<Mover>();
  app.RunFrame(1.0 / 60);
  for (auto _ : state)
    app.RunFrame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000);

// Lower bound: the same Update calls over a plain array, without the frame around them.
void BM_FrameLoop_PlainLoop(benchmark::State& state) {
  Engine app(MemoryConfig());
  std::vector<Mover*> movers;
  for (int i = 0; i < state.range(0); ++i)
    movers.push_back(&app.scene().CreateGameObject("M").AddComponent<Mover>());
  app.RunFrame(1.0 / 60);
  for (auto _ : state)
    for (Mover* m : movers)
      m->Update();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameLoop_PlainLoop)->Arg(1000)->Arg(10000);

// A 10-object template (a root with three children of two children each, every object with a
// behaviour that refers into the tree), copied and removed again each iteration.
GameObject& MakeTemplate(Application& app) {
  Scene& store = app.resources().templates();
  GameObject& root = store.NewUnbuilt("Zombie", nullptr);
  auto& rootMover = static_cast<Mover&>(store.AddUnbuilt(root, TypeOf<Mover>()));
  for (int i = 0; i < 3; ++i) {
    GameObject& limb = store.NewUnbuilt("Limb", &root.transform());
    static_cast<Mover&>(store.AddUnbuilt(limb, TypeOf<Mover>())).target = &root;
    for (int j = 0; j < 2; ++j) {
      GameObject& part = store.NewUnbuilt("Part", &limb.transform());
      static_cast<Mover&>(store.AddUnbuilt(part, TypeOf<Mover>())).target = &limb;
    }
  }
  rootMover.target = &root;
  store.FinishBuilding(root);
  return root;
}

void BM_Instantiate10ObjectTemplate(benchmark::State& state) {
  Engine app(MemoryConfig());
  GameObject& prototype = MakeTemplate(app);
  for (auto _ : state) {
    GameObject& copy = app.scene().Instantiate(prototype, Vec3(1, 0, 2), IdentityQuat());
    app.scene().Destroy(copy);
    app.scene().FlushRemovals();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_Instantiate10ObjectTemplate);

// Lower bound: making and removing the same 10 objects and components by hand, without copying.
void BM_Instantiate_HandBuilt(benchmark::State& state) {
  Engine app(MemoryConfig());
  Scene& s = app.scene();
  for (auto _ : state) {
    GameObject& root = s.CreateGameObject("Zombie");
    root.AddComponent<Mover>();
    for (int i = 0; i < 3; ++i) {
      GameObject& limb = s.CreateGameObject("Limb", &root.transform());
      limb.AddComponent<Mover>();
      for (int j = 0; j < 2; ++j)
        s.CreateGameObject("Part", &limb.transform()).AddComponent<Mover>();
    }
    s.Destroy(root);
    s.FlushRemovals();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_Instantiate_HandBuilt);

struct TaggedScene {
  TaggedScene() : app(MemoryConfig()) {
    for (int i = 0; i < 10000; ++i)
      app.scene().CreateGameObject("O").SetTag(i % 10 == 0 ? "Enemy" : "Untagged");
  }
  Engine app;
};

void BM_FindAllTagged_1000of10000(benchmark::State& state) {
  TaggedScene t;
  std::vector<GameObject*> out;
  out.reserve(1000);
  for (auto _ : state) {
    out.clear();
    t.app.scene().FindGameObjectsWithTag("Enemy", out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindAllTagged_1000of10000);

// Without the index: a scan of every object comparing tags.
void BM_FindAllTagged_ScanAllObjects(benchmark::State& state) {
  TaggedScene t;
  std::vector<GameObject*> out;
  out.reserve(1000);
  for (auto _ : state) {
    out.clear();
    for (GameObject* o : t.app.scene().roots())
      if (o->CompareTag("Enemy") && o->activeInHierarchy() && !o->isRemoved()) out.push_back(o);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindAllTagged_ScanAllObjects);

// Lower bound: copying 1,000 pointers.
void BM_FindAllTagged_CopyLowerBound(benchmark::State& state) {
  TaggedScene t;
  std::vector<GameObject*> all = t.app.scene().FindGameObjectsWithTag("Enemy"), out;
  out.reserve(1000);
  for (auto _ : state) {
    out.assign(all.begin(), all.end());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindAllTagged_CopyLowerBound);

void BM_SettingsWrite(benchmark::State& state) {
  const fs::path dir = BenchDir("settings");
  Log log;
  auto store = Settings::Open(dir / "settings.db", log);
  int32_t v = 0;
  for (auto _ : state)
    store->SetInt("Money", ++v);
  state.counters["persistent"] = store->persistent() ? 1 : 0;
}
BENCHMARK(BM_SettingsWrite)->UseRealTime();

// A dawn's pay: 1,000 money pickups, each a stored change, inside one frame (one commit at its end)
// and, beside it, outside any frame (a commit each). Time from the first write until the changes
// are in the file.
void SettingsThousandWrites(benchmark::State& state, bool inOneFrame) {
  const fs::path dir = BenchDir(inOneFrame ? "settings-frame" : "settings-unframed");
  Log log;
  auto store = Settings::Open(dir / "settings.db", log);
  int32_t v = 0;
  for (auto _ : state) {
    if (inOneFrame) store->BeginFrame();
    for (int i = 0; i < 1000; ++i)
      store->SetInt("Money", ++v);
    if (inOneFrame) store->EndFrame();
  }
  state.counters["persistent"] = store->persistent() ? 1 : 0;
  state.counters["commits/iter"] =
      static_cast<double>(store->commits()) / static_cast<double>(state.iterations());
  // The store's own thread waits for the disk: one flush covers the commits made meanwhile.
  store->WaitForDisk();
  state.counters["flushes/commit"] = static_cast<double>(store->diskFlushes()) /
                                     static_cast<double>(std::max<uint64_t>(store->commits(), 1));
}
void BM_Settings1000Writes_OneFrame(benchmark::State& state) {
  SettingsThousandWrites(state, true);
}
void BM_Settings1000Writes_NoFrame(benchmark::State& state) {
  SettingsThousandWrites(state, false);
}
BENCHMARK(BM_Settings1000Writes_OneFrame)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Settings1000Writes_NoFrame)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Lower bound: the in-memory store that the file store keeps as its cache.
void BM_SettingsWrite_MemoryOnly(benchmark::State& state) {
  Settings store;
  int32_t v = 0;
  for (auto _ : state)
    store.SetInt("Money", ++v);
}
BENCHMARK(BM_SettingsWrite_MemoryOnly);

fs::path Make500ObjectScene() {
  const fs::path assets = BenchDir("scene");
  Json objects = Json::array();
  for (int i = 0; i < 100; ++i) {
    Json children = Json::array();
    for (int j = 0; j < 4; ++j)
      children.push_back(
          {{"name", "Part" + std::to_string(j)},
           {"transform", {{"position", {j, 0.5, 0}}}},
           {"components",
            {{{"type", "Mover"}, {"speed", 2}, {"target", "@Root" + std::to_string(i)}}}}});
    objects.push_back({{"name", "Root" + std::to_string(i)},
                       {"tag", "Enemy"},
                       {"transform", {{"position", {i, 0, 0}}, {"rotation", {0, 90, 0}}}},
                       {"components", {{{"type", "Mover"}, {"speed", 1}}}},
                       {"children", children}});
  }
  fs::create_directories(assets / "scenes");
  std::ofstream(assets / "scenes/Big.json") << Json{{"objects", objects}}.dump(1);
  return assets;
}

void BM_LoadScene500Objects(benchmark::State& state) {
  const fs::path assets = Make500ObjectScene();
  Engine app(MemoryConfig(assets));
  app.types().Register<Mover>();
  std::string error;
  for (auto _ : state)
    if (!app.LoadSceneNow("Big", &error)) state.SkipWithError(error.c_str());
  state.counters["objects"] = static_cast<double>(app.scene().objectCount());
}
BENCHMARK(BM_LoadScene500Objects)->Unit(benchmark::kMillisecond);

// Lower bound: reading and parsing the same file, building nothing.
void BM_LoadScene500Objects_ParseOnly(benchmark::State& state) {
  const fs::path assets = Make500ObjectScene();
  for (auto _ : state)
    benchmark::DoNotOptimize(ParseDataFile(assets / "scenes/Big.json"));
}
BENCHMARK(BM_LoadScene500Objects_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nf

BENCHMARK_MAIN();
