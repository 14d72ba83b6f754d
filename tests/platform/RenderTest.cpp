#include "TestSupport.h"
#include "platform/engine/Engine.h"

#include "platform/input/Input.h"
#include "platform/render/Render.h"

#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

class CameraTest : public ::testing::Test {
 protected:
  World w;
  Camera& MakeCamera(const Vec3& position, const Vec3& euler, float fov) {
    GameObject& o = w.scene().CreateGameObject("Camera");
    o.transform().SetPosition(position);
    o.transform().SetEulerAngles(euler);
    auto& c = o.AddComponent<Camera>();
    c.fieldOfView = fov;
    return c;
  }
};

TEST_F(CameraTest, ScreenPointsFollowTheScreensAxesFromTheBottomLeft) {
  // Looking along +z with a 90-degree view: at depth 1 the screen spans y in [-1, 1] and x in
  // [-16/9, 16/9].
  Camera& c = MakeCamera({0, 0, 0}, {0, 0, 0}, 90);
  struct Case {
    Vec2 screen;
    Vec3 world;
  } cases[] = {
      {{640, 360}, {0, 0, 1}}, {{1280, 360}, {16.0f / 9, 0, 1}}, {{0, 360}, {-16.0f / 9, 0, 1}},
      {{640, 720}, {0, 1, 1}}, {{640, 0}, {0, -1, 1}},
  };
  for (const Case& k : cases) {
    const Vec3 p = c.ScreenToWorldPoint({k.screen, 1});
    EXPECT_NEAR(glm::length(p - k.world), 0, 1e-4f) << k.screen.x << "," << k.screen.y;
  }
  EXPECT_EQ(Camera::main(w.app), &c);
}

TEST_F(CameraTest, RoundTripsThroughATiltedTopDownCamera) {
  Camera& c = MakeCamera({2, 6.5f, -4}, {60, 10, 0}, 60);
  c.nearClipPlane = 0.3f;
  const Vec3 forward = c.transform().forward();
  for (float x : {0.0f, 100.0f, 640.0f, 1279.0f}) {
    for (float y : {0.0f, 360.0f, 719.0f}) {
      for (float depth : {0.3f, 5.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << x << "," << y << " at " << depth);
        const Vec3 world = c.ScreenToWorldPoint({x, y, depth});
        const Vec3 back = c.WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, x, 1e-2f);
        EXPECT_NEAR(back.y, y, 1e-2f);
        EXPECT_NEAR(back.z, depth, 1e-4f);
        // Depth is measured along the view direction.
        EXPECT_NEAR(glm::dot(world - c.transform().position(), forward), depth, 1e-4f);
      }
      // The ray starts on the near plane and passes through every depth of that screen point.
      const Ray ray = c.ScreenPointToRay({x, y});
      EXPECT_NEAR(glm::length(ray.origin - c.ScreenToWorldPoint({x, y, c.nearClipPlane})), 0,
                  1e-4f);
      const Vec3 far = c.ScreenToWorldPoint({x, y, 30});
      EXPECT_NEAR(glm::length(glm::cross(far - ray.origin, ray.direction)), 0, 1e-3f);
      EXPECT_GT(glm::dot(far - ray.origin, ray.direction), 0);
    }
  }
  // The centre ray looks where the camera does; the projection keeps the picture upright.
  EXPECT_NEAR(glm::dot(c.ScreenPointToRay({640, 360}).direction, forward), 1, 1e-5f);
  const Vec4 clip =
      c.projectionMatrix() * c.viewMatrix() * Vec4(c.ScreenToWorldPoint({640, 719, 10}), 1);
  EXPECT_NEAR(clip.y / clip.w, 719.0f / 360 - 1, 1e-3f);
}

TEST(MeshTest, PrimitivesAreValidAndFaceOutward) {
  struct Case {
    PrimitiveType type;
    Vec3 extent;  // half size
  } cases[] = {
      {PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}},  {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Cylinder, {0.5f, 1, 0.5f}}, {PrimitiveType::Capsule, {0.5f, 1, 0.5f}},
      {PrimitiveType::Plane, {5, 0, 5}},          {PrimitiveType::Quad, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Mesh::PrimitiveName(c.type));
    const Mesh& m = *Mesh::Primitive(c.type);
    ASSERT_TRUE(m.Valid());
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& v : m.vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    EXPECT_NEAR(glm::length(hi - c.extent), 0, 1e-4f);
    EXPECT_NEAR(glm::length(lo + c.extent), 0, 1e-4f);
    // Each triangle's front, by its winding, faces the way its corners' normals point.
    Mesh flat = m;
    flat.RecalculateNormals();
    for (size_t i = 0; i < m.triangles.size(); i += 3) {
      const uint32_t a = m.triangles[i], b = m.triangles[i + 1], d = m.triangles[i + 2];
      const Vec3 face = glm::cross(m.vertices[d] - m.vertices[a], m.vertices[b] - m.vertices[a]);
      if (glm::length(face) < 1e-9f) continue;  // a sliver at a pole
      EXPECT_GT(glm::dot(face, m.normals[a] + m.normals[b] + m.normals[d]), 0)
          << "triangle " << i / 3;
    }
  }
  EXPECT_EQ(Mesh::PrimitiveNamed("Capsule"), PrimitiveType::Capsule);
  EXPECT_FALSE(Mesh::PrimitiveNamed("Teapot"));
}

