#pragma once
// Broken copies of the game's own files for tests of what a hostile file does: a shipped glTF
// binary model opened up as JSON and binary chunk to be altered and put back together, and PNG
// pictures whose header claims any size.

#include "TestSupport.h"

#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace nf::test {

/// A glTF binary file as its JSON and its binary chunk.
class GlbFile {
 public:
  Json json;
  std::string bin;

  /// The shipped model Resources/Models/`name`.glb.
  static GlbFile Shipped(const std::string& name) {
    const std::string bytes = ReadBytes(std::filesystem::path(NIGHTFALL_DEFAULT_ASSETS) /
                                        "Resources/Models" / (name + ".glb"));
    GlbFile g;
    const uint32_t jsonSize = U32(bytes, 12);
    g.json = Json::parse(bytes.substr(20, jsonSize));
    const size_t binAt = 20 + jsonSize;
    if (binAt + 8 <= bytes.size()) g.bin = bytes.substr(binAt + 8, U32(bytes, binAt));
    return g;
  }
  /// The file's bytes: the JSON (padded with spaces) and the binary chunk.
  std::string Bytes() const {
    std::string text = json.dump();
    while (text.size() % 4)
      text.push_back(' ');
    std::string out = "glTF";
    Put(out, 2);
    Put(out, static_cast<uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
    Put(out, static_cast<uint32_t>(text.size()));
    Put(out, 0x4E4F534A);
    out += text;
    if (!bin.empty()) {
      Put(out, static_cast<uint32_t>(bin.size()));
      Put(out, 0x004E4942);
      out += bin;
    }
    return out;
  }
  /// The buffer view an image of the file is read from.
  size_t ImageView(size_t image = 0) const { return json["images"][image]["bufferView"]; }

  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  static void Put(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
};

/// A PNG of `width` x `height` opaque grey texels, as the game's pictures are written.
inline std::string PngOf(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 128);
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
      },
      &png, width, height, 4, pixels.data(), width * 4);
  return png;
}

/// A PNG chunk: its length, type, data and checksum.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  std::string chunk;
  auto putBig = [&chunk](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      chunk.push_back(static_cast<char>((v >> (24 - 8 * i)) & 0xFF));
  };
  putBig(static_cast<uint32_t>(data.size()));
  const std::string checked = type + data;
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : checked) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  chunk += checked;
  putBig(~crc);
  return chunk;
}

/// Where the chunk after a PNG's header chunk starts: the signature (8 bytes) and the header
/// (length, type, 13 bytes of data, checksum).
inline constexpr size_t kPngAfterHeader = 8 + 4 + 4 + 13 + 4;

/// A PNG of a few hundred bytes whose header says it is `width` x `height` texels: a 1x1
/// picture with its header chunk rewritten. Decoding it would first claim the memory of the
/// size it says.
inline std::string PngClaiming(uint32_t width, uint32_t height) {
  std::string png = PngOf(1, 1);
  std::string header = png.substr(16, 13);
  for (int i = 0; i < 4; ++i) {
    header[static_cast<size_t>(i)] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
    header[static_cast<size_t>(4 + i)] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
  }
  return png.substr(0, 8) + PngChunk("IHDR", header) + png.substr(kPngAfterHeader);
}

}  // namespace nf::test
