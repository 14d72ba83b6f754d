#pragma once
// Drawing: cameras, lights, mesh renderers, materials and pictures. The Renderer service turns
// the scene into batches (one per mesh and material kind, with per-instance transform and
// colour) and hands them to a back end: OpenGL ES 3 in a window, or the null back end of
// headless runs, which draws nothing but counts the same draw calls.

#include "platform/app/Application.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nf {

class Renderer;
class SkinnedMeshRenderer;

std::span<const EnumEntry> EnumNames(PrimitiveType);

/// How a picture is sampled between its texels.
enum class TextureFilter {
  Linear,   // smoothly blended (photographs, painted pictures)
  Nearest,  // each texel kept sharp (palette pictures of models)
};

/// A picture in memory: 8-bit RGBA rows from the top. Loaded from PNG by the resource store.
class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string path = {});
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const std::string& path() const { return path_; }
  uint64_t id() const { return id_; }
  /// Raised by MarkChanged, so the GPU copy follows pictures drawn into at run time (the
  /// font's glyph atlas).
  uint32_t version() const { return version_; }
  std::vector<uint8_t>& MutablePixels() { return pixels_; }
  void MarkChanged() { ++version_; }
  TextureFilter filter() const { return filter_; }
  /// Set before the picture is first drawn.
  void SetFilter(TextureFilter filter) { filter_ = filter; }

  /// The most texels a picture may have along a side, whatever the renderer could take: a
  /// bigger one costs a phone hundreds of megabytes and seconds of loading.
  static constexpr int kMaxSide = 4096;

  /// Reads a PNG file, known by the resource path `path`, at most `maxSide` texels a side; null
  /// with the reason in `error`.
  static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string path,
                                          int maxSide, std::string* error);
  /// Reads PNG bytes that `name` names in messages (a file, or a picture inside one): every
  /// picture the game reads comes through here. The header is read first, and a picture wider
  /// or taller than `maxSide` is refused before anything is decoded. Null with the reason in
  /// `error`.
  static std::shared_ptr<Texture> ReadPng(std::string_view bytes, const std::string& name,
                                          std::string path, int maxSide, std::string* error);
  /// In data: the resource path of a picture, or null.
  static const Codec& SharedCodec();

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::string path_;
  uint64_t id_;
  uint32_t version_ = 0;
  TextureFilter filter_ = TextureFilter::Linear;
};

/// How a material is drawn.
enum class ShaderKind {
  Lit,    // lit by the scene's lights
  Unlit,  // its colour as it is
  Fog,    // a dark veil, clear within Material::kFogRadius of the renderer's object
};
std::span<const EnumEntry> EnumNames(ShaderKind);

/// Colour, picture and named numbers of a surface. Renderers share a material until one asks
/// for its own copy (MeshRenderer::material).
class Material {
 public:
  /// The named number of a Fog material: the radius, in world units, of its clear circle.
  static constexpr std::string_view kFogRadius = "_FogRadius";
  /// The named number of a Lit material: how strongly its edges, where the surface turns away
  /// from the camera, glow in the frame's cool rim light (DrawList::rimColor); none or 0 for no
  /// glow. Figures that must read against a dark ground ask for it.
  static constexpr std::string_view kRimLight = "_RimLight";

  std::string name;
  ShaderKind shader = ShaderKind::Lit;
  Color color = Color::White();
  std::shared_ptr<const Texture> mainTexture;
  /// How many times the picture repeats across the mesh's texture coordinates.
  Vec2 mainTextureScale{1, 1};

  /// The named number, or 0 when the material has none of that name.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasProperty(std::string_view property) const;
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

  /// The resource path it was loaded from ("" for one made in code or a renderer's own copy).
  const std::string& path() const { return path_; }
  /// A copy made in code is no longer the resource it came from.
  void ForgetPath() { path_.clear(); }

  /// In data: a material's resource path ("Materials/Ground"), or null.
  static const Codec& SharedCodec();
  /// Reads a material file: {"shader": "Lit", "color": [r, g, b, a], "texture": "Textures/Grass",
  /// "textureScale": [8, 8], "floats": {"_FogRadius": 5}}. Throws DataError naming the file.
  static std::shared_ptr<Material> Load(const std::filesystem::path& file, const std::string& path,
                                        Resources& resources);

 private:
  std::vector<std::pair<std::string, float>> floats_;
  std::string path_;
};

/// A perspective camera. The main camera is the first active one tagged kMainCameraTag, or else
/// the first active one. Screen points are in pixels from the bottom-left corner.
class Camera : public Behaviour {
 public:
  /// The tag that makes a camera the main one.
  static constexpr std::string_view kMainCameraTag = "MainCamera";

