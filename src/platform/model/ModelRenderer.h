#pragma once
// Shows a model: when its object wakes, it builds the model's node tree as child objects, named
// as the nodes are, each drawing its mesh with a MeshRenderer (so batching, tinting and the
// headless renderer treat them like any other renderer). A node named like another with "_LOD1"
// after it is not drawn itself: its meshes become the other's light meshes for distance.
//
// A figure (a model whose meshes all bend with a skin) is built lighter: its nodes are a Pose,
// one array, and only its meshes become objects, right under this one, each drawing with a
// SkinnedMeshRenderer that reads its bones from the pose; an Animator on the same object plays
// the model's clips into the pose. BoneMatrix reads a bone's place in the world from it, for
// what must follow a bone.

#include "platform/model/Model.h"
#include "platform/render/Pose.h"
#include "platform/scene/Component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nf {

class Material;
class MeshRenderer;
class Texture;
class Transform;
class TypeRegistry;

class ModelRenderer : public Behaviour {
 public:
  /// The suffix of a node whose meshes are the light version of another node's.
  static constexpr std::string_view kLightSuffix = "_LOD1";

  /// The model shown, by resource path ("Models/Survivor").
  std::shared_ptr<const Model> model;
  /// Draws the model's textured materials with this picture instead (a second palette that
  /// recolours a character), or null for the model's own.
  std::shared_ptr<const Texture> texture;
  /// Whether the built parts cast shadows in the sun (small ground scatter need not).
  bool castShadows = true;
  /// How strongly the outlines of the model's lit parts glow in the renderer's cool rim light
  /// (Material::kRimLight), 0 for not at all: figures that must read against the night.
  float rimLight = 0;
  /// Builds only the node of this name, without the nodes under it, at the object's own origin
  /// (so that a part which moves or goes on its own can sit on an object of its own); empty
  /// for the whole model.
  std::string part;

  void Awake() override;
  static void Describe(TypeBuilder<ModelRenderer>& b);

  /// The figure's pose, or null for a model built as objects.
  const std::shared_ptr<Pose>& pose() const { return pose_; }
  /// The pose node at that path ("Survivor/Root/Hips/Spine/Chest/Rifle"), or -1.
  int FindBone(std::string_view path) const { return pose_ ? pose_->Find(path) : -1; }
  /// A pose node's place in the world (its object's place times the node's in the figure).
  Mat4 BoneMatrix(int node) const;
  /// Whether the model is shown as a figure (a pose and its meshes).
  bool IsFigure() const;

 private:
  // Makes the pose, builds the meshes' objects (unless a copy brought them) and gives the
  // skinned renderers the pose (an animator on this object finds it here when it starts).
  void BuildFigure();
  // The mesh object of `node` under this one, built when missing.
  Transform& FigureMesh(int node, const std::vector<int>& poseIndex);
  // The renderers on a node's object: its own, then its parts' children in order.
  std::vector<MeshRenderer*> RenderersOn(Transform& t, const std::string& name) const;
  // The node that `node` is the light version of, by name, or -1.
  int Lightened(int node) const;
  // Builds the node at `index` and everything below it under `parent`; `built` maps node
  // indices to their objects.
  void Build(int index, Transform& parent, std::vector<Transform*>& built);
  // The node's own object under `parent`, with its meshes, without the nodes below it.
  Transform& BuildNode(const ModelNode& node, Transform& parent);
  // Builds the one node named `part`, or says in the log that the model has none of that name.
  void BuildPart();
  // The material a part draws with: the model's own, or a copy of it (one a node, in `copies`)
  // with this renderer's picture or rim light.
  std::shared_ptr<Material> Drawn(
      const std::shared_ptr<Material>& material,
      std::map<const Material*, std::shared_ptr<Material>>& copies) const;
  // Gives each skinned renderer its bones, and each light node's meshes to the node it lightens.
  void Connect(const std::vector<Transform*>& built);

  std::shared_ptr<Pose> pose_;
};

/// Registers the model types (the model renderer) with the type registry.
void RegisterModelTypes(TypeRegistry& types);

}  // namespace nf
