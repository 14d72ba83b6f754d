/*
 * Turns the bytes of a glTF binary file into a Model in the engine's left-handed space. ReadGlb
 * checks the container and the JSON's offsets, lets tinygltf parse, and hands the result to Read.
 * Read walks the file's lists through one Reader and fills the model's lists in the same order, so
 * an index in the file is the same index in the model. Nodes come before the tree check, the tree
 * before the node paths, and the paths before the animations, since each step indexes by what an
 * earlier one proved. Geometry, poses and keys are all mirrored across x, so they stay consistent
 * with each other.
 */
#include "platform/model/Model.h"

#include "platform/animation/Animation.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include "platform/model/GltfLayout.h"
#include "platform/model/internal/Gltf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace nf {

namespace {

// Compared with the type word of a chunk as ReadU32 puts it together, lowest byte first.
constexpr uint32_t kJsonChunk = 0x4E4F534A, kBinaryChunk = 0x004E4942;

// Being noreturn lets a function that returns a value, such as ReadGlb, end a branch in this call
// without a return statement.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw DataError(file + ": " + what);
}

// Needs at + 4 <= bytes.size(); callers test that first. Built byte by byte, lowest first, so
// neither the alignment of the data nor the byte order of the machine matters: 02 00 00 00 gives
// 2. The bytes are widened to uint32_t before the shift, since a top byte of 128 or more shifted
// by 24 would not fit a signed int.
uint32_t ReadU32(std::string_view bytes, size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// The chunks of a glTF binary file that the reader reads.
struct Chunks {
  // A view into the caller's bytes, not a copy: it is valid only as long as they are.
  std::string_view json;
  // Stays 0 when the second chunk is absent or of another type; CheckGltfLayout then refuses a
  // buffer that has no uri, as there are no bytes behind it.
  uint64_t binarySize = 0;
};

// Checks the container before the reader parses it, so that a short or mislabelled file is
// reported as what it is.
Chunks CheckContainer(std::string_view bytes, const std::string& file) {
  // The size is tested first, so that the reads at 4 and 8 below stay inside the 12-byte header.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "glTF")
    Fail(file, "is not a glTF binary file (.glb): it does not start with \"glTF\"");
  if (const uint32_t version = ReadU32(bytes, 4); version != 2)
    Fail(file, "is glTF binary version " + std::to_string(version) + "; only version 2 is read");
  const uint32_t length = ReadU32(bytes, 8);
  // Only a file shorter than its header says is refused. Bytes beyond length are not looked at
  // here, as the walk below ends at length.
  if (length > bytes.size())
    Fail(file, "is cut short: its header says " + std::to_string(length) + " bytes, the file has " +
                   std::to_string(bytes.size()));
  Chunks chunks;
  size_t at = 12;
  // Each round reads an 8-byte chunk header and steps over its data. A JSON chunk of 100 bytes and
  // a binary one of 400 put the headers at 12 and 120 and end the walk at 528.
  for (int chunk = 0; at < length; ++chunk) {
    // Must come before the read of the header and before length - at - 8 below, which would wrap
    // round to a huge number with fewer than 8 bytes left.
    if (length - at < 8)
      Fail(file, "is cut short inside the header of chunk " + std::to_string(chunk));
    const uint32_t size = ReadU32(bytes, at), type = ReadU32(bytes, at + 4);
    const std::string kind = type == kJsonChunk     ? "the JSON chunk"
                             : type == kBinaryChunk ? "the binary chunk"
                                                    : "chunk " + std::to_string(chunk);
    if (chunk == 0 && type != kJsonChunk) Fail(file, "does not begin with a JSON chunk");
    // Compared by subtraction, so a size near the 32-bit limit cannot overflow a sum. Once passed,
    // at + 8 + size is at most length, which keeps the substr below and the next round in range.
    if (size > length - at - 8)
      Fail(file, kind + " is cut short: it says " + std::to_string(size) + " bytes, " +
                     std::to_string(length - at - 8) + " follow");
    if (chunk == 0) chunks.json = bytes.substr(at + 8, size);
    // The reader takes the chunk after the JSON as the binary one.
    if (chunk == 1 && type == kBinaryChunk) chunks.binarySize = size;
    at += 8 + size;
  }
  // The position has not moved, so no chunk was read: the header's length is 12 or less.
  if (at == 12) Fail(file, "has no JSON chunk");
  return chunks;
}

// What the picture reader needs to know of the file whose pictures it reads.
struct PictureContext {
  // A reference to the caller's name: the context lives in ReadGlb's frame while the loader runs
  // and must not be kept longer.
  const std::string& file;
  int maxSide;
  // The refusal of a picture, in the engine's words.
  std::string error;
};

// Pictures inside the file are PNG, read by the engine's own picture reader into RGBA; their
// buffer views were checked before the glTF reader handed their bytes over.
bool DecodePicture(tinygltf::Image* image, const int index, std::string* err, std::string*, int,
                   int, const unsigned char* bytes, int size, void* user) {
  // The pointer that ReadGlb gave to SetImageLoader comes back here as user, so its type must
  // match the one passed there.
  auto& context = *static_cast<PictureContext*>(user);
  const std::string name = context.file + " images[" + std::to_string(index) + "]";
  auto texture = Texture::ReadPng({reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)},
                                  name, {}, context.maxSide, &context.error);
  // The refusal goes two ways: into err, as tinygltf expects of an image loader, and by way of
  // context.error, which ReadGlb prefers because it carries no wording of the loader's.
  if (!texture) {
    if (err) *err += context.error;
    return false;
  }
  // ReadTexture accepts only 4 components of 8 bits with width * height * 4 bytes, so these fields
  // and the pixels must agree. The size is taken from the texture before its pixels are moved out.
  image->width = texture->width();
  image->height = texture->height();
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(texture->MutablePixels());
  return true;
}