  /// Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  /// The camera drawing the scene, or null.
  static Camera* main(Application& app);

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  /// The ray from the near plane through the screen point.
  Ray ScreenPointToRay(const Vec2& screen) const;
  /// The world point at screen (x, y) and `screen.z` units in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// Screen pixels (x, y) and the distance in front of the camera (z).
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
  static void Describe(TypeBuilder<Camera>& b);

 private:
  friend class Renderer;

  Renderer* renderer_ = nullptr;
};

enum class LightType { Directional, Point, Ambient };
std::span<const EnumEntry> EnumNames(LightType);

/// Sunlight along the object's forward (the strongest one shines and casts shadows), a point
/// light that fades out at `range`, or the soft light from all around that keeps shaded sides
/// from going black (the ambient lights' sum replaces the renderer's default while any is on).
class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
  static void Describe(TypeBuilder<Light>& b);

 private:
  friend class Renderer;

  Renderer* renderer_ = nullptr;
};

/// Draws a mesh with a material at its object's place.
class MeshRenderer : public Behaviour {
 public:
  /// The built-in shape drawn when no mesh was given in code.
  PrimitiveType primitive = PrimitiveType::Cube;
  /// Multiplies the material's colour for this renderer alone, without a copy of the material.
  Color color = Color::White();
  /// Whether it casts a shadow in the sun (a lit material's; a flat ground has nothing under it
  /// to shade and is cheaper left out).
  bool castShadows = true;

  std::shared_ptr<const Mesh> mesh() const;
  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
  /// The material shared with other renderers, to read: the one given, or the engine's plain
  /// white lit default, which no renderer can change.
  std::shared_ptr<const Material> sharedMaterial() const;
  /// The material shared with other renderers, to change for all of them. A renderer given
  /// none is given a fresh copy of the default here, so the change stays with it (and with
  /// the renderers it is later shared with).
  const std::shared_ptr<Material>& sharedMaterial();
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// This renderer's own copy of its material, made on first use; changes affect it alone.
  Material& material();

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;
  static void Describe(TypeBuilder<MeshRenderer>& b);

 protected:
  /// Set by a skinned renderer on itself, so that drawing tells the two kinds apart unasked.
  const SkinnedMeshRenderer* skin_ = nullptr;

 private:
  friend class Renderer;

  /// What the renderer draws with: its own copy, its shared material or the default.
  const Material& drawnMaterial() const;
  /// The mesh it draws, without a copy of the pointer.
  const std::shared_ptr<const Mesh>& drawnMesh() const;

  std::shared_ptr<const Mesh> mesh_;
  std::shared_ptr<Material> shared_;
  std::shared_ptr<Material> own_;
  Renderer* renderer_ = nullptr;
  size_t index_ = 0;  // place in the renderer's list
};

/// A mesh renderer whose mesh bends with bones (a character's body): each vertex follows the
/// bones its mesh names (Mesh::boneIndices count into `bones`), from the pose the mesh was bound
/// in (`bindposes`, one a bone: world space of the bound mesh to the bone's space). Far from the
/// camera it draws `lodMesh` instead, when it has one (the same bones, fewer triangles).
class SkinnedMeshRenderer final : public MeshRenderer {
 public:
  std::vector<Ref<Transform>> bones;
  std::vector<Mat4> bindposes;
  std::shared_ptr<const Mesh> lodMesh;
  /// From the camera, in world units, beyond which `lodMesh` is drawn.
  float lodDistance = 12;

  SkinnedMeshRenderer() { skin_ = this; }
  static void Describe(TypeBuilder<SkinnedMeshRenderer>& b);
};

/// What makes two materials draw in one batch: everything but the colour.
struct MaterialKind {
  ShaderKind shader = ShaderKind::Lit;
  const Texture* texture = nullptr;
  Vec2 textureScale{1, 1};
  float fogRadius = 0;
  /// A lit material's rim glow (Material::kRimLight): 0 without one.
  float rimLight = 0;
  bool operator==(const MaterialKind&) const = default;
};

struct DrawInstance {
  Mat4 model;
  Color color;
  /// Of a skinned mesh: where its bones start in DrawList::bones (its model matrix is then
  /// the identity, the bones being in world space).
  uint32_t firstBone = 0;
};

/// One draw call: a mesh with one material kind, many times.
struct DrawBatch {
  std::shared_ptr<const Mesh> mesh;
  MaterialKind kind;
  std::shared_ptr<const Texture> texture;
  std::vector<DrawInstance> instances;
  bool skinned = false;
  /// See-through lit instances (a renderer colour's alpha under 1): drawn after the opaque
  /// batches, blended over them without writing depth, and casting no shadow.
  bool blended = false;
  /// How wide its widest instance looks from the camera: the radius of its bounds over their
  /// centre's distance. An opaque batch of 1 or more (the ground) draws after the other opaque
  /// ones, whose depth then spares it the shading of the pixels they hide.
  float cover = 0;
};

