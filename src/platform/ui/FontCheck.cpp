#include "platform/ui/FontCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace nf {

namespace {

// A run of the file's bytes (a table, or the whole file), read big-endian as TrueType is.
struct Bytes {
  const unsigned char* at = nullptr;
  uint64_t size = 0;

  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= size && count <= size - offset;
  }
  uint16_t U16(uint64_t o) const { return static_cast<uint16_t>(at[o] << 8 | at[o + 1]); }
  int16_t S16(uint64_t o) const { return static_cast<int16_t>(U16(o)); }
  uint32_t U32(uint64_t o) const {
    return static_cast<uint32_t>(at[o]) << 24 | static_cast<uint32_t>(at[o + 1]) << 16 |
           static_cast<uint32_t>(at[o + 2]) << 8 | at[o + 3];
  }
  bool Tag(uint64_t o, const char* tag) const {
    return at[o] == static_cast<unsigned char>(tag[0]) &&
           at[o + 1] == static_cast<unsigned char>(tag[1]) &&
           at[o + 2] == static_cast<unsigned char>(tag[2]) &&
           at[o + 3] == static_cast<unsigned char>(tag[3]);
  }
};

// Files past this size are not fonts for a phone's interface (and stb_truetype's offsets are ints).
constexpr uint64_t kMaxFileSize = 64u << 20;
// The work the GPOS check may do: pair-adjustment tables that would take longer are refused.
constexpr uint64_t kGposBudget = 1u << 22;
// The largest coordinate a part of a glyph may reach once placed: the library stores shorts.
constexpr double kMaxCoordinate = 32700;

std::string Quoted(const char* tag) {
  return std::string("the table \"") + tag + "\"";
}

// The table with that tag as stb_truetype finds it (the first such entry of the directory; one at
// offset 0 counts as absent). The directory must have been checked.
Bytes FindTable(const Bytes& file, uint64_t fontStart, const char* tag) {
  const uint16_t count = file.U16(fontStart + 4);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = fontStart + 12 + 16 * i;
    if (!file.Tag(entry, tag)) continue;
    const uint32_t offset = file.U32(entry + 8);
    if (offset == 0) return {};
    return {file.at + offset, file.U32(entry + 12)};
  }
  return {};
}

// The offset of the first font of the file, as stb_truetype picks it, or a reason it has none.
bool FontStart(const Bytes& file, uint64_t* start, std::string* error) {
  if (!file.Has(0, 12)) {
    *error = "it is shorter than a font's header (" + std::to_string(file.size) + " bytes)";
    return false;
  }
  // TrueType 1, OpenType 1.0, Apple's TrueType, PostScript outlines in either wrapping.
  static const unsigned char kSignatures[][4] = {{'1', 0, 0, 0},
                                                 {0, 1, 0, 0},
                                                 {'t', 'r', 'u', 'e'},
                                                 {'t', 'y', 'p', '1'},
                                                 {'O', 'T', 'T', 'O'}};
  for (const auto& s : kSignatures) {
    if (std::equal(s, s + 4, file.at)) {
      *start = 0;
      return true;
    }
  }
  if (file.Tag(0, "ttcf") && (file.U32(4) == 0x00010000 || file.U32(4) == 0x00020000)) {
    if (!file.Has(0, 16) || static_cast<int32_t>(file.U32(8)) < 1) {
      *error = "the font collection's header names no font";
      return false;
    }
    *start = file.U32(12);
    return true;
  }
  *error = "it is not a TrueType font (its first four bytes are no font's signature)";
  return false;
}

std::string CheckCoverage(const Bytes& gpos, uint64_t at, int64_t* maxIndex) {
  *maxIndex = -1;
  if (!gpos.Has(at, 4)) return "a coverage table lies past the end of the table";
  const uint16_t count = gpos.U16(at + 2);
  switch (gpos.U16(at)) {
    case 1:
      if (!gpos.Has(at + 4, 2ull * count)) return "a coverage table's glyphs run past its end";
      *maxIndex = static_cast<int64_t>(count) - 1;
      return {};
    case 2:
      if (!gpos.Has(at + 4, 6ull * count)) return "a coverage table's ranges run past its end";
      for (uint64_t r = at + 4; r < at + 4 + 6ull * count; r += 6) {
        if (gpos.U16(r) <= gpos.U16(r + 2))
          *maxIndex = std::max<int64_t>(
              *maxIndex, static_cast<int64_t>(gpos.U16(r + 4)) + gpos.U16(r + 2) - gpos.U16(r));
      }
      return {};
    default:
      return {};  // not read: the library skips the subtable
  }
}

