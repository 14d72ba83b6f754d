/*
 * Builds small glTF binary files in memory, loads them through the engine and checks the nodes,
 * meshes, materials, clips and scene objects that come out, or the message of a refused load.
 * GlbWriter packs bytes and JSON, CrateGlb fills it with a two-node model, and AnimatedCrateGlb
 * adds animations through CrateGlb's own `change` hook. The tests alter entries by index, so they
 * depend on the order in which those helpers add accessors, views, samplers and channels. A test
 * first writes its files under the fixture's `assets` folder, then makes a World over that folder
 * and loads by name.
 */
#include "HostileFiles.h"
#include "TestSupport.h"

#include "platform/animation/Animation.h"
#include "platform/model/Model.h"
#include "platform/model/ModelRenderer.h"
#include "platform/render/Render.h"

#include <stb_image_write.h>

#include <cstring>
#include <functional>
#include <map>

namespace nf::test {
namespace {

using ::testing::HasSubstr;

// A glTF binary file put together by hand: a JSON chunk and a binary chunk.
class GlbWriter {
 public:
  // Left public so that a `change` callback can edit, erase or add any entry before Bytes() writes
  // it out. An edit to "buffers" would be lost, because Bytes() sets that entry itself.
  Json json = {{"asset", {{"version", "2.0"}}}};

  // A buffer view over `size` new bytes of the binary chunk.
  int View(const void* data, size_t size) {
    // Taken before the append, so it is where the new bytes start.
    const size_t offset = bin_.size();
    bin_.append(static_cast<const char*>(data), size);
    // The padding keeps the next view's start on a multiple of 4, which float data needs, and is
    // not part of this view's length. The crate's nine 16-bit indices take 18 bytes: byteLength
    // says 18, and the next view starts 20 bytes after this one.
    while (bin_.size() % 4)
      bin_.push_back('\0');
    // The first push turns the absent entry into an array, so no view has to be declared
    // beforehand.
    json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    // The index of the entry just added, which is how glTF refers to it.
    return static_cast<int>(json["bufferViews"].size()) - 1;
  }
  // Stores `values` in a view of their own and returns the index of the accessor that describes
  // them. `count` is in elements, not numbers: 15 floats read as "VEC3" are a count of 5. Nothing
  // here compares count, type and component type with the vector, so the caller must keep them in
  // step: 5126 goes with float, 5123 with uint16_t and 5121 with uint8_t.
  template <class T>
  int Accessor(const std::vector<T>& values, int componentType, size_t count, const char* type) {
    const int view = View(values.data(), values.size() * sizeof(T));
    json["accessors"].push_back(
        {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return static_cast<int>(json["accessors"].size()) - 1;
  }
  // Puts the file together, so it must come after the last View() or Accessor(): the buffer's
  // length is taken here, from what `bin_` holds by then.
  std::string Bytes() {
    json["buffers"] = Json::array({{{"byteLength", bin_.size()}}});
    std::string text = json.dump();
    // JSON ignores trailing spaces, so they can fill the chunk up to a multiple of 4 without
    // changing its meaning.
    while (text.size() % 4)
      text.push_back(' ');
    std::string out = "glTF";
    Put(out, 2);
    // The total counts the 12-byte file header, the 8-byte header of each of the two chunks, the
    // padded text and the binary data. The binary chunk is written even when it is empty.
    Put(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin_.size()));
    Put(out, static_cast<uint32_t>(text.size()));
    Put(out, 0x4E4F534A);
    out += text;
    Put(out, static_cast<uint32_t>(bin_.size()));
    Put(out, 0x004E4942);
    out += bin_;
    return out;
  }
  // Writes the low byte first whatever the machine's own byte order: 29 becomes 1D 00 00 00. It is
  // public because the broken-file test builds headers with it.
  static void Put(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }

 private:
  // A multiple of 4 bytes long after each View(), so Bytes() needs no padding of its own for the
  // binary chunk.
  std::string bin_;
};

// A 2x2 palette picture: red, green / blue, white.
std::string PalettePng() {
  // Four bytes a texel, row by row from the top, so the third texel (blue) starts at byte 8. The
  // loading test looks at bytes 8 and 10 for that reason.
  const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // Appends, so the picture comes out whole even if the writer hands it over in several
        // pieces. The string travels through `context` because a plain function pointer cannot
        // carry a capture.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
      },
      &png, 2, 2, 4, pixels, 8);
  // The `8` passed above is the length of one row in bytes: 2 texels of 4 bytes.
  return png;
}

// A crate: a body node with a child lid, both drawing one mesh of three triangles in one
// painted material. `change` alters the file before it is written.
std::string CrateGlb(const std::function<void(GlbWriter&)>& change = {},
                     std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 1, 4, 2}) {
  GlbWriter g;
  // Vertices 0 to 3 are a unit square and vertex 4 lies at x = 2, all in the plane z = 0. An x
  // other than 0 is what makes the mirroring visible in the tests.
  const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0};
  const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1, 1, 0};
  // The order of these calls fixes the numbers the tests use: accessors 0 to 3 are positions,
  // normals, texture coordinates and indices, each on the view of the same number, and the picture
  // then takes view 4.
  const int pos = g.Accessor(positions, 5126, 5, "VEC3");
  const int nor = g.Accessor(normals, 5126, 5, "VEC3");
  const int tex = g.Accessor(uv, 5126, 5, "VEC2");
  // The count follows the `indices` argument, so a test can pass a shorter list or one with an
  // index past the five vertices and still get a consistent accessor.
  const int idx = g.Accessor(indices, 5123, indices.size(), "SCALAR");
  const std::string png = PalettePng();
  g.json["images"] =
      Json::array({{{"bufferView", g.View(png.data(), png.size())}, {"mimeType", "image/png"}}});
  // The tests expect 9728 to load as TextureFilter::Nearest, and 9729, which one of them puts in
  // its place, as TextureFilter::Linear.
  g.json["samplers"] = Json::array({{{"magFilter", 9728}, {"minFilter", 9728}}});
  g.json["textures"] = Json::array({{{"source", 0}, {"sampler", 0}}});
  g.json["materials"] = Json::array(
      {{{"name", "Paint"},
        {"pbrMetallicRoughness",
         {{"baseColorFactor", {1, 0.5, 0.25, 1}}, {"baseColorTexture", {{"index", 0}}}}}}});
  g.json["meshes"] = Json::array(
      {{{"name", "Box"},
        {"primitives",
         Json::array({{{"attributes", {{"POSITION", pos}, {"NORMAL", nor}, {"TEXCOORD_0", tex}}},
                       {"indices", idx},
                       {"material", 0}}})}}});
  // The rotation is stored x, y, z, w: a quarter turn about y. The lid is node 1 and is reached
  // only as the body's child, since the scene lists node 0 alone; that is why the model has a
  // single root.
  g.json["nodes"] = Json::array(
      {{{"name", "Body"},
        {"mesh", 0},
        {"translation", {1, 2, 3}},
        {"rotation", {0, 0.70710678, 0, 0.70710678}},
        {"children", {1}}},
       {{"name", "Lid"}, {"mesh", 0}, {"translation", {0, 1, 0}}, {"scale", {2, 1, 1}}}});
  g.json["scenes"] = Json::array({{{"nodes", {0}}}});
  g.json["scene"] = 0;
  // Runs last, on the complete document, so a callback can override any entry. Accessors it adds
  // are numbered from 4 and views from 5.
  if (change) change(g);
  return g.Bytes();
}

