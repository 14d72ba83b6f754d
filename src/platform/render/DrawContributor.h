#pragma once
// What adds its own triangles to each frame besides the mesh renderers (the user interface).

namespace nf {

struct DrawList;

/// Adds to each frame what is not a mesh renderer (the user interface).
class DrawContributor {
 public:
  virtual ~DrawContributor() = default;
  virtual void AddToFrame(DrawList& frame) = 0;
};

}  // namespace nf

namespace nf {

class Renderer;

/// Adds instances to the frame's 3D batches while the renderer gathers them (particles):
/// through Renderer::AddInstance, into the batches the mesh renderers fill.
class SceneContributor {
 public:
  virtual ~SceneContributor() = default;
  virtual void AddInstances(Renderer& renderer) = 0;
};

}  // namespace nf