// An accessor's elements, checked to lie inside their buffer.
struct Elements {
  // Points into a buffer owned by the tinygltf::Model, so it must not outlive that model. It stays
  // null when count is 0, and then neither Get nor GetIndex may be called.
  const unsigned char* data = nullptr;
  size_t stride = 0, count = 0;
  int componentType = 0, components = 0;
  bool normalized = false;

  // Component `c` of element `i`, as a number (normalized integers in [0, 1] or [-1, 1]).
  float Get(size_t i, int c) const {
    // Elements are stride bytes apart and components lie packed within one: component 1 of element
    // 2 in floats with a stride of 16 is at 2 * 16 + 1 * 4 = 36. Neither i nor c is checked here;
    // callers stay below count and components.
    const unsigned char* p =
        data + i * stride +
        static_cast<size_t>(c) * tinygltf::GetComponentSizeInBytes(componentType);
    // The argument only picks the type and is overwritten. memcpy is used because p need not be
    // aligned for that type, and reading through a cast pointer would then be undefined.
    auto read = [p](auto value) {
      std::memcpy(&value, p, sizeof value);
      return value;
    };
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return read(float{});
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return Scale(read(uint8_t{}), 255.0f);
      case TINYGLTF_COMPONENT_TYPE_BYTE:
        return Scale(read(int8_t{}), 127.0f);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return Scale(read(uint16_t{}), 65535.0f);
      case TINYGLTF_COMPONENT_TYPE_SHORT:
        return Scale(read(int16_t{}), 32767.0f);
      // CheckGltfLayout admits six component types and five are handled above, which leaves
      // unsigned 32-bit integers.
      default:
        return static_cast<float>(read(uint32_t{}));
    }
  }
  // Component `c` of element `i` of an unsigned integer accessor.
  uint32_t GetIndex(size_t i, int c) const {
    const unsigned char* p =
        data + i * stride +
        static_cast<size_t>(c) * tinygltf::GetComponentSizeInBytes(componentType);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        std::memcpy(&u8, p, 1);
        return u8;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        std::memcpy(&u16, p, 2);
        return u16;
      default:
        std::memcpy(&u32, p, 4);
        return u32;
    }
  }
  bool Unsigned() const {
    return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  }

 private:
  template <class I>
  float Scale(I value, float most) const {
    // Signed types have one value more below zero than above: the byte -128 gives -128 / 127,
    // about -1.008, and is held at -1. Integers that are not marked normalized keep their value,
    // so 200 stays 200.
    return normalized ? std::max(static_cast<float>(value) / most, -1.0f)
                      : static_cast<float>(value);
  }
};

class Reader {
 public:
  Reader(const tinygltf::Model& g, const std::string& file) : g_(g), file_(file) {}

  [[noreturn]] void Fail(const std::string& what) const { nf::Fail(file_, what); }

  template <class List>
  void CheckIndex(const List& list, int index, const std::string& where, const char* kind) const {
    // tinygltf stores -1 for a reference the file leaves out, so this also refuses a missing
    // reference where one is needed. Optional ones are tested for >= 0 by the caller before they
    // come here.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
      Fail(where + " names " + kind + " " + std::to_string(index) + ", which does not exist");
  }

  Elements Access(int index, const std::string& where, int components) const;
  ModelPrimitive ReadPrimitive(const tinygltf::Primitive& p, const std::string& where) const;
  std::shared_ptr<Material> ReadMaterial(int index);
  ModelNode ReadNode(int index) const;
  ModelSkin ReadSkin(int index) const;
  std::vector<int> ReadTree() const;

 private:
  std::shared_ptr<const Texture> ReadTexture(int index, const std::string& where);

  // Both references belong to the caller: a Reader is made for one Read and must not outlive the
  // parsed file or its name.
  const tinygltf::Model& g_;
  const std::string& file_;
  // Pictures shared by the materials that use them, by image and filtering.
  std::map<std::pair<int, bool>, std::shared_ptr<const Texture>> textures_;
};

