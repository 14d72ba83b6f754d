#pragma once
// A frame as the renderer hands it to a back end: the 3D batches with their instances, the
// lights, the shadow map's casters and the user interface's triangles.

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nf {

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
  /// The share of the screen's resolution the 3D scene is drawn at (RenderScale); the user
  /// interface is drawn at the screen's own. Under 1, the lamps light the small batches by their
  /// corners rather than their pixels, where a software rasteriser spends the most on them.
  float sceneScale = 1;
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

}  // namespace nf
