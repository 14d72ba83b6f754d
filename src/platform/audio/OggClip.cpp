// Ogg Vorbis clips, read by stb_vorbis (StbVorbis.cpp): the music ships in it on every
// platform, the browser's included, without a codec of the mixer's own.

#include "platform/audio/Audio.h"
#include "platform/reflect/Reflect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The decoder's first arena, and the largest one tried (a stream's set-up takes about 100 KB).
constexpr size_t kFirstArena = 256 << 10, kLargestArena = 16 << 20;

// Closes the decoder however the read ends (its memory is the arena's).
struct Decoder {
  stb_vorbis* v = nullptr;
  ~Decoder() {
    if (v) stb_vorbis_close(v);
  }
};

// The first `count` packets of the stream's first logical stream, put together from its pages;
// fewer when the pages break off.
std::vector<std::vector<unsigned char>> FirstPackets(const std::vector<unsigned char>& d,
                                                     size_t count) {
  std::vector<std::vector<unsigned char>> packets(1);
  for (size_t at = 0; at + 27 <= d.size() && packets.size() <= count;) {
    if (std::memcmp(&d[at], "OggS", 4)) break;
    const size_t segments = d[at + 26];
    size_t body = at + 27 + segments;
    if (body > d.size()) break;
    for (size_t i = 0; i < segments && packets.size() <= count; ++i) {
      const size_t n = d[at + 27 + i];
      if (body + n > d.size()) return {packets.begin(), packets.end() - 1};
      packets.back().insert(packets.back().end(), d.begin() + static_cast<ptrdiff_t>(body),
                            d.begin() + static_cast<ptrdiff_t>(body + n));
      body += n;
      if (n < 255) packets.emplace_back();  // a segment under 255 bytes ends its packet
    }
    at = body;
  }
  packets.pop_back();  // the one under way
  return packets;
}

uint32_t Le32(const std::vector<unsigned char>& p, size_t at) {
  return static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
         static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
}

// What is wrong with the comment header (the stream's second packet): its lengths must fit in
// it. The decoder trusts them, and a length past the packet would have it write out of bounds.
std::string CommentProblem(const std::vector<unsigned char>& d) {
  const auto packets = FirstPackets(d, 2);
  if (packets.size() < 2) return "";  // the decoder finds the stream cut short by itself
  const std::vector<unsigned char>& p = packets[1];
  if (p.size() < 7 || p[0] != 3 || std::memcmp(&p[1], "vorbis", 6)) return "";
  size_t at = 7;
  const auto field = [&](const char* what) -> std::string {
    if (at + 4 > p.size()) return std::string("the comment header breaks off in its ") + what;
    const uint32_t n = Le32(p, at);
    at += 4;
    if (n > p.size() - at)
      return std::string("the comment header's ") + what + " of " + std::to_string(n) +
             " bytes runs past its " + std::to_string(p.size()) + " bytes";
    at += n;
    return "";
  };
  if (std::string why = field("vendor text"); !why.empty()) return why;
  if (at + 4 > p.size()) return "the comment header breaks off before its comments";
  const uint32_t comments = Le32(p, at);
  at += 4;
  if (comments > (p.size() - at) / 4)
    return "the comment header counts " + std::to_string(comments) +
           " comments, more than its bytes hold";
  for (uint32_t i = 0; i < comments; ++i)
    if (std::string why = field("comment"); !why.empty()) return why;
  return "";
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& file,
                                              const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  if (!in) OggFail(file, "cannot be read");
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
  if (d.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    OggFail(file, "too large to be a clip");
  if (const std::string why = CommentProblem(d); !why.empty()) OggFail(file, why);
  int error = 0;
  // The decoder takes its memory from an arena of ours rather than the heap: a stream that breaks
  // off in its set-up would otherwise keep what the decoder took before it gave up. A stream
  // that needs more is opened again in a larger one.
  std::vector<char> arena(kFirstArena);
  Decoder dec;  // after the arena, so that it closes before the arena goes
  for (;;) {
    stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    dec.v = stb_vorbis_open_memory(d.data(), static_cast<int>(d.size()), &error, &alloc);
    if (dec.v || error != VORBIS_outofmem || arena.size() >= kLargestArena) break;
    arena.assign(arena.size() * 4, 0);
  }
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
  clip->pcm.reserve(static_cast<size_t>(total) * static_cast<size_t>(info.channels));
  std::vector<short> block(4096 * static_cast<size_t>(info.channels));
  const size_t cap = static_cast<size_t>(kMaxSeconds * info.sample_rate) * info.channels;
  for (;;) {
    const int got = stb_vorbis_get_samples_short_interleaved(dec.v, info.channels, block.data(),
                                                             static_cast<int>(block.size()));
    if (got <= 0) break;
    clip->pcm.insert(clip->pcm.end(), block.begin(),
                     block.begin() + static_cast<ptrdiff_t>(got) * info.channels);
    if (clip->pcm.size() > cap)
      OggFail(file, "more sound than its header said, past the most a clip holds");
  }
  if (clip->pcm.empty()) OggFail(file, "holds no sound (or its first page is broken)");
  return clip;
}

}  // namespace nf