std::string CheckClassDef(const Bytes& gpos, uint64_t at) {
  if (!gpos.Has(at, 4)) return "a class definition lies past the end of the table";
  switch (gpos.U16(at)) {
    case 1:
      if (!gpos.Has(at, 6) || !gpos.Has(at + 6, 2ull * gpos.U16(at + 4)))
        return "a class definition's classes run past its end";
      return {};
    case 2:
      if (!gpos.Has(at + 4, 6ull * gpos.U16(at + 2)))
        return "a class definition's ranges run past its end";
      return {};
    default:
      return {};
  }
}

// One pair-adjustment subtable, read as stb_truetype reads it (only horizontal advances).
std::string CheckPairAdjustment(const Bytes& gpos, uint64_t at, uint64_t* budget) {
  if (!gpos.Has(at, 8)) return "a pair adjustment lies past the end of the table";
  int64_t maxCoverage = -1;
  if (std::string e = CheckCoverage(gpos, at + gpos.U16(at + 2), &maxCoverage); !e.empty())
    return e;
  if (maxCoverage < 0 || gpos.U16(at + 4) != 4 || gpos.U16(at + 6) != 0) return {};
  if (gpos.U16(at) == 1) {
    // The library reads the pair set of any index the coverage gives before comparing it with
    // the count, so every such offset must lead inside the table.
    const uint16_t sets = gpos.U16(at + 8);
    if (!gpos.Has(at + 10, 2 * static_cast<uint64_t>(maxCoverage + 1)))
      return "a pair adjustment's pair sets run past the end of the table";
    if (static_cast<uint64_t>(maxCoverage) + 1 > *budget)
      return "its pair adjustments are too many to check";
    *budget -= static_cast<uint64_t>(maxCoverage) + 1;
    for (int64_t c = 0; c <= maxCoverage; ++c) {
      const uint64_t set = at + gpos.U16(at + 10 + 2 * static_cast<uint64_t>(c));
      if (!gpos.Has(set, 2) || (c < sets && !gpos.Has(set + 2, 4ull * gpos.U16(set))))
        return "a pair set lies past the end of the table";
    }
  } else if (gpos.U16(at) == 2) {
    if (!gpos.Has(at, 16)) return "a class pair adjustment lies past the end of the table";
    for (uint64_t field : {8, 10}) {
      if (std::string e = CheckClassDef(gpos, at + gpos.U16(at + field)); !e.empty()) return e;
    }
    if (!gpos.Has(at + 16, 2ull * gpos.U16(at + 12) * gpos.U16(at + 14)))
      return "a class pair adjustment's values run past the end of the table";
  }
  return {};
}

std::string CheckGpos(const Bytes& gpos) {
  if (!gpos.Has(0, 4)) return "it is shorter than its header";
  if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return {};  // another version: the library skips it
  if (!gpos.Has(0, 10)) return "it is shorter than its header";
  const uint64_t list = gpos.U16(8);
  if (!gpos.Has(list, 2) || !gpos.Has(list + 2, 2ull * gpos.U16(list)))
    return "its lookup list lies past its end";
  uint64_t budget = kGposBudget;
  std::unordered_set<uint64_t> checked;
  for (uint64_t i = 0; i < gpos.U16(list); ++i) {
    const uint64_t lookup = list + gpos.U16(list + 2 + 2 * i);
    if (!gpos.Has(lookup, 6)) return "lookup " + std::to_string(i) + " lies past its end";
    if (gpos.U16(lookup) != 2) continue;
    const uint16_t subtables = gpos.U16(lookup + 4);
    if (!gpos.Has(lookup + 6, 2ull * subtables))
      return "lookup " + std::to_string(i) + "'s subtables run past its end";
    if (subtables > budget) return "its pair adjustments are too many to check";
    budget -= subtables;
    for (uint64_t s = 0; s < subtables; ++s) {
      const uint64_t at = lookup + gpos.U16(lookup + 6 + 2 * s);
      if (!checked.insert(at).second) continue;
      if (std::string e = CheckPairAdjustment(gpos, at, &budget); !e.empty())
        return "lookup " + std::to_string(i) + ": " + e;
    }
  }
  return {};
}

