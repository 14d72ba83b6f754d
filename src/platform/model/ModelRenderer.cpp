/*
 * Turns a loaded model into scene objects under the component's own object when it awakes. A model
 * whose meshes are all skinned becomes a figure: its nodes go into one shared Pose, and its mesh
 * objects sit directly under this one. Other models are built as a tree of objects, one per node,
 * and a second pass then links bones and light meshes, since both may refer to nodes built later.
 * Naming a part builds that node alone, unless the model is a figure and no part is named. Both
 * kinds of build place nodes through BuildNode, which picks the renderer type and material.
 */
#include "platform/model/ModelRenderer.h"

#include "platform/model/BuiltWhenShown.h"

#include "platform/reflect/Reflect.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <map>
#include <string>

namespace nf {

void ModelRenderer::Awake() {
  // NaN compares false with everything, so the sign test alone would let it through.
  if (!std::isfinite(rimLight) || rimLight < 0) {
    log().Error("ModelRenderer on \"" + gameObject().name() +
                "\": rimLight must be a number of 0 or more, not " + std::to_string(rimLight) +
                "; the model is drawn without a rim light");
    rimLight = 0;
  }
  // The roots check also guards the front() call below.
  if (!model || model->roots.empty()) return;
  // Figures go before the search for existing children because a copy still needs a pose and its
  // renderers wired to it; FigureMesh does its own search, mesh by mesh.
  if (part.empty() && IsFigure()) {
    BuildFigure();
    return;
  }
  // A copy of an object that already shows its model brings the built parts along.
  const std::string& first =
      part.empty() ? model->nodes[static_cast<size_t>(model->roots.front())].name : part;
  for (int i = 0; i < transform().childCount(); ++i)
    if (transform().GetChild(i)->gameObject().name() == first) return;
  if (!part.empty()) {
    BuildPart();
    return;
  }
  // Indexed like model->nodes; a node that no root reaches keeps null, which Connect skips.
  std::vector<Transform*> built(model->nodes.size(), nullptr);
  for (int root : model->roots)
    Build(root, transform(), built);
  // Runs after the last root, because a joint may lie anywhere in the tree, even under a later
  // root.
  Connect(built);
}

// Goes depth first, so the parent's Transform exists before its children need it. Relies on the
// node links forming a tree: a cycle would never end.
void ModelRenderer::Build(int index, Transform& parent, std::vector<Transform*>& built) {
  const ModelNode& node = model->nodes[static_cast<size_t>(index)];
  Transform& t = BuildNode(node, parent);
  built[static_cast<size_t>(index)] = &t;
  for (int child : node.children)
    Build(child, t, built);
}

// Makes the object for one node and ignores its children, so callers may pass an altered copy of a
// node. The material map lasts for one call: two nodes using the same material get separate
// copies.
Transform& ModelRenderer::BuildNode(const ModelNode& node, Transform& parent) {
  GameObject& object = scene().CreateGameObject(node.name, &parent);
  Transform& t = object.transform();
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  if (node.mesh >= 0) {
    // Materials copied once, so that the parts sharing one still share its copy.
    std::map<const Material*, std::shared_ptr<Material>> recoloured;
    const auto& primitives = model->meshes[static_cast<size_t>(node.mesh)].primitives;
    for (size_t i = 0; i < primitives.size(); ++i) {
      // The first part draws on the node's own object, the others on children of it.
      GameObject& holder =
          i == 0 ? object : scene().CreateGameObject(node.name + "." + std::to_string(i), &t);
      // Both must hold: the node names a skin and this primitive carries bone data. One mesh can
      // therefore mix the two renderer types.
      MeshRenderer& renderer = node.skin >= 0 && primitives[i].mesh->skinned()
                                   ? holder.AddComponent<SkinnedMeshRenderer>()
                                   : holder.AddComponent<MeshRenderer>();
      renderer.SetMesh(primitives[i].mesh);
      renderer.castShadows = castShadows;
      if (primitives[i].material < 0) continue;
      renderer.SetSharedMaterial(
          Drawn(model->materials[static_cast<size_t>(primitives[i].material)], recoloured));
    }
  }
  return t;
}

// True when every node with a mesh has a skin and all its primitives are skinned. A single rigid
// mesh sends the whole model down the tree path instead.
bool ModelRenderer::IsFigure() const {
  if (!model || model->skins.empty()) return false;
  for (const ModelNode& node : model->nodes) {
    if (node.mesh < 0) continue;
    if (node.skin < 0) return false;
    for (const auto& primitive : model->meshes[static_cast<size_t>(node.mesh)].primitives)
      if (!primitive.mesh->skinned()) return false;
  }
  return true;
}

// Gives the index of the node this one is a light version of, or -1. A node named "Body" plus
// kLightSuffix yields the first node named "Body"; a name that is just the suffix yields -1, as
// does one with no matching full node, which is then shown as an ordinary mesh.
int ModelRenderer::Lightened(int node) const {
  const std::string_view name = model->nodes[static_cast<size_t>(node)].name;
  if (name.size() <= kLightSuffix.size() ||
      name.substr(name.size() - kLightSuffix.size()) != kLightSuffix)
    return -1;
  const std::string_view full = name.substr(0, name.size() - kLightSuffix.size());
  for (size_t i = 0; i < model->nodes.size(); ++i)
    if (model->nodes[i].name == full) return static_cast<int>(i);
  return -1;
}

void ModelRenderer::BuildFigure() {
  // The nodes in the order of a walk from the roots, so that parents come first.
  pose_ = std::make_shared<Pose>();
  // Maps a node's index to its place in the pose; the two differ. With root 0, children 1 and 2,
  // and 3 under 1, the walk goes 0, 1, 3, 2, so node 3 gets pose index 2 and node 2 gets 3.
  std::vector<int> poseIndex(model->nodes.size(), -1);
  std::vector<std::pair<int, int>> pending;  // node, parent's pose index
  for (auto it = model->roots.rbegin(); it != model->roots.rend(); ++it)
    pending.emplace_back(*it, -1);
  while (!pending.empty()) {
    const auto [index, parent] = pending.back();
    pending.pop_back();
    const ModelNode& node = model->nodes[static_cast<size_t>(index)];
    const std::string path = parent < 0 ? node.name : pose_->node(parent).path + "/" + node.name;
    poseIndex[static_cast<size_t>(index)] =
        pose_->Add({path, parent, node.position, node.rotation, node.scale});
    // Pushed last to first, so the stack hands the children back in the file's order.
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c)
      pending.emplace_back(*c, poseIndex[static_cast<size_t>(index)]);
  }
  std::vector<Transform*> meshes(model->nodes.size(), nullptr);
  for (size_t i = 0; i < model->nodes.size(); ++i)
    if (model->nodes[i].mesh >= 0 && Lightened(static_cast<int>(i)) < 0)
      meshes[i] = &FigureMesh(static_cast<int>(i), poseIndex);
  // A second pass, since a light version may come before its full mesh in the file.
  for (size_t i = 0; i < model->nodes.size(); ++i) {
    const ModelNode& node = model->nodes[i];
    const int full = node.mesh >= 0 ? Lightened(static_cast<int>(i)) : -1;
    const size_t shown = full >= 0 ? static_cast<size_t>(full) : i;
    // Also skips nodes without a mesh, whose skin may be -1 and must not index the skins below.
    if (!meshes[shown]) continue;
    const ModelSkin& skin = model->skins[static_cast<size_t>(node.skin)];
    const auto& primitives = model->meshes[static_cast<size_t>(node.mesh)].primitives;
    std::vector<MeshRenderer*> renderers = RenderersOn(*meshes[shown], model->nodes[shown].name);
    for (size_t p = 0; p < renderers.size() && p < primitives.size(); ++p) {
      auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderers[p]);
      if (!skinned) continue;
      if (full >= 0) {  // the light version of a mesh built above
        skinned->lodMesh = primitives[p].mesh;
        continue;
      }
      skinned->pose = pose_;
      skinned->poseSpace = Ref<Transform>(&transform());
      // FigureMesh may have returned an object that already existed, so the lists are emptied
      // before being filled.
      skinned->bones.clear();
      skinned->joints.clear();
      // Skin joints are node indices and are translated to pose indices here. Their order must
      // stay that of inverseBind, as vertices count into both.
      for (int joint : skin.joints)
        skinned->joints.push_back(poseIndex[static_cast<size_t>(joint)]);
      skinned->bindposes = skin.inverseBind;
    }
  }
}

