#include "../core/GameFixture.h"
#include "../platform/TestSupport.h"

#include "map/MapSetup.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Render.h"

#include <limits>

namespace nf::test {
namespace {

// A grid object that carries a renderer with a shared material and a mesh collider, moved away
// from the origin, and the behaviour that builds it.
std::string Scene(int sizeX, int sizeZ, float tileSize, const std::string& more = "") {
  return R"({ "objects": [
  { "name": "Setup", "components": [ { "type": "MapSetup", "mapGrid": "@Grid", "sizeX": )" +
         std::to_string(sizeX) + R"(, "sizeZ": )" + std::to_string(sizeZ) + R"(, "tileSize": )" +
         std::to_string(tileSize) + more + R"( } ] },
  { "name": "Grid", "tag": "Grid", "layer": 6, "transform": { "position": [10, 0, -4] }, "components": [
      { "type": "MeshRenderer", "mesh": "Plane", "material": "Materials/Tiles" },
      { "type": "MeshCollider" } ] } ] })";
}

class MapSetupTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  std::unique_ptr<World> world;
  GameObject* grid = nullptr;

  void Load(int sizeX, int sizeZ, float tileSize, const std::string& more = "") {
    WriteFile(assets / "Resources/Materials/Tiles.json",
              R"({ "shader": "Lit", "textureScale": [7, 7] })");
    WriteFile(assets / "scenes/Map.json", Scene(sizeX, sizeZ, tileSize, more));
    world = GameWorld(assets);
    ASSERT_TRUE(LoadScene(*world, "Map"));
    world->Frames(1);
    grid = world->scene().Find("Grid");
  }
  MeshRenderer& Renderer() { return *grid->GetComponent<MeshRenderer>(); }
  const std::shared_ptr<const Mesh>& Collided() {
    return grid->GetComponent<MeshCollider>()->sharedMesh();
  }
  // Whether a ray straight down at world (x, z) hits the grid.
  bool Hits(float x, float z) {
    const auto hit = world->app.system<Physics>()->Raycast({x, 5, z}, {0, -1, 0},
                                                           Physics::kInfinity, LayerMask::Of(6));
    return hit && hit->gameObject == grid;
  }
};

TEST_F(MapSetupTest, OneTileGivesFourCornersTwoClockwiseTrianglesAndAScaleOfTwo) {
  Load(1, 1, 1);
  const std::shared_ptr<const Mesh> mesh = Renderer().mesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh, Collided());  // one mesh for drawing and for rays
  EXPECT_THAT(mesh->vertices,
              testing::ElementsAre(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1)));
  EXPECT_THAT(mesh->uv,
              testing::ElementsAre(Vec2(0, 0), Vec2(0.5f, 0), Vec2(0, 0.5f), Vec2(0.5f, 0.5f)));
  EXPECT_THAT(mesh->normals, testing::Each(Vec3(0, 1, 0)));
  EXPECT_THAT(mesh->triangles, testing::ElementsAre(0u, 2u, 3u, 0u, 3u, 1u));
  EXPECT_EQ(mesh->winding, Winding::Clockwise);
  EXPECT_TRUE(mesh->Valid());
  EXPECT_EQ(Renderer().material().mainTextureScale, Vec2(2, 2));
  // The renderer's own copy is scaled; the shared material keeps its own scale.
  EXPECT_EQ(Renderer().sharedMaterial()->mainTextureScale, Vec2(7, 7));
  // The tile lies in the grid object's space, which stands at (10, 0, -4).
  EXPECT_TRUE(Hits(10.5f, -3.5f));
  EXPECT_FALSE(Hits(0.5f, 0.5f));
}

