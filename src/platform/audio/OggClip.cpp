// Ogg Vorbis clips, read by stb_vorbis (StbVorbis.cpp): the music ships in it on every
// platform, the browser's included, without a codec of the mixer's own.

#include "platform/audio/Audio.h"
#include "platform/reflect/Reflect.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace nf {

namespace {

[[noreturn]] void OggFail(const std::filesystem::path& file, const std::string& why) {
  throw DataError(file.string() + ": " + why);
}

// Closes the decoder however the read ends.
struct Decoder {
  stb_vorbis* v = nullptr;
  ~Decoder() {
    if (v) stb_vorbis_close(v);
  }
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& file,
                                              const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  if (!in) OggFail(file, "cannot be read");
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
  if (d.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    OggFail(file, "too large to be a clip");
  int error = 0;
  Decoder dec;
  dec.v = stb_vorbis_open_memory(d.data(), static_cast<int>(d.size()), &error, nullptr);
  if (!dec.v)
    OggFail(file, "not an Ogg Vorbis file, or its headers are broken (decoder error " +
                      std::to_string(error) + ")");
  const stb_vorbis_info info = stb_vorbis_get_info(dec.v);
  if (info.channels < 1 || info.channels > 2)
    OggFail(file, std::to_string(info.channels) + " channels, where mono or stereo is read");
  if (info.sample_rate < kMinWavRate || info.sample_rate > kMaxWavRate)
    OggFail(file, "a rate of " + std::to_string(info.sample_rate) + " samples a second, where " +
                      std::to_string(kMinWavRate) + " to " + std::to_string(kMaxWavRate) +
                      " are read");
  const unsigned total = stb_vorbis_stream_length_in_samples(dec.v);
  if (static_cast<double>(total) / info.sample_rate > kMaxSeconds)
    OggFail(file, std::to_string(total / info.sample_rate) +
                      " seconds of sound, where a clip holds at most " +
                      std::to_string(static_cast<int>(kMaxSeconds)));
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  clip->rate = static_cast<int>(info.sample_rate);
  clip->channels = info.channels;
  // The length the stream gives is a promise the pages may not keep: read until they end.
  clip->samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(info.channels));
  std::vector<float> block(4096 * static_cast<size_t>(info.channels));
  const size_t cap = static_cast<size_t>(kMaxSeconds * info.sample_rate) * info.channels;
  for (;;) {
    const int got = stb_vorbis_get_samples_float_interleaved(dec.v, info.channels, block.data(),
                                                             static_cast<int>(block.size()));
    if (got <= 0) break;
    clip->samples.insert(clip->samples.end(), block.begin(),
                         block.begin() + static_cast<ptrdiff_t>(got) * info.channels);
    if (clip->samples.size() > cap)
      OggFail(file, "more sound than its header said, past the most a clip holds");
  }
  if (clip->samples.empty()) OggFail(file, "holds no sound (or its first page is broken)");
  for (float& s : clip->samples)
    s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  return clip;
}

}  // namespace nf