// The crate, animated: "Swing" turns the lid a quarter round (LINEAR), steps the body along x
// (STEP), carries a morph channel and a lid scale that never leaves its rest, and turns the body
// back from its rest by a cubic spline over 2 s; "Still" only holds the lid where it rests.
// `stepTimes` are the stepping channel's key times; `change` alters the file.
std::string AnimatedCrateGlb(const std::function<void(GlbWriter&)>& change = {},
                             std::vector<float> stepTimes = {0, 0.5f, 1}) {
  // The animations are added inside CrateGlb's hook, where nodes 0 (Body) and 1 (Lid) already
  // exist for the channels to point at.
  return CrateGlb([&](GlbWriter& g) {
    const float h = 0.70710678f;
    auto sampler = [&](const std::vector<float>& times, const std::vector<float>& values,
                       const char* type, const char* interpolation) {
      // Numbers per element, used to turn the length of `values` into a count. The output count
      // thus does not depend on the number of times: the spline's 24 numbers give 6 elements for 2
      // key times.
      const size_t width = std::string(type) == "VEC4" ? 4 : std::string(type) == "VEC3" ? 3 : 1;
      return Json{{"input", g.Accessor(times, 5126, times.size(), "SCALAR")},
                  {"output", g.Accessor(values, 5126, values.size() / width, type)},
                  {"interpolation", interpolation}};
    };
    auto channel = [](int sampler, int node, const char* path) {
      return Json{{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}};
    };
    Json swing = {{"name", "Swing"}};
    // Sampler 1 starts at the body's own translation and moves it by 1 along x at each key.
    // Sampler 3 repeats the lid's scale (2, 1, 1) at both keys. Sampler 4 holds three elements a
    // key, in-tangent, value and out-tangent: the values are the body's rest rotation and then no
    // rotation, and the 9s are tangents that would stand out at once if one were read as a value.
    swing["samplers"] = Json::array(
        {sampler({0, 1}, {0, 0, 0, 1, 0, h, 0, h}, "VEC4", "LINEAR"),
         sampler(stepTimes, {1, 2, 3, 2, 2, 3, 3, 2, 3}, "VEC3", "STEP"),
         sampler({0, 1}, {0, 1}, "SCALAR", "LINEAR"),
         sampler({0, 1}, {2, 1, 1, 2, 1, 1}, "VEC3", "LINEAR"),
         sampler({0, 2}, {9, 9, 9, 9, 0, h, 0, h, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 1, 9, 9, 9, 9},
                 "VEC4", "CUBICSPLINE")});
    // Channels keep this order when they become tracks, and messages name them by this position.
    // Channels 0, 1 and 4 end up as tracks 0, 1 and 2, because 2 and 3 are left out.
    swing["channels"] =
        Json::array({channel(0, 1, "rotation"), channel(1, 0, "translation"),
                     channel(2, 0, "weights"), channel(3, 1, "scale"), channel(4, 0, "rotation")});
    Json still = {{"name", "Still"}};
    // Both keys equal the lid's own translation (0, 1, 0), so the clip has a length but nothing to
    // move.
    still["samplers"] = Json::array({sampler({0, 0.5f}, {0, 1, 0, 0, 1, 0}, "VEC3", "LINEAR")});
    still["channels"] = Json::array({channel(0, 1, "translation")});
    g.json["animations"] = Json::array({swing, still});
    // Called after the animations are in place, so that a callback can spoil them as well as the
    // crate itself.
    if (change) change(g);
  });
}

