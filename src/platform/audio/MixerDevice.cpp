// The sound card through SDL2_mixer. Clips become 16-bit stereo chunks at the mixer's rate,
// one for each pitch they are played at.

#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace nf {

namespace {

class MixerDevice final : public AudioDevice {
 public:
  ~MixerDevice() override {
    Mix_HaltChannel(-1);
    for (auto& [key, c] : chunks_)
      Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* name() const override { return "SDL2_mixer"; }

  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
    // A clip at a tiny pitch would become a chunk of gigabytes.
    pitch = PlayablePitch(pitch);
    if (clip.samples.empty() || pitch <= 0) return 0;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
    Mix_Volume(channel, static_cast<int>(PlayableVolume(volume) * MIX_MAX_VOLUME));
    // A voice is its channel and the chunk on it, so a reused channel is not mistaken for it.
    const int voice = next_++;
    voices_[voice] = {channel, chunk};
    return voice;
  }
  void Stop(int voice) override {
    if (auto it = voices_.find(voice); it != voices_.end()) {
      if (Live(it->second)) Mix_HaltChannel(it->second.channel);
      voices_.erase(it);
    }
  }
  bool IsPlaying(int voice) const override {
    auto it = voices_.find(voice);
    return it != voices_.end() && Live(it->second);
  }
  void SetVolume(int voice, float volume) override {
    if (auto it = voices_.find(voice); it != voices_.end() && Live(it->second))
      Mix_Volume(it->second.channel, static_cast<int>(PlayableVolume(volume) * MIX_MAX_VOLUME));
  }
  void Pause(bool paused) override {
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }
  void Advance(double) override {
    // Forget voices that ended, so the table stays small.
    for (auto it = voices_.begin(); it != voices_.end();)
      it = Live(it->second) ? std::next(it) : voices_.erase(it);
  }

  int rate = 44100;

 private:
  struct Voice {
    int channel;
    Mix_Chunk* chunk;
  };
  struct Chunk {
    std::vector<int16_t> pcm;
    Mix_Chunk* chunk = nullptr;
  };
  static bool Live(const Voice& v) {
    return Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
  }
  Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch) {
    const auto key = std::make_pair(clip.id(), static_cast<int>(std::lround(pitch * 1000)));
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second.chunk;
    Chunk& c = chunks_[key];
    const double step = pitch * static_cast<double>(AudioClip::kSampleRate) / rate;
    const size_t frames = static_cast<size_t>(static_cast<double>(clip.samples.size()) / step);
    c.pcm.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
      const double x = static_cast<double>(i) * step;
      const size_t k = std::min(static_cast<size_t>(x), clip.samples.size() - 1);
      const int16_t s = static_cast<int16_t>(std::clamp(clip.samples[k], -1.0f, 1.0f) * 32767);
      c.pcm[2 * i] = c.pcm[2 * i + 1] = s;
    }
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                static_cast<Uint32>(c.pcm.size() * sizeof(int16_t)));
    return c.chunk;
  }

  std::map<std::pair<uint64_t, int>, Chunk> chunks_;
  std::map<int, Voice> voices_;
  int next_ = 1;
};

bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

// A Linux machine with no sound hardware and no sound server: ALSA would only fill standard
// error with complaints before failing.
bool NoSoundHere() {
#ifdef __linux__
  return !std::filesystem::exists("/dev/snd") && !std::getenv("PULSE_SERVER") &&
         !std::getenv("SDL_AUDIODRIVER");
#else
  return false;
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> OpenMixerDevice(std::string* error) {
  if (NoSoundHere()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (!OpenMixer()) {
    // No sound card: SDL does not fall back by itself, so ask for its dummy driver.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!OpenMixer()) {
      if (error) *error = Mix_GetError();
      return nullptr;
    }
  }
  Mix_AllocateChannels(32);
  auto device = std::make_unique<MixerDevice>();
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels)) device->rate = frequency;
  return device;
}

}  // namespace nf
