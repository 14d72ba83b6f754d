#pragma once
// Sound: clips from Ogg Vorbis or WAV files or synthesised from a recipe in the data, sources that
// play them, and the audio service with its master, music and effects volumes, its ducking and
// its recording of the mix. Every voice is summed by the game's own mixer (48 kHz stereo, with a
// limiter on the sum): the window build hands that mix to the sound card through SDL2_mixer;
// headless runs use a null device that mixes in step with the frames, and only when the run is
// recorded (--audio-out), so a recording is the same from run to run.
//
// A recipe (Sounds/Gunshot.json) sums layers, each an oscillator or noise with an envelope,
// a pitch sweep and filters, then scales the whole to its peak level:
//   { "length": 0.4, "peak": 0.9, "layers": [
//     { "wave": "noise", "attack": 0.002, "decay": 0.08, "lowpass": 2500, "gain": 1 },
//     { "wave": "sine", "frequency": 180, "to": 50, "decay": 0.12, "gain": 0.8, "start": 0 } ] }
// Waves: sine, square, saw, triangle, noise. Envelope: a linear attack, then an exponential
// decay (seconds to fall to 1/e); "sustain" holds a level instead. Optional "vibrato" and
// "tremolo" ({ "rate": Hz, "depth": fraction }), "lowpass" and "highpass" (Hz), "seed".
//
// Music is recorded: Music/*.ogg, made by tools/make_music.py, kept at its own rate and in stereo.

#include "platform/app/Application.h"
#include "platform/audio/VoiceLimit.h"
#include "platform/reflect/EnumList.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <cstdint>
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

class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  static constexpr int kSampleRate = 44100;
  /// The longest recorded clip in seconds, and the rates a WAV file may be recorded at.
  static constexpr double kMaxSeconds = 600;
  static constexpr uint32_t kMinWavRate = 1000, kMaxWavRate = 384000;
  /// The longest recipe in seconds and the most layers it may sum.
  static constexpr double kMaxRecipeSeconds = 60;
  static constexpr size_t kMaxRecipeLayers = 16;
  /// Samples in [-1, 1], `channels` to a frame (1 or 2), `rate` frames a second: mono at
  /// kSampleRate for WAV files and recipes, the file's own for Ogg Vorbis.
  std::vector<float> samples;
  /// Or, for recorded music, the same as 16-bit samples (full scale 32768), which take half the
  /// memory; `samples` is then empty.
  std::vector<int16_t> pcm;
  int rate = kSampleRate;
  int channels = 1;

  size_t frames() const {
    return (pcm.empty() ? samples.size() : pcm.size()) / static_cast<size_t>(channels);
  }
  /// Sample `i` (frames times channels, plus the channel) in [-1, 1], from either store.
  float Sample(size_t i) const {
    return pcm.empty() ? samples[i] : static_cast<float>(pcm[i]) * (1.0f / 32768);
  }
  float length() const { return static_cast<float>(frames()) / static_cast<float>(rate); }
  float Peak() const;
  const std::string& path() const { return path_; }
  uint64_t id() const { return id_; }

  AudioClip();
  /// Reads a WAV file (PCM 8/16-bit or float, mono or stereo, any rate); throws DataError.
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file,
                                            const std::string& path);
  /// Reads an Ogg Vorbis file (mono or stereo, any rate) into `pcm`, keeping its rate and
  /// channels; throws DataError.
  static std::shared_ptr<AudioClip> LoadOgg(const std::filesystem::path& file,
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

/// Hears what a device mixed: 48 kHz stereo frames, interleaved, in [-1, 1].
class AudioTap {
 public:
  virtual ~AudioTap() = default;
  /// Called on the game's thread with the frames mixed since the last call.
  virtual void Write(const float* stereo, size_t frames) = 0;
};

class SoftMixer;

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
  /// Real time passed (the null device keeps its voices' time with it); what was mixed
  /// meanwhile goes to the tap.
  virtual void Advance(double seconds) { (void)seconds; }
  /// While held, the mix waits: voices started meanwhile start on one sample. Holds nest.
  virtual void Hold(bool held) { (void)held; }
  /// Who hears the mix from now on (null: nobody); a device that mixes nothing ignores it.
  virtual void SetTap(AudioTap* tap) { (void)tap; }
};

