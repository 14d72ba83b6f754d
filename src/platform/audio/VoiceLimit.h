#pragma once
// Keeps many sounds of one clip from piling up: a crowd dying in one frame is voiced a few
// times, not two hundred. At most `startsPerFrame` voices of a clip begin in one frame and at
// most `voicesPerClip` of it play at once; past either, the quietest voice (the oldest among
// equals) gives way to a louder one, and across frames to a newer one as loud, or the new one
// is not voiced.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace nf {

class AudioDevice;

class VoiceLimit {
 public:
  /// The most voices of one clip begun in one frame, and playing at once. Copies begun together
  /// only add up to one louder copy, and three of a clip already make a crowd of it.
  int startsPerFrame = 1, voicesPerClip = 3;

  /// Whether a new voice of `clip` at `volume` plays in frame `frame`; `*evict` is then the
  /// voice to stop to make room for it (0 for none).
  bool Admit(uint64_t clip, float volume, int64_t frame, const AudioDevice& device, int* evict);
  /// Notes the voice that Admit let begin.
  void Started(uint64_t clip, int voice, float volume, int64_t frame);
  /// Forgets every voice (a new device).
  void Clear() { clips_.clear(); }

 private:
  struct Voice {
    int id;
    float volume;
    int64_t frame;
  };
  // The voices of each clip that may still play; a clip's list keeps its room.
  std::unordered_map<uint64_t, std::vector<Voice>> clips_;
  // The weakest of `voices` (of frame `frame` only, when it is not -1): the quietest, the
  // oldest among equals; null when there is none.
  static const Voice* Weakest(const std::vector<Voice>& voices, int64_t frame);
};

}  // namespace nf
