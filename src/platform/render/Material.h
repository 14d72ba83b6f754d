#pragma once
// The look of a surface: shader kind, colour, picture and named numbers, shared between
// renderers until one asks for its own copy.

#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"
#include "platform/render/RenderNames.h"
#include "platform/render/Texture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nf {

class Codec;
class Resources;

/// How a material is drawn.
#define NF_SHADER_KINDS(X)                    \
  X(Lit, 0)   /* lit by the scene's lights */ \
  X(Unlit, 1) /* its colour as it is */       \
  X(Fog, 2)   /* a dark veil, clear within Material::kFogRadius of the renderer's object */
NF_NAMED_ENUM(ShaderKind, NF_SHADER_KINDS)

/// Colour, picture and named numbers of a surface. Renderers share a material until one asks
/// for its own copy (MeshRenderer::material).
class Material {
 public:
  /// The named number of a Fog material: the radius, in world units, of its clear circle.
  static constexpr std::string_view kFogRadius = render::kFogRadius;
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

}  // namespace nf
