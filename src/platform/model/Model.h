#pragma once
// A model read from a glTF 2.0 binary file (.glb): its tree of nodes, its meshes (one engine
// Mesh per glTF primitive) and its materials. Loaded once by the resource store
// ("Models/Survivor" -> Resources/Models/Survivor.glb) and shared by every ModelRenderer.
//
// glTF is right-handed and the engine's world is left-handed: everything is mirrored across x
// on the way in (positions, normals, rotations), which turns the file's counter-clockwise front
// faces into clockwise ones; the triangles keep the file's order and say so in Mesh::winding.

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tinygltf {
class Model;
}

namespace nf {

class AnimationClip;
class Codec;
class Material;
class Resources;

/// One part of a glTF mesh: an engine mesh drawn with one of the model's materials.
struct ModelPrimitive {
  std::shared_ptr<const Mesh> mesh;
  /// Index into Model::materials, or -1 for the engine's default material.
  int material = -1;
};

/// The bones a skinned mesh follows: nodes of the model, each with the matrix that takes the
/// mesh from where it was bound into the bone's own space. A skinned vertex's bone indices
/// (Mesh::boneIndices) count into `joints`.
struct ModelSkin {
  std::string name;
  std::vector<int> joints;  // indices into Model::nodes
  std::vector<Mat4> inverseBind;
};

/// A glTF mesh: the primitives drawn together at a node.
struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

/// A node of the model's tree, posed relative to its parent.
struct ModelNode {
  std::string name;
  Vec3 position{0, 0, 0};
  Quat rotation = IdentityQuat();
  Vec3 scale{1, 1, 1};
  /// Index into Model::meshes, or -1 for a node that only holds others.
  int mesh = -1;
  /// Index into Model::skins, or -1: the node's mesh follows those bones.
  int skin = -1;
  /// Indices into Model::nodes.
  std::vector<int> children;
};

class Model {
 public:
  /// Every node of the file, in the file's order.
  std::vector<ModelNode> nodes;
  /// The nodes at the top of the shown tree (the file's default scene), in order.
  std::vector<int> roots;
  std::vector<ModelMesh> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<ModelSkin> skins;
  /// The file's animations as clips, named as in the file, known by the model's path, '#' and
  /// their name ("Models/Zombie#Walk"); their tracks reach the parts a ModelRenderer on the
  /// animated object builds ("Zombie/Root/Hips"). Channels that no animation moves off its node's
  /// rest are left out.
  std::vector<std::shared_ptr<AnimationClip>> animations;

  /// The resource path it was loaded from.
  const std::string& path() const { return path_; }
  /// The animation named `name`, or null.
  std::shared_ptr<const AnimationClip> FindAnimation(std::string_view name) const;

  /// Reads a .glb file known by the resource path `path`, its pictures at most `maxPictureSide`
  /// texels a side; throws DataError naming the file and what is wrong with it.
  static std::shared_ptr<Model> LoadGlb(const std::filesystem::path& file, const std::string& path,
                                        int maxPictureSide);
  /// Reads the bytes of a .glb file; `file` names it in messages. Throws DataError.
  static std::shared_ptr<Model> ReadGlb(std::string_view bytes, const std::string& file,
                                        const std::string& path, int maxPictureSide);
  /// In data: the resource path of a model ("Models/Survivor"), or null.
  static const Codec& SharedCodec();

 private:
  // The engine's model of a parsed file, checked throughout.
  static std::shared_ptr<Model> Read(const tinygltf::Model& g, const std::string& file,
                                     const std::string& path);
  void CheckSkinnedMeshes(const std::string& file) const;

  std::string path_;
};

}  // namespace nf
