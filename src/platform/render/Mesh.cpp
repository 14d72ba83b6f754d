#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace nf {

namespace {

std::atomic<uint64_t> nextMeshId{1};

// Builders add faces counter-clockwise seen from outside, each face with its own vertices so
// that the low-poly look keeps hard edges where the shape has them.
struct Builder {
  Mesh& mesh;

  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& t) {
    mesh.vertices.push_back(p);
    mesh.normals.push_back(n);
    mesh.uv.push_back(t);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
  }
  // A flat quad from its centre, two half-edge vectors and its normal.
  void Quad(const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& n) {
    const uint32_t a = Vertex(centre - u - v, n, {0, 0});
    const uint32_t b = Vertex(centre + u - v, n, {1, 0});
    const uint32_t c = Vertex(centre + u + v, n, {1, 1});
    const uint32_t d = Vertex(centre - u + v, n, {0, 1});
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A band of smooth quads around the y axis between two heights and radii.
  void Ring(int sides, float y0, float r0, float y1, float r1, float n0y, float n1y, float v0,
            float v1) {
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= sides; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
      const float s = std::sin(a), c = std::cos(a);
      const float u = static_cast<float>(i) / static_cast<float>(sides);
      const float k0 = std::sqrt(std::max(0.0f, 1 - n0y * n0y));
      const float k1 = std::sqrt(std::max(0.0f, 1 - n1y * n1y));
      Vertex({s * r0, y0, c * r0}, {s * k0, n0y, c * k0}, {u, v0});
      Vertex({s * r1, y1, c * r1}, {s * k1, n1y, c * k1}, {u, v1});
    }
    for (int i = 0; i < sides; ++i) {
      const uint32_t a = first + 2 * i, b = a + 1, c = a + 2, d = a + 3;
      // At a pole one edge of the quad shrinks to a point: leave out the empty triangle.
      if (r0 > 1e-6f) Triangle(a, d, c);
      if (r1 > 1e-6f) Triangle(a, b, d);
    }
  }
  // A flat disc facing up (+1) or down (-1).
  void Disc(int sides, float y, float r, float facing) {
    const uint32_t centre = Vertex({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= sides; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
      Vertex({std::sin(a) * r, y, std::cos(a) * r}, {0, facing, 0},
             {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int i = 0; i < sides; ++i) {
      if (facing > 0)
        Triangle(centre, first + i + 1, first + i);
      else
        Triangle(centre, first + i, first + i + 1);
    }
  }
  // Latitude bands of a sphere of radius r from polar angle t0 to t1, its centre at height y.
  void SphereBands(int sides, int bands, float r, float y, float t0, float t1) {
    for (int j = 0; j < bands; ++j) {
      const float a0 = t0 + (t1 - t0) * static_cast<float>(j) / static_cast<float>(bands);
      const float a1 = t0 + (t1 - t0) * static_cast<float>(j + 1) / static_cast<float>(bands);
      // From the lower latitude to the upper one.
      Ring(sides, y - r * std::cos(a0), r * std::sin(a0), y - r * std::cos(a1), r * std::sin(a1),
           -std::cos(a0), -std::cos(a1), a0 / kPi, a1 / kPi);
    }
  }
};

}  // namespace

Mesh::Mesh() : id_(nextMeshId++) {}

bool Mesh::Valid() const {
  if (triangles.size() % 3 != 0) return false;
  if (!normals.empty() && normals.size() != vertices.size()) return false;
  if (!uv.empty() && uv.size() != vertices.size()) return false;
  if (boneIndices.size() != boneWeights.size()) return false;
  if (!boneIndices.empty() && boneIndices.size() != vertices.size()) return false;
  for (uint32_t i : triangles)
    if (i >= vertices.size()) return false;
  return true;
}

const Mesh::Bounds& Mesh::bounds() const {
  if (hasBounds_ && boundsVersion_ == version_) return bounds_;
  Vec3 lo(0), hi(0);
  if (!vertices.empty()) lo = hi = vertices.front();
  for (const Vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.centre = (lo + hi) * 0.5f;
  bounds_.radius = 0;
  for (const Vec3& v : vertices)
    bounds_.radius = std::max(bounds_.radius, glm::distance(v, bounds_.centre));
  boundsVersion_ = version_;
  hasBounds_ = true;
  return bounds_;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3(0, 0, 0));
  const float side = winding == Winding::CounterClockwise ? 1.0f : -1.0f;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The engine's world is left-handed on screen, so counter-clockwise seen from the front
    // gives this cross product pointing toward the viewer.
    const Vec3 n = glm::cross(vertices[c] - vertices[a], vertices[b] - vertices[a]) * side;
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    n = len > 0 ? n / len : Vec3(0, 1, 0);
  }
  Changed();
}

Mesh Mesh::Make(PrimitiveType type) {
  Mesh m;
  Builder b{m};
  switch (type) {
    case PrimitiveType::Cube:
      b.Quad({0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 1});
      b.Quad({0, 0, -0.5f}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
      b.Quad({0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0}, {1, 0, 0});
      b.Quad({-0.5f, 0, 0}, {0, 0, -0.5f}, {0, 0.5f, 0}, {-1, 0, 0});
      b.Quad({0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
      b.Quad({0, -0.5f, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f}, {0, -1, 0});
      break;
    // Twelve sides (a corner on every axis): round enough from the game's camera height, and light
    // on phones.
    case PrimitiveType::Sphere:
      b.SphereBands(12, 6, 0.5f, 0, 0, kPi);
      break;
    case PrimitiveType::Cylinder:
      // Two units tall, as is customary for this primitive, and one across.
      b.Ring(12, -1, 0.5f, 1, 0.5f, 0, 0, 0, 1);
      b.Disc(12, 1, 0.5f, 1);
      b.Disc(12, -1, 0.5f, -1);
      break;
    case PrimitiveType::Capsule:
      // Two units tall with hemispheres of radius 0.5, matching the capsule collider's default.
      b.SphereBands(12, 3, 0.5f, -0.5f, 0, kPi / 2);
      b.Ring(12, -0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0.25f, 0.75f);
      b.SphereBands(12, 3, 0.5f, 0.5f, kPi / 2, kPi);
      break;
    case PrimitiveType::Plane: {
      // Ten units square in the xz plane, facing up, in a 10 x 10 grid.
      constexpr int n = 10;
      for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
          b.Vertex({5.0f - x, 0, 5.0f - z}, {0, 1, 0}, {x / float(n), z / float(n)});
      for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
          const uint32_t a = z * (n + 1) + x, c = a + n + 1;
          b.Triangle(a, a + 1, c + 1);
          b.Triangle(a, c + 1, c);
        }
      }
      break;
    }
    case PrimitiveType::Quad:
      // One unit square in the xy plane, facing -z (toward a camera that looks along +z).
      b.Quad({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
      break;
  }
  return m;
}

const std::shared_ptr<const Mesh>& Mesh::Primitive(PrimitiveType type) {
  static const auto meshes = [] {
    std::vector<std::shared_ptr<const Mesh>> out;
    for (const EnumEntry& e : EnumNames(PrimitiveType{}))
      out.push_back(std::make_shared<const Mesh>(Make(static_cast<PrimitiveType>(e.value))));
    return out;
  }();
  // A value that names no shape (forced in by a cast) draws nothing rather than reading past
  // the table.
  static const auto none = std::make_shared<const Mesh>();
  const auto i = static_cast<size_t>(type);
  return i < meshes.size() ? meshes[i] : none;
}

std::optional<PrimitiveType> Mesh::PrimitiveNamed(std::string_view name) {
  for (const EnumEntry& e : EnumNames(PrimitiveType{}))
    if (name == e.name) return static_cast<PrimitiveType>(e.value);
  return std::nullopt;
}

const char* Mesh::PrimitiveName(PrimitiveType type) {
  for (const EnumEntry& e : EnumNames(PrimitiveType{}))
    if (e.value == static_cast<int>(type)) return e.name;
  return "(no shape)";
}

}  // namespace nf
