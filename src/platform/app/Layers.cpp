/*
 * Keeps the project's layer names and a symmetric table of which layers collide, and reads layer
 * masks from data. The constructor sets the built-in names and lets every pair collide; Load then
 * applies the project file on top. The mask codec looks names up in the application's table
 * through the load context, so a mask that uses a project name can be read only after that name
 * has been loaded.
 */
#include "platform/app/Layers.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"

namespace nf {

namespace {

class LayerMaskCodec final : public ValueCodec<LayerMask> {
 public:
  // A bare number is the mask itself, but a number inside a list is a layer index: 5 sets bits 0
  // and 2, while [5] sets bit 5 alone. List entries are or-ed, so duplicates do no harm and an
  // empty list gives no layers. "Everything" and "Nothing" have their special meaning only outside
  // a list.
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    uint32_t mask = 0;
    if (j.is_array()) {
      for (size_t i = 0; i < j.size(); ++i) {
        ctx.PushField("[" + std::to_string(i) + "]");
        mask |= One(j[i], ctx);
        ctx.PopField();
      }
    } else if (j.is_number_integer()) {
      // A whole mask, as written in code.
      mask = static_cast<uint32_t>(j.get<int64_t>());
    } else if (j.is_string() && j.get<std::string>() == "Everything") {
      mask = ~0u;
    } else if (j.is_string() && j.get<std::string>() == "Nothing") {
      mask = 0;
    } else if (j.is_string()) {
      mask = One(j, ctx);
    } else {
      ctx.FailExpected(*this, j);
    }
    static_cast<LayerMask*>(field)->value = mask;
  }
  // Writes the number, which Load takes back as a whole mask, so a saved mask does not depend on
  // layer names.
  Json Save(const void* field) const override {
    return static_cast<const LayerMask*>(field)->value;
  }
  std::string Expected() const override {
    return "a layer mask (a number, a layer name, \"Everything\", \"Nothing\" or a list of layer "
           "names)";
  }

 private:
  static uint32_t One(const Json& j, LoadContext& ctx) {
    if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < Layers::kCount)
      return 1u << j.get<int>();
    // Without resources there is no table to search, so a name then ends in the general message
    // below.
    if (j.is_string() && ctx.resources()) {
      if (auto layer = ctx.resources()->app().layers().Find(j.get<std::string>()))
        return 1u << *layer;
      ctx.Fail("no layer named \"" + j.get<std::string>() + "\" (see assets/Project.json)");
    }
    ctx.Fail("expected a layer name or a layer number from 0 to 31, got " + ShortJson(j));
  }
};

}  // namespace

const Codec& LayerMask::DataCodec() {
  static const LayerMaskCodec codec;
  return codec;
}

Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "IgnoreRaycast";
  names_[4] = "Water";
  names_[5] = "UI";
  collides_.fill(~0u);
}

// Unnamed layers are skipped, so an empty name finds nothing; of two layers with one name the
// lower index wins.
std::optional<int> Layers::Find(std::string_view name) const {
  for (int i = 0; i < kCount; ++i)
    if (!names_[i].empty() && names_[i] == name) return i;
  return std::nullopt;
}

// Both rows change together, so Collide(a, b) and Collide(b, a) agree. Both indices must be from 0
// to 31, as nothing checks them here.
void Layers::SetCollide(int a, int b, bool collide) {
  if (collide) {
    collides_[a] |= 1u << b;
    collides_[b] |= 1u << a;
  } else {
    collides_[a] &= ~(1u << b);
    collides_[b] &= ~(1u << a);
  }
}

// Entries take effect as they are read, so after a throw the earlier ones stay applied.
void Layers::Load(const std::filesystem::path& file) {
  // Anything there that is no file (a folder, a loop of links) is told by the parser.
  std::error_code ec;
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return;
  const Json j = ParseDataFile(file);
  auto fail = [&](const std::string& message) -> void {
    throw DataError(file.string() + ": " + message);
  };
  if (!j.is_object()) fail("a project file is {\"layers\": {...}, \"ignoreCollisions\": [...]}");
  for (auto it = j.begin(); it != j.end(); ++it)
    // The store link and the click sound are the application's (Application::storeUrl,
    // Application::clickSound).
    if (it.key() != "layers" && it.key() != "ignoreCollisions" && it.key() != "storeUrl" &&
        it.key() != "clickSound")
      fail("unknown key \"" + it.key() + "\"");
  if (j.contains("layers")) {
    const Json& layers = j["layers"];
    if (!layers.is_object()) fail("field \"layers\": expected {\"8\": \"Name\", ...}");
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      char* end = nullptr;
      const long index = std::strtol(it.key().c_str(), &end, 10);
      // A character left over after the number refuses keys such as "8x"; the empty key needs its
      // own test because strtol reads it as 0.
      if (it.key().empty() || *end || index < 0 || index >= kCount)
        fail("field \"layers\": \"" + it.key() + "\" is not a layer number from 0 to 31");
      if (!it.value().is_string() || it.value().get<std::string>().empty())
        fail("field \"layers." + it.key() + "\": expected a name");
      names_[index] = it.value().get<std::string>();
    }
  }
  // Comes after the names whatever the order in the file, because the pairs are looked up by name.
  if (j.contains("ignoreCollisions")) {
    const Json& pairs = j["ignoreCollisions"];
    if (!pairs.is_array()) fail("field \"ignoreCollisions\": expected [[\"A\", \"B\"], ...]");
    for (size_t i = 0; i < pairs.size(); ++i) {
      const Json& p = pairs[i];
      const std::string where = "field \"ignoreCollisions[" + std::to_string(i) + "]\": ";
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        fail(where + "expected a pair of layer names");
      const auto a = Find(p[0].get<std::string>()), b = Find(p[1].get<std::string>());
      if (!a) fail(where + "no layer named \"" + p[0].get<std::string>() + "\"");
      if (!b) fail(where + "no layer named \"" + p[1].get<std::string>() + "\"");
      SetCollide(*a, *b, false);
    }
  }
}

}  // namespace nf
