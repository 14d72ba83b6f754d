#pragma once
// Shows a model: when its object wakes, it builds the model's node tree as child objects, named
// as the nodes are, each drawing its mesh with a MeshRenderer (so batching, tinting and the
// headless renderer treat them like any other renderer).

#include "platform/model/Model.h"
#include "platform/scene/Component.h"

#include <memory>

namespace nf {

class ModelRenderer : public Behaviour {
 public:
  /// The model shown, by resource path ("Models/Survivor").
  std::shared_ptr<const Model> model;

  void Awake() override;
  static void Describe(TypeBuilder<ModelRenderer>& b);

 private:
  // Builds the node at `index` and everything below it under `parent`.
  void Build(int index, Transform& parent);
};

}  // namespace nf