Transform& ModelRenderer::FigureMesh(int node, const std::vector<int>& poseIndex) {
  const ModelNode& source = model->nodes[static_cast<size_t>(node)];
  // A copy of an object that already shows its figure brings the meshes' objects along.
  for (int i = 0; i < transform().childCount(); ++i) {
    Transform* child = transform().GetChild(i);
    if (child->gameObject().name() == source.name) return *child;
  }
  // Right under this object, where the node stands in the figure at rest.
  const Mat4 m = pose_->FigureMatrix(poseIndex[static_cast<size_t>(node)]);
  ModelNode placed = source;
  // The first three columns are the scaled axes: their lengths give the scale, and dividing by
  // them leaves the rotation. A column (0, 2, 0) gives scale 2 and axis (0, 1, 0). The fourth
  // column is the position.
  placed.scale = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
  placed.position = Vec3(m[3]);
  placed.rotation = glm::normalize(glm::quat_cast(glm::mat3(
      Vec3(m[0]) / placed.scale.x, Vec3(m[1]) / placed.scale.y, Vec3(m[2]) / placed.scale.z)));
  return BuildNode(placed, transform());
}

// Returns the renderers in primitive order, so that index p matches primitive p: the object's own
// is 0, then the children BuildNode named "Body.1", "Body.2" and so on.
std::vector<MeshRenderer*> ModelRenderer::RenderersOn(Transform& t, const std::string& name) const {
  std::vector<MeshRenderer*> found;
  if (auto* r = t.gameObject().GetComponent<MeshRenderer>()) found.push_back(r);
  const std::string prefix = name + ".";
  for (int c = 0; c < t.childCount(); ++c) {
    GameObject& child = t.GetChild(c)->gameObject();
    if (child.name().rfind(prefix, 0) == 0)
      if (auto* r = child.GetComponent<MeshRenderer>()) found.push_back(r);
  }
  return found;
}

