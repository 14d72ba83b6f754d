#pragma once
// The checks a TrueType file passes before stb_truetype reads it. The library trusts every offset
// and count in the file, so each table it reads, and each glyph's outline on first use, is
// checked here against the bytes there are. Not for game code: the font's own use.

#include <cstdint>
#include <string>
#include <vector>

namespace nf {

class FontCheck {
 public:
  /// Checks the table directory and the tables the font's drawing reads (cmap and its Unicode
  /// subtable, head, hhea, hmtx, maxp, loca, glyf, and GPOS or else kern); empty when the font
  /// may be read, else what is wrong, naming the table and the field. `data` must outlive this.
  std::string Check(const std::vector<unsigned char>& data);

  /// Whether the glyph's outline (and each part's, for a glyph made of others) lies inside its
  /// bytes of the glyf table and can be drawn; checked once per glyph. Glyph indexes outside
  /// the font are not sound.
  bool GlyphSound(int glyph);

  /// The number of glyphs the font holds (maxp), once checked.
  int numGlyphs() const { return numGlyphs_; }

  /// The most levels of glyphs made of glyphs a sound glyph has.
  static constexpr int kMaxNesting = 8;
  /// The most outline points a sound glyph has, its parts' counted.
  static constexpr int kMaxPoints = 1 << 16;

 private:
  // What the check of one glyph found.
  struct Outline {
    enum class State : uint8_t { Unchecked, Checking, Sound, Bad } state = State::Unchecked;
    uint8_t nesting = 0;  // levels of parts below this glyph
    int points = 0;       // the vertices the library makes of it
    int extent = 0;       // the largest coordinate, either sign
  };
  std::string CheckDirectory();
  std::string CheckMetrics();
  std::string CheckLoca();
  std::string CheckCmap();
  std::string CheckKerning();
  void CheckSimple(uint64_t at, uint64_t end, Outline& out) const;
  // Checks a glyph met `depth` parts below the glyph asked for; false when that is too deep to
  // tell (the glyph stays unchecked).
  bool Visit(int glyph, int depth);
  // False when a part lies too deep to tell; else `out` says what was found.
  bool CheckComposite(uint64_t at, uint64_t end, int depth, Outline& out);
  uint64_t GlyphStart(int glyph) const;

  const std::vector<unsigned char>* data_ = nullptr;
  uint64_t fontStart_ = 0;
  int numGlyphs_ = 0;
  int locaFormat_ = 0;
  uint64_t glyf_ = 0, glyfSize_ = 0, loca_ = 0;
  std::vector<Outline> outlines_;
};

}  // namespace nf
