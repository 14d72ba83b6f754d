#pragma once
// The game's own mixer: every voice summed into 48 kHz stereo, whatever its clip's rate and
// channels, with volume changes ramped so that none clicks, and a limiter on the sum so that a
// crowd of shots and blasts never clips. The sound card's callback pulls from it, and so does a
// recording of a run without a sound card, frame by frame: both hear the same mix.

#include "platform/audio/Audio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nf {

/// The clip itself when something shares it (a resource, a source), else a copy: the mixer keeps
/// what it plays alive.
std::shared_ptr<const AudioClip> SharedClip(const AudioClip& clip);

class SoftMixer {
 public:
  /// Frames a second of what the mixer gives, two channels a frame.
  static constexpr int kRate = 48000;
  /// The most voices at once; a play beyond them is refused.
  static constexpr size_t kMaxVoices = 48;
  /// The level the limiter holds the sum under (about -0.3 dBFS).
  static constexpr float kCeiling = 0.966f;
  /// Frames over which a change of a voice's volume (and a stop) is spread.
  static constexpr int kRampFrames = 240;

  SoftMixer();
  /// Starts a voice; 0 when the clip is empty, the pitch no positive number or no voice is free.
  /// How many of one clip may pile up is the audio service's voice limit, not the mixer's.
  int Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop);
  /// Fades the voice out over kRampFrames; it counts as stopped at once.
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetVolume(int voice, float volume);
  /// Held voices stand still and the mix is silence.
  void Pause(bool paused) { paused_ = paused; }
  /// Writes `frames` stereo frames to `out` (interleaved, overwritten) and moves the voices on.
  void Mix(float* out, size_t frames);
  /// Moves the voices on by `frames` without summing them: nobody listens.
  void Skip(size_t frames);
  /// Voices sounding, those fading out after a stop included.
  size_t voiceCount() const { return voices_.size(); }
  /// Frames mixed so far in which the limiter held the sum down.
  uint64_t limitedFrames() const { return limitedFrames_; }

 private:
  struct Voice {
    int id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0, step = 1;
    float gain = 0, target = 0;
    bool loop = false, stopping = false;
  };
  Voice* Find(int voice);
  const Voice* Find(int voice) const;
  // Adds the voice into `out`; false once it has ended.
  bool Add(Voice& v, float* out, size_t frames);
  // Moves the voice on without sound; false once it has ended.
  static bool Move(Voice& v, size_t frames);
  void Limit(float* out, size_t frames);

  std::vector<Voice> voices_;
  int next_ = 1;
  bool paused_ = false;
  float limiterGain_ = 1;
  uint64_t limitedFrames_ = 0;
};

}  // namespace nf
