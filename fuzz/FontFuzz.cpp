// Typefaces: the input is read as the interface's font file, checked as the game checks it, then
// a few lines of text are laid out (advances and kerning) and rasterised at a few pixel sizes. A
// refused font is a normal outcome, but it must say why; a crash, a sanitizer report or an
// exception is a finding.

#include "platform/ui/Font.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto font =
      nf::Font::FromBytes(std::vector<unsigned char>(data, data + size), "fuzz.ttf", &error);
  if (!font) {
    if (error.find("fuzz.ttf") == std::string::npos) {
      std::fprintf(stderr, "font: refused without naming the file: \"%s\"\n", error.c_str());
      std::abort();
    }
    return 0;
  }
  // Interface text, accented letters drawn from parts, kerned pairs, and codepoints the font
  // lacks (past the Basic Multilingual Plane, and an unpaired surrogate's).
  static const char* const kLines[] = {"Nightfall Outpost", "Wave 12: 340 $ 100%",
                                       "AVATAR To \xC3\x85\xC3\xA9",
                                       "\xF0\x9F\x98\x80\xED\xA0\x80"};
  for (int pixelSize : {9, 24, 48, 5000}) {
    for (const char* line : kLines) {
      const std::vector<uint32_t> cps = nf::Font::Decode(line);
      float pen = 0;
      for (size_t i = 0; i < cps.size(); ++i) {
        if (i) pen += font->Kerning(cps[i - 1], cps[i], pixelSize);
        pen += font->GetGlyph(cps[i], pixelSize).advance;
      }
      if (!(pen >= 0) && !(pen < 0)) {
        std::fprintf(stderr, "font: a line at %d pixels is no number wide\n", pixelSize);
        std::abort();
      }
      const float lineHeight = font->LineHeight(pixelSize), ascent = font->Ascent(pixelSize);
      if (lineHeight != lineHeight || ascent != ascent) {
        std::fprintf(stderr, "font: the line metrics at %d pixels are no numbers\n", pixelSize);
        std::abort();
      }
    }
  }
  return 0;
}
