#pragma once
// Mesh renderers: a mesh drawn with a material at its object's place, and the skinned kind whose
// mesh bends with bones.

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Pose.h"
#include "platform/scene/Component.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace nf {

class Renderer;
class SkinnedMeshRenderer;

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
/// A model's figure gives it a pose instead of bone objects: then bone i is the pose's node
/// `joints[i]`, in the space of the object `poseSpace`.
class SkinnedMeshRenderer final : public MeshRenderer {
 public:
  /// The bones as scene objects (when no pose is given).
  std::vector<Ref<Transform>> bones;
  /// The pose the bones are read from, its nodes that are the bones, and the object whose
  /// space the pose is in (the figure's).
  std::shared_ptr<const Pose> pose;
  std::vector<int> joints;
  Ref<Transform> poseSpace;
  /// Bone i's place in the world: bone from bound pose, as the skinning takes it.
  Mat4 BoneMatrix(size_t i) const;
  /// How many bones the renderer bends its mesh with.
  size_t boneCount() const;
  std::vector<Mat4> bindposes;
  std::shared_ptr<const Mesh> lodMesh;
  /// From the camera, in world units, beyond which `lodMesh` is drawn.
  float lodDistance = 12;

  SkinnedMeshRenderer() { skin_ = this; }
  static void Describe(TypeBuilder<SkinnedMeshRenderer>& b);
};

}  // namespace nf