TEST(MeshTest, MeshesFromArraysKeepTheirWinding) {
  // One grid cell written clockwise seen from above, as the map's grid writes them.
  Mesh cell;
  cell.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  cell.triangles = {0, 1, 2, 0, 2, 3};
  cell.winding = Winding::Clockwise;
  const uint32_t before = cell.version();
  cell.RecalculateNormals();
  EXPECT_GT(cell.version(), before);
  for (const Vec3& n : cell.normals)
    EXPECT_NEAR(n.y, 1, 1e-6f);
  cell.winding = Winding::CounterClockwise;
  cell.RecalculateNormals();
  EXPECT_NEAR(cell.normals[0].y, -1, 1e-6f);

  Mesh broken = cell;
  broken.uv = {{0, 0}};
  EXPECT_FALSE(broken.Valid());
  EXPECT_NE(Mesh().id(), Mesh().id());
}

class RendererTest : public ::testing::Test {
 protected:
  World w;
  Renderer& renderer = *w.app.system<Renderer>();
  MeshRenderer& Make(PrimitiveType type, std::shared_ptr<Material> material) {
    GameObject& o = w.scene().CreateGameObject("R");
    auto& r = o.AddComponent<MeshRenderer>();
    r.primitive = type;
    r.SetSharedMaterial(std::move(material));
    return r;
  }
};

TEST_F(RendererTest, AThousandRenderersOfOneMeshAndMaterialAreOneDrawCall) {
  auto painted = std::make_shared<Material>();
  for (int i = 0; i < 1000; ++i) {
    MeshRenderer& r = Make(PrimitiveType::Capsule, painted);
    r.transform().SetPosition({static_cast<float>(i), 0, 0});
    r.color = Color{i / 1000.0f, 0.5f, 0.2f, 1};              // a tint of its own...
    if (i % 10 == 0) r.material().color = Color{1, 0, 0, 1};  // ...or a material of its own
  }
  w.Frames(1);
  ASSERT_EQ(renderer.drawCalls(), 1u);
  const DrawBatch& batch = renderer.lastFrame().batches[0];
  ASSERT_EQ(batch.instances.size(), 1000u);
  std::set<float> reds;
  for (const DrawInstance& d : batch.instances)
    reds.insert(d.color.r);
  EXPECT_GT(reds.size(), 800u);  // every instance keeps its colour
  EXPECT_FLOAT_EQ(batch.instances[999].model[3][0], 999);
}

TEST_F(RendererTest, BatchesSplitByMeshAndMaterialKindAndFogDrawsLast) {
  auto painted = std::make_shared<Material>();
  auto tiled = std::make_shared<Material>();
  tiled->mainTextureScale = {4, 4};
  auto fog = std::make_shared<Material>();
  fog->shader = ShaderKind::Fog;
  fog->SetFloat("_FogRadius", 6);
  Make(PrimitiveType::Plane, fog);
  Make(PrimitiveType::Cube, painted);
  Make(PrimitiveType::Cube, painted);
  Make(PrimitiveType::Sphere, painted);
  Make(PrimitiveType::Cube, tiled);
  Make(PrimitiveType::Cube, painted).SetEnabled(false);
  w.Frames(1);
  const auto& batches = renderer.lastFrame().batches;
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].instances.size(), 2u);  // the two enabled painted cubes
  EXPECT_EQ(batches.back().kind.shader, ShaderKind::Fog);
  EXPECT_FLOAT_EQ(batches.back().kind.fogRadius, 6);
  EXPECT_EQ(renderer.lastFrame().instanceCount, 5u);

  // A changed fog radius reaches the next frame through the shared material.
  fog->SetFloat("_FogRadius", 9);
  w.Frames(1);
  EXPECT_FLOAT_EQ(renderer.lastFrame().batches.back().kind.fogRadius, 9);
}

