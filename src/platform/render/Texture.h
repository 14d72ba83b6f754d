#pragma once
// A picture in memory, as the resource store loads it and the renderer and the interface draw it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

class Codec;

/// How a picture is sampled between its texels.
enum class TextureFilter {
  Linear,   // smoothly blended (photographs, painted pictures)
  Nearest,  // each texel kept sharp (palette pictures of models)
};

/// A picture in memory: 8-bit RGBA rows from the top. Loaded from PNG by the resource store.
class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string path = {});
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const std::string& path() const { return path_; }
  uint64_t id() const { return id_; }
  /// Raised by MarkChanged, so the GPU copy follows pictures drawn into at run time (the
  /// font's glyph atlas).
  uint32_t version() const { return version_; }
  std::vector<uint8_t>& MutablePixels() { return pixels_; }
  void MarkChanged() { ++version_; }
  TextureFilter filter() const { return filter_; }
  /// Set before the picture is first drawn.
  void SetFilter(TextureFilter filter) { filter_ = filter; }

  /// The most texels a picture may have along a side, whatever the renderer could take: a
  /// bigger one costs a phone hundreds of megabytes and seconds of loading.
  static constexpr int kMaxSide = 4096;

  /// Reads a PNG file, known by the resource path `path`, at most `maxSide` texels a side; null
  /// with the reason in `error`.
  static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string path,
                                          int maxSide, std::string* error);
  /// Reads PNG bytes that `name` names in messages (a file, or a picture inside one): every
  /// picture the game reads comes through here. The header is read first, and a picture wider
  /// or taller than `maxSide` is refused before anything is decoded. Null with the reason in
  /// `error`.
  static std::shared_ptr<Texture> ReadPng(std::string_view bytes, const std::string& name,
                                          std::string path, int maxSide, std::string* error);
  /// In data: the resource path of a picture, or null.
  static const Codec& SharedCodec();

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::string path_;
  uint64_t id_;
  uint32_t version_ = 0;
  TextureFilter filter_ = TextureFilter::Linear;
};

}  // namespace nf
