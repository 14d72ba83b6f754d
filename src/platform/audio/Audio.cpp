/*
 * Loads or synthesizes sound clips and plays them through a replaceable device. A source asks
 * Audio to play, Audio puts the request to the voice limit and then to the device, and the voice
 * number that comes back is what the source uses later to stop the sound or change its volume; 0
 * means no voice. Once a frame, BeginFrame moves the ducking and then the device on by unscaled
 * time. A recording listens through a tap on the device, so the tap is taken off before either of
 * them goes away.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/internal/SoftMixer.h"

#include "platform/app/Random.h"
#include "platform/console/Console.h"
#include "platform/reflect/DataObject.h"
#include "platform/reflect/LoadContext.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace nf {

namespace {

// Starts at 1 and is atomic, so clips made on different threads still get different ids.
std::atomic<uint64_t> nextClipId{1};

std::shared_ptr<AudioClip> LoadClip(Resources& r, std::string_view path, std::string* error) {
  // A recorded file when there is one (even a broken link, which the loader then reports),
  // Ogg Vorbis before WAV, otherwise the recipe.
  std::error_code ec;
  // symlink_status looks at the link itself and not at its target, which is why a dangling link
  // counts as present.
  if (std::filesystem::exists(std::filesystem::symlink_status(r.FileFor(path, ".ogg"), ec))) {
    return std::static_pointer_cast<AudioClip>(r.LoadCached(
        path, ".ogg", "sound", error,
        [](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
          return AudioClip::LoadOgg(file, p);
        }));
  }
  if (std::filesystem::exists(std::filesystem::symlink_status(r.FileFor(path, ".wav"), ec))) {
    return std::static_pointer_cast<AudioClip>(r.LoadCached(
        path, ".wav", "sound", error,
        [](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
          return AudioClip::LoadWav(file, p);
        }));
  }
  return std::static_pointer_cast<AudioClip>(r.LoadCached(
      path, ".json", "sound", error,
      [&r](const std::filesystem::path& file, const std::string& p) -> std::shared_ptr<void> {
        LoadContext ctx(file.string(), r.app().types(), &r);
        return AudioClip::Synthesize(ParseDataFile(file), ctx, p);
      }));
}

// Reads 1 to 4 bytes, lowest first, whatever the machine's own byte order: 0x44 0xAC gives 0xAC44,
// which is 44100.
uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

[[noreturn]] void WavFail(const std::filesystem::path& file, const std::string& why) {
  throw DataError(file.string() + ": " + why);
}

// "chunk "fmt " at byte 12", with bytes that are no letters shown as '?'.
std::string ChunkPlace(const unsigned char* id, size_t at) {
  std::string name;
  for (int i = 0; i < 4; ++i)
    name += id[i] >= 32 && id[i] < 127 ? static_cast<char>(id[i]) : '?';
  return "chunk \"" + name + "\" at byte " + std::to_string(at);
}

// What a WAV file's header says and where its samples are.
struct WavLayout {
  // fmtAt is where the chunk's 8-byte header starts, but dataAt is past that header, at the first
  // sample.
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  size_t fmtAt = 0, dataAt = 0, dataSize = 0;
  bool hasFmt = false, hasData = false;
};

// Walks the chunks, trusting no size the file gives.
WavLayout ReadWavLayout(const std::vector<unsigned char>& d, const std::filesystem::path& file) {
  // The length test comes first because the comparisons read up to byte 11; it also keeps the
  // size() - 8 below from wrapping.
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
    WavFail(file, "not a WAV file (it does not start with RIFF....WAVE)");
  const uint32_t riff = Le(&d[4], 4);
  if (riff < 4 || riff > d.size() - 8)
    WavFail(file, "the RIFF header at byte 0 gives " + std::to_string(riff) +
                      " bytes after byte 8, where the file holds " + std::to_string(d.size() - 8) +
                      " (cut short?)");
  // The RIFF size counts from byte 8, so the end is 8 further on; bytes of the file beyond it are
  // ignored.
  const size_t end = 8 + static_cast<size_t>(riff);
  WavLayout w;
  // Needs a whole 8-byte chunk header before the end; fewer bytes left over are ignored. If a
  // chunk kind appears twice, the last one counts.
  for (size_t at = 12; at + 8 <= end;) {
    const size_t size = Le(&d[at + 4], 4);
    // The loop condition keeps this subtraction from wrapping, and comparing this way avoids
    // adding an untested size to the position.
    if (size > end - at - 8)
      WavFail(file, ChunkPlace(&d[at], at) + ": its size " + std::to_string(size) +
                        " runs past the end of the file (" + std::to_string(end) + " bytes)");
    if (!std::memcmp(&d[at], "fmt ", 4)) {
      // The last field read ends 16 bytes into the chunk's content, so a shorter chunk would have
      // it read from whatever follows.
      if (size < 16)
        WavFail(file, ChunkPlace(&d[at], at) + ": " + std::to_string(size) +
                          " bytes, where a format needs 16");
      w.hasFmt = true;
      w.fmtAt = at;
      w.format = static_cast<int>(Le(&d[at + 8], 2));
      w.channels = static_cast<int>(Le(&d[at + 10], 2));
      w.rate = Le(&d[at + 12], 4);
      w.bits = static_cast<int>(Le(&d[at + 22], 2));
    } else if (!std::memcmp(&d[at], "data", 4)) {
      w.hasData = true;
      w.dataAt = at + 8;
      w.dataSize = size;
    }
    // Chunks start at even offsets and the padding byte is not part of the size: a size of 5 moves
    // on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!w.hasFmt) WavFail(file, "no \"fmt \" chunk describes the samples");
  if (!w.hasData) WavFail(file, "no \"data\" chunk holds the samples");
  return w;
}

// Must pass before decoding: LoadWav divides by the frame size worked out from these fields, and
// DecodeMono takes any width other than 8 or 16 bits to be float.
void CheckWavFormat(const WavLayout& w, const std::filesystem::path& file) {
  const std::string place = file.string() + ": chunk \"fmt \" at byte " + std::to_string(w.fmtAt);
  const bool pcm = w.format == 1 && (w.bits == 8 || w.bits == 16);
  const bool floats = w.format == 3 && w.bits == 32;
  if (!pcm && !floats)
    throw DataError(place + ": format " + std::to_string(w.format) + " with " +
                    std::to_string(w.bits) +
                    "-bit samples; only 8 or 16-bit PCM and 32-bit float are read");
  if (w.channels < 1 || w.channels > 8)
    throw DataError(place + ": " + std::to_string(w.channels) + " channels, where 1 to 8 are read");
  if (w.rate < AudioClip::kMinWavRate || w.rate > AudioClip::kMaxWavRate)
    throw DataError(place + ": a rate of " + std::to_string(w.rate) + " samples a second, where " +
                    std::to_string(AudioClip::kMinWavRate) + " to " +
                    std::to_string(AudioClip::kMaxWavRate) + " are read");
}

// The samples of all channels, averaged to one.
std::vector<float> DecodeMono(const unsigned char* data, size_t frames, int channels, int bits) {
  // Channels are interleaved: with two 16-bit channels a frame is 4 bytes, and the second channel
  // of frame 3 starts at byte 3 * 4 + 2 = 14.
  const size_t bytes = static_cast<size_t>(bits) / 8, frame = bytes * static_cast<size_t>(channels);
  std::vector<float> mono(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      const unsigned char* p = data + f * frame + static_cast<size_t>(c) * bytes;
      if (bits == 8) {
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.99.
        sum += (static_cast<float>(*p) - 128) / 128;
      } else if (bits == 16) {
        // The cast to int16_t brings the sign back: 0x8000 becomes -32768 and so -1.
        sum += static_cast<float>(static_cast<int16_t>(Le(p, 2))) / 32768;
      } else {
        float v;
        // Copied because the sample's address need not be aligned for a float.
        std::memcpy(&v, p, 4);
        // Infinities and NaN count as silence; clamp alone would let a NaN through into the
        // average.
        sum += std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
      }
    }
    mono[f] = sum / static_cast<float>(channels);
  }
  return mono;
}

// A recipe's oscillator or noise with its envelope, sweep and filters.
enum class Wave { Sine, Square, Saw, Triangle, Noise };
// The numbers must follow the order of Wave, since ReadLayer casts the chosen one straight to it.
const EnumEntry kWaves[] = {{"sine", 0}, {"square", 1}, {"saw", 2}, {"triangle", 3}, {"noise", 4}};

// Times are in seconds and frequencies in hertz. A filter frequency or modulation depth of 0 turns
// that effect off, and a negative sustain means the decay shapes the level instead.
struct Layer {
  Wave wave = Wave::Sine;
  float f0 = 440, f1 = 440, start = 0, span = 0, attack = 0, decay = 0, sustain = -1, gain = 1;
  float lowpass = 0, highpass = 0, vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
  uint64_t seed = 1;
};

void ReadModulation(const DataObject& layer, const char* key, float rate, float maxRate,
                    float depth, float& outRate, float& outDepth, LoadContext& ctx) {
  // Without the key the outputs keep the layer's zeros and the effect stays off; with it, rate and
  // depth fall back to the defaults passed in.
  if (!layer.Has(key)) return;
  const Json& j = layer.Get(key);
  DataPlace at(ctx, key);
  const DataObject data(j, ctx, std::string("a ") + key, {"rate", "depth"});
  outRate = data.Number("rate", rate, {0, maxRate});
  outDepth = data.Number("depth", depth, {0, 1});
}

// Some defaults depend on values read before them: "to" follows the frequency, which means no
// sweep, and "length" is what remains of the clip after the start. The order of these reads
// therefore matters.
Layer ReadLayer(const Json& j, size_t index, float length, LoadContext& ctx) {
  const DataObject data(j, ctx, "a layer",
                        {"wave", "frequency", "to", "start", "length", "attack", "decay", "sustain",
                         "gain", "lowpass", "highpass", "vibrato", "tremolo", "seed"});
  Layer l;
  l.wave = static_cast<Wave>(data.Choice("wave", kWaves, static_cast<int>(Wave::Sine)));
  l.f0 = data.Number("frequency", 440, {1, 20000});
  l.f1 = data.Number("to", l.f0, {1, 20000});
  l.start = data.Number("start", 0, {0, length});
  l.span = data.Number("length", length - l.start, {0.001, length});
  l.attack = data.Number("attack", 0.002f, {0, length});
  l.decay = data.Number("decay", 1e9f, {1e-4, 1e9});
  // The default lies outside the range, so a missing sustain can be told from a sustain of 0.
  l.sustain = data.Number("sustain", -1, {0, 1});
  l.gain = data.Number("gain", 1, {0, 10});
  l.lowpass = data.Number("lowpass", 0, {0, 20000});
  l.highpass = data.Number("highpass", 0, {0, 20000});
  ReadModulation(data, "vibrato", 5, 100, 0.02f, l.vibRate, l.vibDepth, ctx);
  ReadModulation(data, "tremolo", 8, 200, 0.5f, l.tremRate, l.tremDepth, ctx);
  // The default differs from layer to layer, so two noise layers without a seed do not repeat the
  // same noise.
  l.seed = static_cast<uint64_t>(data.Number("seed", static_cast<float>(index + 1), {0, 1e9}));
  return l;
}

// Adds the layer to what is already in the buffer, which is how layers mix. Filters, phase and
// envelope carry their state from one sample to the next, so samples must be made in order.
void RenderLayer(const Layer& l, std::vector<float>& samples) {
  constexpr float rate = AudioClip::kSampleRate;
  Random noise;
  noise.SetSeed(l.seed);
  // With no low-pass the factor is 1 and the filter passes its input unchanged; with no high-pass
  // the factor below is 0 and nothing is subtracted.
  const float lpA = l.lowpass > 0 ? 1 - std::exp(-2 * kPi * l.lowpass / rate) : 1;
  const float hpA = l.highpass > 0 ? 1 - std::exp(-2 * kPi * l.highpass / rate) : 0;
  float phase = 0, lp = 0, hp = 0;
  const size_t n = samples.size();
  const size_t first = static_cast<size_t>(l.start * rate);
  // Cuts the layer at the clip's end without wrapping below zero: with 1000 samples, a start at
  // 900 and a span of 300, 100 are made. The sweep still uses the full span, so a layer cut short
  // stops before it reaches its final pitch.
  const size_t count = std::min(n - std::min(n, first), static_cast<size_t>(l.span * rate));
  // The pitch sweeps exponentially from `frequency` to `to` over the layer, and the decay falls
  // exponentially after the attack: both are a constant factor a sample, kept in double so that
  // the product does not drift over a few hundred thousand samples.
  const double sweep = std::pow(static_cast<double>(l.f1) / l.f0, 1.0 / (l.span * rate));
  // After `decay` seconds the level has fallen to 1/e, about 0.37.
  const double fall = l.decay > 0 ? std::exp(-1.0 / (l.decay * rate)) : 0;
  double pitch = l.f0, decay = 1;
  for (size_t i = 0; i < count; ++i, pitch *= sweep) {
    const float t = static_cast<float>(i) / rate;
    float f = static_cast<float>(pitch);
    if (l.vibDepth > 0) f *= 1 + l.vibDepth * std::sin(2 * kPi * l.vibRate * t);
    // The phase is summed in cycles instead of being worked out from the time, so a changing pitch
    // bends the wave without jumps. Wrapping it to [0, 1) is what the square, saw and triangle
    // formulas rely on.
    phase += f / rate;
    phase -= std::floor(phase);
    float s = 0;
    switch (l.wave) {
      case Wave::Sine:
        s = std::sin(2 * kPi * phase);
        break;
      case Wave::Square:
        s = phase < 0.5f ? 1.0f : -1.0f;
        break;
      case Wave::Saw:
        s = 2 * phase - 1;
        break;
      case Wave::Triangle:
        // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1, then the wave falls back.
        s = 1 - 4 * std::abs(phase - 0.5f);
        break;
      case Wave::Noise:
        s = noise.Range(-1.0f, 1.0f);
        break;
    }
    lp += lpA * (s - lp);  // one-pole low-pass
    s = lp;
    hp += hpA * (s - hp);  // and high-pass: what the low-pass at its cut-off leaves
    if (hpA > 0) s -= hp;
    float env = 1;
    // An attack of 0 never enters this branch, so there is no division by zero. The decay factor
    // advances only in the last branch, which starts the decay at full level when the attack ends;
    // a sustain level takes the place of the decay.
    if (t < l.attack) {
      env = t / l.attack;
    } else if (l.sustain >= 0) {
      env = l.sustain;
    } else {
      env = static_cast<float>(decay);
      decay *= fall;
    }
    // Swings the level between 1 and 1 - tremDepth: a depth of 0.5 moves it between 1 and 0.5.
    if (l.tremDepth > 0) env *= 1 - l.tremDepth * 0.5f * (1 + std::sin(2 * kPi * l.tremRate * t));
    // A short fade at the layer's end keeps it from clicking.
    const float tail = static_cast<float>(count - i) / (0.004f * rate);
    samples[first + i] += s * env * l.gain * std::min(1.0f, tail);
  }
}

}  // namespace

AudioClip::AudioClip() : id_(nextClipId++) {}

// Covers both forms in which a clip may hold its sound, float samples and 16-bit ones, on the same
// scale; an empty clip gives 0.
float AudioClip::Peak() const {
  float peak = 0;
  for (float s : samples)
    peak = std::max(peak, std::abs(s));
  for (int16_t s : pcm)
    peak = std::max(peak, std::abs(static_cast<float>(s)) / 32768);
  return peak;
}

// Reads the whole file into memory, checks its layout and format, averages the channels and
// resamples the result. Each step relies on the checks before it, and every refusal is thrown as a
// DataError naming the file.
std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file,
                                              const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  if (!in) WavFail(file, "cannot be read");
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
  const WavLayout w = ReadWavLayout(d, file);
  CheckWavFormat(w, file);
  const size_t frame = static_cast<size_t>(w.channels) * static_cast<size_t>(w.bits) / 8;
  // The division drops an incomplete last frame: 10 bytes of 4-byte frames hold 2.
  const size_t frames = w.dataSize / frame;
  const std::string dataPlace = ChunkPlace(&d[w.dataAt - 8], w.dataAt - 8);
  if (frames == 0) WavFail(file, dataPlace + ": holds no sound");
  const double seconds = static_cast<double>(frames) / w.rate;
  // Tested before decoding, so a clip that is too long costs no sample buffers.
  if (seconds > kMaxSeconds)
    WavFail(file, dataPlace + ": " + std::to_string(static_cast<long long>(seconds)) +
                      " seconds of sound, where a clip holds at most " +
                      std::to_string(static_cast<int>(kMaxSeconds)));
  const std::vector<float> mono = DecodeMono(&d[w.dataAt], frames, w.channels, w.bits);
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  // To the engine's rate, linearly.
  const double step = static_cast<double>(w.rate) / kSampleRate;
  // `step` is how many source frames one output sample covers. At half the engine's rate it is
  // 0.5, so output sample 3 falls at 1.5, midway between source frames 1 and 2.
  const size_t out = static_cast<size_t>(static_cast<double>(frames) / step);
  clip->samples.resize(out);
  for (size_t i = 0; i < out; ++i) {
    const double x = static_cast<double>(i) * step;
    // Holds the index inside the source should rounding reach past it; the last frame has no
    // successor and is used as it is.
    const size_t k = std::min(static_cast<size_t>(x), frames - 1);
    const float f = static_cast<float>(x - static_cast<double>(k));
    clip->samples[i] = mono[k] + (k + 1 < frames ? (mono[k + 1] - mono[k]) * f : 0);
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(const Json& recipe, LoadContext& ctx,
                                                 const std::string& path) {
  const DataObject data(recipe, ctx, "a sound recipe", {"length", "peak", "layers"});
  const float length = data.Number("length", {0.001, kMaxRecipeSeconds});
  const float peak = data.Number("peak", 0.9f, {0.01, 0.98});
  // Everything is read before anything is rendered, so a bad layer costs no work.
  std::vector<Layer> layers;
  data.List(
      "layers", true,
      [&](const Json& l) { layers.push_back(ReadLayer(l, layers.size(), length, ctx)); },
      kMaxRecipeLayers);
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  clip->samples.assign(static_cast<size_t>(length * kSampleRate), 0);
  for (const Layer& l : layers)
    RenderLayer(l, clip->samples);
  // A silent mix is left alone, as scaling it would divide by zero.
  const float loudest = clip->Peak();
  if (loudest > 0)
    for (float& s : clip->samples)
      s *= peak / loudest;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Load(Resources& resources, std::string_view path,
                                                 std::string* error) {
  return LoadClip(resources, path, error);
}

// Uses the same loader as Load, so a clip named in data is searched for in the same order of file
// types.
const Codec& AudioClip::SharedCodec() {
  static const SharedResourceCodec<AudioClip> codec("a sound", &LoadClip);
  return codec;
}

// Zero, negative, infinite and NaN pitches all give 0; the rest are brought into the playable
// range.
float AudioDevice::PlayablePitch(float pitch) {
  return pitch > 0 && std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 0;
}

// NaN needs its own test because clamp would return it unchanged.
float AudioDevice::PlayableVolume(float volume) {
  return std::isnan(volume) ? 0 : std::clamp(volume, 0.0f, 1.0f);
}

// Runs a mixer with no sound output, so voices still move on with Advance and a recording can
// still take the mix.
NullAudioDevice::NullAudioDevice() : mixer_(std::make_unique<SoftMixer>()) {}

// Defined here because deleting the mixer needs its complete type.
NullAudioDevice::~NullAudioDevice() = default;

int NullAudioDevice::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  return mixer_->Play(SharedClip(clip), volume, pitch, loop);
}

void NullAudioDevice::Stop(int voice) {
  mixer_->Stop(voice);
}

bool NullAudioDevice::IsPlaying(int voice) const {
  return mixer_->IsPlaying(voice);
}

void NullAudioDevice::SetVolume(int voice, float volume) {
  mixer_->SetVolume(voice, volume);
}

void NullAudioDevice::Pause(bool paused) {
  mixer_->Pause(paused);
}

void NullAudioDevice::Advance(double seconds) {
  // The frames due are the whole time so far at the mixer's rate, rounded: frame times that fall
  // a hair short of a whole number of frames (0.02f) lose none, and the same frame times always
  // give the same frames.
  elapsed_ += std::max(0.0, seconds);
  const uint64_t due = static_cast<uint64_t>(std::llround(elapsed_ * SoftMixer::kRate));
  // Both counts are unsigned, so the min turns a total that falls behind into 0 frames instead of
  // a huge number.
  const size_t frames = static_cast<size_t>(due - std::min(due, mixed_));
  mixed_ += frames;
  if (!tap_) {
    mixer_->Skip(frames);
    return;
  }
  constexpr size_t kBlock = 1024;
  // Two values a frame, mixed in blocks so that a long step needs no larger buffer: 2500 frames go
  // out as 1024, 1024 and 452.
  block_.resize(2 * kBlock);
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kBlock, frames - done);
    mixer_->Mix(block_.data(), n);
    tap_->Write(block_.data(), n);
    done += n;
  }
}

Audio::Audio(Application& app) : app_(app), device_(std::make_unique<NullAudioDevice>()) {}

Audio::~Audio() {
  EndRecording(nullptr);
}

// The old device loses its tap before it is destroyed. The voice limit is cleared because its
// voice numbers belong to that device, while the held state and a running recording pass on to the
// new one. A null device is replaced by the silent one.
void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
  if (device_) device_->SetTap(nullptr);
  device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  voiceLimit.Clear();
  if (held()) device_->Pause(true);
  device_->SetTap(recording_.get());
}

// Unscaled time keeps sounds at their normal speed when the game's time is slowed or stopped.
void Audio::BeginFrame() {
  const double dt = app_.time().unscaledDeltaTime();
  Ducking(dt);
  device_->Advance(dt);
}

// Overlapping requests keep the stronger amount and the longer hold: 0.6 with 1 second left, then
// 0.3 for 2 seconds, gives 0.6 for 2 seconds. Once the hold has run out the old amount no longer
// counts. Music has its own state and every other group shares the first.
void Audio::Duck(AudioGroup group, float amount, float seconds) {
  if (!std::isfinite(amount) || !std::isfinite(seconds)) return;
  DuckState& d = ducks_[group == AudioGroup::Music];
  d.amount = std::max(d.hold > 0 ? d.amount : 0.0f, std::clamp(amount, 0.0f, 1.0f));
  d.hold = std::max(d.hold, std::clamp(seconds, 0.0f, 60.0f));
}

// The depth moves in a straight line, at a rate that would take kDuckAttack seconds from 0 to 1
// and kDuckRelease seconds back; min and max stop it at the target after a long frame.
void Audio::Ducking(double seconds) {
  const float dt = static_cast<float>(std::max(0.0, seconds));
  for (DuckState& d : ducks_) {
    d.hold = std::max(0.0f, d.hold - dt);
    const float target = d.hold > 0 ? d.amount : 0;
    if (d.depth < target)
      d.depth = std::min(target, d.depth + dt / kDuckAttack);
    else
      d.depth = std::max(target, d.depth - dt / kDuckRelease);
    if (d.hold <= 0 && d.depth <= 0) d.amount = 0;
  }
}

// Ends a running recording first and drops any error from that. If the file cannot be opened, the
// tap is set to null and nothing is recorded.
bool Audio::RecordTo(const std::filesystem::path& file, std::string* error) {
  EndRecording(nullptr);
  recording_ = AudioRecording::Open(file, error);
  device_->SetTap(recording_.get());
  return recording_ != nullptr;
}

// The tap comes off before the recording is closed, so the device cannot write to it afterwards.
// Having nothing to end counts as success.
bool Audio::EndRecording(std::string* error) {
  if (!recording_) return true;
  device_->SetTap(nullptr);
  const bool ok = recording_->Close(error);
  recording_.reset();
  return ok;
}

// Returns 0 when the limit refuses the clip or the device gives no voice. The evicted voice is
// stopped before the new one starts, and the limit and the history learn of a sound only once it
// has a voice.
int Audio::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  const int64_t frame = app_.time().frameCount();
  int evict = 0;
  if (!voiceLimit.Admit(clip.id(), volume, frame, *device_, &evict)) return 0;
  if (evict) device_->Stop(evict);
  const int voice = device_->Play(clip, volume, pitch, loop);
  if (!voice) return 0;
  voiceLimit.Started(clip.id(), voice, volume, frame);
  // Grows to kPlayedKept entries and then overwrites the oldest, at played_ modulo that size; this
  // works because played_ goes up by one with each entry.
  if (recent_.size() < kPlayedKept)
    recent_.push_back(clip.path());
  else
    recent_[played_ % kPlayedKept] = clip.path();
  ++played_;
  if (const auto it = counts_.find(clip.path()); it != counts_.end())
    ++it->second;
  else
    counts_.emplace(clip.path(), 1);
  return voice;
}

// Once the list is full, the next slot to be overwritten holds the oldest entry, so reading starts
// there and wraps round.
std::vector<std::string> Audio::RecentlyPlayed() const {
  if (recent_.size() < kPlayedKept) return recent_;
  std::vector<std::string> out;
  out.reserve(kPlayedKept);
  for (size_t i = 0; i < kPlayedKept; ++i)
    out.push_back(recent_[(played_ + i) % kPlayedKept]);
  return out;
}

int Audio::PlayedCount(std::string_view path) const {
  const auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

void Audio::RegisterCommands(Console& console) {
  // The command keeps a pointer to this object and must not run after it is destroyed.
  console.Register({"sounds", "sounds", "the clips voiced most recently, oldest first",
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (!args.empty()) throw DataError("usage: sounds");
                      return Json{{"value", RecentlyPlayed()}};
                    }});
}

// Null when the application has no audio service, so callers test it.
Audio* AudioSource::audio() const {
  return app().system<Audio>();
}

// Stops the source's earlier voice first, so it follows at most one. If the new sound is refused,
// voice_ becomes 0 and the other methods treat the source as silent.
void AudioSource::Play() {
  Audio* a = audio();
  if (!a || !clip) return;
  Stop();
  lastVolume_ = volume * a->GroupVolume(group);
  voice_ = a->Play(*clip, lastVolume_, pitch, loop);
}

// Holds the device while the sources start, then releases it once for all of them. The first
// source with a service supplies the device, so the sources should share one application; null
// entries are skipped.
void AudioSource::PlayTogether(const std::vector<AudioSource*>& sources) {
  Audio* a = nullptr;
  for (AudioSource* s : sources)
    if (s && (a = s->audio())) break;
  if (!a) return;
  a->device().Hold(true);
  for (AudioSource* s : sources)
    if (s) s->Play();
  a->device().Hold(false);
}

// The voice number is not kept, so one-shots can overlap, and neither Stop nor later volume
// changes on this source reach them.
void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
  Audio* a = audio();
  if (a && oneShot) a->Play(*oneShot, volume * volumeScale * a->GroupVolume(group), pitch, false);
}

void AudioSource::Stop() {
  if (Audio* a = audio(); a && voice_) a->device().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  Audio* a = audio();
  return a && voice_ && a->device().IsPlaying(voice_);
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::Update() {
  // Volumes follow the source and the service's settings while it plays.
  Audio* a = audio();
  if (!a || !voice_) return;
  const float v = volume * a->GroupVolume(group);
  // Calls the device only when the volume has changed since it was last sent.
  if (v != lastVolume_) {
    a->device().SetVolume(voice_, v);
    lastVolume_ = v;
  }
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Describe(TypeBuilder<AudioSource>& b) {
  NF_FIELD(b, clip);
  NF_FIELD(b, volume);
  NF_FIELD(b, pitch);
  NF_FIELD(b, loop);
  NF_FIELD(b, playOnAwake);
  NF_FIELD(b, group);
  b.Method("Play", &AudioSource::Play);
  b.Method("Stop", &AudioSource::Stop);
  b.Property("isPlaying", &AudioSource::isPlaying);
  // These two describe the voice now playing and are not settings, so they are registered apart
  // from the fields above.
  NF_INTERNAL(b, voice_);
  NF_INTERNAL(b, lastVolume_);
}

void RegisterAudioTypes(TypeRegistry& types) {
  types.Register<AudioSource>();
}

}  // namespace nf
