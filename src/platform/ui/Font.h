#pragma once
// A TrueType font rasterised with stb_truetype into a glyph atlas on demand, one set of glyphs
// per pixel size, so text is drawn at the screen's own resolution. Not for game code.

#include "platform/math/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nf {

class Texture;

class Font {
 public:
  struct Glyph {
    Vec2 size{0, 0};    // pixels
    Vec2 offset{0, 0};  // from the pen on the baseline to the glyph's top-left, y up
    Vec2 uv0{0, 0}, uv1{0, 0};
    float advance = 0;
  };

  /// Null with the reason when the file is missing or not a font.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string* error);
  ~Font();

  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  float Kerning(uint32_t a, uint32_t b, int pixelSize) const;
  float Ascent(int pixelSize) const;
  float LineHeight(int pixelSize) const;
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }

  /// The codepoints of UTF-8 text (bad bytes read as U+FFFD).
  static std::vector<uint32_t> Decode(const std::string& utf8);

 private:
  Font() = default;
  struct Info;
  void Clear();
  std::unique_ptr<Info> info_;
  std::vector<unsigned char> data_;
  std::shared_ptr<Texture> atlas_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
};

}  // namespace nf
