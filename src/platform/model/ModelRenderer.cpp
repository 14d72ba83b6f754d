#include "platform/model/ModelRenderer.h"

#include "platform/reflect/Reflect.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>

namespace nf {

void ModelRenderer::Awake() {
  if (!model || model->roots.empty()) return;
  // A copy of an object that already shows its model brings the built parts along.
  const std::string& first = model->nodes[static_cast<size_t>(model->roots.front())].name;
  for (int i = 0; i < transform().childCount(); ++i)
    if (transform().GetChild(i)->gameObject().name() == first) return;
  for (int root : model->roots)
    Build(root, transform());
}

void ModelRenderer::Build(int index, Transform& parent) {
  const ModelNode& node = model->nodes[static_cast<size_t>(index)];
  GameObject& object = scene().CreateGameObject(node.name, &parent);
  Transform& t = object.transform();
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  if (node.mesh >= 0) {
    const auto& primitives = model->meshes[static_cast<size_t>(node.mesh)].primitives;
    for (size_t i = 0; i < primitives.size(); ++i) {
      // The first part draws on the node's own object, the others on children of it.
      GameObject& holder =
          i == 0 ? object : scene().CreateGameObject(node.name + "." + std::to_string(i), &t);
      auto& renderer = holder.AddComponent<MeshRenderer>();
      renderer.SetMesh(primitives[i].mesh);
      if (primitives[i].material >= 0)
        renderer.SetSharedMaterial(model->materials[static_cast<size_t>(primitives[i].material)]);
    }
  }
  for (int child : node.children)
    Build(child, t);
}

void ModelRenderer::Describe(TypeBuilder<ModelRenderer>& b) {
  NF_FIELD(b, model);
}

}  // namespace nf