// The fog's batch draws a mesh cut to the veil it shows: every point of its plane at or past
// the soft rim is covered, every point well inside the clear disc left out; a pulsing radius
// remakes that one mesh, and a fog with no clear disc draws its plane whole.
TEST_F(RendererTest, TheFogDrawsNoTriangleWhereItIsClear) {
  auto fog = std::make_shared<Material>();
  fog->shader = ShaderKind::Fog;
  fog->SetFloat("_FogRadius", 13);
  MeshRenderer& veil = Make(PrimitiveType::Plane, fog);
  veil.transform().SetPosition({2, 3, -1});
  veil.transform().SetLocalScale({4, 1, 4});
  auto covers = [](const DrawBatch& b, const Vec2& p) {
    const Mesh& m = *b.mesh;
    const Mat4& world = b.instances[0].model;
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
      Vec2 t[3];
      for (int k = 0; k < 3; ++k) {
        const Vec3 q(world * Vec4(m.vertices[m.triangles[i + k]], 1));
        t[k] = {q.x, q.z};
      }
      auto side = [&](int a, int c) {
        const Vec2 e = t[c] - t[a], d = p - t[a];
        return e.x * d.y - e.y * d.x;
      };
      const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
      if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
  };
  struct Case {
    float radius;
    float coveredFrom, clearWithin;  // distances from the fog's centre
  } cases[] = {{13, 12.25f, 11.0f}, {8, 7.25f, 6.5f}};
  uint64_t meshId = 0;
  uint32_t version = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    fog->SetFloat("_FogRadius", c.radius);
    w.Frames(1);
    const DrawBatch& b = renderer.lastFrame().batches.back();
    ASSERT_EQ(b.kind.shader, ShaderKind::Fog);
    ASSERT_EQ(b.instances.size(), 1u);
    if (meshId) {
      EXPECT_EQ(b.mesh->id(), meshId);
      EXPECT_NE(b.mesh->version(), version);
    }
    meshId = b.mesh->id();
    version = b.mesh->version();
    EXPECT_NE(b.mesh.get(), Mesh::Primitive(PrimitiveType::Plane).get());
    EXPECT_TRUE(b.mesh->Valid());
    for (float x = -19.5f; x <= 19.5f; x += 1.5f)
      for (float z = -19.5f; z <= 19.5f; z += 1.5f) {
        const Vec2 p(2 + x, -1 + z);
        const float d = glm::length(Vec2(x, z));
        if (d >= c.coveredFrom) {
          EXPECT_TRUE(covers(b, p)) << x << "," << z;
        }
        if (d < c.clearWithin) {
          EXPECT_FALSE(covers(b, p)) << x << "," << z;
        }
      }
  }
  fog->SetFloat("_FogRadius", 0);
  w.Frames(1);
  EXPECT_EQ(renderer.lastFrame().batches.back().mesh.get(),
            Mesh::Primitive(PrimitiveType::Plane).get());
}

// What spreads over the camera's view (the ground) draws after the other opaque batches, and
// before what is see-through.
TEST_F(RendererTest, TheGroundDrawsAfterTheOtherOpaqueBatches) {
  GameObject& camera = w.scene().CreateGameObject("Camera");
  camera.transform().SetPosition({0, 10, -10});
  camera.transform().SetEulerAngles({45, 0, 0});
  camera.AddComponent<Camera>();
  auto earth = std::make_shared<Material>();
  earth->mainTextureScale = {8, 8};
  auto painted = std::make_shared<Material>();
  MeshRenderer& ground = Make(PrimitiveType::Plane, earth);
  ground.transform().SetLocalScale({11, 1, 11});
  Make(PrimitiveType::Cube, painted);
  Make(PrimitiveType::Sphere, painted).color.a = 0.5f;
  Make(PrimitiveType::Sphere, painted);
  w.Frames(1);
  const auto& batches = renderer.lastFrame().batches;
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].mesh.get(), Mesh::Primitive(PrimitiveType::Cube).get());
  EXPECT_EQ(batches[1].mesh.get(), Mesh::Primitive(PrimitiveType::Sphere).get());
  EXPECT_FALSE(batches[1].blended);
  EXPECT_EQ(batches[2].mesh.get(), Mesh::Primitive(PrimitiveType::Plane).get());
  EXPECT_GE(batches[2].cover, 1);
  EXPECT_TRUE(batches[3].blended);

  // Seen from far off it is one thing among others, drawn where it comes.
  camera.transform().SetPosition({0, 300, -300});
  w.Frames(1);
  EXPECT_EQ(batches[0].mesh.get(), Mesh::Primitive(PrimitiveType::Plane).get());
}

// A lit renderer faded below full cover draws in a batch of its own after every opaque one and
// before the fog, and casts no shadow; whole again, it is back in the opaque batch it shares.
TEST_F(RendererTest, FadedLitRenderersDrawBlendedAfterTheOpaqueOnesAndCastNoShadow) {
  renderer.SetShadows(Renderer::kShadowsOn);
  GameObject& camera = w.scene().CreateGameObject("Camera");
  camera.transform().SetPosition({0, 10, -10});
  camera.transform().SetEulerAngles({45, 0, 0});
  camera.AddComponent<Camera>();
  GameObject& sun = w.scene().CreateGameObject("Sun");
  sun.transform().SetEulerAngles({50, 0, 0});
  sun.AddComponent<Light>();
  auto painted = std::make_shared<Material>();
  auto fog = std::make_shared<Material>();
  fog->shader = ShaderKind::Fog;
  Make(PrimitiveType::Plane, fog);
  MeshRenderer& faded = Make(PrimitiveType::Cube, painted);
  Make(PrimitiveType::Cube, painted);
  Make(PrimitiveType::Sphere, painted);
  MeshRenderer& skinnedLook = Make(PrimitiveType::Sphere, painted);
  faded.color = Color{1, 0.5f, 0.5f, 0.4f};
  skinnedLook.color.a = 0.99f;
  w.Frames(1);
  const auto& frame = renderer.lastFrame();
  ASSERT_EQ(frame.batches.size(), 5u);
  // Opaque cubes, opaque spheres, the faded cube, the faded sphere, the fog.
  EXPECT_FALSE(frame.batches[0].blended);
  EXPECT_FALSE(frame.batches[1].blended);
  EXPECT_EQ(frame.batches[0].instances.size(), 1u);
  EXPECT_EQ(frame.batches[1].instances.size(), 1u);
  EXPECT_TRUE(frame.batches[2].blended);
  EXPECT_TRUE(frame.batches[3].blended);
  EXPECT_FLOAT_EQ(frame.batches[2].instances[0].color.a, 0.4f);
  EXPECT_EQ(frame.batches[4].kind.shader, ShaderKind::Fog);
  EXPECT_FALSE(frame.batches[4].blended);
  size_t casters = 0;
  for (const DrawBatch& b : frame.shadowBatches)
    casters += b.instances.size();
  EXPECT_EQ(casters, 2u);  // the opaque cube and sphere alone

  faded.color.a = 1;
  skinnedLook.color.a = 1;
  w.Frames(1);
  ASSERT_EQ(frame.batches.size(), 3u);
  EXPECT_EQ(frame.batches[0].instances.size(), 2u);
  EXPECT_EQ(frame.batches[1].instances.size(), 2u);
  EXPECT_FALSE(frame.batches[0].blended || frame.batches[1].blended);
  casters = 0;
  for (const DrawBatch& b : frame.shadowBatches)
    casters += b.instances.size();
  EXPECT_EQ(casters, 4u);
}

