// Drawing costs: a lit ground and N moving figures (a capsule body and a sphere head each, two
// batches) at 1280x720. The collect step alone (scene to batches, CPU only) runs beside the whole
// frame through OpenGL ES, which draws offscreen without a display, or in a window under Xvfb
// when DISPLAY is set (xvfb-run scripts/bench --benchmark_filter=Draw).

#include "GlWindow.h"

#include "platform/app/Application.h"
#include "platform/engine/Engine.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace nf {
namespace {

struct Crowd {
  explicit Crowd(int count) : app(Config()) {
    GameObject& camera = app.scene().CreateGameObject("Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0, 30, -34});
    camera.transform().SetEulerAngles({42, 0, 0});
    camera.AddComponent<Camera>();
    GameObject& sun = app.scene().CreateGameObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>();
    GameObject& lamp = app.scene().CreateGameObject("Lamp");
    lamp.transform().SetPosition({0, 4, 0});
    lamp.AddComponent<Light>().type = LightType::Point;
    GameObject& ground = app.scene().CreateGameObject("Ground");
    ground.transform().SetLocalScale({8, 1, 8});
    ground.AddComponent<MeshRenderer>().primitive = PrimitiveType::Plane;
    auto painted = std::make_shared<Material>();
    for (int i = 0; i < count; ++i) {
      GameObject& o = app.scene().CreateGameObject("Figure");
      GameObject& body = app.scene().CreateGameObject("Body", &o.transform());
      body.transform().SetLocalScale({0.5f, 0.45f, 0.5f});
      body.transform().SetLocalPosition({0, 0.45f, 0});
      auto& b = body.AddComponent<MeshRenderer>();
      b.primitive = PrimitiveType::Capsule;
      b.SetSharedMaterial(painted);
      b.color = Color{0.4f, 0.55f, 0.35f, 1};
      GameObject& head = app.scene().CreateGameObject("Head", &o.transform());
      head.transform().SetLocalScale(Vec3(0.36f));
      head.transform().SetLocalPosition({0, 1.1f, 0});
      auto& h = head.AddComponent<MeshRenderer>();
      h.primitive = PrimitiveType::Sphere;
      h.SetSharedMaterial(painted);
      figures.push_back(&o.transform());
    }
  }
  static ApplicationConfig Config() {
    ApplicationConfig c = bench::ScreenSized({});
    c.memorySettings = true;
    return c;
  }
  // Every figure takes a step around its ring, as a crowd does each frame.
  void Move() {
    t += 1.0f / 60;
    for (size_t i = 0; i < figures.size(); ++i) {
      const float ring = 4.0f + static_cast<float>(i % 40) * 0.9f;
      const float a = t * 0.3f + static_cast<float>(i) * 2.399f;
      figures[i]->SetLocalPosition({std::sin(a) * ring, 0, std::cos(a) * ring});
    }
  }
  Engine app;
  std::vector<Transform*> figures;
  float t = 0;
};

void BM_CollectBatches(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  Renderer& renderer = *crowd.app.system<Renderer>();
  for (auto _ : state) {
    crowd.Move();
    renderer.Draw();  // the null back end: scene to batches only
  }
  state.counters["drawCalls"] = static_cast<double>(renderer.drawCalls());
  state.counters["instances"] = static_cast<double>(renderer.lastFrame().instanceCount);
}

void BM_DrawFrame(benchmark::State& state) {
  auto window = bench::OpenWindow(state);
  if (!window) return;
  {
    Crowd crowd(static_cast<int>(state.range(0)));
    Renderer& renderer = *crowd.app.system<Renderer>();
    if (!bench::DrawIn(*window, renderer, state)) return;
    double cpu = 0;
    for (auto _ : state) {
      crowd.Move();
      const auto start = std::chrono::steady_clock::now();
      renderer.Draw();
      cpu += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
      renderer.backend().Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["submitMs"] = cpu / static_cast<double>(state.iterations());
    state.counters["drawCalls"] = static_cast<double>(renderer.drawCalls());
    state.SetLabel(window->driver());
    renderer.SetBackend(nullptr);  // its GL objects go before the window's context
  }
}

// The whole frame with the scene drawn at a forced share of the resolution (the second
// argument, in percent) and the interface at full: what the render scale saves.
void BM_DrawFrameAtScale(benchmark::State& state) {
  auto window = bench::OpenWindow(state);
  if (!window) return;
  {
    Crowd crowd(static_cast<int>(state.range(0)));
    Renderer& renderer = *crowd.app.system<Renderer>();
    if (!bench::DrawIn(*window, renderer, state)) return;
    renderer.SetRenderScale(static_cast<float>(state.range(1)) / 100);
    for (auto _ : state) {
      crowd.Move();
      renderer.Draw();
      renderer.backend().Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["scale"] = renderer.renderScale();
    state.SetLabel(window->driver());
    renderer.SetBackend(nullptr);  // its GL objects go before the window's context
  }
}

BENCHMARK(BM_CollectBatches)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

BENCHMARK(BM_DrawFrameAtScale)
    ->ArgsProduct({{300, 1000}, {100, 70, 50}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace nf
