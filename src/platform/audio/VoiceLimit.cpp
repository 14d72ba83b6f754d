#include "platform/audio/VoiceLimit.h"

#include "platform/audio/Audio.h"

#include <algorithm>

namespace nf {

const VoiceLimit::Voice* VoiceLimit::Weakest(const std::vector<Voice>& voices, int64_t frame) {
  const Voice* weakest = nullptr;
  for (const Voice& v : voices) {
    if (frame >= 0 && v.frame != frame) continue;
    if (!weakest || v.volume < weakest->volume ||
        (v.volume == weakest->volume && v.frame < weakest->frame))
      weakest = &v;
  }
  return weakest;
}

bool VoiceLimit::Admit(uint64_t clip, float volume, int64_t frame, const AudioDevice& device,
                       int* evict) {
  *evict = 0;
  std::vector<Voice>& voices = clips_[clip];
  // Voices that ended are gone; this frame's count against the frame's starts even so (a
  // device may end a short voice at once).
  voices.erase(
      std::remove_if(voices.begin(), voices.end(),
                     [&](const Voice& v) { return v.frame != frame && !device.IsPlaying(v.id); }),
      voices.end());
  const auto startedNow = std::count_if(voices.begin(), voices.end(),
                                        [frame](const Voice& v) { return v.frame == frame; });
  const Voice* give = nullptr;
  if (startedNow >= startsPerFrame) {
    // One moment heard once: only a louder sound of the same frame replaces one.
    give = Weakest(voices, frame);
    if (!give || !(volume > give->volume)) return false;
  } else if (static_cast<int>(voices.size()) >= voicesPerClip) {
    give = Weakest(voices, -1);
    if (!give || volume < give->volume) return false;
  }
  if (give) {
    *evict = give->id;
    voices.erase(voices.begin() + (give - voices.data()));
  }
  return startsPerFrame > 0 && voicesPerClip > 0;
}

void VoiceLimit::Started(uint64_t clip, int voice, float volume, int64_t frame) {
  if (voice) clips_[clip].push_back({voice, volume, frame});
}

}  // namespace nf
