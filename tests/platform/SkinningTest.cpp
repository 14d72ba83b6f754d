// Skinned models: the bones a ModelRenderer gives its skinned meshes, the bone matrices the
// renderer hands the back end, batching, light meshes at distance and the sun's shadow fit.

#include "TestSupport.h"

#include "platform/model/ModelRenderer.h"
#include "platform/render/Render.h"
#include "platform/settings/Settings.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace nf::test {
namespace {

class SkinningTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");

  // A scene of `count` zombies in rows of eight 0.8 apart in front of a camera, each turned
  // and moved, and `behind` more behind the camera.
  void WriteZombies(int count, int behind = 0) {
    std::filesystem::create_directories(assets / "Resources/Models");
    std::filesystem::copy_file(
        std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "Resources/Models/Zombie.glb",
        assets / "Resources/Models/Zombie.glb");
    std::string objects =
        R"({ "name": "Camera", "transform": { "position": [0, 6, -3], "rotation": [35, 0, 0] },
             "components": [ { "type": "Camera" } ] })";
    auto zombie = [&](int i, float x, float z) {
      objects += R"(, { "name": "Z)" + std::to_string(i) + R"(", "transform": { "position": [)" +
                 std::to_string(x) + ", 0, " + std::to_string(z) + R"(], "rotation": [0, 90, 0] },
                 "components": [ { "type": "ModelRenderer", "model": "Models/Zombie" } ] })";
    };
    for (int i = 0; i < count; ++i)
      zombie(i, static_cast<float>(i % 8 - 4) * 0.8f, 3 + static_cast<float>(i / 8) * 0.8f);
    for (int i = 0; i < behind; ++i)
      zombie(count + i, static_cast<float>(i), -8);
    WriteFile(assets / "scenes/Crowd.json", R"({ "objects": [ )" + objects + " ] }");
  }

  static Vec3 Apply(const DrawList& f, uint32_t firstBone, int bone, const Vec3& p) {
    const size_t at = firstBone + static_cast<size_t>(bone) * 3;
    const Vec4 q(p, 1);
    return {glm::dot(f.bones[at], q), glm::dot(f.bones[at + 1], q), glm::dot(f.bones[at + 2], q)};
  }
};

TEST_F(SkinningTest, BonesHoldTheBoundMeshWhereItsObjectIsAndABentBoneMovesItsVertices) {
  WriteZombies(1);
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Crowd", &error)) << error;
  auto* skinned = w.scene().Find("Z0/ZombieMesh")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(skinned);
  // The bones are nodes of the figure's pose, not scene objects.
  const ModelRenderer* figure = w.scene().Find("Z0")->GetComponent<ModelRenderer>();
  ASSERT_TRUE(figure && figure->pose());
  Pose& pose = *figure->pose();
  EXPECT_TRUE(skinned->bones.empty());
  ASSERT_EQ(skinned->joints.size(), 13u);
  ASSERT_EQ(skinned->bindposes.size(), 13u);
  EXPECT_EQ(skinned->joints[0], pose.Find("Zombie/Root"));
  EXPECT_EQ(w.scene().Find("Z0/Zombie/Root"), nullptr);
  w.Frames(1);
  auto& renderer = *w.app.system<Renderer>();
  const DrawList& f = renderer.lastFrame();
  ASSERT_EQ(f.bones.size(), 13u * 3);

  // At rest every bone carries the mesh exactly as the object places it: turned a quarter
  // about y and moved to (0, 0, 3).
  const Mesh& mesh = *skinned->mesh();
  const Mat4 world = w.scene().Find("Z0")->transform().localToWorldMatrix();
  ASSERT_GT(glm::length(Vec3(world[3])), 1);  // moved and turned, so that it shows
  const Vec3 v = mesh.vertices[mesh.vertices.size() / 2];
  for (int bone = 0; bone < 13; ++bone)
    EXPECT_NEAR(glm::distance(Apply(f, 0, bone, v), Vec3(world * Vec4(v, 1))), 0, 1e-4f) << bone;

  // The head bowed: a vertex that follows it moves, one on a shin stays.
  const int head = pose.Find("Zombie/Root/Hips/Spine/Chest/Head");
  ASSERT_GE(head, 0);
  pose.SetLocalRotation(head, pose.node(head).rotation * glm::angleAxis(0.8f, Vec3(1, 0, 0)));
  w.Frames(1);
  int headBone = -1, shinBone = -1;
  for (int b = 0; b < 13; ++b) {
    const std::string& path = pose.node(skinned->joints[static_cast<size_t>(b)]).path;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name == "Head") headBone = b;
    if (name == "Shin.L") shinBone = b;
  }
  ASSERT_GE(headBone, 0);
  ASSERT_GE(shinBone, 0);
  const Vec3 top(0, 1.55f, 0.3f);  // about where the head was bound
  EXPECT_GT(glm::distance(Apply(f, 0, headBone, top), Vec3(world * Vec4(top, 1))), 0.05f);
  EXPECT_NEAR(glm::distance(Apply(f, 0, shinBone, top), Vec3(world * Vec4(top, 1))), 0, 1e-4f);
}