// Each frame's batches hold that frame's renderers alone, however they came and went, mixed in
// the renderers' order.
TEST_F(RendererTest, EachFramesBatchesHoldThatFramesRenderersWhereTheyAreNow) {
  auto painted = std::make_shared<Material>();
  auto tiled = std::make_shared<Material>();
  tiled->mainTextureScale = {4, 4};
  std::vector<MeshRenderer*> cubes, spheres;
  for (int i = 0; i < 3; ++i) {
    cubes.push_back(&Make(PrimitiveType::Cube, painted));
    spheres.push_back(&Make(PrimitiveType::Sphere, painted));
  }
  MeshRenderer& tiledCube = Make(PrimitiveType::Cube, tiled);
  cubes.push_back(&Make(PrimitiveType::Cube, painted));
  // The instances of each batch, by mesh and texture scale.
  auto drawn = [&] {
    std::map<std::pair<const Mesh*, float>, std::vector<float>> out;
    for (const DrawBatch& b : renderer.lastFrame().batches)
      for (const DrawInstance& d : b.instances)
        out[{b.mesh.get(), b.kind.textureScale.x}].push_back(d.model[3][0]);
    for (auto& [batch, xs] : out)
      std::sort(xs.begin(), xs.end());  // the order within a batch does not matter
    return out;
  };
  const Mesh* cube = Mesh::Primitive(PrimitiveType::Cube).get();
  const Mesh* sphere = Mesh::Primitive(PrimitiveType::Sphere).get();
  for (size_t i = 0; i < cubes.size(); ++i)
    cubes[i]->transform().SetPosition({static_cast<float>(i), 0, 0});
  for (size_t i = 0; i < spheres.size(); ++i)
    spheres[i]->transform().SetPosition({10.0f + static_cast<float>(i), 0, 0});
  tiledCube.transform().SetPosition({20, 0, 0});
  w.Frames(1);
  using Drawn = std::map<std::pair<const Mesh*, float>, std::vector<float>>;
  EXPECT_EQ(
      drawn(),
      (Drawn{{{cube, 1.0f}, {0, 1, 2, 3}}, {{sphere, 1.0f}, {10, 11, 12}}, {{cube, 4.0f}, {20}}}));

  for (MeshRenderer* s : spheres)
    s->SetEnabled(false);
  cubes[1]->transform().SetPosition({5, 0, 0});
  w.Frames(1);
  EXPECT_EQ(drawn(), (Drawn{{{cube, 1.0f}, {0, 2, 3, 5}}, {{cube, 4.0f}, {20}}}));
  EXPECT_EQ(renderer.lastFrame().instanceCount, 5u);

  spheres[2]->SetEnabled(true);
  w.scene().Destroy(tiledCube.gameObject());
  w.Frames(2);
  EXPECT_EQ(drawn(), (Drawn{{{cube, 1.0f}, {0, 2, 3, 5}}, {{sphere, 1.0f}, {12}}}));
  EXPECT_EQ(renderer.drawCalls(), 2u);
}