// Resolves accessor, buffer view and buffer in turn and returns a window on the data, with nothing
// copied. `components` is the number of values an element must hold; the caller relies on it when
// it passes component numbers to Get.
Elements Reader::Access(int index, const std::string& where, int components) const {
  CheckIndex(g_.accessors, index, where, "accessor");
  const tinygltf::Accessor& a = g_.accessors[static_cast<size_t>(index)];
  const std::string name = where + " (accessor " + std::to_string(index) + ")";
  // Refused rather than read in part: the plain data without its replacements would give wrong
  // values with no message.
  if (a.sparse.isSparse) Fail(name + " is sparse, which is not read");
  CheckIndex(g_.bufferViews, a.bufferView, name, "buffer view");
  const tinygltf::BufferView& v = g_.bufferViews[static_cast<size_t>(a.bufferView)];
  CheckIndex(g_.buffers, v.buffer, name, "buffer");
  const auto& buffer = g_.buffers[static_cast<size_t>(v.buffer)].data;
  // The length is compared with what remains after the offset, so offset and length are never
  // added and cannot overflow. The first test must hold before that subtraction makes sense.
  if (v.byteOffset > buffer.size() || v.byteLength > buffer.size() - v.byteOffset)
    Fail(name + ": buffer view " + std::to_string(a.bufferView) +
         " reaches past the end of its buffer");
  const int count = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (count <= 0 || size <= 0) Fail(name + " has an unknown element type");
  if (count != components)
    Fail(name + " holds " + std::to_string(count) + " numbers an element, not " +
         std::to_string(components));
  Elements e;
  e.componentType = a.componentType;
  e.components = count;
  e.normalized = a.normalized;
  const size_t element = static_cast<size_t>(count) * static_cast<size_t>(size);
  // A stride of 0 means the elements are packed: three floats are then 12 bytes apart. Vertex data
  // that interleaves attributes gives a larger stride.
  e.stride = v.byteStride ? v.byteStride : element;
  if (e.stride < element)
    Fail(name + ": its elements overlap (stride " + std::to_string(e.stride) + ")");
  // Bounds the count before it is multiplied by the stride below.
  if (a.count > kMaxAccessorElements)
    Fail(name + " holds too many elements (" + std::to_string(a.count) + ")");
  e.count = a.count;
  // Must return before count - 1 is worked out, which would wrap round for 0.
  if (e.count == 0) return e;
  // The last element needs only its own bytes, not a whole stride. Ten elements of 12 bytes, 16
  // apart from offset 4, end at 4 + 16 * 9 + 12 = 160, so a view of 160 bytes is enough.
  const uint64_t end = uint64_t{a.byteOffset} + uint64_t{e.stride} * (e.count - 1) + element;
  if (a.byteOffset > v.byteLength || end > v.byteLength)
    Fail(name + " is out of range: its " + std::to_string(e.count) + " elements need " +
         std::to_string(end) + " bytes of buffer view " + std::to_string(a.bufferView) +
         ", which holds " + std::to_string(v.byteLength));
  e.data = buffer.data() + v.byteOffset + a.byteOffset;
  return e;
}

// Builds one mesh from a primitive: the positions set the vertex count n, and every other
// attribute must have exactly n values, so that the mesh's lists can be indexed by the same vertex
// number.
ModelPrimitive Reader::ReadPrimitive(const tinygltf::Primitive& p, const std::string& where) const {
  if (p.mode != TINYGLTF_MODE_TRIANGLES)
    Fail(where + " draws in mode " + std::to_string(p.mode) + "; only triangles (4) are read");
  // Gives -1 for an attribute that is absent, so a caller can tell optional ones from those it
  // must refuse.
  auto attribute = [&](const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  };
  const int position = attribute("POSITION");
  if (position < 0) Fail(where + " has no POSITION attribute");
  Mesh mesh;
  const Elements points = Access(position, where + " POSITION", 3);
  const size_t n = points.count;
  // Called only for attributes known to be present; an absent one would be refused by Access as
  // accessor -1.
  auto perVertex = [&](const char* name, int components) {
    const Elements e = Access(attribute(name), where + " " + name, components);
    if (e.count != n)
      Fail(where + " " + name + " has " + std::to_string(e.count) + " values for " +
           std::to_string(n) + " vertices");
    return e;
  };
  for (size_t i = 0; i < n; ++i) {
    // Negating x is the mirror between the file's right-handed space and the world. Normals below
    // get the same sign change, and nodes, skins and keys must follow it too, or skinned parts
    // would come apart.
    const Vec3 v{-points.Get(i, 0), points.Get(i, 1), points.Get(i, 2)};
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      Fail(where + " POSITION " + std::to_string(i) + " is not a finite point");
    mesh.vertices.push_back(v);
  }
  if (attribute("NORMAL") >= 0) {
    const Elements e = perVertex("NORMAL", 3);
    for (size_t i = 0; i < n; ++i)
      mesh.normals.emplace_back(-e.Get(i, 0), e.Get(i, 1), e.Get(i, 2));
  }
  if (attribute("TEXCOORD_0") >= 0) {
    const Elements e = perVertex("TEXCOORD_0", 2);
    for (size_t i = 0; i < n; ++i)
      mesh.uv.emplace_back(e.Get(i, 0), e.Get(i, 1));
  }
  if (p.indices >= 0) {
    const Elements e = Access(p.indices, where + " indices", 1);
    if (!e.Unsigned()) Fail(where + " indices are not unsigned integers");
    for (size_t i = 0; i < e.count; ++i) {
      const uint32_t index = e.GetIndex(i, 0);
      // Checked here once, so that later users of the mesh can look up vertices by these numbers
      // without a test of their own.
      if (index >= n)
        Fail(where + " index " + std::to_string(i) + " is " + std::to_string(index) +
             ", beyond the " + std::to_string(n) + " vertices");
      mesh.triangles.push_back(index);
    }
  } else {
    // Without an index list the vertices are taken in order, three to a triangle: six vertices
    // give the corners 0 1 2 and 3 4 5.
    for (size_t i = 0; i < n; ++i)
      mesh.triangles.push_back(static_cast<uint32_t>(i));
  }
  if (mesh.triangles.size() % 3 != 0)
    Fail(where + " has " + std::to_string(mesh.triangles.size()) + " corners, not whole triangles");
  // The file's fronts run counter-clockwise in its right-handed space; mirrored across x into
  // the left-handed world they run counter-clockwise by the engine's own convention too (the
  // mirror turns both the corners' order on screen and the handedness they are judged in).
  mesh.winding = Winding::CounterClockwise;
  // Computed only when the file brings no normals, and placed after the vertices, triangles and
  // winding have been filled in.
  if (mesh.normals.empty()) mesh.RecalculateNormals();
  // Bones are read only when both attributes are there; with one alone the primitive keeps empty
  // bone lists and is left out of the joint check in CheckSkinnedMeshes.
  if (attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0) {
    const Elements joints = perVertex("JOINTS_0", 4), weights = perVertex("WEIGHTS_0", 4);
    if (!joints.Unsigned()) Fail(where + " JOINTS_0 are not unsigned integers");
    for (size_t i = 0; i < n; ++i) {
      std::array<uint16_t, 4> j{};
      Vec4 w{weights.Get(i, 0), weights.Get(i, 1), weights.Get(i, 2), weights.Get(i, 3)};
      float sum = 0;
      for (int c = 0; c < 4; ++c) {
        // Held at 65535 rather than cut to 16 bits, where 65537 would turn into joint 1 unnoticed.
        // ReadSkin allows at most 65535 joints, numbered up to 65534, so 65535 is beyond every
        // skin and CheckSkinnedMeshes refuses it if it carries weight.
        j[static_cast<size_t>(c)] = static_cast<uint16_t>(std::min(joints.GetIndex(i, c), 65535u));
        if (!std::isfinite(w[c]) || w[c] < 0)
          Fail(where + " WEIGHTS_0 " + std::to_string(i) +
               " is not a weight (finite, not below 0)");
        sum += w[c];
      }
      // Weights stored as bytes rarely sum to exactly 1; a vertex that weighs nothing follows
      // its first bone.
      mesh.boneWeights.push_back(sum > 1e-6f ? w / sum : Vec4(1, 0, 0, 0));
      mesh.boneIndices.push_back(j);
    }
  }
  ModelPrimitive out;
  // A primitive may go without a material and then keeps a negative index. Materials are held by
  // number, the same as in the model's list.
  if (p.material >= 0) CheckIndex(g_.materials, p.material, where, "material");
  out.material = p.material;
  out.mesh = std::make_shared<const Mesh>(std::move(mesh));
  return out;
}

}  // namespace

