// The sound card through SDL2_mixer. The game's own mixer sums the voices; SDL2_mixer's music
// hook hands its sum to the card, so what a recording of a windowed run holds is what was heard.

#include "platform/audio/Audio.h"
#include "platform/audio/internal/SoftMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace nf {

namespace {

class MixerDevice final : public AudioDevice {
 public:
  MixerDevice() { Mix_HookMusic(&MixerDevice::Fill, this); }
  ~MixerDevice() override {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* name() const override { return "SDL2_mixer"; }

  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
    std::shared_ptr<const AudioClip> shared = SharedClip(clip);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return mixer_.Play(std::move(shared), volume, pitch, loop);
  }
  void Stop(int voice) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mixer_.Stop(voice);
  }
  bool IsPlaying(int voice) const override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return mixer_.IsPlaying(voice);
  }
  void SetVolume(int voice, float volume) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mixer_.SetVolume(voice, volume);
  }
  void Pause(bool paused) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mixer_.Pause(paused);
  }
  void Advance(double) override {
    // The card's thread mixed meanwhile; the recording hears it here, on the game's thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (tap_ && !heard_.empty()) tap_->Write(heard_.data(), heard_.size() / 2);
    heard_.clear();
  }
  void Hold(bool held) override {
    // The card's thread waits on the lock while the game starts voices that belong together.
    if (held)
      mutex_.lock();
    else
      mutex_.unlock();
  }
  void SetTap(AudioTap* tap) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    tap_ = tap;
    heard_.clear();
  }

  int rate = SoftMixer::kRate;

 private:
  // At most this many seconds of the mix wait for the game's thread (a stalled frame).
  static constexpr size_t kMaxHeardFrames = 10 * SoftMixer::kRate;

  // SDL2_mixer's music hook, on the sound card's thread: the stream is 16-bit stereo.
  static void Fill(void* self, Uint8* stream, int len) {
    static_cast<MixerDevice*>(self)->FillStream(reinterpret_cast<int16_t*>(stream),
                                                static_cast<size_t>(len) / 4);
  }
  void FillStream(int16_t* out, size_t frames) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    block_.resize(2 * frames);
    mixer_.Mix(block_.data(), frames);
    for (size_t i = 0; i < 2 * frames; ++i)
      out[i] = static_cast<int16_t>(std::lround(std::clamp(block_[i], -1.0f, 1.0f) * 32767));
    if (tap_ && heard_.size() / 2 + frames <= kMaxHeardFrames)
      heard_.insert(heard_.end(), block_.begin(), block_.end());
  }

  mutable std::recursive_mutex mutex_;
  SoftMixer mixer_;
  std::vector<float> block_, heard_;
  AudioTap* tap_ = nullptr;
};

bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // No changes allowed: SDL converts to whatever the card takes, so the mix stays at its rate.
  if (Mix_OpenAudioDevice(SoftMixer::kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0) return true;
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
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  // The mix is made at 48 kHz in 16-bit stereo; a card that took another format is refused
  // rather than played at the wrong speed.
  if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency != SoftMixer::kRate ||
      format != AUDIO_S16SYS || channels != 2) {
    if (error)
      *error = "the sound card opened at " + std::to_string(frequency) + " Hz, " +
               std::to_string(channels) + " channels, where 48000 Hz stereo 16-bit is mixed";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerDevice>();
}

}  // namespace nf