// A rim light is a lit material's own: it reaches that material's batch (a batch of its own,
// apart from the same mesh without one), and a value that is not a positive finite number, or
// a material that is not lit, draws with none.
TEST_F(RendererTest, ARimLightReachesTheBatchOfALitMaterialAlone) {
  auto plain = std::make_shared<Material>();
  auto rimmed = std::make_shared<Material>();
  rimmed->SetFloat(Material::kRimLight, 0.8f);
  auto broken = std::make_shared<Material>();
  broken->SetFloat(Material::kRimLight, std::nanf(""));
  auto backwards = std::make_shared<Material>();
  backwards->SetFloat(Material::kRimLight, -1);
  auto flat = std::make_shared<Material>();
  flat->shader = ShaderKind::Unlit;
  flat->SetFloat(Material::kRimLight, 0.8f);
  for (const auto& m : {plain, rimmed, broken, backwards})
    Make(PrimitiveType::Capsule, m);
  Make(PrimitiveType::Sphere, flat);
  w.Frames(1);
  const DrawList& frame = renderer.lastFrame();
  std::map<std::pair<ShaderKind, float>, size_t> counts;
  for (const DrawBatch& b : frame.batches)
    counts[{b.kind.shader, b.kind.rimLight}] += b.instances.size();
  using Key = std::pair<ShaderKind, float>;
  EXPECT_EQ(counts, (std::map<Key, size_t>{{{ShaderKind::Lit, 0.0f}, 3u},
                                           {{ShaderKind::Lit, 0.8f}, 1u},
                                           {{ShaderKind::Unlit, 0.0f}, 1u}}));
  // The glow is cool and pale: blue above red, and none of it dark.
  EXPECT_GT(frame.rimColor.b, frame.rimColor.r);
  EXPECT_GT(frame.rimColor.r, 0.4f);

  // A change to the shared material shows in the next frame.
  rimmed->SetFloat(Material::kRimLight, 0.3f);
  w.Frames(1);
  bool found = false;
  for (const DrawBatch& b : renderer.lastFrame().batches)
    found = found || b.kind.rimLight == 0.3f;
  EXPECT_TRUE(found);
}

TEST_F(RendererTest, ARenderersOwnMaterialLeavesTheSharedOneAlone) {
  auto shared = std::make_shared<Material>();
  shared->color = Color{0, 1, 0, 1};
  shared->SetFloat("_Glow", 2);
  MeshRenderer& a = Make(PrimitiveType::Cube, shared);
  MeshRenderer& b = Make(PrimitiveType::Cube, shared);
  Material& own = a.material();
  EXPECT_EQ(&own, &a.material());  // made once
  own.color = Color{1, 0, 0, 1};
  own.SetFloat("_Glow", 5);
  EXPECT_EQ(shared->color, (Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(shared->GetFloat("_Glow"), 2);
  EXPECT_EQ(a.sharedMaterial(), shared);
  EXPECT_EQ(b.sharedMaterial(), shared);
  EXPECT_FLOAT_EQ(own.GetFloat("_Missing"), 0);
  w.Frames(1);
  const auto& instances = renderer.lastFrame().batches.at(0).instances;
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0].color.r + instances[1].color.r, 1);  // one red, one green
}

TEST_F(RendererTest, ChangingTheSharedMaterialOfARendererGivenNoneLeavesTheDefaultAlone) {
  MeshRenderer& fog = Make(PrimitiveType::Plane, nullptr);
  MeshRenderer& crate = Make(PrimitiveType::Cube, nullptr);
  const std::shared_ptr<const Material> before = std::as_const(crate).sharedMaterial();
  ASSERT_EQ(before, std::as_const(fog).sharedMaterial());  // both draw with the default

  fog.sharedMaterial()->shader = ShaderKind::Fog;
  fog.sharedMaterial()->SetFloat("_FogRadius", 4);
  fog.sharedMaterial()->color = Color{0, 0, 0, 0.5f};
  EXPECT_NE(std::as_const(fog).sharedMaterial(), before);
  EXPECT_EQ(std::as_const(crate).sharedMaterial(), before);
  EXPECT_EQ(before->shader, ShaderKind::Lit);
  EXPECT_FALSE(before->HasProperty("_FogRadius"));
  EXPECT_EQ(before->color, Color::White());
  const MeshRenderer& later = Make(PrimitiveType::Cube, nullptr);
  EXPECT_EQ(later.sharedMaterial(), before);

  w.Frames(1);
  const auto& batches = renderer.lastFrame().batches;
  ASSERT_EQ(batches.size(), 2u);  // the two white cubes, then the fog
  EXPECT_EQ(batches[0].instances.size(), 2u);
  EXPECT_EQ(batches[0].instances[0].color, Color::White());
  EXPECT_EQ(batches[1].kind.shader, ShaderKind::Fog);
  EXPECT_FLOAT_EQ(batches[1].kind.fogRadius, 4);
}

TEST(RenderData, MaterialsAndRenderersLoadFromDataAndBadFilesNameThePlace) {
  auto assets = FreshDir("assets");
  WriteFile(assets / "Resources/Materials/Blue.json",
            R"({ "shader": "Unlit", "color": [0, 0, 1, 1], "floats": { "_FogRadius": 3 } })");
  WriteFile(assets / "Resources/Materials/Bad.json", R"({ "shader": "Lit", "colour": [1, 0, 0] })");
  WriteFile(assets / "scenes/Good.json", R"({ "objects": [ { "name": "Box", "components": [
      { "type": "MeshRenderer", "mesh": "Sphere", "material": "Materials/Blue" } ] } ] })");
  WriteFile(assets / "scenes/BadMesh.json", R"({ "objects": [ { "name": "Box", "components": [
      { "type": "MeshRenderer", "mesh": "Teapot" } ] } ] })");
  WriteFile(assets / "scenes/BadMaterial.json", R"({ "objects": [ { "name": "Box", "components": [
      { "type": "MeshRenderer", "material": "Materials/Bad" } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Good", &error)) << error;
  auto* r = w.scene().Find("Box")->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->primitive, PrimitiveType::Sphere);
  EXPECT_EQ(r->sharedMaterial()->shader, ShaderKind::Unlit);
  EXPECT_EQ(r->sharedMaterial()->path(), "Materials/Blue");
  EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_FogRadius"), 3);

  EXPECT_FALSE(w.app.LoadSceneNow("BadMesh", &error));
  EXPECT_THAT(error, testing::AllOf(testing::HasSubstr("BadMesh.json"),
                                    testing::HasSubstr("MeshRenderer.mesh"),
                                    testing::HasSubstr("Capsule")));
  EXPECT_FALSE(w.app.LoadSceneNow("BadMaterial", &error));
  EXPECT_THAT(error, testing::AllOf(testing::HasSubstr("Bad.json"), testing::HasSubstr("colour")));
}