namespace {

// Returns one shared Texture for each pair of image and filtering, so materials that use the same
// picture share it. The filter is part of the key because it is set on the texture itself: the
// same image wanted both sharp and smooth needs two.
std::shared_ptr<const Texture> Reader::ReadTexture(int index, const std::string& where) {
  CheckIndex(g_.textures, index, where, "texture");
  const tinygltf::Texture& t = g_.textures[static_cast<size_t>(index)];
  const std::string name = where + " texture " + std::to_string(index);
  CheckIndex(g_.images, t.source, name, "image");
  bool nearest = false;
  if (t.sampler >= 0) {
    CheckIndex(g_.samplers, t.sampler, name, "sampler");
    // Palette pictures ask for their texels to stay sharp.
    nearest =
        g_.samplers[static_cast<size_t>(t.sampler)].magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST;
  }
  // The reference is to the map's own entry, created empty if it is new, so the assignment at the
  // end stores the result for the next caller. References into a std::map stay valid when others
  // are added.
  auto& cached = textures_[{t.source, nearest}];
  if (cached) return cached;
  const tinygltf::Image& image = g_.images[static_cast<size_t>(t.source)];
  // An image may be listed without having been decoded. Its size is compared with the pixel bytes
  // too, so that Texture gets four bytes for each pixel: 64 by 32 needs 8192.
  if (image.width <= 0 || image.height <= 0 || image.component != 4 || image.bits != 8 ||
      image.image.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    Fail(name + ": image " + std::to_string(t.source) + " holds no picture that could be read");
  auto texture = std::make_shared<Texture>(image.width, image.height, image.image);
  texture->SetFilter(nearest ? TextureFilter::Nearest : TextureFilter::Linear);
  cached = texture;
  return cached;
}

// The index must be one of the file's materials; Read passes only those. It is not const, as the
// other readers are, because ReadTexture fills the cache.
std::shared_ptr<Material> Reader::ReadMaterial(int index) {
  const tinygltf::Material& m = g_.materials[static_cast<size_t>(index)];
  const std::string where = "material " + std::to_string(index) + " (\"" + m.name + "\")";
  auto material = std::make_shared<Material>();
  material->name = m.name;
  const auto& factor = m.pbrMetallicRoughness.baseColorFactor;
  if (factor.size() != 4)
    Fail(where + " has a base colour of " + std::to_string(factor.size()) + " numbers, not 4");
  for (double c : factor)
    if (!std::isfinite(c)) Fail(where + " has a base colour that is not finite");
  material->color = {static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                     static_cast<float>(factor[2]), static_cast<float>(factor[3])};
  // A negative index means that the material has no picture, and the colour then stands alone.
  if (const int texture = m.pbrMetallicRoughness.baseColorTexture.index; texture >= 0)
    material->mainTexture = ReadTexture(texture, where);
  return material;
}

ModelNode Reader::ReadNode(int index) const {
  const tinygltf::Node& n = g_.nodes[static_cast<size_t>(index)];
  const std::string where = "node " + std::to_string(index) + " (\"" + n.name + "\")";
  ModelNode node;
  // An unnamed node gets its number as name, so no node's name is empty. NodePaths depends on
  // this: an empty path there can mean only a node outside the shown tree.
  node.name = n.name.empty() ? "Node " + std::to_string(index) : n.name;
  if (n.mesh >= 0) CheckIndex(g_.meshes, n.mesh, where, "mesh");
  if (n.skin >= 0) CheckIndex(g_.skins, n.skin, where, "skin");
  // Both may be negative, which means none. From here on a value of 0 or more is known to be in
  // range, and CheckSkinnedMeshes indexes by it without another test.
  node.mesh = n.mesh;
  node.skin = n.skin;
  for (int child : n.children) {
    CheckIndex(g_.nodes, child, where, "child node");
    node.children.push_back(child);
  }
  // Returns false for a list that the file leaves out, so the caller keeps ModelNode's default for
  // that part of the pose. A list that is present must have exactly `size` finite numbers.
  auto finite = [&](const std::vector<double>& values, size_t size, const char* what) {
    if (!values.empty() && values.size() != size)
      Fail(where + " has a " + what + " of " + std::to_string(values.size()) + " numbers, not " +
           std::to_string(size));
    for (double v : values)
      if (!std::isfinite(v)) Fail(where + " has a " + what + " that is not finite");
    return !values.empty();
  };
  // Mirrored across x: the file is right-handed, the engine's world left-handed.
  if (finite(n.matrix, 16, "matrix")) {
    Mat4 m;
    // Copied in order without transposing, since glTF and glm both store matrices column by
    // column.
    for (int i = 0; i < 16; ++i)
      glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
    const Mat4 mirror = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    Vec3 skew;
    Vec4 projection;
    Quat rotation;
    // The mirror stands on both sides so that points go in and come out mirrored: a move by (3, 1,
    // 2) becomes (-3, 1, 2). decompose returns false for a matrix it cannot take apart, such as
    // one that flattens space. Skew and projection are asked for by glm and not used.
    if (!glm::decompose(mirror * m * mirror, node.scale, rotation, node.position, skew, projection))
      Fail(where + " has a matrix that is no position, rotation and scale");
    node.rotation = glm::normalize(rotation);
    // A matrix is the whole pose, so translation, rotation and scale are not looked at after it.
    return node;
  }
  if (finite(n.translation, 3, "translation"))
    node.position = {-static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                     static_cast<float>(n.translation[2])};
  if (finite(n.rotation, 4, "rotation")) {
    Quat q;
    q.x = static_cast<float>(n.rotation[0]);
    // Mirroring across x keeps a turn about x and reverses turns about y and z: a file's (0,
    // 0.707, 0, 0.707), +90 degrees about y, becomes -90. ReadValue does the same to animation
    // keys, and the two must agree.
    q.y = -static_cast<float>(n.rotation[1]);
    q.z = -static_cast<float>(n.rotation[2]);
    q.w = static_cast<float>(n.rotation[3]);
    // Written with a negation so that a length that is not a number fails as well; normalizing
    // either kind would give no usable rotation.
    if (!(glm::length(q) > 1e-6f)) Fail(where + " has a rotation of length 0");
    node.rotation = glm::normalize(q);
  }
  if (finite(n.scale, 3, "scale"))
    node.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                  static_cast<float>(n.scale[2])};
  return node;
}

ModelSkin Reader::ReadSkin(int index) const {
  const tinygltf::Skin& k = g_.skins[static_cast<size_t>(index)];
  const std::string where = "skin " + std::to_string(index) + " (\"" + k.name + "\")";
  ModelSkin skin;
  skin.name = k.name;
  if (k.joints.empty()) Fail(where + " has no joints");
  // Vertices keep joint numbers in 16 bits, and the clamp in ReadPrimitive needs 65535 to stay
  // free as a number that no joint has.
  if (k.joints.size() > 65535) Fail(where + " has more joints than a vertex can name");
  for (int joint : k.joints) {
    CheckIndex(g_.nodes, joint, where, "joint node");
    skin.joints.push_back(joint);
  }
  // Starts as one identity matrix for each joint, which is what remains when the file gives no
  // inverse bind matrices. The list is therefore always as long as joints.
  skin.inverseBind.assign(skin.joints.size(), Mat4(1));
  if (k.inverseBindMatrices >= 0) {
    const Elements e = Access(k.inverseBindMatrices, where + " inverseBindMatrices", 16);
    if (e.count != skin.joints.size())
      Fail(where + " has " + std::to_string(e.count) + " inverse bind matrices for " +
           std::to_string(skin.joints.size()) + " joints");
    // Mirrored across x as the nodes are.
    const Mat4 mirror = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    for (size_t j = 0; j < e.count; ++j) {
      Mat4 m;
      for (int c = 0; c < 16; ++c) {
        const float v = e.Get(j, c);
        if (!std::isfinite(v))
          Fail(where + " inverse bind matrix " + std::to_string(j) + " is not finite");
        glm::value_ptr(m)[c] = v;
      }
      // In a product of mirrored matrices the inner mirrors cancel, so a mirrored joint times this
      // matrix is the mirror of the file's own product, and a mirrored vertex ends up at the
      // mirror of its place in the file.
      skin.inverseBind[j] = mirror * m * mirror;
    }
  }
  return skin;
}

// The roots of the shown tree, once every node below them is known to sit in it once and no
// deeper than a scene's objects may nest.
std::vector<int> Reader::ReadTree() const {
  std::vector<int> roots;
  if (!g_.scenes.empty()) {
    // A file with scenes but no default shows its first one.
    const int scene = g_.defaultScene >= 0 ? g_.defaultScene : 0;
    CheckIndex(g_.scenes, scene, "the default scene", "scene");
    for (int root : g_.scenes[static_cast<size_t>(scene)].nodes) {
      CheckIndex(g_.nodes, root, "scene " + std::to_string(scene), "node");
      roots.push_back(root);
    }
  } else {
    // With no scenes at all, the roots are the nodes that no other node lists as a child.
    std::vector<bool> child(g_.nodes.size(), false);
    for (const auto& n : g_.nodes)
      for (int c : n.children)
        if (c >= 0 && static_cast<size_t>(c) < child.size()) child[static_cast<size_t>(c)] = true;
    for (size_t i = 0; i < child.size(); ++i)
      if (!child[i]) roots.push_back(static_cast<int>(i));
  }
  // The walk uses its own stack, not recursion, so a very deep file is met by the depth limit and
  // not by the end of the call stack. Each node is expanded at most once, which also makes the
  // walk end.
  std::vector<bool> seen(g_.nodes.size(), false);
  std::vector<std::pair<int, int>> pending;  // node, depth
  // Pushed in reverse because the stack gives back the last entry first: the first root is then
  // visited first. Roots count as depth 1.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    pending.emplace_back(*it, 1);
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    const std::string where = "node " + std::to_string(node);
    // Catches a node with two parents, a root listed twice and a loop alike: with A above B and B
    // above A, A is taken a second time and refused. NodePaths walks the same tree without such a
    // test, so it may run only after this one.
    if (seen[static_cast<size_t>(node)]) Fail(where + " appears more than once in the tree");
    seen[static_cast<size_t>(node)] = true;
    if (depth > kMaxObjectDepth)
      Fail(where + " lies deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    for (int c : g_.nodes[static_cast<size_t>(node)].children) {
      CheckIndex(g_.nodes, c, where, "child node");
      pending.emplace_back(c, depth + 1);
    }
  }
  return roots;
}

}  // namespace

