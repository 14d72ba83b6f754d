/*
 * Generates a flat grid of vertices and triangles and gives it to another object to draw and to
 * collide with. Start leads to CreateGridMap, which asks the static GridMesh for the mesh and
 * stops with a log line if the grid object is gone or the sizes are refused. The renderer and the
 * collider share that one mesh. BuildTextureTileMap comes last and sets a texture scale that fits
 * only the texture coordinates GridMesh writes, so the two must change together.
 */
#include "map/MapSetup.h"

#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace nf {

namespace {

// Far more than any map needs; a grid beyond it would take gigabytes before it drew anything.
constexpr int64_t kMaxVertices = int64_t{1} << 24;

}  // namespace

void MapSetup::Describe(TypeBuilder<MapSetup>& b) {
  NF_FIELD(b, mapGrid).Required();
  NF_FIELD(b, sizeX);
  NF_FIELD(b, sizeZ);
  NF_FIELD(b, tileSize);
  NF_FIELD(b, tilesPerPicture);
}

void MapSetup::Start() {
  CreateGridMap();
}

// `error` is written only when the result is null, and must point to a string, as it is used
// unchecked. A size of 0 is accepted and gives vertices without triangles.
std::shared_ptr<Mesh> MapSetup::GridMesh(int32_t sizeX, int32_t sizeZ, float tileSize,
                                         std::string* error) {
  if (sizeX < 0 || sizeZ < 0) {
    *error = "the grid's sizes must be 0 or more, not " + std::to_string(sizeX) + " by " +
             std::to_string(sizeZ);
    return nullptr;
  }
  if (!std::isfinite(tileSize)) {
    *error = "the tile size is not a finite number";
    return nullptr;
  }
  // Corners, one more than the tiles along each side: 3 by 2 tiles have 4 * 3 = 12. In 64 bits
  // neither the + 1 nor the product can overflow, even for the largest sizes.
  const int64_t w = int64_t{sizeX} + 1;
  const int64_t h = int64_t{sizeZ} + 1;
  if (w * h > kMaxVertices) {
    *error = "a grid of " + std::to_string(sizeX) + " by " + std::to_string(sizeZ) +
             " tiles is too large for one mesh";
    return nullptr;
  }
  // Both casts fit: each count is at least 1, so neither can exceed the limit their product has
  // passed.
  const auto width = static_cast<int>(w);
  const auto height = static_cast<int>(h);
  const size_t n = static_cast<size_t>(w * h);
  std::vector<Vec3> positions(n), normals(n);
  std::vector<Vec2> uv(n);
  for (int z = 0; z < height; ++z) {
    for (int x = 0; x < width; ++x) {
      // Row by row along x; the triangle indices below depend on this order.
      const size_t i = static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x);
      positions[i] = Vec3(static_cast<float>(x) * tileSize, 0, static_cast<float>(z) * tileSize);
      normals[i] = Vec3(0, 1, 0);
      // Divided by the vertex counts, not the tile counts: the texture scale makes up for it.
      uv[i] = Vec2(static_cast<float>(x) / static_cast<float>(width),
                   static_cast<float>(z) / static_cast<float>(height));
    }
  }
  std::vector<uint32_t> triangles(static_cast<size_t>(sizeX) * static_cast<size_t>(sizeZ) * 6);
  const auto row = static_cast<uint32_t>(width);
  for (int z = 0; z < sizeZ; ++z) {
    for (int x = 0; x < sizeX; ++x) {
      const size_t t =
          (static_cast<size_t>(z) * static_cast<size_t>(sizeX) + static_cast<size_t>(x)) * 6;
      // The tile's corner with the lowest x and z. With 3 by 2 tiles a row has 4 corners, so tile
      // (1, 1) has v = 5, its triangles are 5, 9, 10 and 5, 10, 6, and they are written from t =
      // 24.
      const uint32_t v = static_cast<uint32_t>(z) * row + static_cast<uint32_t>(x);
      const uint32_t corners[6] = {v, v + row, v + row + 1, v, v + row + 1, v + 1};
      std::copy(std::begin(corners), std::end(corners),
                triangles.begin() + static_cast<std::ptrdiff_t>(t));
    }
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = std::move(positions);
  mesh->triangles = std::move(triangles);
  mesh->normals = std::move(normals);
  mesh->uv = std::move(uv);
  // Both triangles of a tile run clockwise seen from above, where the normals point.
  mesh->winding = Winding::Clockwise;
  mesh->Changed();
  return mesh;
}

void MapSetup::CreateGridMap() {
  Transform* gridTransform = mapGrid.get();
  if (!gridTransform) {
    log().Error("MapSetup on \"" + gameObject().name() + "\": its grid object is gone; no grid");
    return;
  }
  GameObject& grid = gridTransform->gameObject();
  std::string error;
  const std::shared_ptr<Mesh> mesh = GridMesh(sizeX, sizeZ, tileSize, &error);
  if (!mesh) {
    log().Error("MapSetup on \"" + gameObject().name() + "\": " + error + "; no grid");
    return;
  }
  // One mesh for drawing and for the rays that place buildings.
  if (MeshRenderer* renderer = grid.GetComponent<MeshRenderer>()) {
    renderer->SetMesh(mesh);
  } else {
    log().Error("MapSetup: the grid object \"" + grid.name() +
                "\" has no MeshRenderer; the grid is not drawn");
  }
  // Looked up apart from the renderer, so that a grid lacking one of the two still gets its mesh
  // in the other.
  if (MeshCollider* collider = grid.GetComponent<MeshCollider>()) {
    collider->SetSharedMesh(mesh);
  } else {
    log().Error("MapSetup: the grid object \"" + grid.name() +
                "\" has no MeshCollider; nothing can be placed on the grid");
  }
  BuildTextureTileMap(grid);
}

void MapSetup::BuildTextureTileMap(GameObject& grid) {
  MeshRenderer* renderer = grid.GetComponent<MeshRenderer>();
  // No message here, since CreateGridMap has already logged the missing renderer.
  if (!renderer) return;
  if (tilesPerPicture < 1) {
    log().Error("MapSetup on \"" + gameObject().name() +
                "\": tilesPerPicture must be 1 or more, not " + std::to_string(tilesPerPicture) +
                "; one picture a tile");
    // Written back to the field, which also keeps the division below from dividing by zero.
    tilesPerPicture = 1;
  }
  // The texture coordinates run over the corners (see GridMesh); the renderer's own copy, so
  // that other objects sharing the material keep their scale.
  const auto per = static_cast<float>(tilesPerPicture);
  // With 9 tiles the coordinates end at 9/10. At one tile per picture the scale is 10, so they
  // reach 9, one copy a tile; at three it is 10/3, so they reach 3.
  renderer->material().mainTextureScale =
      Vec2((static_cast<float>(sizeX) + 1) / per, (static_cast<float>(sizeZ) + 1) / per);
}

}  // namespace nf