TEST_F(MapSetupTest, ATileSizeOfTwoDoublesThePositionsButNotTheTextureCoordinatesOrScale) {
  Load(2, 3, 2);
  const std::shared_ptr<const Mesh> mesh = Renderer().mesh();
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->vertices.size(), 12u);
  ASSERT_EQ(mesh->triangles.size(), 2u * 3u * 6u);
  for (int z = 0; z <= 3; ++z) {
    for (int x = 0; x <= 2; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << z);
      const size_t i = static_cast<size_t>(z * 3 + x);
      EXPECT_EQ(mesh->vertices[i], Vec3(2.0f * x, 0, 2.0f * z));
      EXPECT_EQ(mesh->uv[i], Vec2(x / 3.0f, z / 4.0f));
    }
  }
  // The last tile (x 1, z 2): its corner with the smallest x and z is vertex 7.
  EXPECT_THAT(std::vector<uint32_t>(mesh->triangles.end() - 6, mesh->triangles.end()),
              testing::ElementsAre(7u, 10u, 11u, 7u, 11u, 8u));
  EXPECT_EQ(Renderer().material().mainTextureScale, Vec2(3, 4));
  EXPECT_TRUE(Hits(10 + 3.9f, -4 + 5.9f));
  EXPECT_FALSE(Hits(10 + 4.1f, -4 + 1));
  EXPECT_FALSE(Hits(10 + 1, -4 + 6.1f));
}

// A picture of four by four tiles repeats a quarter as often, each tile on a quarter of it; a
// count below one is said in the log, naming the object, and one picture a tile drawn.
TEST_F(MapSetupTest, APictureOfSeveralTilesRepeatsOnceForThatManyTiles) {
  Load(7, 11, 1, R"(, "tilesPerPicture": 4)");
  EXPECT_EQ(Renderer().material().mainTextureScale, Vec2(2, 3));
  // The corner after the fourth tile sits on the picture's edge, the next on a quarter of it.
  const std::shared_ptr<const Mesh> mesh = Renderer().mesh();
  ASSERT_TRUE(mesh);
  EXPECT_FLOAT_EQ(mesh->uv[4].x * Renderer().material().mainTextureScale.x, 1);
  EXPECT_FLOAT_EQ(mesh->uv[5].x * Renderer().material().mainTextureScale.x, 1.25f);
  EXPECT_EQ(Renderer().sharedMaterial()->mainTextureScale, Vec2(7, 7));

  Load(3, 3, 1, R"(, "tilesPerPicture": 0)");
  EXPECT_EQ(Renderer().material().mainTextureScale, Vec2(4, 4));
  bool said = false;
  for (const Log::Line& line : world->app.log().lines())
    said = said ||
           (line.level == Log::Level::Error && line.text.find("\"Setup\"") != std::string::npos &&
            line.text.find("tilesPerPicture") != std::string::npos);
  EXPECT_TRUE(said);
}

TEST_F(MapSetupTest, ASizeOfZeroGivesARowOfVerticesAndNothingToHit) {
  Load(0, 2, 1);
  const std::shared_ptr<const Mesh> mesh = Renderer().mesh();
  ASSERT_TRUE(mesh);
  EXPECT_THAT(mesh->vertices, testing::ElementsAre(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 2)));
  EXPECT_TRUE(mesh->triangles.empty());
  EXPECT_EQ(Renderer().material().mainTextureScale, Vec2(1, 3));
  EXPECT_FALSE(Hits(10, -3));
}

TEST_F(MapSetupTest, SizesThatMakeNoGridAreReportedAndLeaveTheObjectAsItWas) {
  struct Case {
    int sizeX, sizeZ;
    float tileSize;
    const char* reason;
  } cases[] = {{-1, 2, 1, "0 or more"}, {3, -2, 1, "0 or more"}, {100000, 100000, 1, "too large"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Load(c.sizeX, c.sizeZ, c.tileSize);
    EXPECT_EQ(Renderer().mesh(), Mesh::Primitive(PrimitiveType::Plane));
    EXPECT_FALSE(Collided());
    ASSERT_FALSE(world->app.log().lines().empty());
    EXPECT_THAT(world->app.log().lines().back().text,
                testing::AllOf(testing::HasSubstr("\"Setup\""), testing::HasSubstr(c.reason)));
  }
  std::string error;
  EXPECT_FALSE(MapSetup::GridMesh(1, 1, std::numeric_limits<float>::quiet_NaN(), &error));
  EXPECT_THAT(error, testing::HasSubstr("not a finite number"));
}

}  // namespace
}  // namespace nf::test