namespace {

// Each node's path below the object that holds the ModelRenderer ("Zombie/Root/Hips"), as the
// renderer names the parts it builds and the nodes of a figure's pose; empty for a node outside the shown tree.
std::vector<std::string> NodePaths(const Model& model) {
  std::vector<std::string> paths(model.nodes.size());
  std::vector<int> pending;
  for (int root : model.roots) {
    paths[static_cast<size_t>(root)] = model.nodes[static_cast<size_t>(root)].name;
    pending.push_back(root);
  }
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    for (int c : model.nodes[static_cast<size_t>(node)].children) {
      paths[static_cast<size_t>(c)] =
          paths[static_cast<size_t>(node)] + "/" + model.nodes[static_cast<size_t>(c)].name;
      pending.push_back(c);
    }
  }
  return paths;
}

// A node's pose in the form a track of `property` keeps it.
Vec4 RestValue(const ModelNode& node, AnimatedProperty property) {
  switch (property) {
    case AnimatedProperty::LocalPosition:
      return Vec4(node.position, 0);
    case AnimatedProperty::LocalScale:
      return Vec4(node.scale, 0);
    default:
      return Vec4(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w);
  }
}

// Compares each component with a fixed margin instead of exactly, since rounding in an exporter
// and in normalizing leaves small differences in values that are meant to be equal.
bool SameValue(const Vec4& a, const Vec4& b, AnimatedProperty property) {
  constexpr float kClose = 1e-5f;
  auto close = [](const Vec4& d) {
    return std::abs(d.x) < kClose && std::abs(d.y) < kClose && std::abs(d.z) < kClose &&
           std::abs(d.w) < kClose;
  };
  // q and -q are one rotation.
  return close(a - b) || (property == AnimatedProperty::LocalQuaternion && close(a + b));
}

