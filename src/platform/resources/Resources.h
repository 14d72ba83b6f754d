#pragma once
// The resource store: paths without extension ("Prefabs/Buildings/Turret") resolved under
// assets/Resources/ by the kind asked for, loaded once and kept.

#include "platform/reflect/LoadContext.h"
#include "platform/reflect/Reflect.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nf {

class Application;
class GameObject;
class Material;
class Model;
class Scene;
class Texture;

/// A text resource (.txt), or none. A field of this type names one by path in data.
class TextAsset {
 public:
  TextAsset() = default;
  bool valid() const { return text_ != nullptr; }
  explicit operator bool() const { return valid(); }
  /// The whole text; empty for none.
  const std::string& text() const;
  const std::string& path() const;

  static const Codec& DataCodec();

 private:
  friend class Resources;
  const std::string* text_ = nullptr;
  const std::string* path_ = nullptr;
};

class Resources {
 public:
  /// `root` is the assets folder; resources live in its Resources/ folder.
  Resources(Application& app, std::filesystem::path assetsRoot);
  ~Resources();

  /// The text resource at `path`, or an invalid one when there is no such file.
  TextAsset LoadText(std::string_view path);
  /// The template at `path` (a prototype: copy it with Instantiate), or null with a reason.
  GameObject* LoadTemplate(std::string_view path, std::string* error = nullptr);
  /// The template at `path` for a copy placed at `depth` of a tree being built (1: a root), or
  /// null with a reason. A template still being loaded is refused with the chain of loads
  /// ("Prefabs/A -> Prefabs/B -> Prefabs/A"): its copy would have to hold itself.
  GameObject* TemplateToPlace(std::string_view path, int depth, std::string* error);
  /// The picture at `path` (a .png), or null with a reason.
  std::shared_ptr<const Texture> LoadTexture(std::string_view path, std::string* error = nullptr);
  /// The material at `path` (a .json material file), or null with a reason.
  std::shared_ptr<Material> LoadMaterial(std::string_view path, std::string* error = nullptr);
  /// The model at `path` (a .glb file), or null with a reason.
  std::shared_ptr<const Model> LoadModel(std::string_view path, std::string* error = nullptr);
  /// A resource of a kind (`what`: pictures, materials, clips, sounds) read once by `read`,
  /// which throws DataError naming the file; null with the reason when the file is missing or
  /// bad.
  std::shared_ptr<void> LoadCached(
      std::string_view path, const char* extension, const char* what, std::string* error,
      const std::function<std::shared_ptr<void>(const std::filesystem::path&, const std::string&)>&
          read);

  /// The most texels a side of a picture that loads, in a file or inside a model: the
  /// renderer's limit (Renderer::maxPictureSide), Texture::kMaxSide without a renderer.
  int MaxPictureSide() const;

  const std::filesystem::path& assetsRoot() const { return assetsRoot_; }
  Application& app() const { return app_; }
  std::filesystem::path FileFor(std::string_view path, const char* extension) const;
  /// Resource paths are relative, with no "..", no backslashes and no extension.
  static bool IsSafePath(std::string_view path);
  /// The store that owns the prototypes.
  Scene& templates() { return *store_; }

 private:
  // The file of a resource that exists, or none with the reason.
  std::optional<std::filesystem::path> ExistingFile(std::string_view path, const char* extension,
                                                    const char* what, std::string* error) const;
  // Loads a template whose root will sit at `depth`.
  GameObject* LoadTemplateAt(std::string_view path, int depth, std::string* error);
  // "Prefabs/A -> Prefabs/B -> Prefabs/A" when `path` is being loaded, else "".
  std::string LoadChain(std::string_view path) const;

  Application& app_;
  std::filesystem::path assetsRoot_;
  std::unordered_map<std::string, std::unique_ptr<std::pair<std::string, std::string>>> texts_;
  std::unordered_map<std::string, GameObject*> templates_;
  // The templates being loaded, outermost first: each load runs inside the one before it.
  std::vector<std::string> loading_;
  std::unordered_map<std::string, std::shared_ptr<void>> cached_;  // pictures, materials, clips...
  std::unique_ptr<Scene> store_;
};

/// The data form of a shared resource: its path, loaded through the resource store.
template <class T>
class SharedResourceCodec final : public Codec {
 public:
  /// A member of the store (&Resources::LoadTexture) or a function of one.
  using LoadFn = std::function<std::shared_ptr<T>(Resources&, std::string_view, std::string*)>;
  SharedResourceCodec(const char* what, LoadFn load) : what_(what), load_(std::move(load)) {}
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    auto& target = *static_cast<std::shared_ptr<T>*>(field);
    if (j.is_null()) {
      target = nullptr;
      return;
    }
    if (!j.is_string() || !ctx.resources()) ctx.FailExpected(*this, j);
    std::string error;
    target = load_(*ctx.resources(), j.get<std::string>(), &error);
    if (!target) ctx.Fail(error);
  }
  Json Save(const void* field) const override {
    const auto& value = *static_cast<const std::shared_ptr<T>*>(field);
    if (!value || value->path().empty()) return nullptr;
    return value->path();
  }
  void Copy(void* dst, const void* src, const CloneMap&) const override {
    *static_cast<std::shared_ptr<T>*>(dst) = *static_cast<const std::shared_ptr<T>*>(src);
  }
  std::string Expected() const override { return std::string("the resource path of ") + what_; }

 private:
  const char* what_;
  LoadFn load_;
};

}  // namespace nf
