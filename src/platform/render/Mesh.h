#pragma once
// A mesh built from arrays: what mesh colliders collide with and what renderers draw. Shared
// between renderers and colliders through a shared pointer.

#include "platform/math/Math.h"
#include "platform/reflect/EnumList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace nf {

/// Which way round a front face's corners run, seen from the side it faces.
enum class Winding {
  CounterClockwise,  // the engine's own meshes
  Clockwise,         // meshes written for a clockwise-front convention (the map's grid)
};

/// The built-in shapes; each is one unit across, centred on its origin (the plane lies flat).
#define NF_PRIMITIVE_TYPES(X) \
  X(Cube, 0) X(Sphere, 1) X(Cylinder, 2) X(Capsule, 3) X(Plane, 4) X(Quad, 5)
NF_NAMED_ENUM(PrimitiveType, NF_PRIMITIVE_TYPES)

class Mesh {
 public:
  Mesh();

  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  /// Three indices a triangle.
  std::vector<uint32_t> triangles;
  /// How `triangles` lists the corners of front faces; the renderer draws both conventions.
  Winding winding = Winding::CounterClockwise;
  /// For a skinned mesh, one per vertex: the four bones it follows (indices into its
  /// renderer's bones) and how much each weighs (summing to 1). Empty for a rigid mesh.
  std::vector<std::array<uint16_t, 4>> boneIndices;
  std::vector<Vec4> boneWeights;
  bool skinned() const { return !boneIndices.empty(); }

  /// Raised by every change made through Changed(), so users can rebuild what they derived.
  uint32_t version() const { return version_; }
  void Changed() { ++version_; }
  /// Unique among all meshes made by this program, for caches keyed by mesh.
  uint64_t id() const { return id_; }
  /// False when an index points past the vertices, the count is not a multiple of three, or
  /// normals, texture coordinates or bone weights are given but not one per vertex.
  bool Valid() const;
  /// Face normals averaged at each vertex, facing the front side.
  void RecalculateNormals();

  /// A sphere around every vertex, in the mesh's own space.
  struct Bounds {
    Vec3 centre{0, 0, 0};
    float radius = 0;
  };
  /// Worked out on first use after a change (Changed()), then kept.
  const Bounds& bounds() const;

  /// A new mesh of one of the built-in shapes (empty for a value that names none).
  static Mesh Make(PrimitiveType type);
  /// The shared, never-changed mesh of a built-in shape; an empty one for a value that names
  /// none.
  static const std::shared_ptr<const Mesh>& Primitive(PrimitiveType type);
  /// The shape of that name ("Cube", "Sphere", ...), or none.
  static std::optional<PrimitiveType> PrimitiveNamed(std::string_view name);
  static const char* PrimitiveName(PrimitiveType type);

 private:
  uint32_t version_ = 0;
  uint64_t id_;
  mutable Bounds bounds_;
  mutable uint32_t boundsVersion_ = 0;
  mutable bool hasBounds_ = false;
};

}  // namespace nf
