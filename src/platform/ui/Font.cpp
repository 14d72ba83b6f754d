/*
 * Loads a font, checks it, and draws its glyphs on demand into one shared atlas texture. Loading
 * hands the bytes to the checker before stb_truetype sees them, and either gives a usable font or
 * a null pointer with a reason. GetGlyph then serves from a cache keyed by size and character, and
 * rasterises on a miss. When the atlas fills up, cache and pixels are dropped together and filled
 * afresh.
 */
#include "platform/ui/Font.h"

#include "platform/render/Texture.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace nf {

namespace {
constexpr int kAtlasSize = 1024;
}

struct Font::Info {
  stbtt_fontinfo font;
};

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open the font " + file.string();
    return nullptr;
  }
  std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    if (error) *error = "cannot read the font " + file.string();
    return nullptr;
  }
  return FromBytes(std::move(bytes), file.string(), error);
}

std::unique_ptr<Font> Font::FromBytes(std::vector<unsigned char> bytes, const std::string& name,
                                      std::string* error) {
  std::unique_ptr<Font> f(new Font());
  // Moved into place before stb_truetype is set up, because its font info keeps a pointer into
  // these bytes; they must stay unchanged for as long as the font lives.
  f->data_ = std::move(bytes);
  // stb_truetype reads wherever the file's offsets point: nothing reaches it unchecked.
  std::string problem = f->check_.Check(f->data_);
  f->info_ = std::make_unique<Info>();
  // After a failed check the offset stays -1 and the condition below stops early, so the library
  // is not called at all.
  const int offset = problem.empty() ? stbtt_GetFontOffsetForIndex(f->data_.data(), 0) : -1;
  if (problem.empty() && (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)))
    problem = "stb_truetype cannot read it";
  if (!problem.empty()) {
    if (error) *error = "the font " + name + " is refused: " + problem;
    return nullptr;
  }
  f->atlas_ = std::make_shared<Texture>(
      kAtlasSize, kAtlasSize,
      std::vector<uint8_t>(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0), "(font atlas)");
  return f;
}

Font::~Font() = default;

// Cache and pixels must go together, or cached glyphs would point at blank or reused texels.
// References returned earlier by GetGlyph end here.
void Font::Clear() {
  glyphs_.clear();
  std::fill(atlas_->MutablePixels().begin(), atlas_->MutablePixels().end(), 0);
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  atlas_->MarkChanged();
}

// Returns 0, the font's missing-character glyph, for whatever it cannot map, including a glyph
// number outside the font's own count.
int Font::GlyphIndex(uint32_t codepoint) const {
  // Past Unicode there are no characters (and past 2^31 the library's int turns negative).
  if (codepoint > 0x10FFFF) return 0;
  const int glyph = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint));
  return glyph > 0 && glyph < check_.numGlyphs() ? glyph : 0;
}

float Font::Scale(int pixelSize) const {
  return stbtt_ScaleForPixelHeight(&info_->font,
                                   static_cast<float>(std::clamp(pixelSize, 1, kMaxPixelSize)));
}

float Font::Ascent(int pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  return static_cast<float>(ascent) * Scale(pixelSize);
}

float Font::LineHeight(int pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  return static_cast<float>(ascent - descent + gap) * Scale(pixelSize);
}

float Font::Kerning(uint32_t a, uint32_t b, int pixelSize) const {
  if (!info_->font.kern && !info_->font.gpos) return 0;
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->font, GlyphIndex(a), GlyphIndex(b))) *
         Scale(pixelSize);
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // Size in the high 32 bits, character in the low ones, so the two cannot collide. The size is
  // clamped first, so 0 and 1 share an entry.
  const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  const float scale = Scale(pixelSize);
  const int glyph = GlyphIndex(codepoint);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info_->font, glyph, &advance, &bearing);
  Glyph g;
  g.advance = static_cast<float>(advance) * scale;
  // A glyph whose outline does not hold together keeps its place in the line and draws nothing.
  if (check_.GlyphSound(glyph)) Rasterise(glyph, scale, g);
  // Stored only after rasterising, which may clear the whole cache; an entry made earlier would be
  // lost with it. Glyphs that draw nothing are cached too.
  return glyphs_.emplace(key, g).first->second;
}