std::string CheckKern(const Bytes& kern) {
  if (!kern.Has(0, 4)) return "it is shorter than its header";
  if (kern.U16(2) < 1) return {};
  if (!kern.Has(0, 10)) return "its first subtable is shorter than its header";
  if (kern.U16(8) != 1) return {};  // not horizontal pairs: the library reads no further
  if (!kern.Has(0, 18) || !kern.Has(18, 6ull * kern.U16(10)))
    return "its " + std::to_string(kern.U16(10)) + " pairs run past its end";
  return {};
}

// Format 4: segments of codepoints, found by a binary search whose steps the file gives; every
// place that search can reach, and every glyph array a segment points to, lies inside the table.
std::string CheckSegments(const Bytes& cmap, uint64_t at) {
  if (!cmap.Has(at, 14)) return "its subtable (format 4) is shorter than its header";
  const uint64_t segments = cmap.U16(at + 6) >> 1;
  const int64_t searchRange = cmap.U16(at + 8) >> 1, rangeShift = cmap.U16(at + 12) >> 1;
  const uint16_t entrySelector = cmap.U16(at + 10);
  if (segments == 0) return "its subtable (format 4) has no segments";
  if (!cmap.Has(at + 14, 2 + 8 * segments))
    return "its subtable's " + std::to_string(segments) + " segments run past its end";
  if (entrySelector > 16 || rangeShift >= static_cast<int64_t>(segments))
    return "its subtable's search steps (entrySelector, rangeShift) do not fit its segments";
  int64_t reach = 2 * rangeShift - 2;  // bytes past the first segment end, taking every step
  for (int64_t range = searchRange, k = 0; k < entrySelector; ++k) {
    range >>= 1;
    reach += 2 * range;
  }
  if ((reach + 2) / 2 >= static_cast<int64_t>(segments))
    return "its subtable's search range reaches past its segments";
  const uint64_t ends = at + 14, starts = ends + 2 + 2 * segments;
  const uint64_t offsets = starts + 4 * segments;
  for (uint64_t i = 0; i < segments; ++i) {
    const uint16_t first = cmap.U16(starts + 2 * i), last = cmap.U16(ends + 2 * i);
    const uint16_t offset = cmap.U16(offsets + 2 * i);
    if (offset != 0 && first <= last &&
        !cmap.Has(offsets + 2 * i + offset, 2ull * (last - first) + 2))
      return "segment " + std::to_string(i) + "'s glyph array runs past the table's end";
  }
  return {};
}

// The Unicode subtable stb_truetype picks (the last Windows Unicode or Unicode-platform record)
// has a format it reads and lies inside the table.
std::string CheckUnicodeSubtable(const Bytes& cmap, uint64_t at) {
  if (!cmap.Has(at, 4)) return "its Unicode subtable lies past its end";
  const uint16_t format = cmap.U16(at);
  switch (format) {
    case 0:
      if (cmap.U16(at + 2) > 6 && !cmap.Has(at, cmap.U16(at + 2)))
        return "its subtable (format 0) runs past its end";
      return {};
    case 4:
      return CheckSegments(cmap, at);
    case 6:
      if (!cmap.Has(at, 10) || !cmap.Has(at + 10, 2ull * cmap.U16(at + 8)))
        return "its subtable (format 6) runs past its end";
      return {};
    case 12:
    case 13:
      if (!cmap.Has(at, 16) || !cmap.Has(at + 16, 12ull * cmap.U32(at + 12)))
        return "its subtable (format " + std::to_string(format) + ")'s groups run past its end";
      return {};
    default:
      return "its Unicode subtable has format " + std::to_string(format) + ", which is not read";
  }
}

}  // namespace

std::string FontCheck::Check(const std::vector<unsigned char>& data) {
  data_ = &data;
  outlines_.clear();
  for (auto step : {&FontCheck::CheckDirectory, &FontCheck::CheckMetrics, &FontCheck::CheckLoca,
                    &FontCheck::CheckCmap, &FontCheck::CheckKerning}) {
    if (std::string error = (this->*step)(); !error.empty()) return error;
  }
  outlines_.assign(static_cast<size_t>(numGlyphs_), {});
  return {};
}