// Here `node` is a pose index, not an index into the model's nodes. Without a pose, or out of
// range, the result is this object's own matrix.
Mat4 ModelRenderer::BoneMatrix(int node) const {
  if (!pose_ || node < 0 || node >= pose_->size()) return transform().localToWorldMatrix();
  return transform().localToWorldMatrix() * pose_->FigureMatrix(node);
}

// Returns the model's material itself when nothing changes, otherwise a copy, because the original
// is shared by everything showing the model. The texture replaces an existing one only: a material
// without a main texture keeps its plain look.
std::shared_ptr<Material> ModelRenderer::Drawn(
    const std::shared_ptr<Material>& material,
    std::map<const Material*, std::shared_ptr<Material>>& copies) const {
  const bool recolour = texture && material->mainTexture;
  const bool rim = rimLight > 0 && material->shader == ShaderKind::Lit;
  if (!recolour && !rim) return material;
  std::shared_ptr<Material>& copy = copies[material.get()];
  if (!copy) {
    copy = std::make_shared<Material>(*material);
    if (recolour) copy->mainTexture = texture;
    if (rim) copy->SetFloat(Material::kRimLight, rimLight);
    copy->ForgetPath();
  }
  return copy;
}

// Builds the first node named `part`, keeping its name, by which Awake recognises the child on a
// copied object.
void ModelRenderer::BuildPart() {
  for (size_t i = 0; i < model->nodes.size(); ++i) {
    const ModelNode& node = model->nodes[i];
    if (node.name != part) continue;
    // The node alone: its own meshes, placed where the object is, none of the nodes below it.
    ModelNode alone = node;
    alone.position = Vec3(0);
    alone.rotation = IdentityQuat();
    alone.scale = Vec3(1);
    // Its bones are not built, so a skinned mesh draws as it was bound.
    alone.skin = -1;
    BuildNode(alone, transform());
    return;
  }
  log().Error("ModelRenderer on \"" + gameObject().name() + "\": the model has no node named \"" +
              part + "\"; nothing is drawn");
}

