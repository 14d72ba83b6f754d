/*
 * Turns extensionless resource paths into files under the assets folder and keeps what it reads
 * for as long as the store lives. Texts, templates and the remaining kinds each have their own
 * cache, and failed loads stay out of them, so a later request tries the file again. Shared kinds
 * go through one cached reader, which turns a loader's exceptions into null and a reason. Template
 * loads can nest, and a stack of the paths in progress is what detects cycles and limits depth.
 */
#include "platform/resources/Resources.h"

#include "platform/model/Model.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

#include "platform/app/Application.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <system_error>

namespace nf {

namespace fs = std::filesystem;

namespace {
// The accessors return references, so an empty asset needs a string that outlives the call.
const std::string kEmpty;
}

const std::string& TextAsset::text() const {
  return text_ ? *text_ : kEmpty;
}
const std::string& TextAsset::path() const {
  return path_ ? *path_ : kEmpty;
}

namespace {
// Data holds only the path: null stands for an empty asset both ways, and the text itself is not
// saved.
class TextAssetCodec final : public ValueCodec<TextAsset> {
 public:
  void Load(void* field, const Json& j, LoadContext& ctx) const override {
    auto& asset = *static_cast<TextAsset*>(field);
    if (j.is_null()) {
      asset = {};
      return;
    }
    if (!j.is_string()) ctx.FailExpected(*this, j);
    const std::string path = j.get<std::string>();
    if (!ctx.resources()) ctx.Fail("text resources cannot be named here");
    // Checked here for a message of its own: LoadText gives the same empty asset for a bad path as
    // for an unreadable file.
    if (!Resources::IsSafePath(path)) ctx.Fail("\"" + path + "\" is not a valid resource path");
    asset = ctx.resources()->LoadText(path);
    if (!asset)
      ctx.Fail("no text resource \"" + path + "\" (looked for " +
               ctx.resources()->FileFor(path, ".txt").string() + ")");
  }
  Json Save(const void* field) const override {
    const auto& asset = *static_cast<const TextAsset*>(field);
    return asset ? Json(asset.path()) : Json();
  }
  std::string Expected() const override { return "a text resource path or null"; }
};
}  // namespace

const Codec& TextAsset::DataCodec() {
  static const TextAssetCodec codec;
  return codec;
}

Resources::Resources(Application& app, fs::path assetsRoot)
    : app_(app),
      assetsRoot_(std::move(assetsRoot)),
      store_(std::make_unique<Scene>(app, "(templates)", Scene::Kind::TemplateStore)) {}

// Defined here, where Scene is a complete type, as the unique_ptr needs to delete it. The scene is
// declared last, so it goes first, while the caches still exist.
Resources::~Resources() = default;

bool Resources::IsSafePath(std::string_view path) {
  // Appending a path that starts with a slash would replace the assets root instead of extending
  // it.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  // Checks one part at a time: "a/b" gives "a", then "b" from index 2, and stops there. "a//b"
  // fails on its empty middle part.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    // The cast keeps bytes above 127, as in UTF-8 names, from being refused as negative values
    // where char is signed.
    for (char c : part)
      if (c == '\\' || c == ':' || c == '@' || static_cast<unsigned char>(c) < 32) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Appends the extension rather than replacing one, so "v1.2" becomes "v1.2.txt". The path is not
// checked here; LoadText and ExistingFile do that first.
fs::path Resources::FileFor(std::string_view path, const char* extension) const {
  return assetsRoot_ / "Resources" / (std::string(path) + extension);
}

TextAsset Resources::LoadText(std::string_view path) {
  std::string key(path);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    if (!IsSafePath(path)) return {};
    std::string text;
    try {
      text = ReadDataFile(FileFor(path, ".txt"));
    } catch (const DataError&) {
      return {};
    }
    // Assets keep raw pointers into this pair. It has its own allocation and no method erases it,
    // so they hold as the map grows, until the store is destroyed.
    it = texts_
             .emplace(key,
                      std::make_unique<std::pair<std::string, std::string>>(key, std::move(text)))
             .first;
  }
  TextAsset asset;
  asset.path_ = &it->second->first;
  asset.text_ = &it->second->second;
  return asset;
}

std::optional<fs::path> Resources::ExistingFile(std::string_view path, const char* extension,
                                                const char* what, std::string* error) const {
  if (!IsSafePath(path)) {
    if (error) *error = "\"" + std::string(path) + "\" is not a resource path";
    return std::nullopt;
  }
  fs::path file = FileFor(path, extension);
  std::error_code ec;
  // Links are followed, so one whose target is gone counts as not found. Other status errors go on
  // to DataFileProblem.
  if (fs::status(file, ec).type() == fs::file_type::not_found) {
    if (error)
      *error = std::string("no ") + what + " \"" + std::string(path) + "\" (looked for " +
               file.string() + ")";
    return std::nullopt;
  }
  // A folder, a pipe or a loop of links would fail the read, or never finish it.
  if (std::string problem = DataFileProblem(file); !problem.empty()) {
    if (error) *error = std::move(problem);
    return std::nullopt;
  }
  return file;
}

int Resources::MaxPictureSide() const {
  const Renderer* renderer = app_.system<Renderer>();
  return renderer ? renderer->maxPictureSide() : Texture::kMaxSide;
}

std::shared_ptr<const Texture> Resources::LoadTexture(std::string_view path, std::string* error) {
  return std::static_pointer_cast<const Texture>(
      LoadCached(path, ".png", "picture", error,
                 [this](const fs::path& file, const std::string& p) -> std::shared_ptr<void> {
                   std::string why;
                   auto texture = Texture::LoadPng(file, p, MaxPictureSide(), &why);
                   // LoadCached stores whatever the reader returns, so a null would be kept and
                   // later calls would get it without a reason.
                   if (!texture) throw DataError(why);
                   return texture;
                 }));
}

// The cache hands every caller the same non-const object, so a change through one pointer shows
// for all.
std::shared_ptr<Material> Resources::LoadMaterial(std::string_view path, std::string* error) {
  return std::static_pointer_cast<Material>(
      LoadCached(path, ".json", "material", error,
                 [this](const fs::path& file, const std::string& p) -> std::shared_ptr<void> {
                   return Material::Load(file, p, *this);
                 }));
}

std::shared_ptr<const Model> Resources::LoadModel(std::string_view path, std::string* error) {
  return std::static_pointer_cast<const Model>(
      LoadCached(path, ".glb", "model", error,
                 [this](const fs::path& file, const std::string& p) -> std::shared_ptr<void> {
                   return Model::LoadGlb(file, p, MaxPictureSide());
                 }));
}

std::shared_ptr<void> Resources::LoadCached(
    std::string_view path, const char* extension, const char* what, std::string* error,
    const std::function<std::shared_ptr<void>(const fs::path&, const std::string&)>& read) {
  // The kind is part of the key: one path may name a material and a sound alike, and each
  // caller casts what it gets back to its own kind.
  const std::string key = std::string(what) + ":" + extension + ":" + std::string(path);
  // A hit neither looks at the file again nor touches `error`.
  if (auto it = cached_.find(key); it != cached_.end()) return it->second;
  const auto file = ExistingFile(path, extension, what, error);
  if (!file) return nullptr;
  try {
    auto value = read(*file, std::string(path));
    // Stored only once complete. The reader may itself load through this store and grow the map,
    // so no iterator is held across it.
    cached_.emplace(key, value);
    return value;
  } catch (const DataError& e) {
    if (error) *error = e.what();
    return nullptr;
  } catch (const Json::exception& e) {
    // JSON errors don't name the file, so it is put in front here.
    if (error) *error = file->string() + ": " + JsonErrorText(e);
    return nullptr;
  }
}

GameObject* Resources::LoadTemplate(std::string_view path, std::string* error) {
  return LoadTemplateAt(path, 1, error);
}

// The chain check must come first: LoadTemplateAt returns a template as soon as its root is known,
// even halfway through its load.
GameObject* Resources::TemplateToPlace(std::string_view path, int depth, std::string* error) {
  // Referring to a template that is still loading is fine (its root exists and references are
  // resolved last); placing a copy of one is not.
  if (std::string chain = LoadChain(path); !chain.empty()) {
    if (error) *error = "a template cannot hold a copy of itself: " + chain;
    return nullptr;
  }
  return LoadTemplateAt(path, depth, error);
}

// Starts at the path's own entry: with A, B and C loading, asking for B gives "B -> C -> B",
// without A.
std::string Resources::LoadChain(std::string_view path) const {
  auto first = std::find(loading_.begin(), loading_.end(), path);
  if (first == loading_.end()) return "";
  std::string chain;
  for (auto it = first; it != loading_.end(); ++it)
    chain += *it + " -> ";
  return chain + std::string(path);
}

GameObject* Resources::LoadTemplateAt(std::string_view path, int depth, std::string* error) {
  std::string key(path);
  // May be a template still loading, which lets templates refer to each other in a circle.
  if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  auto fail = [&](std::string message) -> GameObject* {
    if (error) *error = std::move(message);
    return nullptr;
  };
  if (!IsSafePath(path)) return fail("\"" + key + "\" is not a valid resource path");
  // Still loading but not yet known: its root is itself a placed template whose load came back
  // to it.
  if (std::string chain = LoadChain(path); !chain.empty())
    return fail("\"" + key + "\" is used before its first object exists: " + chain);
  // Counts the loads already in progress, so the limit itself is allowed and one more is refused
  // before its file is opened.
  if (loading_.size() >= static_cast<size_t>(kMaxTemplateNesting)) {
    std::string chain;
    for (const std::string& p : loading_)
      chain += p + " -> ";
    return fail("templates load inside each other more than " +
                std::to_string(kMaxTemplateNesting) + " deep: " + chain + key);
  }
  const auto file = ExistingFile(path, ".json", "template", error);
  if (!file) return nullptr;
  GameObject* root = nullptr;
  loading_.push_back(key);
  try {
    // The callback registers the root during the load, so nested loads that refer back to this
    // path find it above.
    root = &LoadTemplateFile(
        *file, key, *this, app_.types(), [&](GameObject& r) { templates_[key] = &r; }, depth);
  } catch (const DataError& e) {
    // Undoes both registrations, so the next request reads the file afresh instead of getting the
    // root of a failed load. Erasing does nothing if the root was never registered.
    loading_.pop_back();
    templates_.erase(key);
    return fail(e.what());
  }
  loading_.pop_back();
  return root;
}

}  // namespace nf