// One key's value, mirrored across x like the nodes.
Vec4 ReadValue(const Reader& r, const Elements& values, size_t element, AnimatedProperty property,
               const std::string& where) {
  Vec4 v{0, 0, 0, 0};
  // Position and scale have three components, so their w stays 0, as in RestValue.
  for (int c = 0; c < values.components; ++c)
    v[c] = values.Get(element, c);
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w))
    r.Fail(where + ": value " + std::to_string(element) + " is not finite");
  if (property != AnimatedProperty::LocalQuaternion) {
    // Only position changes sign; scale passes through as it is.
    if (property == AnimatedProperty::LocalPosition) v.x = -v.x;
    return v;
  }
  v.y = -v.y;
  v.z = -v.z;
  const float length = glm::length(v);
  if (!(length > 1e-6f)) r.Fail(where + ": rotation " + std::to_string(element) + " has length 0");
  // Normalized as node rotations are, so that keys can be compared with the rest pose and with
  // each other.
  return v / length;
}

// The track of one channel; its keys empty when the channel is not read. `length` grows to
// its last key.
AnimationClip::Track ReadChannel(const Reader& r, const tinygltf::Animation& a, size_t index,
                                 const std::string& where, float& length) {
  const tinygltf::AnimationChannel& channel = a.channels[index];
  AnimationClip::Track track;
  if (channel.target_path == "translation") {
    track.property = AnimatedProperty::LocalPosition;
  } else if (channel.target_path == "rotation") {
    // The property must be set before the output is read below: it decides whether 4 or 3 numbers
    // are expected and how ReadValue mirrors them.
    track.property = AnimatedProperty::LocalQuaternion;
  } else if (channel.target_path == "scale") {
    track.property = AnimatedProperty::LocalScale;
  } else if (channel.target_path == "weights") {
    return track;  // morph targets are not drawn
  } else {
    r.Fail(where + " animates \"" + channel.target_path +
           "\"; only translation, rotation, scale and weights are known");
  }
  r.CheckIndex(a.samplers, channel.sampler, where, "sampler");
  const tinygltf::AnimationSampler& sampler = a.samplers[static_cast<size_t>(channel.sampler)];
  const std::string at = where + ", sampler " + std::to_string(channel.sampler);
  // A cubic spline keeps the track's default interpolation, as LINEAR does; only the place of its
  // values in the list differs. An empty name is taken as LINEAR.
  const bool cubic = sampler.interpolation == "CUBICSPLINE";
  if (sampler.interpolation == "STEP") {
    track.interpolation = Interpolation::Step;
  } else if (!cubic && sampler.interpolation != "LINEAR" && !sampler.interpolation.empty()) {
    r.Fail(at + " interpolates by \"" + sampler.interpolation +
           "\"; only LINEAR, STEP and CUBICSPLINE are read");
  }
  const Elements times = r.Access(sampler.input, at + " input", 1);
  const Elements values = r.Access(sampler.output, at + " output",
                                   track.property == AnimatedProperty::LocalQuaternion ? 4 : 3);
  // A cubic spline keeps an in-tangent, the value and an out-tangent a key; the value is
  // enough for the game's motions.
  const size_t per = cubic ? 3 : 1;
  if (times.count == 0) r.Fail(at + " has no keys");
  // The pairing below takes values by key number, so the counts must match exactly: 5 keys need 5
  // values, or 15 for a cubic spline.
  if (values.count != times.count * per)
    r.Fail(at + " has " + std::to_string(times.count) + " key times and " +
           std::to_string(values.count) + " values" +
           (cubic ? " (a cubic spline needs three a key)" : ""));
  for (size_t i = 0; i < times.count; ++i) {
    const float time = times.Get(i, 0);
    // The finite test matters for the order check below as well, where a time that is not a number
    // would compare false with everything.
    if (!std::isfinite(time) || time < 0 || time > AnimationClip::kMaxLength)
      r.Fail(at + ": key " + std::to_string(i) + " is at " + std::to_string(time) +
             " s, outside 0 to " + std::to_string(AnimationClip::kMaxLength) + " s");
    // Times must rise strictly. Two keys at the same moment are refused, so the span between
    // neighbouring keys is never 0.
    if (!track.keys.empty() && !(time > track.keys.back().time))
      r.Fail(at + ": key times go up, and key " + std::to_string(i) + " at " +
             std::to_string(time) + " s comes after " + std::to_string(track.keys.back().time) +
             " s");
    track.keys.push_back(
        {time, ReadValue(r, values, i * per + (cubic ? 1 : 0), track.property, at)});
  }
  // The last key has the greatest time, as the order was checked. There is at least one key, so
  // back() is valid.
  length = std::max(length, track.keys.back().time);
  return track;
}

