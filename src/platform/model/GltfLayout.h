#pragma once
// The checks a glTF binary file's JSON passes before the glTF reader sees it. The reader takes
// offsets and lengths on trust (it hands the picture reader a pointer at an image's buffer view
// wherever that view says it starts) and cuts 64-bit numbers down to 32 bits, so every buffer,
// buffer view, accessor (sparse parts included) and image is checked here against the bytes
// the file really holds, in 64-bit arithmetic, and any other number too large for the reader
// is refused. Private to the model reader.

#include <cstdint>
#include <string>
#include <string_view>

namespace nf {

/// The most elements one accessor may hold: far beyond any model of the game, and small enough
/// that the sizes computed from it cannot overflow.
inline constexpr uint64_t kMaxAccessorElements = uint64_t{1} << 24;

/// Checks the JSON chunk `json` of `file` against a binary chunk of `binarySize` bytes; throws
/// DataError naming the file and the field ("bufferViews[4].byteOffset").
void CheckGltfLayout(std::string_view json, uint64_t binarySize, const std::string& file);

}  // namespace nf