std::string FontCheck::CheckDirectory() {
  const Bytes file{data_->data(), data_->size()};
  if (file.size > kMaxFileSize) return "it is larger than a font may be (64 MB)";
  std::string error;
  if (!FontStart(file, &fontStart_, &error)) return error;
  if (!file.Has(fontStart_, 12)) return "the table directory lies past the end of the file";
  const uint16_t count = file.U16(fontStart_ + 4);
  if (!file.Has(fontStart_ + 12, 16ull * count))
    return "the table directory's " + std::to_string(count) +
           " entries run past the end of the file";
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = fontStart_ + 12 + 16 * i;
    const uint32_t offset = file.U32(entry + 8), length = file.U32(entry + 12);
    if (!file.Has(offset, length)) {
      std::string tag(reinterpret_cast<const char*>(file.at + entry), 4);
      for (char& c : tag)
        if (c < ' ' || c > '~') c = '?';
      return Quoted(tag.c_str()) + " (offset " + std::to_string(offset) + ", " +
             std::to_string(length) + " bytes) runs past the end of the file (" +
             std::to_string(file.size) + " bytes)";
    }
  }
  for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "loca"}) {
    if (!FindTable(file, fontStart_, tag).at) return "it has no table \"" + std::string(tag) + "\"";
  }
  if (!FindTable(file, fontStart_, "glyf").at)
    return "it has no table \"glyf\" (only TrueType outlines are drawn)";
  return {};
}

std::string FontCheck::CheckMetrics() {
  const Bytes file{data_->data(), data_->size()};
  const Bytes head = FindTable(file, fontStart_, "head");
  if (!head.Has(0, 54)) return Quoted("head") + " is shorter than 54 bytes";
  locaFormat_ = head.U16(50);
  if (locaFormat_ > 1)
    return Quoted("head") + ": indexToLocFormat is " + std::to_string(locaFormat_) + ", not 0 or 1";
  const Bytes maxp = FindTable(file, fontStart_, "maxp");
  if (!maxp.Has(0, 6)) return Quoted("maxp") + " is shorter than 6 bytes";
  numGlyphs_ = maxp.U16(4);
  if (numGlyphs_ == 0) return Quoted("maxp") + ": numGlyphs is 0";
  const Bytes hhea = FindTable(file, fontStart_, "hhea");
  if (!hhea.Has(0, 36)) return Quoted("hhea") + " is shorter than 36 bytes";
  // A pixel size is the height from descent to ascent: none, or a negative one, has no scale.
  if (hhea.S16(4) <= hhea.S16(6))
    return Quoted("hhea") + ": the ascender (" + std::to_string(hhea.S16(4)) +
           ") is not above the descender (" + std::to_string(hhea.S16(6)) + ")";
  const int longMetrics = hhea.U16(34);
  if (longMetrics == 0) return Quoted("hhea") + ": numberOfHMetrics is 0";
  const uint64_t needed =
      4ull * std::min(longMetrics, numGlyphs_) + 2ull * std::max(0, numGlyphs_ - longMetrics);
  if (!FindTable(file, fontStart_, "hmtx").Has(0, needed))
    return Quoted("hmtx") + " is shorter than the " + std::to_string(needed) +
           " bytes the metrics of " + std::to_string(numGlyphs_) + " glyphs take";
  return {};
}

std::string FontCheck::CheckLoca() {
  const Bytes file{data_->data(), data_->size()};
  const Bytes loca = FindTable(file, fontStart_, "loca"),
              glyf = FindTable(file, fontStart_, "glyf");
  loca_ = static_cast<uint64_t>(loca.at - file.at);
  glyf_ = static_cast<uint64_t>(glyf.at - file.at);
  glyfSize_ = glyf.size;
  const uint64_t entry = locaFormat_ == 0 ? 2 : 4;
  if (!loca.Has(0, entry * (static_cast<uint64_t>(numGlyphs_) + 1)))
    return Quoted("loca") + " is shorter than the offsets of " + std::to_string(numGlyphs_) +
           " glyphs";
  uint64_t previous = 0;
  for (int g = 0; g <= numGlyphs_; ++g) {
    const uint64_t offset = GlyphStart(g);
    if (offset < previous || offset > glyfSize_)
      return Quoted("loca") + ": glyph " + std::to_string(g) + "'s offset " +
             std::to_string(offset) +
             (offset > glyfSize_ ? " lies past the end of \"glyf\" ("
                                 : " goes back (\"glyf\" is ") +
             std::to_string(glyfSize_) + " bytes)";
    previous = offset;
  }
  return {};
}