// Gives each test an `assets` folder and the helpers to fill it. GoogleTest makes a new fixture
// object per test, so the folder is asked for afresh each time.
class ModelTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = FreshDir("assets");
  // A file written here as `name` is loaded as "Models/name", without the Resources folder or the
  // extension.
  void WriteModel(const std::string& name, const std::string& bytes) {
    WriteFile(assets / "Resources/Models" / (name + ".glb"), bytes);
  }

  /// A broken file under its name, and a part of the message its load must fail with.
  struct Broken {
    // Must differ between the cases of one call: the files are all written before the first is
    // loaded, so a repeated name would overwrite the earlier case.
    const char* name;
    std::string bytes;
    std::string fault;
  };
  /// Every file is refused with a message naming the file and its fault.
  void ExpectRefused(const std::vector<Broken>& cases) {
    for (const Broken& k : cases)
      WriteModel(k.name, k.bytes);
    // One World loads the whole list, so a refused file must also leave the loader able to go on
    // to the next.
    World w(assets);
    for (const Broken& k : cases) {
      SCOPED_TRACE(k.name);
      std::string error;
      EXPECT_FALSE(w.app.resources().LoadModel(std::string("Models/") + k.name, &error));
      EXPECT_THAT(error, HasSubstr(std::string(k.name) + ".glb"));
      EXPECT_THAT(error, HasSubstr(k.fault));
    }
  }
};

TEST_F(ModelTest, LoadsItsNodeTreeMeshesAndMaterialsMirroredIntoTheEnginesWorld) {
  WriteModel("Crate", CrateGlb());
  World w(assets);
  std::string error;
  auto model = w.app.resources().LoadModel("Models/Crate", &error);
  ASSERT_TRUE(model) << error;
  // The second load must return the same object, not an equal one: the comparison is of pointers.
  EXPECT_EQ(w.app.resources().LoadModel("Models/Crate"), model);
  EXPECT_EQ(model->path(), "Models/Crate");

  ASSERT_EQ(model->nodes.size(), 2u);
  EXPECT_EQ(model->roots, std::vector<int>{0});
  const ModelNode& body = model->nodes[0];
  EXPECT_EQ(body.name, "Body");
  EXPECT_EQ(body.children, std::vector<int>{1});
  EXPECT_EQ(body.mesh, 0);
  // Mirrored across x: the file is right-handed.
  EXPECT_NEAR(glm::length(body.position - Vec3(-1, 2, 3)), 0, 1e-6f);
  // Mirroring across x keeps a quaternion's x and w and turns the sign of y and z, so the file's
  // (0, 0.707, 0, 0.707) is expected as (0, -0.707, 0, 0.707).
  EXPECT_NEAR(body.rotation.y, -0.70710678f, 1e-6f);
  EXPECT_NEAR(body.rotation.w, 0.70710678f, 1e-6f);
  EXPECT_EQ(model->nodes[1].name, "Lid");
  EXPECT_NEAR(glm::length(model->nodes[1].scale - Vec3(2, 1, 1)), 0, 1e-6f);

  ASSERT_EQ(model->meshes.size(), 1u);
  ASSERT_EQ(model->meshes[0].primitives.size(), 1u);
  const ModelPrimitive& part = model->meshes[0].primitives[0];
  const Mesh& mesh = *part.mesh;
  EXPECT_EQ(mesh.vertices.size(), 5u);
  // The indices stay in the file's order. Mirroring alone reverses the way each triangle turns,
  // and the mesh records that in its `winding` instead of having its indices swapped.
  EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 1, 4, 2}));
  EXPECT_EQ(mesh.vertices[4], Vec3(-2, 0, 0));
  EXPECT_EQ(mesh.normals[0], Vec3(0, 0, 1));
  EXPECT_EQ(mesh.uv[2], Vec2(1, 1));
  EXPECT_EQ(mesh.winding, Winding::CounterClockwise);
  // Each triangle's front, by its winding, faces the way the file's normals point: the model is
  // seen from outside, not from within.
  for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
    const Vec3 a = mesh.vertices[mesh.triangles[i]], b = mesh.vertices[mesh.triangles[i + 1]],
               c = mesh.vertices[mesh.triangles[i + 2]];
    // For triangle 0 the mirrored corners are a = (0, 0, 0), b = (-1, 0, 0) and c = (-1, 1, 0).
    // The cross product of c - a and b - a is (0, 0, 1), along the stored normal; the operands in
    // the other order would give the opposite side.
    EXPECT_GT(glm::dot(glm::cross(c - a, b - a), mesh.normals[mesh.triangles[i]]), 0)
        << "triangle " << i / 3;
  }
  // Worked on a copy, since the loaded mesh is const. Normals computed from the triangles must
  // agree with the file's, which holds only if the calculation takes the winding into account.
  Mesh recalculated = mesh;
  recalculated.RecalculateNormals();
  EXPECT_NEAR(glm::length(recalculated.normals[0] - mesh.normals[0]), 0, 1e-5f);
  EXPECT_TRUE(mesh.Valid());

  ASSERT_EQ(model->materials.size(), 1u);
  EXPECT_EQ(part.material, 0);
  const Material& paint = *model->materials[0];
  EXPECT_EQ(paint.name, "Paint");
  EXPECT_FLOAT_EQ(paint.color.g, 0.5f);
  EXPECT_FLOAT_EQ(paint.color.b, 0.25f);
  ASSERT_TRUE(paint.mainTexture);
  EXPECT_EQ(paint.mainTexture->width(), 2);
  EXPECT_EQ(paint.mainTexture->filter(), TextureFilter::Nearest);
  // The third texel (bottom left) is blue.
  EXPECT_EQ(paint.mainTexture->pixels()[8], 0);
  EXPECT_EQ(paint.mainTexture->pixels()[10], 255);
}

