// Pictures in memory, and reading them: PNG files of the resource store and the pictures inside
// models, all through Texture::ReadPng, which reads a picture's size from its header before it
// decodes a texel.

#include "platform/render/Texture.h"

#include "platform/resources/Resources.h"

#include "platform/reflect/Reflect.h"
#include "platform/scene/DataFile.h"

#include <stb_image.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>

namespace nf {

namespace {

std::atomic<uint64_t> nextTextureId{1};

// The PNG bytes without their empty data (IDAT) chunks, in `storage` when there were any.
// stb_image copies each data chunk into a buffer it first makes for a chunk that holds bytes:
// an empty one before that has it copy nothing into a null buffer, which is undefined. Empty
// chunks carry nothing, so leaving them out changes no picture.
std::string_view WithoutEmptyDataChunks(std::string_view png, std::string& storage) {
  constexpr size_t kSignature = 8, kFrame = 12;  // a chunk's length, type and checksum
  bool dropped = false;
  size_t at = kSignature;
  while (at <= png.size() && png.size() - at >= kFrame) {
    const auto* b = reinterpret_cast<const unsigned char*>(png.data()) + at;
    const uint32_t length =
        uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    if (length > png.size() - at - kFrame) break;  // cut short: the reader says so
    const std::string_view chunk = png.substr(at, kFrame + length);
    if (length == 0 && chunk.substr(4, 4) == "IDAT") {
      if (!dropped) storage.assign(png.substr(0, at));
      dropped = true;
    } else if (dropped) {
      storage.append(chunk);
    }
    at += kFrame + length;
  }
  if (!dropped) return png;
  if (at < png.size()) storage.append(png.substr(at));
  return storage;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string path)
    : width_(width),
      height_(height),
      pixels_(std::move(rgba)),
      path_(std::move(path)),
      id_(nextTextureId++) {}

const Codec& Texture::SharedCodec() {
  static const SharedResourceCodec<const Texture> codec("a picture", &Resources::LoadTexture);
  return codec;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file, std::string path,
                                          int maxSide, std::string* error) {
  std::string bytes;
  try {
    bytes = ReadDataFile(file);
  } catch (const DataError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return ReadPng(bytes, file.string(), std::move(path), maxSide, error);
}

std::shared_ptr<Texture> Texture::ReadPng(std::string_view bytes, const std::string& name,
                                          std::string path, int maxSide, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = name + " " + why;
    return nullptr;
  };
  if (bytes.empty()) return refuse("is empty, not a PNG picture");
  if (bytes.size() > INT_MAX) return refuse("is too large to be a picture");
  std::string storage;
  bytes = WithoutEmptyDataChunks(bytes, storage);
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  auto unreadable = [&] {
    return refuse(std::string("is not a PNG picture that can be read (") + stbi_failure_reason() +
                  ")");
  };
  int w = 0, h = 0, channels = 0;
  // The header says how much memory the texels will take: a tiny file may claim a huge picture.
  if (!stbi_info_from_memory(data, size, &w, &h, &channels)) return unreadable();
  if (w > maxSide || h > maxSide)
    return refuse("is a picture of " + std::to_string(w) + "x" + std::to_string(h) +
                  " texels, larger than the " + std::to_string(maxSide) +
                  " a side that pictures may have");
  stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
  if (!pixels) return unreadable();
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return std::make_shared<Texture>(w, h, std::move(rgba), std::move(path));
}

}  // namespace nf
