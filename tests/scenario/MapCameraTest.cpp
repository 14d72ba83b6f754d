// Every map's camera on phones of every shape: landscape screens keep the camera's own height;
// upright ones raise it until the grid's whole width shows across the top of the view.

#include "ScriptedGame.h"

#include "map/MapSetup.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <string>

namespace nf::test {
namespace {

struct Shape {
  int width, height;
  bool raised;
};

// A case per map scene, so that the maps load side by side under ctest.
class MapCamera : public testing::TestWithParam<std::string> {};

TEST_P(MapCamera, ShowsItsGridsWidthOnEveryScreenShape) {
  const Shape shapes[] = {
      {1280, 720, false}, {2340, 1080, false}, {720, 1280, true}, {1080, 2400, true}};
  const std::string& map = GetParam();
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << map << " at " << shape.width << "x" << shape.height);
    ScriptedGame game([&](ApplicationConfig& c) {
      c.screenWidth = shape.width;
      c.screenHeight = shape.height;
    });
    game.Run("scene " + map);
    game.Run("wait 2.5");
    GameObject* view = game.scene().Find("Main Camera");
    GameObject* core = game.scene().Find("GameLogic");
    ASSERT_TRUE(view && core);
    const Camera& camera = *view->GetComponent<Camera>();
    const MapSetup& grid = *core->GetComponent<MapSetup>();
    const Vec3 at = view->transform().position();
    if (shape.raised)
      EXPECT_GT(at.y, 6.5f + 1);
    else
      EXPECT_FLOAT_EQ(at.y, 6.5f);
    // Where the top of the view meets the ground, both sides of the grid are on the screen.
    const Ray top = camera.ScreenPointToRay({shape.width / 2.0f, static_cast<float>(shape.height)});
    ASSERT_LT(top.direction.y, 0);
    const Vec3 ground = top.origin + top.direction * (-top.origin.y / top.direction.y);
    const float half = static_cast<float>(grid.sizeX) * grid.tileSize / 2;
    for (float side : {-half, half}) {
      const Vec3 edge = camera.WorldToScreenPoint({at.x + side, 0, ground.z});
      EXPECT_GE(edge.x, -0.5f) << side;
      EXPECT_LE(edge.x, shape.width + 0.5f) << side;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachMap, MapCamera, testing::ValuesIn(MapScenes()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace nf::test
