#pragma once
// A TrueType font rasterised with stb_truetype into a glyph atlas on demand, one set of glyphs
// per pixel size, so text is drawn at the screen's own resolution. Not for game code.

#include "platform/math/Math.h"
#include "platform/ui/FontCheck.h"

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

  /// Null with the reason (the file and what is wrong) when the file is missing, is not a
  /// TrueType font, or has a table that does not fit in it.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string* error);
  /// As Load, from the bytes of a file already read; `name` names it in the reason.
  static std::unique_ptr<Font> FromBytes(std::vector<unsigned char> bytes, const std::string& name,
                                         std::string* error);
  ~Font();

  /// The glyph of a codepoint at a pixel size, rasterised into the atlas on first use. A
  /// codepoint the font lacks gives its missing-glyph sign; a glyph whose outline is broken
  /// keeps its advance and draws nothing.
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  /// The extra advance between two codepoints, in pixels.
  float Kerning(uint32_t a, uint32_t b, int pixelSize) const;
  /// From the baseline to the top of the tallest glyph, in pixels.
  float Ascent(int pixelSize) const;
  /// From one baseline to the next, in pixels.
  float LineHeight(int pixelSize) const;
  /// The atlas every glyph is drawn from.
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }

  /// The codepoints of UTF-8 text (bad bytes read as U+FFFD).
  static std::vector<uint32_t> Decode(const std::string& utf8);

  /// Pixel sizes are brought into 1..kMaxPixelSize (a glyph's box must stay inside an int).
  static constexpr int kMaxPixelSize = 2048;

 private:
  Font() = default;
  struct Info;
  void Clear();
  // The font's glyph of a codepoint; the missing-glyph sign (0) where the font maps it to none
  // or to a glyph it does not have.
  int GlyphIndex(uint32_t codepoint) const;
  float Scale(int pixelSize) const;
  // Draws a sound glyph's outline into the atlas and notes where in `g`; glyphs too large for
  // the atlas, or with no outline, stay blank.
  void Rasterise(int glyph, float scale, Glyph& g);
  std::unique_ptr<Info> info_;
  std::vector<unsigned char> data_;
  FontCheck check_;
  std::shared_ptr<Texture> atlas_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
};

}  // namespace nf