TEST(InputTest, TouchesGoThroughTheirPhasesAcrossFrames) {
  World w;
  Input& input = *w.app.system<Input>();
  auto phases = [&] {
    std::vector<std::string> out;
    for (const Touch& t : input.touches())
      out.push_back(std::to_string(t.fingerId) + ":" +
                    EnumNames(TouchPhase{})[static_cast<int>(t.phase)].name);
    return out;
  };
  input.PointerDown(3, {10, 10});
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("3:Began"));
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("3:Stationary"));
  input.PointerMove(3, {15, 12});
  input.PointerDown(4, {100, 100});
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("3:Moved", "4:Began"));
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(5, 2));
  input.PointerUp(3, {15, 12});
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("3:Ended", "4:Stationary"));
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("4:Stationary"));
  // A tap within one frame is still seen beginning, then ending.
  input.PointerDown(5, {1, 1});
  input.PointerUp(5, {1, 1});
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("4:Stationary", "5:Began"));
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("4:Stationary", "5:Ended"));
  input.ReleaseAll();
  w.Frames(1);
  EXPECT_THAT(phases(), ElementsAre("4:Canceled"));
}

TEST(InputTest, MouseAndKeysReportDownHeldAndUp) {
  World w;
  Input& input = *w.app.system<Input>();
  input.MouseDown({20, 30});
  input.MouseUp({20, 30});
  input.KeyDown("w");
  w.Frames(1);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(1));
  EXPECT_EQ(input.mousePosition(), Vec2(20, 30));
  EXPECT_TRUE(input.GetKeyDown("w") && input.GetKey("w"));
  EXPECT_EQ(input.touchCount(), 0);
  w.Frames(1);
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetKey("w") && !input.GetKeyDown("w"));
  input.KeyUp("w");
  w.Frames(1);
  EXPECT_TRUE(input.GetKeyUp("w") && !input.GetKey("w"));
}

// A quick hand releases and presses again within one frame: each change gets a frame of its
// own, at the place it happened, so that the interface never sees a press it must guess the
// order of.
TEST(InputTest, AReleaseAndAPressInOneFrameAreSeenInTwo) {
  World w;
  Input& input = *w.app.system<Input>();
  input.MouseDown({10, 10});
  input.PointerDown(2, {10, 10});
  input.KeyDown("w");
  w.Frames(2);
  input.MouseUp({10, 10});
  input.MouseMove({300, 200});
  input.MouseDown({300, 200});
  input.PointerUp(2, {10, 10});
  input.PointerMove(2, {50, 50});
  input.PointerDown(2, {300, 200});
  input.KeyUp("w");
  input.KeyDown("w");
  w.Frames(1);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.mousePosition(), Vec2(10, 10));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 10));
  EXPECT_TRUE(input.GetKeyUp("w") && !input.GetKey("w"));
  w.Frames(1);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.mousePosition(), Vec2(300, 200));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(300, 200));
  EXPECT_TRUE(input.GetKeyDown("w") && input.GetKey("w"));
}

TEST(InputTest, OnTheTouchPlatformTheMouseIsAFinger) {
  ApplicationConfig config = World::Config(NIGHTFALL_DEFAULT_ASSETS, 1);
  config.platform = Platform::Touch;
  Engine app(config);
  Input& input = *app.system<Input>();
  input.MouseDown({50, 60});
  app.RunFrame(0.02);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(50, 60));
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButton(0));
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  double Mean() const {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
      sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum / (3.0 * width * height);
  }
  double Spread() const {
    const double mean = Mean();
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      const double v = (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0 - mean;
      sum += v * v;
    }
    return std::sqrt(sum / (static_cast<double>(width) * height));
  }
};

Picture ReadPng(const std::filesystem::path& file) {
  Picture p;
  int channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (data) {
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
  }
  return p;
}

// Runs the program on the scene `scene` of the asset folder `assets` for three frames at 640x360
// with the offscreen driver (no display needed) and `options`, and writes the last frame to
// `png`. Answers the program's output when it failed, or "" when it drew the picture. The GL
// driver keeps a few allocations to the end of the process; the leak check is for our own code,
// which the other tests cover.
std::string DrawScene(const std::filesystem::path& assets, const std::string& scene,
                      const std::string& options, const std::filesystem::path& png) {
  int code = -1;
  const std::string out = RunCommand(
      "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + std::string(NIGHTFALL_BINARY) +
          " --assets " + assets.string() + " --scene " + scene + " --window 640x360 --frames 3 " +
          options + " --screenshot " + png.string() + " 2>&1",
      &code);
  return code == 0 ? "" : "exit code " + std::to_string(code) + ": " + out;
}

