#include "platform/render/MeshRenderer.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Transform.h"

#include <algorithm>
#include <memory>

namespace nf {

namespace {

// Read-only: a renderer that wants to change it gets a copy of its own.
const std::shared_ptr<const Material>& DefaultMaterial() {
  static const std::shared_ptr<const Material> material = [] {
    auto m = std::make_shared<Material>();
    m->name = "Default";
    return m;
  }();
  return material;
}

}  // namespace

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
  return drawnMesh();
}

const std::shared_ptr<const Mesh>& MeshRenderer::drawnMesh() const {
  return mesh_ ? mesh_ : Mesh::Primitive(primitive);
}

std::shared_ptr<const Material> MeshRenderer::sharedMaterial() const {
  if (shared_) return shared_;
  return DefaultMaterial();
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() {
  if (!shared_) shared_ = std::make_shared<Material>(*DefaultMaterial());
  return shared_;
}

const Material& MeshRenderer::drawnMaterial() const {
  return own_ ? *own_ : shared_ ? *shared_ : *DefaultMaterial();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  shared_ = std::move(material);
  own_.reset();
}

Material& MeshRenderer::material() {
  if (!own_) {
    own_ = std::make_shared<Material>(drawnMaterial());
    own_->name += " (Instance)";
    own_->ForgetPath();
  }
  return *own_;
}

void MeshRenderer::OnEnable() {
  // It takes part in drawing while active and enabled.
  if ((renderer_ = app().system<Renderer>())) renderer_->Add(*this);
}
void MeshRenderer::OnDisable() {
  if (renderer_) renderer_->Remove(*this);
}
MeshRenderer::~MeshRenderer() {
  if (renderer_) renderer_->Remove(*this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& b) {
  NF_FIELD_AS(b, "mesh", primitive);
  // Data and template copies hold the shared material's path; the console reads the material
  // drawn with (the renderer's own copy once it has one), so `material._FogRadius` reads a float.
  NF_FIELD_AS(b, "material", shared_).get = [](const void* self) {
    const auto& r = *static_cast<const MeshRenderer*>(static_cast<const Component*>(self));
    const Material& m = r.own_ ? *r.own_ : *r.sharedMaterial();
    Json view = {{"name", m.name},
                 {"path", m.path().empty() ? Json() : Json(m.path())},
                 {"shader", CodecOf<ShaderKind>().Save(&m.shader)},
                 {"color", CodecOf<Color>().Save(&m.color)}};
    for (const auto& [name, value] : m.floats())
      view[name] = FloatJson(value);
    return view;
  };
  NF_FIELD(b, color);
  NF_FIELD(b, castShadows);
  NF_INTERNAL(b, mesh_);
  NF_INTERNAL(b, own_);
  NF_INTERNAL(b, renderer_);
  NF_INTERNAL(b, index_);
  NF_INTERNAL(b, skin_);
}

size_t SkinnedMeshRenderer::boneCount() const {
  return std::min(pose ? joints.size() : bones.size(), bindposes.size());
}

Mat4 SkinnedMeshRenderer::BoneMatrix(size_t i) const {
  // A bone that went away (or a pose node out of range) holds the mesh where the renderer is.
  if (pose) {
    const Transform* space = poseSpace.get();
    const int joint = joints[i];
    if (!space || joint < 0 || joint >= pose->size()) return transform().localToWorldMatrix();
    return space->localToWorldMatrix() * pose->FigureMatrix(joint) * bindposes[i];
  }
  const Transform* bone = bones[i].get();
  return bone ? bone->localToWorldMatrix() * bindposes[i] : transform().localToWorldMatrix();
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& b) {
  b.Inherit<MeshRenderer>();
  NF_INTERNAL(b, bones);
  NF_INTERNAL(b, bindposes);
  NF_INTERNAL(b, pose);
  NF_INTERNAL(b, joints);
  NF_INTERNAL(b, poseSpace);
  NF_INTERNAL(b, lodMesh);
  NF_FIELD(b, lodDistance);
}

}  // namespace nf
