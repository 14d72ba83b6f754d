#pragma once
// Sound: clips from WAV files or synthesised from a recipe in the data, sources that play them,
// and the audio service with its master, music and effects volumes. The window build plays
// through SDL2_mixer; headless runs use a null device that keeps time without a sound card.
//
// A recipe (Sounds/Gunshot.json) sums layers, each an oscillator or noise with an envelope,
// a pitch sweep and filters, then scales the whole to its peak level:
//   { "length": 0.4, "peak": 0.9, "layers": [
//     { "wave": "noise", "attack": 0.002, "decay": 0.08, "lowpass": 2500, "gain": 1 },
//     { "wave": "sine", "frequency": 180, "to": 50, "decay": 0.12, "gain": 0.8, "start": 0 } ] }
// Waves: sine, square, saw, triangle, noise. Envelope: a linear attack, then an exponential
// decay (seconds to fall to 1/e); "sustain" holds a level instead. Optional "vibrato" and
// "tremolo" ({ "rate": Hz, "depth": fraction }), "lowpass" and "highpass" (Hz), "seed".

#include "platform/app/Application.h"
#include "platform/audio/VoiceLimit.h"
#include "platform/reflect/EnumList.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nf {

class LoadContext;
class Resources;

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  /// The longest recorded clip in seconds, and the rates a WAV file may be recorded at.
  static constexpr double kMaxSeconds = 600;
  static constexpr uint32_t kMinWavRate = 1000, kMaxWavRate = 384000;
  /// The longest recipe in seconds and the most layers it may sum.
  static constexpr double kMaxRecipeSeconds = 60;
  static constexpr size_t kMaxRecipeLayers = 16;
  /// Mono samples in [-1, 1] at kSampleRate.
  std::vector<float> samples;

  float length() const { return static_cast<float>(samples.size()) / kSampleRate; }
  float Peak() const;
  const std::string& path() const { return path_; }
  uint64_t id() const { return id_; }

  AudioClip();
  /// Reads a WAV file (PCM 8/16-bit or float, mono or stereo, any rate); throws DataError.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file,
                                            const std::string& path);
  /// Renders a recipe; throws DataError naming the place.
  static std::shared_ptr<AudioClip> Synthesize(const Json& recipe, LoadContext& ctx,
                                               const std::string& path);
  static const Codec& SharedCodec();
  /// The sound at a resource path (a WAV file or a recipe), cached; null with the reason.
  static std::shared_ptr<const AudioClip> Load(Resources& resources, std::string_view path,
                                               std::string* error);

 private:
  std::string path_;
  uint64_t id_;
};

/// Which of the player's volumes a source plays at.
#define NF_AUDIO_GROUPS(X) X(Effects, 0) X(Music, 1)
NF_NAMED_ENUM(AudioGroup, NF_AUDIO_GROUPS)

/// Where voices play: the sound card through the mixer, or the null device.
class AudioDevice {
 public:
  /// The pitches a voice plays at; others are brought into this range.
  static constexpr float kMinPitch = 0.25f, kMaxPitch = 4;
  /// The pitch a voice plays `pitch` at, or 0 (it does not play) when that is no positive number.
  static float PlayablePitch(float pitch);
  /// A volume in 0..1; 0 when it is no number.
  static float PlayableVolume(float volume);

  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  /// Starts a voice; 0 when none could start.
  virtual int Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void Pause(bool paused) = 0;
  /// Real time passed (the null device keeps its voices' time with it).
  virtual void Advance(double seconds) { (void)seconds; }
};

/// Plays nothing but keeps each voice's time, so clips end as they would.
class NullAudioDevice final : public AudioDevice {
 public:
  const char* name() const override { return "null"; }
  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override { voices_.erase(voice); }
  bool IsPlaying(int voice) const override { return voices_.count(voice) != 0; }
  void SetVolume(int, float) override {}
  void Pause(bool paused) override { paused_ = paused; }
  void Advance(double seconds) override;

 private:
  struct Voice {
    double position = 0, length = 0;
    bool loop = false;
  };
  std::unordered_map<int, Voice> voices_;
  int next_ = 1;
  bool paused_ = false;
};

/// The audio service.
class Audio final : public EngineSystem {
 public:
  explicit Audio(Application& app);
  ~Audio() override;

  float masterVolume = 1, musicVolume = 0.7f, effectsVolume = 1;
  float GroupVolume(AudioGroup g) const {
    return masterVolume * (g == AudioGroup::Music ? musicVolume : effectsVolume);
  }

  void SetDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }
  /// Stops time for every voice (the game in the background) or lets it go on.
  void Pause(bool paused) {
    background_ = paused;
    device_->Pause(held());
  }
  /// Holds every voice while the game itself is paused; back from the background they stay held.
  void PauseGame(bool paused) {
    game_ = paused;
    device_->Pause(held());
  }
  /// Whether the voices are held, for the background or the game's pause.
  bool paused() const { return held(); }

  /// Starts a voice of `clip` at `volume` (the group's volume already in it), as far as the
  /// voice limit lets sounds of that clip pile up (see VoiceLimit); 0 when it is not voiced.
  /// Every source plays through here.
  int Play(const AudioClip& clip, float volume, float pitch, bool loop);
  /// How sounds of one clip may pile up.
  VoiceLimit voiceLimit;
  /// The clips voiced most recently (their resource paths), oldest first, at most kPlayedKept:
  /// what the player heard, for tests and the console's `sounds`.
  std::vector<std::string> RecentlyPlayed() const;
  /// How many times the clip at `path` was voiced since the service began.
  int PlayedCount(std::string_view path) const;
  static constexpr size_t kPlayedKept = 64;

  void BeginFrame() override;
  void RegisterCommands(Console& console) override;

 private:
  Application& app_;
  std::unique_ptr<AudioDevice> device_;
  // A ring of the last kPlayedKept clips voiced; played_ counts every one.
  std::vector<std::string> recent_;
  size_t played_ = 0;
  std::map<std::string, int, std::less<>> counts_;
  bool background_ = false, game_ = false;
  bool held() const { return background_ || game_; }
};

/// Opens the sound card through SDL2_mixer, or SDL's dummy driver when none opens; null with
/// the reason when even that fails.
std::unique_ptr<AudioDevice> OpenMixerDevice(std::string* error);

/// Plays a clip from its object.
class AudioSource : public Behaviour {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  AudioGroup group = AudioGroup::Effects;

  void Play();
  void Stop();
  bool isPlaying() const;
  /// Plays a clip once beside whatever this source plays.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<AudioSource>& b);

 private:
  Audio* audio() const;
  int voice_ = 0;
  float lastVolume_ = -1;
};

void RegisterAudioTypes(TypeRegistry& types);

}  // namespace nf
