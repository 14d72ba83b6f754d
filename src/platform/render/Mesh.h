#pragma once
// A mesh built from arrays: what mesh colliders collide with and (with the renderer) what is
// drawn. Shared between renderers and colliders through a shared pointer.

#include "platform/math/Math.h"

#include <cstdint>
#include <vector>

namespace nf {

class Mesh {
 public:
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  /// Three indices a triangle.
  std::vector<uint32_t> triangles;

  /// Raised by every change made through Changed(), so users can rebuild what they derived.
  uint32_t version() const { return version_; }
  void Changed() { ++version_; }
  /// False when an index points past the vertices or the count is not a multiple of three.
  bool Valid() const;

 private:
  uint32_t version_ = 0;
};

}  // namespace nf