// Draws the showcase with the offscreen driver (no display needed): as it is, with the sun and
// the lamp turned down, and without the panel's title.
TEST(Screenshot, TheShowcaseDrawsAPictureAndTheLightChangesIt) {
  const auto dir = FreshDir("shots");
  const auto script = dir / "script.txt";
  auto shot = [&](const char* name) { return "screenshot " + (dir / name).string() + "\n"; };
  WriteFile(script, "step 3\n" + shot("bright.png") +
                        "set Sun:Light.intensity 0.1\n"
                        "set Outpost/Lamp:Light.intensity 0\n"
                        "step 1\n" +
                        shot("dark.png") +
                        "set UI/Panel/Title:Text.text \"\"\n"
                        "step 1\n" +
                        shot("untitled.png"));
  // The GL driver keeps a few allocations to the end of the process; the leak check is for our
  // own code, which the other tests cover.
  const std::string command = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                              std::string(NIGHTFALL_BINARY) +
                              " --scene Showcase --window 640x360 --strict --script " +
                              script.string() + " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream out(dir / "out.txt");
  const std::string answers((std::istreambuf_iterator<char>(out)), {});
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << answers;

  const Picture bright = ReadPng(dir / "bright.png"), dark = ReadPng(dir / "dark.png");
  const Picture untitled = ReadPng(dir / "untitled.png");
  ASSERT_EQ(untitled.width, 640);
  ASSERT_EQ(bright.width, 640);
  ASSERT_EQ(bright.height, 360);
  EXPECT_GT(bright.Mean(), 20);    // not blank
  EXPECT_GT(bright.Spread(), 10);  // not one colour
  EXPECT_LT(dark.Mean(), bright.Mean() * 0.8);
  // The title's light letters on the panel's dark ground (its top-left, at half scale).
  auto lit = [](const Picture& p) {
    int n = 0;
    for (int y = 17; y < 37; ++y)
      for (int x = 12; x < 162; ++x) {
        const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
        n += (px[0] + px[1] + px[2]) / 3 > 120;
      }
    return n;
  };
  EXPECT_GT(lit(dark), 150);
  EXPECT_LT(lit(untitled), 15);
}

// A roof over the ground in a slanting sun, seen from straight above: the ground the roof hides
// from the sun is darker than open ground, and the same with shadows off is not.
TEST(Screenshot, TheSunsShadowDarkensTheGroundBehindWhatStandsInItsWay) {
  const auto dir = FreshDir("shadow");
  const auto assets = dir / "assets";
  WriteFile(assets / "scenes/Roof.json", R"({ "objects": [
    { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 12, 0], "rotation": [90, 0, 0] },
      "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
    { "name": "Sun", "transform": { "rotation": [45, 0, 0] }, "components": [ { "type": "Light" } ] },
    { "name": "Ground", "transform": { "scale": [4, 1, 4] }, "components": [ { "type": "MeshRenderer", "mesh": "Plane" } ] },
    { "name": "Roof", "transform": { "position": [0, 2, 0], "scale": [2, 0.1, 2] },
      "components": [ { "type": "MeshRenderer", "mesh": "Cube" } ] } ] })");
  ASSERT_EQ(DrawScene(assets, "Roof", "--shadows on", dir / "on.png"), "");
  ASSERT_EQ(DrawScene(assets, "Roof", "--shadows off", dir / "off.png"), "");
  // The sun travels down and towards +z (the top of the picture): the roof's shadow falls
  // 1 to 3 units past its middle, about a third of the way up from the centre.
  auto brightness = [](const Picture& p, int y) {
    int sum = 0;
    for (int x = 300; x < 340; ++x) {
      const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      sum += px[0] + px[1] + px[2];
    }
    return sum / 120.0;
  };
  const Picture lit = ReadPng(dir / "on.png"), flat = ReadPng(dir / "off.png");
  ASSERT_EQ(lit.width, 640);
  ASSERT_EQ(flat.width, 640);
  const int shaded = 123, open = 284;  // rows of the ground at z = 2.2 and z = -4
  EXPECT_LT(brightness(lit, shaded), brightness(lit, open) * 0.7);
  EXPECT_NEAR(brightness(flat, shaded), brightness(flat, open), 3);
}