void Font::Rasterise(int glyph, float scale, Glyph& g) {
  // Frees the outline on every way out, the early returns included.
  struct Shape {
    const stbtt_fontinfo* font;
    stbtt_vertex* vertices = nullptr;
    ~Shape() { stbtt_FreeShape(font, vertices); }
  } shape{&info_->font};
  const int count = stbtt_GetGlyphShape(&info_->font, glyph, &shape.vertices);
  if (count <= 0) return;
  // The bitmap spans the outline's own points, not the box the glyph's header states: the
  // rasteriser assumes no edge lies above the bitmap, and a file may put points anywhere.
  float minX = shape.vertices[0].x, maxX = minX, minY = shape.vertices[0].y, maxY = minY;
  const auto take = [&](float x, float y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (int i = 0; i < count; ++i) {
    const stbtt_vertex& v = shape.vertices[i];
    take(v.x, v.y);
    if (v.type == STBTT_vcurve) take(v.cx, v.cy);  // a curve stays inside its control points
  }
  // The outline's y runs up and the bitmap's down, so y is negated and the top comes from maxY. At
  // scale 0.01, x from 50 to 1050 and y from -210 to 1430 give x0 = 0, y0 = -15, w = 11 and h =
  // 18.
  const int x0 = static_cast<int>(std::floor(minX * scale));
  const int y0 = static_cast<int>(std::floor(-maxY * scale));
  const int w = static_cast<int>(std::ceil(maxX * scale)) - x0;
  const int h = static_cast<int>(std::ceil(-minY * scale)) - y0;
  // Blank or oversized glyphs keep their advance but get no picture. The limit also ensures that
  // any accepted glyph fits into a freshly cleared atlas.
  if (w <= 0 || h <= 0 || w >= kAtlasSize / 2 || h >= kAtlasSize / 2) return;
  // Shelf packing; a full atlas starts over (the glyphs still in use come back next frame).
  if (penX_ + w + 1 > kAtlasSize) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (penY_ + h + 1 > kAtlasSize) Clear();
  std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
  stbtt__bitmap bitmap{w, h, w, coverage.data()};
  // The 1 near the end flips the outline to match rows running downwards.
  stbtt_Rasterize(&bitmap, 0.35f, shape.vertices, count, scale, scale, 0, 0, x0, y0, 1, nullptr);
  auto& pixels = atlas_->MutablePixels();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(penY_ + y) * kAtlasSize + penX_ + x) * 4];
      // White everywhere, with the shape held in alpha alone.
      p[0] = p[1] = p[2] = 255;
      p[3] = coverage[static_cast<size_t>(y) * w + x];
    }
  }
  atlas_->MarkChanged();
  g.size = {static_cast<float>(w), static_cast<float>(h)};
  g.offset = {static_cast<float>(x0), static_cast<float>(-y0)};
  // Rows of the atlas run from the top, as the picture's rows do.
  g.uv0 = {static_cast<float>(penX_) / kAtlasSize, static_cast<float>(penY_) / kAtlasSize};
  g.uv1 = {static_cast<float>(penX_ + w) / kAtlasSize, static_cast<float>(penY_ + h) / kAtlasSize};
  // One empty texel is left between neighbours.
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
}

// Each bad or cut-off sequence yields U+FFFD and skips a single byte, so decoding picks up again
// at the next good character: E2 41 gives U+FFFD, then A.
std::vector<uint32_t> Font::Decode(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
    // character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= utf8.size())) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps just the lead byte's payload bits. For E2 82 AC that is 2, and the two following bytes
    // build it up to 0x82 and then 0x20AC.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? extra + 1 : 1;
  }
  return out;
}

}  // namespace nf