// An animation of the file as a clip over the parts a ModelRenderer builds.
std::shared_ptr<AnimationClip> ReadAnimation(const Reader& r, const tinygltf::Animation& a,
                                             size_t index, const Model& model,
                                             const std::vector<std::string>& paths) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = a.name.empty() ? "Animation " + std::to_string(index) : a.name;
  float length = 0;
  for (size_t i = 0; i < a.channels.size(); ++i) {
    const std::string where = "animation '" + clip->name + "', channel " + std::to_string(i);
    // Comes before the channel is read and before the cast below, so the index is known to fit
    // both model.nodes and paths, which have the same length.
    r.CheckIndex(model.nodes, a.channels[i].target_node, where, "node");
    AnimationClip::Track track = ReadChannel(r, a, i, where, length);
    const size_t node = static_cast<size_t>(a.channels[i].target_node);
    // A channel that is not read has no keys, and a node outside the shown tree has no path to
    // reach it by. The second kind was still read above, so its errors are reported and its time
    // counts towards the clip's length.
    if (track.keys.empty() || paths[node].empty()) continue;
    track.path = paths[node];
    // A channel that holds still is one key, sampled for nothing.
    const Vec4 first = track.keys.front().value;
    // Every key is compared with the first, not with its neighbour, so a slow drift made of tiny
    // steps still counts as movement. The clip's length was taken from all the keys beforehand and
    // does not shrink with the list.
    if (std::all_of(track.keys.begin(), track.keys.end(), [&](const AnimationClip::Key& k) {
          return SameValue(k.value, first, track.property);
        }))
      track.keys.resize(1);
    clip->tracks.push_back(std::move(track));
  }
  // A lower bound, so that a clip with a single key at 0, or with no track at all, still has the
  // minimum length.
  clip->length = std::max(length, AnimationClip::kMinLength);
  return clip;
}

// Exporters write every channel of every bone. A channel that no animation of the model moves
// off its node's rest is left out of them all; one that some animation moves stays in every
// animation that has it, so that a blend or the next state brings it back to rest.
void DropChannelsAtRest(Model& model, const std::vector<std::string>& paths) {
  // The keys are views into paths, which must not change while the map is in use. emplace keeps
  // the first node when two have the same path.
  std::map<std::string_view, size_t> nodeOf;
  for (size_t n = 0; n < paths.size(); ++n)
    if (!paths[n].empty()) nodeOf.emplace(paths[n], n);
  std::set<std::pair<std::string, AnimatedProperty>> moved;
  for (const auto& clip : model.animations)
    for (const AnimationClip::Track& track : clip->tracks) {
      // at() finds every path, because ReadAnimation keeps only tracks whose node has one.
      const Vec4 rest = RestValue(model.nodes[nodeOf.at(track.path)], track.property);
      for (const AnimationClip::Key& k : track.keys)
        if (!SameValue(k.value, rest, track.property)) {
          // One key away from rest in one animation is enough, even if it is the only key of a
          // still track. If a walk moves the hips and an idle holds them at rest, both keep the
          // track; a finger's scale that is at rest in both goes from both.
          moved.emplace(track.path, track.property);
          break;
        }
    }
  // A second pass, because whether a track goes depends on all the animations: nothing may be
  // removed until the set is complete.
  for (const auto& clip : model.animations) {
    auto& tracks = clip->tracks;
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(),
                                [&](const AnimationClip::Track& t) {
                                  return !moved.count({t.path, t.property});
                                }),
                 tracks.end());
  }
}

}  // namespace

