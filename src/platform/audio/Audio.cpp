#include "platform/audio/Audio.h"

#include "platform/app/Random.h"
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

std::atomic<uint64_t> nextClipId{1};
const EnumEntry kGroups[] = {{"Effects", 0}, {"Music", 1}};

std::shared_ptr<AudioClip> LoadClip(Resources& r, std::string_view path, std::string* error) {
  // A recorded file when there is one, otherwise the recipe.
  if (std::filesystem::exists(r.FileFor(path, ".wav"))) {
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

uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::span<const EnumEntry> EnumNames(AudioGroup) {
  return kGroups;
}

AudioClip::AudioClip() : id_(nextClipId++) {}

float AudioClip::Peak() const {
  float peak = 0;
  for (float s : samples)
    peak = std::max(peak, std::abs(s));
  return peak;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file,
                                              const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    throw DataError(file.string() + ": " + why);
  };
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
    return fail("not a WAV file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= d.size();) {
    const uint32_t size = Le(&d[at + 4], 4);
    if (at + 8 + size > d.size()) return fail("a chunk runs past the end of the file");
    if (!std::memcmp(&d[at], "fmt ", 4) && size >= 16) {
      format = static_cast<int>(Le(&d[at + 8], 2));
      channels = static_cast<int>(Le(&d[at + 10], 2));
      rate = static_cast<int>(Le(&d[at + 12], 4));
      bits = static_cast<int>(Le(&d[at + 22], 2));
    } else if (!std::memcmp(&d[at], "data", 4)) {
      data = &d[at + 8];
      dataSize = size;
    }
    at += 8 + size + (size & 1);
  }
  const bool pcm = format == 1 && (bits == 8 || bits == 16);
  const bool floats = format == 3 && bits == 32;
  if (!data || channels < 1 || channels > 8 || rate < 1000 || (!pcm && !floats))
    return fail("only 8 or 16-bit PCM and 32-bit float WAV files are read");
  const size_t frame = static_cast<size_t>(channels) * bits / 8, frames = dataSize / frame;
  std::vector<float> mono(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      const unsigned char* p = data + f * frame + static_cast<size_t>(c) * bits / 8;
      if (bits == 8)
        sum += (static_cast<float>(*p) - 128) / 128;
      else if (bits == 16)
        sum += static_cast<float>(static_cast<int16_t>(Le(p, 2))) / 32768;
      else {
        float v;
        std::memcpy(&v, p, 4);
        sum += v;
      }
    }
    mono[f] = sum / static_cast<float>(channels);
  }
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  // To the engine's rate, linearly.
  const double step = static_cast<double>(rate) / kSampleRate;
  const size_t out = frames ? static_cast<size_t>(static_cast<double>(frames) / step) : 0;
  clip->samples.resize(out);
  for (size_t i = 0; i < out; ++i) {
    const double x = static_cast<double>(i) * step;
    const size_t k = static_cast<size_t>(x);
    const float f = static_cast<float>(x - static_cast<double>(k));
    clip->samples[i] = mono[k] + (k + 1 < frames ? (mono[k + 1] - mono[k]) * f : 0);
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(const Json& recipe, LoadContext& ctx,
                                                 const std::string& path) {
  if (!recipe.is_object()) ctx.Fail("a sound recipe holds one object");
  auto number = [&](const Json& j, const char* key, float fallback, float lo, float hi) {
    if (!j.contains(key)) return fallback;
    ctx.PushField(key);
    if (!j[key].is_number()) ctx.Fail("expected a number");
    const float v = j[key].get<float>();
    if (!(v >= lo && v <= hi))
      ctx.Fail("expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    ctx.PopField();
    return v;
  };
  const float length = number(recipe, "length", 0, 0.001f, 60);
  if (length <= 0) ctx.Fail("a sound recipe needs its \"length\" in seconds");
  const float peak = number(recipe, "peak", 0.9f, 0.01f, 0.98f);
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = path;
  const size_t n = static_cast<size_t>(length * kSampleRate);
  clip->samples.assign(n, 0);
  if (!recipe.contains("layers") || !recipe["layers"].is_array() || recipe["layers"].empty())
    ctx.Fail("a sound recipe needs \"layers\"");
  const Json& layers = recipe["layers"];
  for (size_t li = 0; li < layers.size(); ++li) {
    ctx.PushField("layers[" + std::to_string(li) + "]");
    const Json& l = layers[li];
    if (!l.is_object()) ctx.Fail("a layer is an object");
    const std::string wave = l.value("wave", "sine");
    if (wave != "sine" && wave != "square" && wave != "saw" && wave != "triangle" &&
        wave != "noise")
      ctx.Fail("no wave \"" + wave + "\" (sine, square, saw, triangle, noise)");
    const float f0 = number(l, "frequency", 440, 1, 20000);
    const float f1 = number(l, "to", f0, 1, 20000);
    const float start = number(l, "start", 0, 0, 60);
    const float span = number(l, "length", length - start, 0.001f, 60);
    const float attack = number(l, "attack", 0.002f, 0, 60);
    const float decay = number(l, "decay", 1e9f, 1e-4f, 1e9f);
    const float sustain = number(l, "sustain", -1, -1, 1);
    const float gain = number(l, "gain", 1, 0, 10);
    const float lowpass = number(l, "lowpass", 0, 0, 20000);
    const float highpass = number(l, "highpass", 0, 0, 20000);
    float vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    if (l.contains("vibrato")) {
      ctx.PushField("vibrato");
      vibRate = number(l["vibrato"], "rate", 5, 0, 100);
      vibDepth = number(l["vibrato"], "depth", 0.02f, 0, 1);
      ctx.PopField();
    }
    if (l.contains("tremolo")) {
      ctx.PushField("tremolo");
      tremRate = number(l["tremolo"], "rate", 8, 0, 200);
      tremDepth = number(l["tremolo"], "depth", 0.5f, 0, 1);
      ctx.PopField();
    }
    Random noise;
    noise.SetSeed(static_cast<uint64_t>(number(l, "seed", static_cast<float>(li + 1), 0, 1e9f)));
    const float lpA = lowpass > 0 ? 1 - std::exp(-2 * kPi * lowpass / kSampleRate) : 1;
    const float hpA = highpass > 0 ? 1 - std::exp(-2 * kPi * highpass / kSampleRate) : 0;
    float phase = 0, lp = 0, hp = 0;
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = std::min(n - std::min(n, first), static_cast<size_t>(span * kSampleRate));
    for (size_t i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) / kSampleRate;
      // The pitch sweeps exponentially from `frequency` to `to` over the layer.
      float f = f0 * std::pow(f1 / f0, t / span);
      if (vibDepth > 0) f *= 1 + vibDepth * std::sin(2 * kPi * vibRate * t);
      phase = std::fmod(phase + f / kSampleRate, 1.0f);
      float s;
      if (wave == "sine")
        s = std::sin(2 * kPi * phase);
      else if (wave == "square")
        s = phase < 0.5f ? 1.0f : -1.0f;
      else if (wave == "saw")
        s = 2 * phase - 1;
      else if (wave == "triangle")
        s = 1 - 4 * std::abs(phase - 0.5f);
      else
        s = noise.Range(-1.0f, 1.0f);
      lp += lpA * (s - lp);  // one-pole low-pass
      s = lp;
      hp += hpA * (s - hp);  // and high-pass: what the low-pass at its cut-off leaves
      if (hpA > 0) s -= hp;
      float env = attack > 0 && t < attack ? t / attack : 1;
      if (t >= attack) env = sustain >= 0 ? sustain : std::exp(-(t - attack) / decay);
      if (tremDepth > 0) env *= 1 - tremDepth * 0.5f * (1 + std::sin(2 * kPi * tremRate * t));
      // A short fade at the layer's end keeps it from clicking.
      const float tail = static_cast<float>(count - i) / (0.004f * kSampleRate);
      clip->samples[first + i] += s * env * gain * std::min(1.0f, tail);
    }
    ctx.PopField();
  }
  const float loudest = clip->Peak();
  if (loudest > 0)
    for (float& s : clip->samples)
      s *= peak / loudest;
  return clip;
}

const Codec& AudioClip::SharedCodec() {
  static const SharedResourceCodec<AudioClip> codec("a sound", &LoadClip);
  return codec;
}

int NullAudioDevice::Play(const AudioClip& clip, float, float pitch, bool loop) {
  if (clip.samples.empty() || pitch <= 0) return 0;
  const int id = next_++;
  voices_[id] = {0, clip.length() / pitch, loop};
  return id;
}

void NullAudioDevice::Advance(double seconds) {
  if (paused_) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    v.position += seconds;
    if (v.position >= v.length && !v.loop) {
      it = voices_.erase(it);
      continue;
    }
    if (v.loop && v.length > 0) v.position = std::fmod(v.position, v.length);
    ++it;
  }
}

Audio::Audio(Application& app) : app_(app), device_(std::make_unique<NullAudioDevice>()) {}

Audio::~Audio() = default;

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void Audio::BeginFrame() {
  device_->Advance(app_.time().unscaledDeltaTime());
}

Audio* AudioSource::audio() const {
  return app().system<Audio>();
}

void AudioSource::Play() {
  Audio* a = audio();
  if (!a || !clip) return;
  Stop();
  lastVolume_ = volume * a->GroupVolume(group);
  voice_ = a->device().Play(*clip, lastVolume_, pitch, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
  Audio* a = audio();
  if (a && oneShot)
    a->device().Play(*oneShot, volume * volumeScale * a->GroupVolume(group), pitch, false);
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
  NF_INTERNAL(b, voice_);
  NF_INTERNAL(b, lastVolume_);
}

void RegisterAudioTypes(TypeRegistry& types) {
  types.Register<AudioSource>();
}

}  // namespace nf