void ModelRenderer::Connect(const std::vector<Transform*>& built) {
  std::map<std::string_view, size_t> byName;
  // emplace keeps the first of several nodes with one name, as Lightened does.
  for (size_t i = 0; i < model->nodes.size(); ++i)
    if (built[i]) byName.emplace(model->nodes[i].name, i);
  // The renderers of a node's object: its own, then its parts' children in order.
  auto renderersOf = [&](size_t node) {
    std::vector<MeshRenderer*> found;
    Transform& t = *built[node];
    if (auto* r = t.gameObject().GetComponent<MeshRenderer>()) found.push_back(r);
    const std::string prefix = model->nodes[node].name + ".";
    for (int c = 0; c < t.childCount(); ++c) {
      GameObject& child = t.GetChild(c)->gameObject();
      if (child.name().rfind(prefix, 0) == 0)
        if (auto* r = child.GetComponent<MeshRenderer>()) found.push_back(r);
    }
    return found;
  };
  for (size_t i = 0; i < model->nodes.size(); ++i) {
    const ModelNode& node = model->nodes[i];
    if (!built[i] || node.mesh < 0) continue;
    if (node.skin >= 0) {
      const ModelSkin& skin = model->skins[static_cast<size_t>(node.skin)];
      for (MeshRenderer* r : renderersOf(i)) {
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r);
        if (!skinned) continue;
        // Bones are pushed in joint order to stay in step with bindposes.
        for (size_t j = 0; j < skin.joints.size(); ++j)
          skinned->bones.push_back(Ref<Transform>(built[static_cast<size_t>(skin.joints[j])]));
        skinned->bindposes = skin.inverseBind;
      }
    }
    const std::string_view name = node.name;
    if (name.size() <= kLightSuffix.size() ||
        name.substr(name.size() - kLightSuffix.size()) != kLightSuffix)
      continue;
    auto full = byName.find(name.substr(0, name.size() - kLightSuffix.size()));
    if (full == byName.end()) continue;
    std::vector<MeshRenderer*> light = renderersOf(i), near = renderersOf(full->second);
    for (size_t p = 0; p < light.size() && p < near.size(); ++p) {
      if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(near[p]))
        skinned->lodMesh = light[p]->mesh();
      // The light mesh is now reached through the near renderer's lodMesh, so its own renderer is
      // switched off to keep both from showing at once.
      light[p]->SetEnabled(false);
    }
  }
}

void ModelRenderer::Describe(TypeBuilder<ModelRenderer>& b) {
  NF_FIELD(b, model);
  NF_FIELD(b, texture);
  NF_FIELD(b, castShadows);
  NF_FIELD(b, rimLight);
  NF_FIELD(b, part);
  // BuildFigure makes the pose afresh on waking, so it is not a setting like the fields above.
  NF_INTERNAL(b, pose_);
}

void RegisterModelTypes(TypeRegistry& types) {
  types.Register<ModelRenderer>();
  types.Register<BuiltWhenShown>();
}

}  // namespace nf