// Two grey spheres in a dim night, seen from the front, the right one's material asking for a
// rim light: the right one's outer edge glows pale blue, the left one's stays dark, and their
// middles, which face the camera, are alike.
TEST(Screenshot, ARimLitSphereGlowsCoolAtItsEdgesAndNotAtItsMiddle) {
  const auto dir = FreshDir("rim");
  const auto assets = dir / "assets";
  WriteFile(assets / "Resources/Materials/Plain.json",
            R"({ "shader": "Lit", "color": [0.5, 0.5, 0.5, 1] })");
  WriteFile(assets / "Resources/Materials/Rimmed.json",
            R"({ "shader": "Lit", "color": [0.5, 0.5, 0.5, 1], "floats": { "_RimLight": 1 } })");
  WriteFile(assets / "scenes/Rim.json", R"({ "objects": [
    { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 0, -6] },
      "components": [ { "type": "Camera", "fieldOfView": 40, "backgroundColor": [0, 0, 0, 1] } ] },
    { "name": "Sky", "components": [ { "type": "Light", "lightType": "Ambient", "color": [0.1, 0.1, 0.1, 1] } ] },
    { "name": "Left", "transform": { "position": [-1.3, 0, 0], "scale": [2, 2, 2] },
      "components": [ { "type": "MeshRenderer", "mesh": "Sphere", "material": "Materials/Plain" } ] },
    { "name": "Right", "transform": { "position": [1.3, 0, 0], "scale": [2, 2, 2] },
      "components": [ { "type": "MeshRenderer", "mesh": "Sphere", "material": "Materials/Rimmed" } ] } ] })");
  ASSERT_EQ(DrawScene(assets, "Rim", "", dir / "rim.png"), "");
  const Picture p = ReadPng(dir / "rim.png");
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 360);
  // The mean colour of a 6 x 20 patch centred on (x, 180).
  struct Rgb {
    double r = 0, g = 0, b = 0;
    double Sum() const { return r + g + b; }
  };
  auto patch = [&](int x) {
    Rgb c;
    for (int y = 170; y < 190; ++y)
      for (int dx = -3; dx < 3; ++dx) {
        const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x + dx) * 4];
        c.r += px[0] / 120.0, c.g += px[1] / 120.0, c.b += px[2] / 120.0;
      }
    return c;
  };
  // A sphere of radius 1 at 6 units spans about 82 pixels either side of its middle, which
  // lies 107 pixels from the picture's; the edges sampled are 78 pixels out, on the far sides.
  const Rgb leftMiddle = patch(213), rightMiddle = patch(427);
  const Rgb leftEdge = patch(213 - 78), rightEdge = patch(427 + 78);
  EXPECT_GT(leftMiddle.Sum(), 20);  // the sky's light on both
  EXPECT_NEAR(leftMiddle.Sum(), rightMiddle.Sum(), 12);
  EXPECT_GT(rightEdge.Sum(), leftEdge.Sum() + 60);
  EXPECT_GT(rightEdge.b, rightEdge.r + 15);
  EXPECT_GT(rightEdge.Sum(), rightMiddle.Sum());
}

// A faded cube over white ground, beside an opaque one, seen from straight above: the faded one
// lets the ground show through, the opaque one does not, and the faded one's shadow is gone.
TEST(Screenshot, AFadedLitModelShowsWhatLiesBehindItAndCastsNoShadow) {
  const auto dir = FreshDir("faded");
  const auto assets = dir / "assets";
  WriteFile(assets / "scenes/Faded.json", R"({ "objects": [
    { "name": "Camera", "tag": "MainCamera", "transform": { "position": [0, 12, 0], "rotation": [90, 0, 0] },
      "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
    { "name": "Sun", "transform": { "rotation": [45, 0, 0] }, "components": [ { "type": "Light" } ] },
    { "name": "Ground", "transform": { "scale": [4, 1, 4] }, "components": [ { "type": "MeshRenderer", "mesh": "Plane" } ] },
    { "name": "Opaque", "transform": { "position": [-3, 1, 0], "scale": [2, 0.2, 2] },
      "components": [ { "type": "MeshRenderer", "mesh": "Cube", "color": [1, 0, 0, 1] } ] },
    { "name": "Faded", "transform": { "position": [3, 1, 0], "scale": [2, 0.2, 2] },
      "components": [ { "type": "MeshRenderer", "mesh": "Cube", "color": [1, 0, 0, 0.4] } ] } ] })");
  ASSERT_EQ(DrawScene(assets, "Faded", "--shadows on", dir / "shot.png"), "");
  const Picture p = ReadPng(dir / "shot.png");
  ASSERT_EQ(p.width, 640);
  auto at = [&](int x, int y) { return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4]; };
  // Three units either side of the centre, seen from 12 units up: about 78 pixels.
  const uint8_t* opaque = at(320 - 78, 180);
  const uint8_t* faded = at(320 + 78, 180);
  EXPECT_GT(opaque[0], 100);
  EXPECT_LT(opaque[1], 10);
  EXPECT_GT(faded[0], faded[1] + 40);  // red over the ground...
  EXPECT_GT(faded[1], 60);             // ...with the white ground showing through
  // The sun slants towards +z (up the picture): each cube's shadow reaches a unit past its far
  // edge on the ground above it; only the opaque one's darkens it.
  auto brightness = [&](int x, int y) {
    const uint8_t* px = at(x, y);
    return px[0] + px[1] + px[2];
  };
  const int shadeRow = 180 - 42, openRow = 300;
  EXPECT_LT(brightness(320 - 78, shadeRow), brightness(320 - 78, openRow) * 0.75);
  EXPECT_NEAR(brightness(320 + 78, shadeRow), brightness(320 + 78, openRow), 12);
}

}  // namespace
}  // namespace nf::test