/// Plays to no speaker: its voices keep time with the frames, and while a tap listens the
/// mixer sums them for it, as many frames as the frame time brings.
class NullAudioDevice final : public AudioDevice {
 public:
  NullAudioDevice();
  ~NullAudioDevice() override;
  const char* name() const override { return "null"; }
  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  bool IsPlaying(int voice) const override;
  void SetVolume(int voice, float volume) override;
  void Pause(bool paused) override;
  void Advance(double seconds) override;
  void SetTap(AudioTap* tap) override { tap_ = tap; }

 private:
  std::unique_ptr<SoftMixer> mixer_;
  std::vector<float> block_;
  AudioTap* tap_ = nullptr;
  double elapsed_ = 0;
  uint64_t mixed_ = 0;
};

/// A run's mix written to a WAV file (48 kHz stereo 16-bit PCM), with its loudness so far.
class AudioRecording final : public AudioTap {
 public:
  /// Opens `file` for writing; null with the reason when it cannot be.
  static std::unique_ptr<AudioRecording> Open(const std::filesystem::path& file,
                                              std::string* error);
  ~AudioRecording() override;
  void Write(const float* stereo, size_t frames) override;
  /// Writes the header's sizes and closes the file; false with the reason when it failed.
  bool Close(std::string* error);
  /// Frames written, and the loudest and mean-square sample value of them, in [0, 1].
  uint64_t frames() const { return frames_; }
  double peak() const { return peak_; }
  double rms() const;

 private:
  struct File;
  explicit AudioRecording(std::unique_ptr<File> file);
  std::unique_ptr<File> file_;
  std::vector<int16_t> pcm_;
  uint64_t frames_ = 0;
  double peak_ = 0, squares_ = 0;
  bool failed_ = false;
};

/// The audio service.
class Audio final : public EngineSystem {
 public:
  explicit Audio(Application& app);
  ~Audio() override;

  float masterVolume = 1, musicVolume = 0.7f, effectsVolume = 1;
  /// What a source of group `g` plays at: the player's volumes, less any duck under way.
  float GroupVolume(AudioGroup g) const {
    const size_t i = g == AudioGroup::Music ? 1 : 0;
    return masterVolume * (i ? musicVolume : effectsVolume) * (1 - ducks_[i].depth);
  }
  /// Lowers `group` by `amount` (a share of its volume, 0..1) within kDuckAttack, holds it for
  /// `seconds` and lets it back up over kDuckRelease; the deepest duck under way wins. An
  /// explosion ducks the music under itself, for one.
  void Duck(AudioGroup group, float amount, float seconds);
  /// How far `group` is ducked now, 0..1.
  float DuckDepth(AudioGroup group) const { return ducks_[group == AudioGroup::Music].depth; }
  static constexpr float kDuckAttack = 0.05f, kDuckRelease = 0.8f;

  /// Writes what the mixer plays to `file` from now on (--audio-out); false with the reason.
  bool RecordTo(const std::filesystem::path& file, std::string* error);
  /// Ends the recording, writing its header; false with the reason when the file failed.
  bool EndRecording(std::string* error);
  /// The recording under way, or null.
  const AudioRecording* recording() const { return recording_.get(); }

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
  struct DuckState {
    float amount = 0, hold = 0, depth = 0;
  };
  void Ducking(double seconds);
  std::unique_ptr<AudioDevice> device_;
  // A ring of the last kPlayedKept clips voiced; played_ counts every one.
  std::vector<std::string> recent_;
  size_t played_ = 0;
  std::map<std::string, int, std::less<>> counts_;
  std::unique_ptr<AudioRecording> recording_;
  DuckState ducks_[2];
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
  /// Starts every source of `sources` on one sample of the mix: the layers of one piece.
  static void PlayTogether(const std::vector<AudioSource*>& sources);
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