TEST_F(SkinningTest, ACrowdInViewIsOneDrawCallWithItsOwnBonesEachAndWhatIsBehindCostsNothing) {
  WriteZombies(40, 10);
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Crowd", &error)) << error;
  w.Frames(1);
  const auto& renderer = *w.app.system<Renderer>();
  const DrawList& f = renderer.lastFrame();
  size_t skinnedBatches = 0;
  std::set<uint32_t> firstBones;
  for (const DrawBatch& b : f.batches) {
    if (!b.skinned) continue;
    ++skinnedBatches;
    EXPECT_EQ(b.instances.size(), 40u);
    for (const DrawInstance& d : b.instances) {
      EXPECT_EQ(d.firstBone % (13 * 3), 0u);
      firstBones.insert(d.firstBone);
    }
  }
  EXPECT_EQ(skinnedBatches, 1u);
  EXPECT_EQ(firstBones.size(), 40u);  // each its own bones
  // The ten behind the camera are left out, bones and all.
  EXPECT_EQ(f.culled, 10u);
  EXPECT_EQ(f.bones.size(), 40u * 13 * 3);
}

TEST_F(SkinningTest, FarFromTheCameraTheModelsLightMeshIsDrawnWithTheSameBones) {
  WriteZombies(1);
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Crowd", &error)) << error;
  auto* skinned = w.scene().Find("Z0/ZombieMesh")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(skinned->lodMesh);
  EXPECT_LT(skinned->lodMesh->triangles.size(), skinned->mesh()->triangles.size() / 2);
  // The light node is not drawn for itself: it is not even built.
  EXPECT_EQ(w.scene().Find("Z0/ZombieMesh_LOD1"), nullptr);
  auto drawn = [&] {
    w.Frames(1);
    std::vector<const Mesh*> meshes;
    for (const DrawBatch& b : w.app.system<Renderer>()->lastFrame().batches)
      if (b.skinned) meshes.push_back(b.mesh.get());
    return meshes;
  };
  EXPECT_EQ(drawn(), std::vector<const Mesh*>{skinned->mesh().get()});
  w.scene().Find("Z0")->transform().SetPosition({0, 0, 14});  // 18 from the camera
  EXPECT_EQ(drawn(), std::vector<const Mesh*>{skinned->lodMesh.get()});
}

TEST(ShadowFit, WhatTheCameraSeesOfTheGroundLiesInsideTheMapAndFarGroundDoesNot) {
  World w;
  GameObject& o = w.scene().CreateGameObject("Camera");
  o.transform().SetPosition({5, 6.5f, -4.6f});
  o.transform().SetEulerAngles({58, 0, 0});
  auto& camera = o.AddComponent<Camera>();
  camera.fieldOfView = 62;
  for (const Vec3 sun : {Vec3(0.3f, -0.8f, 0.5f), Vec3(0, -1, 0), Vec3(-0.6f, -0.4f, -0.2f)}) {
    SCOPED_TRACE(testing::Message() << sun.x << "," << sun.y << "," << sun.z);
    const Mat4 m = Renderer::FitShadow(camera, sun, 2048);
    auto inside = [&](const Vec3& p) {
      const Vec4 c = m * Vec4(p, 1);
      return std::abs(c.x) < 1 && std::abs(c.y) < 1 && std::abs(c.z) < 1;
    };
    const Vec2 size = w.app.screenSize();
    for (const Vec2 s : {Vec2(0, 0), Vec2(size.x, 0), size / 2.0f, Vec2(0, size.y), size}) {
      const Ray ray = camera.ScreenPointToRay(s);
      const Vec3 ground = ray.origin + ray.direction * (ray.origin.y / -ray.direction.y);
      EXPECT_TRUE(inside(ground)) << s.x << "," << s.y;
      EXPECT_TRUE(inside(ground + Vec3(0, 2, 0)));  // and what stands there
    }
    EXPECT_FALSE(inside({5, 0, 80}));
    EXPECT_FALSE(inside({-60, 0, 0}));
    // Nearer the light is nearer in the map: what stands in the light's way shades what is
    // behind it.
    const Vec3 spot(5, 0, 4);
    EXPECT_LT((m * Vec4(spot - glm::normalize(sun) * 2.0f, 1)).z, (m * Vec4(spot, 1)).z);
  }
}

// The shadows' switch: the run's choice over the stored setting over the default, which leaves
// them out where a software rasteriser draws.
TEST(ShadowSwitch, TheRunsChoiceThenTheStoredSettingThenOnUnlessDrawnInSoftware) {
  struct Software final : RenderBackend {
    const char* name() const override { return "software"; }
    void Render(const DrawList&, int, int) override {}
    bool software() const override { return true; }
  };
  struct Case {
    bool software;
    int stored, run;
    bool shadows;
  } cases[] = {
      {false, 0, Renderer::kShadowsAuto, true}, {true, 0, Renderer::kShadowsAuto, false},
      {true, 1, Renderer::kShadowsAuto, true},  {false, 2, Renderer::kShadowsAuto, false},
      {false, 1, Renderer::kShadowsOff, false}, {true, 2, Renderer::kShadowsOn, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.software << " " << k.stored << " " << k.run);
    World w;
    auto& renderer = *w.app.system<Renderer>();
    if (k.software) renderer.SetBackend(std::make_unique<Software>());
    if (k.stored) w.app.settings().SetInt(Renderer::kShadowsKey, k.stored);
    renderer.SetShadows(k.run);
    EXPECT_EQ(renderer.shadows(), k.shadows);
    // A lit scene with a sun and a camera has shadow batches exactly when shadows are on.
    GameObject& sun = w.scene().CreateGameObject("Sun");
    sun.transform().SetEulerAngles({50, 0, 0});
    sun.AddComponent<Light>();
    GameObject& eye = w.scene().CreateGameObject("Eye");
    eye.transform().SetPosition({0, 3, -5});
    eye.AddComponent<Camera>();
    w.scene().CreateGameObject("Box").AddComponent<MeshRenderer>();
    w.Frames(1);
    EXPECT_EQ(renderer.lastFrame().shadowBatches.size(), k.shadows ? 1u : 0u);
  }
}

}  // namespace
}  // namespace nf::test
