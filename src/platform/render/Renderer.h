#pragma once
// The drawing service: turns the scene into batches (one per mesh and material kind, with
// per-instance transform and colour) and hands them to its back end.

#include "platform/app/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContributor.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderNames.h"
#include "platform/render/RenderScale.h"

#include <chrono>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

class TypeRegistry;

/// The drawing service.
class Renderer final : public EngineSystem {
 public:
  explicit Renderer(Application& app);
  ~Renderer() override;

  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }
  /// The most texels a side of a picture that is loaded: the back end's limit, and never more
  /// than Texture::kMaxSide.
  int maxPictureSide() const;

  /// Collects the frame's batches and draws them.
  void Draw() override;
  /// The batches of the last frame drawn.
  const DrawList& lastFrame() const { return frame_; }
  /// Draw calls of the last frame: one per batch.
  size_t drawCalls() const {
    return frame_.batches.size() + frame_.shadowBatches.size() + frame_.uiBatches.size();
  }
  void AddContributor(DrawContributor& c) { contributors_.push_back(&c); }
  void RemoveContributor(DrawContributor& c);
  /// What adds instances to the 3D batches as they are gathered (the particles).
  void AddSceneContributor(SceneContributor& c) { sceneContributors_.push_back(&c); }
  void RemoveSceneContributor(SceneContributor& c);
  /// For a scene contributor, while the frame is gathered: one instance of `mesh` drawn with
  /// `material`'s kind, at `world`, its colour times `color`; in the see-through batches when
  /// `blended`. It casts no shadow.
  void AddInstance(const std::shared_ptr<const Mesh>& mesh, const Material& material,
                   const Mat4& world, const Color& color, bool blended);

  /// Writes the last frame as a PNG; false with a reason when there is no picture to write.
  bool Screenshot(const std::filesystem::path& file, std::string* error = nullptr);
  void SetAmbient(const Color& c) { ambient_ = c; }
  /// The stored setting for the sun's shadows: kShadowsAuto (absent), kShadowsOn or kShadowsOff.
  static constexpr std::string_view kShadowsKey = render::kShadowsKey;
  /// Where earlier versions stored that setting; the game's options move it to kShadowsKey.
  static constexpr std::string_view kLegacyShadowsKey = render::kLegacyShadowsKey;
  static constexpr int kShadowsAuto = render::kShadowsAuto, kShadowsOn = render::kShadowsOn,
                       kShadowsOff = render::kShadowsOff;
  /// Overrides the stored setting for this run (kShadowsAuto leaves it to the setting).
  void SetShadows(int mode) { shadowsMode_ = mode; }
  /// Whether the sun casts shadows: as the run or the stored setting says, and by default
  /// wherever the pictures are drawn by a GPU (a software rasteriser cannot keep the frame
  /// rate with them).
  bool shadows() const;
  /// The stored setting that forces the scene's render scale (percent; 0 chooses).
  static constexpr std::string_view kRenderScaleKey = render::kRenderScaleKey;
  /// Forces the scene's render scale for this run (0 leaves it to the stored setting, and
  /// without one to the frame times).
  void SetRenderScale(float scale) { forcedScale_ = scale; }
  /// Whether measured frame times may move the render scale (off on a fixed frame time).
  void SetRenderScaleAdapts(bool adapts) { scale_.SetAdapts(adapts); }
  /// The share of the screen's resolution the 3D scene was last drawn at.
  float renderScale() const { return frame_.sceneScale; }
  /// How far from the camera, in world units, the sun's shadows reach.
  static constexpr float kShadowDistance = 40;
  /// The sun's shadow matrix fitted to what `camera` sees of the ground (up to
  /// kShadowDistance) with room above it for what casts, its steps snapped to the map's texels
  /// so that shadows do not crawl as the camera moves.
  static Mat4 FitShadow(const Camera& camera, const Vec3& sunDirection, int mapSize);

  void RegisterCommands(Console& console) override;

  const std::vector<Camera*>& cameras() const { return cameras_; }

  // For the components.
  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(Light& l);
  void Remove(Light& l);

 private:
  void Collect();
  // The scale of the frame about to be drawn on a `width` x `height` screen.
  float ChooseScale(int width, int height);
  static const std::shared_ptr<const Mesh>& DrawnMesh(const SkinnedMeshRenderer& r,
                                                      const DrawList& f);
  static uint32_t AddBones(const SkinnedMeshRenderer& r, DrawList& f);

  Application& app_;
  std::unique_ptr<RenderBackend> backend_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  Color ambient_{0.3f, 0.32f, 0.38f, 1};
  int shadowsMode_ = kShadowsAuto;
  RenderScale scale_;
  float forcedScale_ = 0, appliedForce_ = 0;
  int scaledWidth_ = 0, scaledHeight_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
  DrawList frame_;
  std::vector<DrawContributor*> contributors_;
  std::vector<SceneContributor*> sceneContributors_;
  struct BatchIndex;
  struct Culling;
  std::unique_ptr<BatchIndex> batchIndex_, shadowIndex_;
  struct VeilCache;
  std::unique_ptr<VeilCache> veils_;
};

/// Registers the drawing component types for data files.
void RegisterRenderTypes(TypeRegistry& types);

}  // namespace nf