struct PointLight {
  Vec3 position;
  Color color;
  float intensity, range;
};

/// A corner of the user interface's triangles, in screen pixels from the bottom-left.
struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

/// One draw call of the user interface: consecutive triangles with one picture.
struct UiBatch {
  std::shared_ptr<const Texture> texture;  // null: plain colour
  uint32_t first = 0, count = 0;           // vertices
};

struct DrawList {
  static constexpr int kMaxPointLights = 8;
  /// The side of the sun's shadow map, in texels.
  static constexpr int kShadowMapSize = 1024;
  bool hasCamera = false;
  Mat4 view{1}, projection{1};
  Vec3 cameraPosition{0, 0, 0};
  Color background = Color::Black();
  Vec3 sunDirection{0, -1, 0};  // the way the light travels
  Color sunColor = Color::Black();
  Color ambient{0.3f, 0.32f, 0.38f, 1};
  /// The colour of the glow on the edges of materials that ask for a rim light: a cool, pale
  /// light, as the night sky's on a figure's outline.
  Color rimColor{0.62f, 0.78f, 1, 1};
  /// Whether the sun casts shadows, and the matrix from the world into its shadow map's space
  /// (x and y across the map, z its depth, each from -1 to 1).
  bool shadows = false;
  Mat4 shadowMatrix{1};
  std::vector<PointLight> pointLights;
  /// The frame's bone matrices of skinned instances: three rows of a 3 x 4 matrix a bone (world
  /// space from the space the mesh was bound in).
  std::vector<Vec4> bones;
  /// What the camera sees: opaque batches first, then the see-through lit ones, then the fog.
  std::vector<DrawBatch> batches;
  size_t instanceCount = 0;
  /// What casts a shadow into the sun's map (lit, within the map); empty without shadows.
  std::vector<DrawBatch> shadowBatches;
  /// Renderers the camera does not draw because they lie wholly outside its view (some of them
  /// may still cast a shadow into it).
  size_t culled = 0;
  /// The user interface, drawn over the scene in order.
  std::vector<UiVertex> uiVertices;
  std::vector<UiBatch> uiBatches;
};

/// Adds to each frame what is not a mesh renderer (the user interface).
class DrawContributor {
 public:
  virtual ~DrawContributor() = default;
  virtual void AddToFrame(DrawList& frame) = 0;
};

/// Where a frame's batches go.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  /// Draws the frame into a `width` x `height` target.
  virtual void Render(const DrawList& frame, int width, int height) = 0;
  /// Waits until the GPU (or the software rasteriser) has finished the frames given so far.
  virtual void Finish() {}
  /// True when the pictures are drawn by the CPU (a software rasteriser), where costly effects
  /// are better left out.
  virtual bool software() const { return false; }
  /// The most texels a side of a picture this back end can draw; 0 when it sets no limit.
  virtual int maxTextureSize() const { return 0; }
  /// The last frame's pixels, RGBA rows from the top; false when this back end keeps none.
  virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    (void)width, (void)height, (void)rgba;
    return false;
  }
};

/// The headless back end: draws nothing.
class NullRenderBackend final : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  void Render(const DrawList&, int, int) override {}
};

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

  /// Writes the last frame as a PNG; false with a reason when there is no picture to write.
  bool Screenshot(const std::filesystem::path& file, std::string* error = nullptr);
  void SetAmbient(const Color& c) { ambient_ = c; }
  /// The stored setting for the sun's shadows: kShadowsAuto (absent), kShadowsOn or kShadowsOff.
  static constexpr std::string_view kShadowsKey = "Option.Shadows";
  /// Where earlier versions stored that setting; the game's options move it to kShadowsKey.
  static constexpr std::string_view kLegacyShadowsKey = "Shadows";
  static constexpr int kShadowsAuto = 0, kShadowsOn = 1, kShadowsOff = 2;
  /// Overrides the stored setting for this run (kShadowsAuto leaves it to the setting).
  void SetShadows(int mode) { shadowsMode_ = mode; }
  /// Whether the sun casts shadows: as the run or the stored setting says, and by default
  /// wherever the pictures are drawn by a GPU (a software rasteriser cannot keep the frame
  /// rate with them).
  bool shadows() const;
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
  DrawList frame_;
  std::vector<DrawContributor*> contributors_;
  struct BatchIndex;
  struct Culling;
  std::unique_ptr<BatchIndex> batchIndex_, shadowIndex_;
  struct VeilCache;
  std::unique_ptr<VeilCache> veils_;
};

/// Registers the drawing component types for data files.
void RegisterRenderTypes(TypeRegistry& types);

}  // namespace nf