std::string FontCheck::CheckCmap() {
  const Bytes file{data_->data(), data_->size()};
  const Bytes cmap = FindTable(file, fontStart_, "cmap");
  if (!cmap.Has(0, 4) || !cmap.Has(4, 8ull * cmap.U16(2)))
    return Quoted("cmap") + ": its encoding records run past its end";
  uint64_t unicode = 0;
  bool found = false;
  for (uint64_t r = 4; r < 4 + 8ull * cmap.U16(2); r += 8) {
    const uint16_t platform = cmap.U16(r), encoding = cmap.U16(r + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
      unicode = cmap.U32(r + 4);
      found = true;
    }
  }
  if (!found) return Quoted("cmap") + " has no Unicode subtable";
  if (std::string e = CheckUnicodeSubtable(cmap, unicode); !e.empty())
    return Quoted("cmap") + ": " + e;
  return {};
}

std::string FontCheck::CheckKerning() {
  const Bytes file{data_->data(), data_->size()};
  // The library reads GPOS when there is one, and kern only when there is not.
  if (const Bytes gpos = FindTable(file, fontStart_, "GPOS"); gpos.at) {
    if (std::string e = CheckGpos(gpos); !e.empty()) return Quoted("GPOS") + ": " + e;
  } else if (const Bytes kern = FindTable(file, fontStart_, "kern"); kern.at) {
    if (std::string e = CheckKern(kern); !e.empty()) return Quoted("kern") + ": " + e;
  }
  return {};
}

uint64_t FontCheck::GlyphStart(int glyph) const {
  const Bytes file{data_->data(), data_->size()};
  const auto g = static_cast<uint64_t>(glyph);
  return locaFormat_ == 0 ? 2ull * file.U16(loca_ + 2 * g) : file.U32(loca_ + 4 * g);
}

bool FontCheck::GlyphSound(int glyph) {
  if (glyph < 0 || glyph >= numGlyphs_ || outlines_.empty()) return false;
  if (!Visit(glyph, 0)) outlines_[static_cast<size_t>(glyph)].state = Outline::State::Bad;
  return outlines_[static_cast<size_t>(glyph)].state == Outline::State::Sound;
}

bool FontCheck::Visit(int glyph, int depth) {
  Outline& out = outlines_[static_cast<size_t>(glyph)];
  // A part met again while it is being checked is a loop.
  if (out.state == Outline::State::Checking) out.state = Outline::State::Bad;
  if (out.state != Outline::State::Unchecked) return true;
  if (depth > kMaxNesting) return false;
  out.state = Outline::State::Checking;
  const uint64_t start = GlyphStart(glyph), end = GlyphStart(glyph + 1);
  const Bytes file{data_->data(), data_->size()};
  Outline found;
  found.state = Outline::State::Sound;
  // An empty glyph (a space) has no bytes and no outline; any other has its 10-byte header.
  if (start == end) {
  } else if (end - start < 10) {
    found.state = Outline::State::Bad;
  } else if (file.S16(glyf_ + start) >= 0) {
    CheckSimple(glyf_ + start, glyf_ + end, found);
  } else if (!CheckComposite(glyf_ + start, glyf_ + end, depth, found)) {
    // Too deep below where this glyph was met to tell: it is checked again from nearer the top.
    out.state = Outline::State::Unchecked;
    return false;
  }
  // A loop back to this glyph marked it bad meanwhile; that stands.
  if (out.state == Outline::State::Bad) found.state = Outline::State::Bad;
  out = found;
  return true;
}

