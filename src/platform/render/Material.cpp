/*
 * Holds a material's named numbers and reads materials from data files. Load parses the file and
 * hands each field to the codec for its type, while the numbers under "floats" go through
 * SetFloat, the same path code uses to change them.
 */
#include "platform/render/Material.h"

#include "platform/app/Application.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"

#include <memory>
#include <string>

namespace nf {

// Gives 0 for an unknown name, just as for a stored 0; HasProperty tells the two apart.
float Material::GetFloat(std::string_view property) const {
  for (const auto& [name, value] : floats_)
    if (name == property) return value;
  return 0;
}

// Overwrites an existing entry before adding one, so each name occurs once and the searches can
// stop at the first match.
void Material::SetFloat(std::string_view property, float value) {
  for (auto& [name, v] : floats_) {
    if (name == property) {
      v = value;
      return;
    }
  }
  floats_.emplace_back(std::string(property), value);
}

bool Material::HasProperty(std::string_view property) const {
  for (const auto& entry : floats_)
    if (entry.first == property) return true;
  return false;
}

// Built on the first call and shared from then on.
const Codec& Material::SharedCodec() {
  static const SharedResourceCodec<Material> codec("a material", &Resources::LoadMaterial);
  return codec;
}

std::shared_ptr<Material> Material::Load(const std::filesystem::path& file, const std::string& path,
                                         Resources& resources) {
  const Json j = ParseDataFile(file);
  LoadContext ctx(file.string(), resources.app().types(), &resources);
  if (!j.is_object()) ctx.Fail("a material file holds one object");
  auto m = std::make_shared<Material>();
  // Keeps what follows the last slash. Without a slash, rfind gives npos, and adding 1 wraps to 0,
  // so the whole path becomes the name.
  m->name = path.substr(path.rfind('/') + 1);
  m->path_ = path;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Pushed and popped around each field so the context knows which one is being loaded.
    ctx.PushField(it.key());
    if (it.key() == "shader") {
      CodecOf<ShaderKind>().Load(&m->shader, *it, ctx);
    } else if (it.key() == "color") {
      CodecOf<Color>().Load(&m->color, *it, ctx);
    } else if (it.key() == "texture") {
      CodecOf<std::shared_ptr<const Texture>>().Load(&m->mainTexture, *it, ctx);
    } else if (it.key() == "textureScale") {
      CodecOf<Vec2>().Load(&m->mainTextureScale, *it, ctx);
    } else if (it.key() == "floats") {
      if (!it->is_object()) ctx.Fail("expected an object of named numbers");
      for (auto f = it->begin(); f != it->end(); ++f) {
        float v = 0;
        ctx.PushField(f.key());
        CodecOf<float>().Load(&v, *f, ctx);
        ctx.PopField();
        m->SetFloat(f.key(), v);
      }
    } else {
      ctx.Fail("a material has no field \"" + it.key() +
               "\" (shader, color, texture, textureScale, floats)");
    }
    ctx.PopField();
  }
  return m;
}

}  // namespace nf