TEST_F(ModelTest, ALinearSamplerNoIndicesNoNormalsAndSkinningDataAreRead) {
  auto plain = [](GlbWriter& g) {
    g.json["samplers"][0]["magFilter"] = 9729;
    // This reference stays good while Accessor() adds entries below, because those go into the
    // accessor and view arrays and not into the meshes.
    auto& primitive = g.json["meshes"][0]["primitives"][0];
    primitive.erase("indices");
    primitive["attributes"].erase("NORMAL");
    // Without indices the vertices are taken three at a time in order, and five do not make whole
    // triangles. Both attributes that remain are cut to 3 so that their counts agree; accessor 1,
    // the normals, is no longer used.
    g.json["accessors"][0]["count"] = 3;
    g.json["accessors"][2]["count"] = 3;
    // Skinning data rides along: joints as bytes, weights as normalized bytes.
    const std::vector<uint8_t> joints = {0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    const std::vector<uint8_t> weights = {255, 0, 0, 0, 128, 127, 0, 0, 255, 0, 0, 0};
    primitive["attributes"]["JOINTS_0"] = g.Accessor(joints, 5121, 3, "VEC4");
    primitive["attributes"]["WEIGHTS_0"] = g.Accessor(weights, 5121, 3, "VEC4");
    // Marks the weights, the accessor added last, so their bytes are read as fractions: 128
    // becomes 128 / 255, about 0.502. The joints stay whole numbers.
    g.json["accessors"].back()["normalized"] = true;
  };
  WriteModel("Plain", CrateGlb(plain));
  World w(assets);
  std::string error;
  auto model = w.app.resources().LoadModel("Models/Plain", &error);
  ASSERT_TRUE(model) << error;
  const ModelPrimitive& part = model->meshes[0].primitives[0];
  const Mesh& mesh = *part.mesh;
  EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(mesh.normals.size(), 3u);
  // The sign is left open: the computed normal only has to lie along z, the axis the flat crate
  // faces.
  EXPECT_NEAR(std::abs(mesh.normals[0].z), 1, 1e-6f);
  EXPECT_EQ(model->materials[0]->mainTexture->filter(), TextureFilter::Linear);
  ASSERT_EQ(mesh.boneIndices.size(), 3u);
  EXPECT_EQ(mesh.boneIndices[1][0], 1);
  EXPECT_EQ(mesh.boneIndices[2][0], 2);
  EXPECT_NEAR(mesh.boneWeights[1].x, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(mesh.boneWeights[1].y, 127 / 255.0f, 1e-6f);
}

TEST_F(ModelTest, AModelRendererBuildsTheNamedNodesWithMeshRenderersFromData) {
  WriteModel("Crate", CrateGlb());
  WriteFile(assets / "scenes/Yard.json", R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "ModelRenderer", "model": "Models/Crate" } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Yard", &error)) << error;
  auto model = w.app.resources().LoadModel("Models/Crate");
  // The built nodes hang below the object that carries the ModelRenderer, so a path runs through
  // the object's name and then the nodes' names.
  GameObject* body = w.scene().Find("Crate/Body");
  GameObject* lid = w.scene().Find("Crate/Body/Lid");
  ASSERT_TRUE(body && lid);
  EXPECT_NEAR(glm::length(body->transform().localPosition() - Vec3(-1, 2, 3)), 0, 1e-6f);
  EXPECT_NEAR(glm::length(lid->transform().localScale() - Vec3(2, 1, 1)), 0, 1e-6f);
  for (GameObject* part : {body, lid}) {
    auto* r = part->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r) << part->name();
    // Pointers again: the parts must draw the model's own mesh and material, not copies, which is
    // also what lets them share a batch below.
    EXPECT_EQ(r->mesh(), model->meshes[0].primitives[0].mesh);
    EXPECT_EQ(r->sharedMaterial(), std::shared_ptr<const Material>(model->materials[0]));
  }
  // Both parts share a mesh and a material: one batch of two.
  GameObject& eye = w.scene().CreateGameObject("Eye");
  // The crate stands near the origin, so the camera is set back along z to have both parts in
  // view. Frames(1) then has to run before lastFrame() holds anything to check.
  eye.transform().SetPosition({0, 2, -10});
  eye.AddComponent<Camera>();
  w.Frames(1);
  const DrawList& frame = w.app.system<Renderer>()->lastFrame();
  ASSERT_EQ(frame.batches.size(), 1u);
  EXPECT_EQ(frame.batches[0].instances.size(), 2u);

  // A copy brings its built parts along instead of building them twice.
  GameObject& copy = w.scene().Instantiate(*w.scene().Find("Crate"));
  // One child is the body. If the copy had built the model again beside the copied parts, there
  // would be two.
  EXPECT_EQ(copy.transform().childCount(), 1);
}

// A model renderer's rim light goes into copies of the model's materials drawn by its parts
// (the loaded model keeps its own), the parts still drawing in one batch; a value that is not a
// number of 0 or more is said in the log, naming the object, and the model drawn without one.
TEST_F(ModelTest, AModelRenderersRimLightReachesEveryPartAndLeavesTheModelAlone) {
  WriteModel("Crate", CrateGlb());
  WriteFile(assets / "scenes/Yard.json", R"({ "objects": [
      { "name": "Glowing", "components": [
        { "type": "ModelRenderer", "model": "Models/Crate", "rimLight": 0.7 } ] },
      { "name": "Broken", "transform": { "position": [4, 0, 0] }, "components": [
        { "type": "ModelRenderer", "model": "Models/Crate", "rimLight": -2 } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Yard", &error)) << error;
  auto model = w.app.resources().LoadModel("Models/Crate");
  ASSERT_TRUE(model);
  for (const char* path : {"Glowing/Body", "Glowing/Body/Lid", "Broken/Body", "Broken/Body/Lid"}) {
    SCOPED_TRACE(path);
    GameObject* part = w.scene().Find(path);
    ASSERT_TRUE(part);
    auto* r = part->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    // Told apart by the first letter of the path: the parts of "Glowing" must carry 0.7 and those
    // of "Broken", whose -2 is turned down, must read 0.
    const float expected = path[0] == 'G' ? 0.7f : 0.0f;
    EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat(Material::kRimLight), expected);
  }
  // The loaded model's material must not even have the property, which shows that the value went
  // into a copy.
  EXPECT_FALSE(model->materials[0]->HasProperty(Material::kRimLight));
  bool said = false;
  for (const Log::Line& line : w.app.log().lines())
    said = said ||
           (line.level == Log::Level::Error && line.text.find("\"Broken\"") != std::string::npos &&
            line.text.find("rimLight") != std::string::npos);
  EXPECT_TRUE(said);
  GameObject& eye = w.scene().CreateGameObject("Eye");
  // Halfway between the two models, which stand at x = 0 and x = 4, so that both are in the frame.
  eye.transform().SetPosition({2, 2, -10});
  eye.AddComponent<Camera>();
  w.Frames(1);
  std::map<float, size_t> byRim;
  // Sums the instances per rim value over the batches: two parts without a rim and two with 0.7.
  // The map compares its keys exactly, so the value must reach the batch as the very float 0.7f.
  for (const DrawBatch& b : w.app.system<Renderer>()->lastFrame().batches)
    byRim[b.kind.rimLight] += b.instances.size();
  EXPECT_EQ(byRim, (std::map<float, size_t>{{0.0f, 2u}, {0.7f, 2u}}));
}

// One node of a model on an object of its own: drawn at that object's origin, without the
// nodes below it, which another object may show; a name the model lacks is said in the log.
TEST_F(ModelTest, AModelRendererWithAPartBuildsThatNodeAloneAtItsOwnOrigin) {
  WriteModel("Crate", CrateGlb());
  WriteFile(assets / "scenes/Yard.json", R"({ "objects": [
      { "name": "Base", "transform": { "position": [5, 0, 0] }, "components": [
        { "type": "ModelRenderer", "model": "Models/Crate", "part": "Body" } ] },
      { "name": "Top", "components": [
        { "type": "ModelRenderer", "model": "Models/Crate", "part": "Lid" } ] },
      { "name": "Wrong", "components": [
        { "type": "ModelRenderer", "model": "Models/Crate", "part": "Handle" } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Yard", &error)) << error;
  GameObject* body = w.scene().Find("Base/Body");
  GameObject* lid = w.scene().Find("Top/Lid");
  ASSERT_TRUE(body && lid);
  EXPECT_EQ(body->transform().childCount(), 0);  // the lid is not built under it
  // The node's own translation, (-1, 2, 3) once mirrored, is dropped: the part sits exactly where
  // its object does.
  EXPECT_NEAR(glm::length(body->transform().position() - Vec3(5, 0, 0)), 0, 1e-6f);
  // The lid's scale of (2, 1, 1) in the file is dropped as well, so placing and sizing a part is
  // up to its object.
  EXPECT_NEAR(glm::length(lid->transform().localScale() - Vec3(1, 1, 1)), 0, 1e-6f);
  EXPECT_TRUE(body->GetComponent<MeshRenderer>() && lid->GetComponent<MeshRenderer>());
  // An unknown part name leaves the object without children but does not stop the scene from
  // loading, as LoadSceneNow() succeeded above.
  EXPECT_EQ(w.scene().Find("Wrong")->transform().childCount(), 0);
  bool said = false;
  for (const Log::Line& line : w.app.log().lines())
    said = said ||
           (line.level == Log::Level::Error && line.text.find("\"Wrong\"") != std::string::npos &&
            line.text.find("\"Handle\"") != std::string::npos);
  EXPECT_TRUE(said);
  // A copy brings its part along instead of building it twice.
  GameObject& copy = w.scene().Instantiate(*w.scene().Find("Base"));
  EXPECT_EQ(copy.transform().childCount(), 1);
}

TEST_F(ModelTest, AnimationsBecomeClipsOverTheBuiltPartsMirroredLikeTheNodes) {
  WriteModel("Crate", AnimatedCrateGlb());
  World w(assets);
  std::string error;
  auto model = w.app.resources().LoadModel("Models/Crate", &error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->animations.size(), 2u);
  const AnimationClip& swing = *model->animations[0];
  EXPECT_EQ(swing.name, "Swing");
  // The model's path, "#" and the animation's name. A controller names the clip by the same string
  // in the Animator test.
  EXPECT_EQ(swing.path(), "Models/Crate#Swing");
  EXPECT_EQ(model->FindAnimation("Swing").get(), &swing);
  EXPECT_FALSE(model->FindAnimation("Run"));
  // The length comes from the channel that ends last, the spline at 2 s; the other channels stop
  // at 1 s.
  EXPECT_FLOAT_EQ(swing.length, 2);
  EXPECT_FALSE(swing.loop);
  // The morph channel and the scale that stays at rest are left out.
  ASSERT_EQ(swing.tracks.size(), 3u);
  const AnimationClip::Track& lid = swing.tracks[0];
  EXPECT_EQ(lid.path, "Body/Lid");
  EXPECT_EQ(lid.property, AnimatedProperty::LocalQuaternion);
  ASSERT_EQ(lid.keys.size(), 2u);
  // Rotations mirror as the nodes' do: y and z turn the other way.
  EXPECT_NEAR(glm::length(lid.keys[1].value - Vec4(0, -0.70710678f, 0, 0.70710678f)), 0, 1e-6f);
  // Half of the mirrored quarter turn is -45 degrees about y.
  const Vec4 half = lid.Sample(0.5f);
  const Quat expected = AngleAxis(-45, Vec3(0, 1, 0));
  // A key keeps its quaternion as x, y, z, w, while Quat takes w first. The absolute value is
  // needed because q and -q are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(Quat(half.w, half.x, half.y, half.z), expected)), 1, 1e-6f);
  const AnimationClip::Track& body = swing.tracks[1];
  EXPECT_EQ(body.path, "Body");
  EXPECT_EQ(body.property, AnimatedProperty::LocalPosition);
  EXPECT_EQ(body.interpolation, Interpolation::Step);
  // A step changes at the key, not between keys: at 0.75 s the key of 0.5 s still holds (x = -2),
  // and at 0.49 s the first one does (x = -1).
  EXPECT_NEAR(glm::length(body.Sample(0.75f) - Vec4(-2, 2, 3, 0)), 0, 1e-6f);
  EXPECT_NEAR(glm::length(body.Sample(0.49f) - Vec4(-1, 2, 3, 0)), 0, 1e-6f);
  // A cubic spline keeps the value of each key, not its tangents.
  const AnimationClip::Track& turn = swing.tracks[2];
  EXPECT_EQ(turn.property, AnimatedProperty::LocalQuaternion);
  // Six stored elements make two keys, the middle one of each group of three.
  ASSERT_EQ(turn.keys.size(), 2u);
  EXPECT_NEAR(glm::length(turn.keys[1].value - Vec4(0, 0, 0, 1)), 0, 1e-6f);
  const AnimationClip& still = *model->animations[1];
  EXPECT_EQ(still.name, "Still");
  EXPECT_TRUE(still.tracks.empty());
  // Leaving out a resting track does not shorten the clip: its length still comes from the key
  // times.
  EXPECT_FLOAT_EQ(still.length, 0.5f);
}

TEST_F(ModelTest, AnAnimatorBesideTheModelRendererPosesTheBuiltParts) {
  WriteModel("Crate", AnimatedCrateGlb());
  WriteFile(assets / "Resources/Animations/Crate.controller.json",
            R"({ "states": [ { "name": "Swing", "clip": "Models/Crate#Swing" } ] })");
  WriteFile(assets / "scenes/Yard.json", R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "ModelRenderer", "model": "Models/Crate" },
      { "type": "Animator", "controller": "Animations/Crate" } ] } ] })");
  World w(assets);
  std::string error;
  ASSERT_TRUE(w.app.LoadSceneNow("Yard", &error)) << error;
  auto* animator = w.scene().Find("Crate")->GetComponent<Animator>();
  Transform& body = w.scene().Find("Crate/Body")->transform();
  Transform& lid = w.scene().Find("Crate/Body/Lid")->transform();
  w.Seconds(0.75);
  // The comparison uses the time the animator really reached, since whole frames need not add up
  // to exactly 0.75 s. It has to lie between 0.5 and 1 for the body's step to be on its second
  // key.
  const float t = animator->stateTime();
  ASSERT_GT(t, 0.5f);
  ASSERT_LT(t, 1);
  const AnimationClip& swing = *w.app.resources().LoadModel("Models/Crate")->animations[0];
  const Vec4 key = swing.tracks[0].Sample(t);
  EXPECT_NEAR(std::abs(glm::dot(lid.localRotation(), Quat(key.w, key.x, key.y, key.z))), 1, 1e-5f);
  // Shows that the lid has really moved: from 0.5 s on it is turned by at least 45 degrees, which
  // gives a dot product of at most about 0.924.
  EXPECT_LT(std::abs(glm::dot(lid.localRotation(), IdentityQuat())), 0.99f);
  // The step holds its second key until the third.
  EXPECT_NEAR(glm::length(body.localPosition() - Vec3(-2, 2, 3)), 0, 1e-5f);
  // About 2.75 s in all, past the clip's 2 s. The clip does not loop, so the last keys must hold:
  // the body at x = -3 and turned back to no rotation.
  w.Seconds(2);
  EXPECT_NEAR(glm::length(body.localPosition() - Vec3(-3, 2, 3)), 0, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(body.localRotation(), IdentityQuat())), 1, 1e-5f);
}

TEST_F(ModelTest, BrokenAnimationsAreRefusedNamingTheAnimationTheChannelAndTheFault) {
  ExpectRefused({
      {"Counts", AnimatedCrateGlb([](GlbWriter& g) {
         // The accessor is looked up through the sampler, because its number depends on how many
         // were added before it.
         const int output = g.json["animations"][0]["samplers"][1]["output"];
         g.json["accessors"][static_cast<size_t>(output)]["count"] = 2;
       }),
       "animation 'Swing', channel 1, sampler 1 has 3 key times and 2 values"},
      {"Node", AnimatedCrateGlb([](GlbWriter& g) {
         // The file has only nodes 0 and 1.
         g.json["animations"][0]["channels"][3]["target"]["node"] = 9;
       }),
       "animation 'Swing', channel 3 names node 9, which does not exist"},
      {"Sampler", AnimatedCrateGlb([](GlbWriter& g) {
         // Sampler 4 exists in "Swing" but not in "Still", which has a single one, so the index
         // must be checked against the channel's own animation.
         g.json["animations"][1]["channels"][0]["sampler"] = 4;
       }),
       "animation 'Still', channel 0 names sampler 4, which does not exist"},
      {"Times", AnimatedCrateGlb({}, {0, 0.5f, 0.5f}),
       "animation 'Swing', channel 1, sampler 1: key times go up, and key 2"},
      {"Backwards", AnimatedCrateGlb({}, {0, 0.5f, 0.25f}), "key 2 at 0.250000 s comes after"},
      {"Interpolation", AnimatedCrateGlb([](GlbWriter& g) {
         g.json["animations"][0]["samplers"][0]["interpolation"] = "SMOOTH";
       }),
       "sampler 0 interpolates by \"SMOOTH\""},
      {"Cubic", AnimatedCrateGlb([](GlbWriter& g) {
         // Two rotations for two keys are right for LINEAR, but a spline needs six, so changing
         // the word alone makes the counts disagree.
         g.json["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE";
       }),
       "has 2 key times and 2 values (a cubic spline needs three a key)"},
  });
}

TEST_F(ModelTest, BrokenFilesAreRefusedNamingTheFileAndTheFault) {
  const std::string good = CrateGlb();
  // Cuts the file and writes the new size into the header's length field at byte 8. The file as a
  // whole then looks complete, and the loader has to notice that the binary chunk says it holds
  // more than is left.
  auto withLength = [](std::string bytes, size_t size) {
    bytes.resize(size);
    std::string length;
    GlbWriter::Put(length, static_cast<uint32_t>(size));
    bytes.replace(8, 4, length);
    return bytes;
  };
  std::string badJson = "glTF";
  // The sizes are consistent: `{"asset":` is 9 characters, and 12 + 8 + 9 makes 29. Only the
  // unfinished JSON is wrong, so the failure must come from parsing it.
  for (uint32_t v : {2u, 29u, 9u, 0x4E4F534Au})
    GlbWriter::Put(badJson, v);
  badJson += "{\"asset\":";
  // Each case breaks one thing in a good crate, to reach one particular check. "Short" keeps the
  // old length in its header, unlike "ShortBinary". In "NodeLoop" the lid takes the body as its
  // child while already being the body's, so following the children would go round without end.
  ExpectRefused({
      {"Empty", "", "does not start with \"glTF\""},
      {"Magic", "glTX" + good.substr(4), "does not start with \"glTF\""},
      {"Short", good.substr(0, good.size() - 40), "is cut short: its header says"},
      {"ShortBinary", withLength(good, good.size() - 40), "the binary chunk is cut short"},
      {"BadJson", badJson, "cannot be read as glTF"},
      {"AccessorRange", CrateGlb([](GlbWriter& g) { g.json["accessors"][0]["count"] = 500; }),
       "out of range"},
      {"NoPosition", CrateGlb([](GlbWriter& g) {
         g.json["meshes"][0]["primitives"][0]["attributes"].erase("POSITION");
       }),
       "has no POSITION attribute"},
      {"IndexRange", CrateGlb({}, {0, 1, 2, 0, 2, 9}), "index 5 is 9, beyond the 5 vertices"},
      {"NodeLoop", CrateGlb([](GlbWriter& g) { g.json["nodes"][1]["children"] = {0}; }),
       "appears more than once"},
      {"MissingMaterial",
       CrateGlb([](GlbWriter& g) { g.json["meshes"][0]["primitives"][0]["material"] = 4; }),
       "material 4"},
  });
}

// Offsets, lengths and indices of a shipped model that reach past the bytes behind them, or do
// not fit in the 32 bits the glTF reader keeps them in, are refused naming the field before
// anything reads through them (the image view's offsets crashed the picture reader).
TEST_F(ModelTest, OffsetsAndLengthsPastAShippedModelsDataAreRefusedNamingTheField) {
  const GlbFile shipped = GlbFile::Shipped("Turret");
  // The cases below change view 4 by number, so the test stops here if the shipped model keeps its
  // picture elsewhere.
  ASSERT_EQ(shipped.ImageView(), 4u);
  const size_t binary = shipped.bin.size();
  const uint64_t view0 = shipped.json["bufferViews"][0]["byteLength"];
  // Each case starts from a fresh copy and changes only the JSON; the binary chunk stays as
  // shipped.
  auto turret = [&](const std::function<void(Json&)>& change) {
    GlbFile g = shipped;
    change(g.json);
    return g.Bytes();
  };
  auto imageViewAt = [&](uint64_t offset) {
    return turret([=](Json& j) { j["bufferViews"][4]["byteOffset"] = offset; });
  };
  // Two replaced elements, their positions read from view 0 at `offset` and their new values from
  // view 1.
  auto sparse = [](uint64_t offset, int componentType) {
    return Json{
        {"count", 2},
        {"indices", {{"bufferView", 0}, {"byteOffset", offset}, {"componentType", componentType}}},
        {"values", {{"bufferView", 1}}}};
  };
  // Several values are chosen to look valid once cut to 32 bits: a mesh index or sparse offset of
  // 2^32 would become 0. They must therefore be judged at full width. View index 13 is the first
  // one past the end, as 13 views are numbered 0 to 12.
  ExpectRefused({
      {"ImageView2To31", imageViewAt(uint64_t{1} << 31),
       "bufferViews[4].byteOffset is 2147483648, past the end of buffer 0"},
      {"ImageView2To32", imageViewAt((uint64_t{1} << 32) - 1),
       "bufferViews[4].byteOffset is 4294967295, past the end of buffer 0"},
      {"ImageView2To40", imageViewAt(uint64_t{1} << 40),
       "bufferViews[4].byteOffset is 1099511627776, past the end of buffer 0"},
      // 16 + (2^64 - 8) wraps round to 8.
      {"LengthOverflow", turret([](Json& j) {
         j["bufferViews"][0]["byteOffset"] = 16;
         j["bufferViews"][0]["byteLength"] = ~uint64_t{0} - 7;
       }),
       "bufferViews[0].byteLength is 18446744073709551608: from byteOffset 16 it reaches past"},
      {"BufferPastBinary", turret([&](Json& j) { j["buffers"][0]["byteLength"] = binary + 4; }),
       "buffers[0].byteLength is " + std::to_string(binary + 4) + ", but the binary chunk holds " +
           std::to_string(binary)},
      {"AccessorPastView", turret([&](Json& j) { j["accessors"][0]["byteOffset"] = view0 - 4; }),
       "accessors[0] is out of range: count 36 from byteOffset " + std::to_string(view0 - 4) +
           " needs 432 bytes of buffer view 0, which holds 432"},
      // The reader would keep the low 32 bits: a count of 36.
      {"Count2To32", turret([](Json& j) { j["accessors"][0]["count"] = (uint64_t{1} << 32) + 36; }),
       "accessors[0].count is 4294967332, more than the 16777216 elements"},
      {"StrideTimesCount", turret([](Json& j) {
         // The count is exactly the largest allowed, so it passes that limit and the range check
         // has to catch it: 16777215 strides of 252 bytes plus one last element of 12 bytes make
         // 4227858192.
         j["bufferViews"][0]["byteStride"] = 252;
         j["accessors"][0]["count"] = 1 << 24;
       }),
       "accessors[0] is out of range: count 16777216 from byteOffset 0 needs 4227858192 bytes"},
      {"SparseIndicesPast",
       turret([&](Json& j) { j["accessors"][0]["sparse"] = sparse(view0 - 4, 5125); }),
       "accessors[0].sparse.indices is out of range: count 2 from byteOffset " +
           std::to_string(view0 - 4) + " needs 8 bytes"},
      {"SparseOffset2To32",
       turret([&](Json& j) { j["accessors"][0]["sparse"] = sparse(uint64_t{1} << 32, 5123); }),
       "accessors[0].sparse.indices.byteOffset is 4294967296, past the end of buffer view 0"},
      {"ImageViewMissing", turret([](Json& j) { j["images"][0]["bufferView"] = 13; }),
       "images[0].bufferView is 13, but the file has 13 buffer views"},
      // The reader would keep the low 32 bits: the image's own view, 4.
      {"ImageView2To32Index",
       turret([](Json& j) { j["images"][0]["bufferView"] = (uint64_t{1} << 32) + 4; }),
       "images[0].bufferView is 4294967300, but the file has 13 buffer views"},
      {"NegativeOffset", turret([](Json& j) { j["accessors"][1]["byteOffset"] = -8; }),
       "accessors[1].byteOffset is -8, not a whole number of 0 or more"},
      {"Node2To32", turret([](Json& j) { j["nodes"][0]["mesh"] = uint64_t{1} << 32; }),
       "nodes[0].mesh is 4294967296, beyond the 2147483647"},
  });
}

// A picture inside a model passes the same checks as a picture file: one whose header claims
// more than 4096 texels a side is refused before it is decoded.
TEST_F(ModelTest, APictureInsideAModelLargerThanPicturesMayBeIsRefusedNamingItsSize) {
  const std::string huge = PngClaiming(16384, 16384);
  // The claimed size would decode to 16384 x 16384 x 4 bytes, a gibibyte, so the file's own length
  // gives no hint of it.
  ASSERT_LT(huge.size(), 200u);
  ExpectRefused({{"Huge", CrateGlb([&](GlbWriter& g) {
                    // The picture goes into a new view and the image is pointed at it; the
                    // original one stays in the file, unused.
                    g.json["images"][0]["bufferView"] = g.View(huge.data(), huge.size());
                  }),
                  "Huge.glb images[0] is a picture of 16384x16384 texels, larger than the 4096"}});
}

TEST_F(ModelTest, ASceneNamingABrokenModelFailsAtTheField) {
  WriteModel("Broken", "not a model");
  WriteFile(assets / "scenes/Yard.json", R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "ModelRenderer", "model": "Models/Broken" } ] } ] })");
  World w(assets);
  std::string error;
  EXPECT_FALSE(w.app.LoadSceneNow("Yard", &error));
  // The message must lead from the scene file through the component's field to the model file, so
  // that whoever edits the scene can find each of them.
  EXPECT_THAT(error, HasSubstr("Yard.json"));
  EXPECT_THAT(error, HasSubstr("ModelRenderer.model"));
  EXPECT_THAT(error, HasSubstr("Broken.glb"));
}

}  // namespace
}  // namespace nf::test
