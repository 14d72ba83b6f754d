#pragma once
// Builds the map's flat grid once, when the scene starts: a mesh of sizeX by sizeZ square tiles
// in the x-z plane of the grid object, drawn and hit by rays, with the grid's texture repeating
// once per tile.

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <memory>

namespace nf {

class Mesh;

class MapSetup : public Behaviour {
 public:
  /// The grid object: it carries a mesh renderer and a mesh collider.
  Ref<Transform> mapGrid;
  /// Tiles along x.
  int32_t sizeX = 0;
  /// Tiles along z.
  int32_t sizeZ = 0;
  /// The side of one tile, in world units.
  float tileSize = 1;
  /// How many tiles a side one copy of the grid's picture covers: a picture of several tiles,
  /// each drawn a little differently, keeps neighbouring tiles from looking stamped alike.
  int32_t tilesPerPicture = 1;

  /// Builds the grid.
  void Start() override;

  /// The grid's mesh for those sizes, in the grid object's own space; null (with the reason in
  /// `error`) for a negative size, a tile size that is not a finite number or a grid too large
  /// for one mesh.
  static std::shared_ptr<Mesh> GridMesh(int32_t sizeX, int32_t sizeZ, float tileSize,
                                        std::string* error);

  static void Describe(TypeBuilder<MapSetup>& b);

 private:
  void CreateGridMap();
  void BuildTextureTileMap(GameObject& grid);
};

}  // namespace nf
