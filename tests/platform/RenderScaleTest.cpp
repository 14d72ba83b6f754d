#include "TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/render/Render.h"

#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace nf {
namespace {

using test::FreshDir;
using test::RunCommand;
using test::WriteFile;

constexpr double kMs = 0.001;

// Feeds `frames` frames of `ms` milliseconds each; the scale after the last.
float Feed(RenderScale& scale, int frames, double ms) {
  float s = scale.scale();
  for (int i = 0; i < frames; ++i)
    s = scale.Observe(ms * kMs);
  return s;
}

TEST(RenderScale, StartsFromThePixelsAndTheKindOfRenderer) {
  struct Case {
    int width, height;
    bool software;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, false, 1.0f},    // a GPU fills a 720p screen
      {1920, 1080, false, 1.0f},   // and a 1080p one
      {1170, 2532, false, 0.85f},  // a 3x phone: 2.96 M pixels, 2.14 M at 0.85
      {2532, 1170, false, 0.85f},  // turned
      {640, 360, true, 1.0f},      // a small window in software
      {1280, 720, true, 0.5f},     // 720p in software: 0.23 M pixels at a half
      {960, 540, true, 0.6f},      // 0.52 M: 0.19 M at 0.6 (0.7 is just over)
      {1170, 2532, true, 0.5f},    // no lower than the lowest step
      {0, 0, true, 1.0f},          // no screen yet
  };
  for (const Case& c : cases) {
    RenderScale scale;
    scale.Start(c.width, c.height, c.software);
    EXPECT_FLOAT_EQ(scale.scale(), c.scale)
        << c.width << "x" << c.height << (c.software ? " software" : " GPU");
  }
}

TEST(RenderScale, FrameTimesMoveItDownQuicklyAndUpSlowly) {
  // Each case starts a GPU at 1280 x 720 (scale 1) and feeds runs of frames in turn.
  struct Run {
    int frames;
    double ms;
  };
  struct Case {
    const char* what;
    std::vector<Run> runs;
    float scale;
  };
  const size_t w = RenderScale::kWindow;
  const int n = static_cast<int>(w);
  const std::vector<Case> cases = {
      {"within the budget: stays", {{n * 4, 16.7}}, 1.0f},
      {"a slow window steps down", {{n, 25}}, 0.85f},
      {"a window not yet full decides nothing", {{n - 1, 25}}, 1.0f},
      {"each slow window a step", {{n * 2, 25}}, 0.7f},
      {"no lower than the lowest step", {{n * 20, 50}}, 0.5f},
      {"just over the budget is not slow", {{n * 3, 18.5}}, 1.0f},
      {"one hitch in a window moves nothing", {{n - 1, 16}, {1, 500}}, 1.0f},
      {"two fast windows after a drop are not enough", {{n, 25}, {n * 2, 8}}, 0.85f},
      {"three fast windows step up", {{n, 25}, {n * 3, 8}}, 1.0f},
      {"no higher than full", {{n * 30, 2}}, 1.0f},
      {"a window in between starts the fast count over",
       {{n, 25}, {n * 2, 8}, {n, 14}, {n * 2, 8}},
       0.85f},
      {"fast enough for the step up but not for the budget after it",
       {{n * 2, 25}, {n * 3, 12.5}},
       0.7f},
  };
  for (const Case& c : cases) {
    RenderScale scale;
    scale.Start(1280, 720, false);
    for (const Run& r : c.runs)
      Feed(scale, r.frames, r.ms);
    EXPECT_FLOAT_EQ(scale.scale(), c.scale) << c.what;
  }
}

TEST(RenderScale, AForcedScaleHoldsWithinItsLimitsUntilLetGo) {
  RenderScale scale;
  scale.Start(1280, 720, false);
  struct Case {
    float asked, held;
  };
  for (const Case& c : {Case{0.6f, 0.6f}, Case{0.3f, 0.3f}, Case{0.1f, 0.25f}, Case{2, 1}}) {
    scale.Force(c.asked);
    EXPECT_TRUE(scale.forced());
    EXPECT_FLOAT_EQ(Feed(scale, static_cast<int>(RenderScale::kWindow) * 3, 40), c.held);
  }
  scale.Force(0);
  EXPECT_FALSE(scale.forced());
  EXPECT_FLOAT_EQ(scale.scale(), 1.0f);
  EXPECT_FLOAT_EQ(Feed(scale, static_cast<int>(RenderScale::kWindow), 40), 0.85f);
}

TEST(RenderScale, ARunOnAFixedFrameKeepsItsStartingScale) {
  RenderScale scale;
  scale.Start(1280, 720, true);
  scale.SetAdapts(false);
  EXPECT_FLOAT_EQ(Feed(scale, static_cast<int>(RenderScale::kWindow) * 10, 2), 0.5f);
}

// A back end that keeps the scale each frame asked for.
class ScaleProbe final : public RenderBackend {
 public:
  explicit ScaleProbe(bool software, std::vector<float>& scales)
      : software_(software), scales_(scales) {}
  const char* name() const override { return "probe"; }
  void Render(const DrawList& frame, int, int) override { scales_.push_back(frame.sceneScale); }
  bool software() const override { return software_; }

 private:
  bool software_;
  std::vector<float>& scales_;
};