std::shared_ptr<Model> Model::ReadGlb(std::string_view bytes, const std::string& file,
                                      const std::string& path, int maxPictureSide) {
  const Chunks chunks = CheckContainer(bytes, file);
  // The loader takes the size as an unsigned int, and a larger one would be cut down by the cast
  // below. It must be refused before that call.
  if (bytes.size() > UINT_MAX) Fail(file, "is too large to be a model");
  // The reader trusts the file's offsets and lengths: they are checked before it reads.
  CheckGltfLayout(chunks.json, chunks.binarySize, file);
  tinygltf::TinyGLTF loader;
  PictureContext pictures{file, maxPictureSide, {}};
  loader.SetImageLoader(&DecodePicture, &pictures);
  tinygltf::Model g;
  std::string err, warn;
  // Whatever the reader or the checks below throw leaves as a DataError naming the file.
  try {
    if (!loader.LoadBinaryFromMemory(&g, &err, &warn,
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()))) {
      // The picture reader's own message is thrown as it stands, without the loader's text around
      // it.
      if (!pictures.error.empty()) throw DataError(pictures.error);
      // Trailing line ends and spaces are cut off so that the message ends cleanly; a loader that
      // gave no text gets a stock reason.
      while (!err.empty() && (err.back() == '\n' || err.back() == ' '))
        err.pop_back();
      Fail(file, "cannot be read as glTF: " + (err.empty() ? std::string("no reason given") : err));
    }
    return Read(g, file, path);
  } catch (const DataError&) {
    // Passed on unchanged ahead of the general handler below, which would put a second prefix in
    // front of its message.
    throw;
  } catch (const std::exception& e) {
    Fail(file, std::string("cannot be read as glTF: ") + e.what());
  }
}

// The order of the steps is part of the checking: Reader tests references against the file's
// lists, and the later steps index the model's lists with them untested.
std::shared_ptr<Model> Model::Read(const tinygltf::Model& g, const std::string& file,
                                   const std::string& path) {
  Reader r(g, file);
  auto model = std::make_shared<Model>();
  model->path_ = path;
  for (size_t i = 0; i < g.materials.size(); ++i)
    model->materials.push_back(r.ReadMaterial(static_cast<int>(i)));
  for (size_t i = 0; i < g.meshes.size(); ++i) {
    const tinygltf::Mesh& m = g.meshes[i];
    ModelMesh mesh;
    mesh.name = m.name;
    for (size_t p = 0; p < m.primitives.size(); ++p)
      mesh.primitives.push_back(r.ReadPrimitive(
          m.primitives[p],
          "mesh " + std::to_string(i) + " (\"" + m.name + "\") primitive " + std::to_string(p)));
    model->meshes.push_back(std::move(mesh));
  }
  for (size_t i = 0; i < g.nodes.size(); ++i)
    model->nodes.push_back(r.ReadNode(static_cast<int>(i)));
  for (size_t i = 0; i < g.skins.size(); ++i)
    model->skins.push_back(r.ReadSkin(static_cast<int>(i)));
  model->roots = r.ReadTree();
  // Waits until meshes, nodes and skins are all read, since only a node tells which skin a mesh is
  // used with.
  model->CheckSkinnedMeshes(file);
  const std::vector<std::string> paths = NodePaths(*model);
  for (size_t i = 0; i < g.animations.size(); ++i) {
    auto clip = ReadAnimation(r, g.animations[i], i, *model, paths);
    // A clip's path is the model's with its name behind a #: a clip Walk of the model
    // Models/Zombie gets Models/Zombie#Walk.
    clip->path_ = path + "#" + clip->name;
    model->animations.push_back(std::move(clip));
  }
  // Runs last because it needs the tracks of every animation together.
  DropChannelsAtRest(*model, paths);
  return model;
}

// A skinned vertex may only follow bones its node's skin has.
void Model::CheckSkinnedMeshes(const std::string& file) const {
  // Goes by node and not by mesh, because two nodes may use one mesh with different skins, and a
  // joint number that fits the larger skin may lie outside the smaller.
  for (size_t n = 0; n < nodes.size(); ++n) {
    const ModelNode& node = nodes[n];
    if (node.mesh < 0 || node.skin < 0) continue;
    const size_t joints = skins[static_cast<size_t>(node.skin)].joints.size();
    for (const ModelPrimitive& p : meshes[static_cast<size_t>(node.mesh)].primitives)
      for (size_t v = 0; v < p.mesh->boneIndices.size(); ++v)
        for (int c = 0; c < 4; ++c)
          if (p.mesh->boneWeights[v][c] > 0 &&
              p.mesh->boneIndices[v][static_cast<size_t>(c)] >= joints)
            Fail(file, "node " + std::to_string(n) + " (\"" + node.name + "\"): vertex " +
                           std::to_string(v) + " follows joint " +
                           std::to_string(p.mesh->boneIndices[v][static_cast<size_t>(c)]) +
                           " of a skin with " + std::to_string(joints));
  }
}

std::shared_ptr<Model> Model::LoadGlb(const std::filesystem::path& file, const std::string& path,
                                      int maxPictureSide) {
  // The file's location is used for reading and in messages; path is the name that the model and
  // its clips are known by.
  return ReadGlb(ReadDataFile(file), file.string(), path, maxPictureSide);
}

std::shared_ptr<const AnimationClip> Model::FindAnimation(std::string_view name) const {
  // Names must match exactly. When several clips have the same name, the first in the file's order
  // is returned.
  for (const auto& clip : animations)
    if (clip->name == name) return clip;
  return nullptr;
}

const Codec& Model::SharedCodec() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const SharedResourceCodec<const Model> codec("a model", &Resources::LoadModel);
  return codec;
}

}  // namespace nf
