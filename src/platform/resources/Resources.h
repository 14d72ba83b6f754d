#pragma once
// The resource store: paths without extension ("Prefabs/Buildings/Turret") resolved under
// assets/Resources/ by the kind asked for, loaded once and kept.

#include "platform/reflect/Reflect.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nf {

class Application;
class GameObject;
class Material;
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
  /// The picture at `path` (a .png), or null with a reason.
  std::shared_ptr<const Texture> LoadTexture(std::string_view path, std::string* error = nullptr);
  /// The material at `path` (a .json material file), or null with a reason.
  std::shared_ptr<Material> LoadMaterial(std::string_view path, std::string* error = nullptr);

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

  Application& app_;
  std::filesystem::path assetsRoot_;
  std::unordered_map<std::string, std::unique_ptr<std::pair<std::string, std::string>>> texts_;
  std::unordered_map<std::string, GameObject*> templates_;
  std::unordered_map<std::string, std::shared_ptr<const Texture>> textures_;
  std::unordered_map<std::string, std::shared_ptr<Material>> materials_;
  std::unique_ptr<Scene> store_;
};

}  // namespace nf