// A glyph of its own contours: the end points rise, the flags and coordinates stay inside the
// glyph's bytes, and no contour is a single point off the curve (the library reads past it).
void FontCheck::CheckSimple(uint64_t at, uint64_t end, Outline& out) const {
  const Bytes g{data_->data() + at, end - at};
  out.state = Outline::State::Bad;
  const uint64_t contours = static_cast<uint64_t>(g.S16(0));
  if (contours == 0) {
    out.state = Outline::State::Sound;
    return;
  }
  if (!g.Has(10, 2 * contours + 2)) return;
  std::vector<uint64_t> contourEnds(contours);
  for (uint64_t c = 0; c < contours; ++c) {
    contourEnds[c] = g.U16(10 + 2 * c);
    if (c > 0 && contourEnds[c] <= contourEnds[c - 1]) return;
  }
  const uint64_t points = contourEnds.back() + 1;
  uint64_t p = 10 + 2 * contours;
  p += 2 + g.U16(p);  // the instructions
  std::vector<unsigned char> flags(points);
  for (uint64_t i = 0, repeat = 0; i < points; ++i) {
    if (repeat == 0) {
      if (!g.Has(p, 1)) return;
      flags[i] = g.at[p++];
      if (flags[i] & 8) {
        if (!g.Has(p, 1)) return;
        repeat = g.at[p++];
      }
    } else {
      flags[i] = flags[i - 1];
      --repeat;
    }
  }
  int extent = 0;
  // x then y: a byte when the short-vector bit is set, nothing when "same", else two bytes.
  for (int axis = 0; axis < 2; ++axis) {
    const unsigned char shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
    int32_t value = 0;
    for (uint64_t i = 0; i < points; ++i) {
      if (flags[i] & shortBit) {
        if (!g.Has(p, 1)) return;
        value += (flags[i] & sameBit) ? g.at[p] : -g.at[p];
        ++p;
      } else if (!(flags[i] & sameBit)) {
        if (!g.Has(p, 2)) return;
        value += g.S16(p);
        p += 2;
      }
      extent = std::max(extent, std::abs(static_cast<int>(static_cast<int16_t>(value))));
    }
  }
  uint64_t first = 0;
  for (uint64_t c = 0; c < contours; ++c) {
    if (contourEnds[c] == first && !(flags[first] & 1)) return;
    first = contourEnds[c] + 1;
  }
  out.state = Outline::State::Sound;
  out.points = static_cast<int>(points + 2 * contours);
  out.extent = extent;
}

// A glyph made of others, each placed by an offset and perhaps scaled: each part is sound, the
// parts nest no deeper than kMaxNesting, and each lands inside the coordinates the library keeps.
bool FontCheck::CheckComposite(uint64_t at, uint64_t end, int depth, Outline& out) {
  const Bytes g{data_->data() + at, end - at};
  out.state = Outline::State::Bad;
  uint64_t p = 10;
  int64_t points = 0;
  double extent = 0;
  int nesting = 0;
  for (bool more = true; more;) {
    if (!g.Has(p, 4)) return true;
    const uint16_t flags = g.U16(p), part = g.U16(p + 2);
    p += 4;
    if (!(flags & 2)) return true;  // parts placed by matching points are not drawn by the library
    double m[6] = {1, 0, 0, 1, 0, 0};
    const uint64_t offsets = flags & 1 ? 4 : 2;
    if (!g.Has(p, offsets)) return true;
    m[4] = flags & 1 ? g.S16(p) : static_cast<signed char>(g.at[p]);
    m[5] = flags & 1 ? g.S16(p + 2) : static_cast<signed char>(g.at[p + 1]);
    p += offsets;
    const uint64_t scales = flags & 8 ? 1 : flags & 64 ? 2 : flags & 128 ? 4 : 0;
    if (!g.Has(p, 2 * scales)) return true;
    if (scales == 1) m[0] = m[3] = g.S16(p) / 16384.0;
    if (scales == 2) m[0] = g.S16(p) / 16384.0, m[3] = g.S16(p + 2) / 16384.0;
    if (scales == 4) {
      for (int k = 0; k < 4; ++k)
        m[k] = g.S16(p + 2 * static_cast<uint64_t>(k)) / 16384.0;
    }
    p += 2 * scales;
    more = flags & 32;
    if (part >= numGlyphs_) continue;  // the library draws nothing for it
    if (!Visit(part, depth + 1)) return false;
    const Outline& inner = outlines_[part];
    if (inner.state != Outline::State::Sound) return true;
    const double sx = std::hypot(m[0], m[1]), sy = std::hypot(m[2], m[3]);
    const double reach =
        std::max(sx * ((std::abs(m[0]) + std::abs(m[2])) * inner.extent + std::abs(m[4])),
                 sy * ((std::abs(m[1]) + std::abs(m[3])) * inner.extent + std::abs(m[5])));
    if (reach > kMaxCoordinate) return true;
    extent = std::max(extent, reach);
    points += inner.points;
    nesting = std::max(nesting, inner.nesting + 1);
    if (points > kMaxPoints || nesting > kMaxNesting) return true;
  }
  out.state = Outline::State::Sound;
  out.points = static_cast<int>(points);
  out.extent = static_cast<int>(std::ceil(extent));
  out.nesting = static_cast<uint8_t>(nesting);
  return true;
}

}  // namespace nf