TEST(RenderScale, TheRendererStartsFromItsBackEndAndObeysTheSettingAndTheRun) {
  ApplicationConfig config;
  config.memorySettings = true;
  Engine app(config);
  Renderer& renderer = *app.system<Renderer>();
  renderer.SetRenderScaleAdapts(false);
  std::vector<float> scales;
  renderer.SetBackend(std::make_unique<ScaleProbe>(true, scales));
  renderer.Draw();
  app.settings().SetInt(Renderer::kRenderScaleKey, 75);
  renderer.Draw();
  renderer.SetRenderScale(1);  // the run's option over the stored setting
  renderer.Draw();
  renderer.SetRenderScale(0);
  app.settings().SetInt(Renderer::kRenderScaleKey, 0);
  renderer.Draw();
  renderer.SetBackend(std::make_unique<ScaleProbe>(false, scales));
  renderer.Draw();
  EXPECT_EQ(scales, (std::vector<float>{0.5f, 0.75f, 1.0f, 0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(renderer.renderScale(), 1.0f);
}

TEST(RenderScale, TheCommandLineTakesAutoOrAShareFromAQuarterToOne) {
  const auto dir = FreshDir("option");
  struct Case {
    const char* value;
    int exitCode;
  };
  for (const Case& c : {Case{"auto", 0}, Case{"0.25", 0}, Case{"1", 0}, Case{"0.2", 2},
                        Case{"1.5", 2}, Case{"half", 2}, Case{"", 2}}) {
    int code = -1;
    const std::string out = RunCommand(std::string(NIGHTFALL_BINARY) + " --headless --data-dir " +
                                           (dir / "data").string() +
                                           " --frames 1 --render-scale '" + c.value + "' 2>&1",
                                       &code);
    EXPECT_EQ(code, c.exitCode) << c.value << ": " << out;
    if (c.exitCode == 2) {
      EXPECT_NE(out.find("--render-scale takes auto or a number"), std::string::npos) << out;
    }
  }
}

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  int Grey(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (p[0] + p[1] + p[2]) / 3;
  }
  // Pixels of row `y` from `x0` to `x1` that are neither dark nor bright: the blur of an edge.
  int Between(int y, int x0, int x1) const {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      n += Grey(x, y) > 30 && Grey(x, y) < 225;
    return n;
  }
};

// A white cube on the left of a black view and a white panel of the interface on the right,
// drawn at 640 x 360 at `scale`.
Shot DrawCubeAndPanel(const std::filesystem::path& dir, const std::string& scale) {
  const auto assets = dir / "assets";
  WriteFile(assets / "Resources/Materials/White.json",
            R"({ "shader": "Unlit", "color": [1, 1, 1, 1] })");
  WriteFile(assets / "scenes/Edges.json", R"({ "objects": [
    { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 0, -10] },
      "components": [ { "type": "Camera", "fieldOfView": 40, "backgroundColor": [0, 0, 0, 1] } ] },
    { "name": "Cube", "transform": { "position": [-3, 0, 0], "rotation": [0, 0, 7], "scale": [2, 2, 2] },
      "components": [ { "type": "MeshRenderer", "mesh": "Cube", "material": "Materials/White" } ] },
    { "name": "UI", "components": [
        { "type": "Canvas", "referenceResolution": [640, 360] }, { "type": "RectTransform" } ],
      "children": [ { "name": "Panel", "components": [
        { "type": "RectTransform", "anchorMin": [0.6, 0.2], "anchorMax": [0.9, 0.8] },
        { "type": "Image", "color": [1, 1, 1, 1] } ] } ] } ] })");
  const auto png = dir / ("shot" + scale + ".png");
  int code = -1;
  const std::string out =
      RunCommand("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                     std::string(NIGHTFALL_BINARY) + " --assets " + assets.string() +
                     " --scene Edges --window 640x360 --fixed-dt 0.02 --frames 3 --render-scale " +
                     scale + " --screenshot " + png.string() + " 2>&1",
                 &code);
  EXPECT_EQ(code, 0) << out;
  Shot shot;
  int channels = 0;
  if (stbi_uc* data = stbi_load(png.c_str(), &shot.width, &shot.height, &channels, 4)) {
    shot.rgba.assign(data, data + static_cast<size_t>(shot.width) * shot.height * 4);
    stbi_image_free(data);
  }
  return shot;
}

// The scene drawn at half the resolution comes out blurred at its edges over the whole
// picture; the interface over it keeps its hard edges.
TEST(Screenshot, AtHalfScaleTheSceneIsSoftAndTheInterfaceStaysCrisp) {
  const auto dir = FreshDir("scale");
  const Shot full = DrawCubeAndPanel(dir, "1"), half = DrawCubeAndPanel(dir, "0.5");
  ASSERT_EQ(full.width, 640);
  ASSERT_EQ(half.width, 640);
  ASSERT_EQ(half.height, 360);
  int sceneFull = 0, sceneHalf = 0, panelFull = 0, panelHalf = 0;
  for (int y = 120; y < 240; y += 10) {
    sceneFull += full.Between(y, 0, 370);
    sceneHalf += half.Between(y, 0, 370);
    panelFull += full.Between(y, 370, 640);
    panelHalf += half.Between(y, 370, 640);
  }
  // The cube is there at both scales, its slanted edge hard at full scale and soft at half.
  EXPECT_GT(half.Grey(172, 180), 200);
  EXPECT_GT(full.Grey(172, 180), 200);
  EXPECT_LT(sceneFull, 4);
  EXPECT_GE(sceneHalf, 20);
  // The panel's edges are as hard at half scale as at full.
  EXPECT_GT(half.Grey(500, 180), 250);
  EXPECT_EQ(panelHalf, panelFull);
  EXPECT_LE(panelHalf, 2);
}

}  // namespace
}  // namespace nf
