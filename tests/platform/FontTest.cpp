// The typeface: the shipped font loads and draws; a font file that is not one, is cut short or
// has a table pointing outside it is refused with its name and what is wrong; a glyph whose own
// outline is broken keeps its advance and draws nothing; and the program refuses to start on a
// broken font (exit 2) rather than fail while drawing.

#include "TestSupport.h"

#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace nf::test {
namespace {

using ::testing::HasSubstr;

using Bytes = std::vector<unsigned char>;

Bytes ShippedFont() {
  std::ifstream in(NIGHTFALL_FONT_FILE, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
uint16_t U16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    b[at + static_cast<size_t>(k)] = static_cast<unsigned char>(v >> (24 - 8 * k));
}
void PutU16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<unsigned char>(v >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}

// The directory entry of a table (tag, checksum, offset, length).
size_t Entry(const Bytes& font, const char* tag) {
  for (size_t i = 0; i < U16(font, 4); ++i) {
    if (std::memcmp(&font[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
  }
  ADD_FAILURE() << "the shipped font has no table " << tag;
  return 12;
}
size_t TableAt(const Bytes& font, const char* tag) {
  return U32(font, Entry(font, tag) + 8);
}
uint32_t TableSize(const Bytes& font, const char* tag) {
  return U32(font, Entry(font, tag) + 12);
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path Write(const Bytes& bytes, const std::string& name) {
  const auto file = FreshDir("fonts") / name;
  WriteBytes(file, bytes);
  return file;
}

// The glyph of a codepoint in the shipped font, and where its bytes start in the file.
struct GlyphPlace {
  int index = 0;
  size_t at = 0;
};
GlyphPlace Place(const Bytes& font, uint32_t codepoint) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, font.data(), 0)) ADD_FAILURE() << "the shipped font does not load";
  GlyphPlace p;
  p.index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  const bool longOffsets = U16(font, TableAt(font, "head") + 50) == 1;
  const size_t loca = TableAt(font, "loca"), i = static_cast<size_t>(p.index);
  p.at = TableAt(font, "glyf") +
         (longOffsets ? U32(font, loca + 4 * i) : 2u * U16(font, loca + 2 * i));
  return p;
}

TEST(Font, TheShippedFontLoadsAndDrawsItsGlyphs) {
  std::string error;
  auto font = Font::Load(NIGHTFALL_FONT_FILE, &error);
  ASSERT_TRUE(font) << error;
  for (uint32_t cp : Font::Decode("Nightfall Åé 100%")) {
    const Font::Glyph& g = font->GetGlyph(cp, 24);
    EXPECT_GT(g.advance, 0) << cp;
    if (cp != ' ') {
      EXPECT_GT(g.size.x, 0) << cp;
    }
  }
  EXPECT_NE(font->Kerning('A', 'V', 48), 0);  // the shipped font kerns this pair
  EXPECT_NEAR(font->LineHeight(24), 24, 1);
}

// Each broken file is refused with its name and what is wrong; nothing crashes or throws.
TEST(Font, BrokenFilesAreRefusedWithTheirNameAndWhatIsWrong) {
  const Bytes shipped = ShippedFont();
  ASSERT_GT(shipped.size(), 100000u);
  const auto cut = [&](size_t size) {
    return Bytes(shipped.begin(), shipped.begin() + static_cast<long>(size));
  };
  struct Case {
    std::string name;
    std::function<Bytes()> make;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"not-a-font.ttf",
       [] { return Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '\n', 'x'}; },
       "not a TrueType font"},
      {"empty.ttf", [] { return Bytes{}; }, "shorter than a font's header"},
      {"cut-in-header.ttf", [&] { return cut(8); }, "shorter than a font's header"},
      {"cut-in-directory.ttf", [&] { return cut(100); }, "table directory"},
      {"cut-before-tables.ttf", [&] { return cut(5000); }, "runs past the end of the file"},
      {"cut-in-half.ttf", [&] { return cut(shipped.size() / 2); }, "runs past the end of the file"},
      {"cut-at-the-end.ttf", [&] { return cut(shipped.size() - 1); },
       "runs past the end of the file"},
      {"glyf-past-the-end.ttf",
       [&] {
         Bytes b = shipped;
         PutU32(b, Entry(b, "glyf") + 8, static_cast<uint32_t>(b.size()) + 16);
         return b;
       },
       "the table \"glyf\""},
      {"loca-past-glyf.ttf",
       [&] {
         Bytes b = shipped;
         const size_t loca = TableAt(b, "loca");
         const uint16_t glyphs = U16(b, TableAt(b, "maxp") + 4);
         if (U16(b, TableAt(b, "head") + 50) == 1)
           PutU32(b, loca + 4u * glyphs, TableSize(b, "glyf") + 64);
         else
           PutU16(b, loca + 2u * glyphs, static_cast<uint16_t>(TableSize(b, "glyf") / 2 + 32));
         return b;
       },
       "lies past the end of \"glyf\""},
      {"cmap-subtable-past-the-end.ttf",
       [&] {
         Bytes b = shipped;
         const size_t cmap = TableAt(b, "cmap");
         for (size_t r = 0; r < U16(b, cmap + 2); ++r)
           PutU32(b, cmap + 4 + 8 * r + 4, TableSize(b, "cmap") + 100);
         return b;
       },
       "the table \"cmap\": its Unicode subtable lies past its end"},
      {"cmap-groups-past-the-end.ttf",
       [&] {
         Bytes b = shipped;
         const size_t cmap = TableAt(b, "cmap");
         for (size_t r = 0; r < U16(b, cmap + 2); ++r) {
           const size_t sub = cmap + U32(b, cmap + 4 + 8 * r + 4);
           if (U16(b, sub) == 12) PutU32(b, sub + 12, 0x00FFFFFF);
         }
         return b;
       },
       "groups run past its end"},
      {"cmap-segments-past-the-end.ttf",
       [&] {
         // Every record leads to the segments, whose count then overshoots the table.
         Bytes b = shipped;
         const size_t cmap = TableAt(b, "cmap");
         uint32_t segments = 0;
         for (size_t r = 0; r < U16(b, cmap + 2); ++r) {
           const uint32_t offset = U32(b, cmap + 4 + 8 * r + 4);
           if (U16(b, cmap + offset) == 4) segments = offset;
         }
         EXPECT_NE(segments, 0u) << "the shipped font has no format 4 subtable";
         for (size_t r = 0; r < U16(b, cmap + 2); ++r)
           PutU32(b, cmap + 4 + 8 * r + 4, segments);
         PutU16(b, cmap + segments + 6, 0xFFFE);
         return b;
       },
       "segments run past its end"},
      {"hmtx-too-short.ttf",
       [&] {
         Bytes b = shipped;
         PutU32(b, Entry(b, "hmtx") + 12, 100);
         return b;
       },
       "the table \"hmtx\" is shorter"},
      {"flat-metrics.ttf",
       [&] {
         Bytes b = shipped;
         const size_t hhea = TableAt(b, "hhea");
         PutU16(b, hhea + 6, U16(b, hhea + 4));
         return b;
       },
       "is not above the descender"},
      {"upside-down-metrics.ttf",
       [&] {
         Bytes b = shipped;
         const size_t hhea = TableAt(b, "hhea");
         const uint16_t ascender = U16(b, hhea + 4);
         PutU16(b, hhea + 4, U16(b, hhea + 6));
         PutU16(b, hhea + 6, ascender);
         return b;
       },
       "is not above the descender"},
      {"gpos-lookup-past-the-end.ttf",
       [&] {
         Bytes b = shipped;
         const size_t gpos = TableAt(b, "GPOS"), list = gpos + U16(b, gpos + 8);
         PutU16(b, list + 2, static_cast<uint16_t>(TableSize(b, "GPOS") - U16(b, gpos + 8) - 2));
         return b;
       },
       "the table \"GPOS\": lookup 0"},
      {"no-glyf.ttf",
       [&] {
         Bytes b = shipped;
         std::memcpy(&b[Entry(b, "glyf")], "CFF ", 4);
         return b;
       },
       "no table \"glyf\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = Write(c.make(), c.name);
    std::string error;
    std::unique_ptr<Font> font;
    EXPECT_NO_THROW(font = Font::Load(file, &error));
    EXPECT_FALSE(font);
    EXPECT_THAT(error, HasSubstr(file.string()));
    EXPECT_THAT(error, HasSubstr(c.says));
  }
}

// A glyph whose own outline is broken draws nothing and keeps its advance; the rest still draw.
TEST(Font, AGlyphWithABrokenOutlineIsSkipped) {
  const Bytes shipped = ShippedFont();
  uint32_t composite = 0xC0;  // the first Latin letter with an accent drawn from parts
  while (composite < 0x180 && static_cast<int16_t>(U16(shipped, Place(shipped, composite).at)) >= 0)
    ++composite;
  ASSERT_LT(composite, 0x180u) << "no glyph of the shipped font is made of parts";
  struct Case {
    std::string name;
    uint32_t codepoint;
    std::function<void(Bytes&, const GlyphPlace&)> spoil;
  };
  const std::vector<Case> cases = {
      {"instructions-past-the-glyph", 'A',
       [](Bytes& b, const GlyphPlace& g) {
         const size_t contours = U16(b, g.at);
         PutU16(b, g.at + 10 + 2 * contours, 0xFFFF);
       }},
      {"end-points-going-back", 'O',
       [](Bytes& b, const GlyphPlace& g) { PutU16(b, g.at + 12, 0); }},
      {"a-lone-point-off-the-curve", 'l',
       [](Bytes& b, const GlyphPlace& g) {
         // 'l' is one contour: make it a single point whose flag says "off the curve".
         ASSERT_EQ(U16(b, g.at), 1);
         PutU16(b, g.at + 10, 0);
         const size_t flags = g.at + 14 + U16(b, g.at + 12);
         b[flags] = 0;
       }},
      {"made-of-itself", composite,
       [](Bytes& b, const GlyphPlace& g) { PutU16(b, g.at + 12, static_cast<uint16_t>(g.index)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = shipped;
    c.spoil(bytes, Place(bytes, c.codepoint));
    std::string error;
    auto font = Font::FromBytes(bytes, c.name, &error);
    ASSERT_TRUE(font) << error;
    const Font::Glyph& broken = font->GetGlyph(c.codepoint, 32);
    EXPECT_EQ(broken.size.x, 0);
    EXPECT_GT(broken.advance, 0);
    EXPECT_GT(font->GetGlyph('x', 32).size.x, 0);
  }
}

// Glyphs made of glyphs made of glyphs: a chain of parts deeper than FontCheck::kMaxNesting is
// skipped (the library follows parts by recursion, so a long chain would exhaust the stack),
// one within it is drawn.
TEST(Font, AGlyphNestedTooDeeplyIsSkipped) {
  Bytes bytes = ShippedFont();
  std::vector<uint32_t> chain;  // characters drawn from parts, each to be made of the next
  for (uint32_t cp = 0xC0; cp < 0x2000 && chain.size() < 20; ++cp) {
    const GlyphPlace g = Place(bytes, cp);
    if (g.index > 0 && static_cast<int16_t>(U16(bytes, g.at)) < 0) chain.push_back(cp);
  }
  ASSERT_EQ(chain.size(), 20u);
  for (size_t i = 0; i + 1 < chain.size(); ++i)
    PutU16(bytes, Place(bytes, chain[i]).at + 12,
           static_cast<uint16_t>(Place(bytes, chain[i + 1]).index));
  std::string error;
  auto font = Font::FromBytes(bytes, "deep", &error);
  ASSERT_TRUE(font) << error;
  const Font::Glyph& deep = font->GetGlyph(chain[0], 32);
  EXPECT_EQ(deep.size.x, 0);
  EXPECT_GT(deep.advance, 0);
  // Five levels of parts above the last one's own.
  EXPECT_GT(font->GetGlyph(chain[15], 32).size.x, 0);
}

// A glyph's header states its box, but the outline's points are what is drawn: a header that
// leaves them out (here, a box wholly below the baseline) neither hides the glyph nor breaks the
// rasteriser.
TEST(Font, AGlyphIsDrawnWhereItsPointsAreWhateverItsHeaderSays) {
  Bytes bytes = ShippedFont();
  const GlyphPlace x = Place(bytes, 'x');
  std::string error;
  auto sound = Font::FromBytes(bytes, "sound", &error);
  ASSERT_TRUE(sound) << error;
  const Font::Glyph expected = sound->GetGlyph('x', 32);
  PutU16(bytes, x.at + 4, static_cast<uint16_t>(-300));  // yMin
  PutU16(bytes, x.at + 8, 0);                            // yMax
  auto font = Font::FromBytes(bytes, "box-below-the-outline", &error);
  ASSERT_TRUE(font) << error;
  const Font::Glyph& g = font->GetGlyph('x', 32);
  EXPECT_EQ(g.size, expected.size);
  EXPECT_EQ(g.offset, expected.offset);
}

// The program reads the typeface before its first frame and stops on a broken one with exit
// code 2 and the file's name; the same folder with a sound font runs.
TEST(Font, TheProgramRefusesToStartOnABrokenFont) {
  const auto assets = FreshDir("assets");
  std::filesystem::copy_file(std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) / "Project.json",
                             assets / "Project.json");
  const auto script = FreshDir("script") / "empty.txt";
  WriteFile(script, "step 2\n");
  const auto run = [&](int* code) {
    return RunCommand(std::string(NIGHTFALL_BINARY) + " --headless --script " + script.string() +
                          " --assets " + assets.string() + " --data-dir " +
                          FreshDir("data").string() + " 2>&1",
                      code);
  };
  const auto font = assets / "fonts" / "DejaVuSans.ttf";
  std::filesystem::create_directories(font.parent_path());
  std::filesystem::copy_file(NIGHTFALL_FONT_FILE, font);
  int code = -1;
  std::string out = run(&code);
  EXPECT_EQ(code, 0) << out;

  Bytes cut = ShippedFont();
  cut.resize(cut.size() / 3);
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n'};
  for (const Bytes& bad : {text, Bytes(5000, 'x'), cut}) {
    WriteBytes(font, bad);
    out = run(&code);
    EXPECT_EQ(code, 2) << out;
    EXPECT_THAT(out, HasSubstr("the font " + font.string() + " is refused"));
  }
}

}  // namespace
}  // namespace nf::test
