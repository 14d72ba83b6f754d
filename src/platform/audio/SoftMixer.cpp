#include "platform/audio/internal/SoftMixer.h"

#include <algorithm>
#include <cmath>

namespace nf {

namespace {

// How fast the limiter lets go once the sum is quiet again: about 150 ms to recover.
const float kLimiterRelease = 1 - std::exp(-1.0f / (0.15f * SoftMixer::kRate));

// A clip's sample at a frame index (both channels of a mono clip are its one sample).
inline void Frame(const AudioClip& c, size_t k, float& l, float& r) {
  if (c.channels == 1) {
    l = r = c.Sample(k);
  } else {
    l = c.Sample(k * static_cast<size_t>(c.channels));
    r = c.Sample(k * static_cast<size_t>(c.channels) + 1);
  }
}

}  // namespace

std::shared_ptr<const AudioClip> SharedClip(const AudioClip& clip) {
  if (auto shared = clip.weak_from_this().lock()) return shared;
  return std::make_shared<AudioClip>(clip);
}

SoftMixer::SoftMixer() {
  voices_.reserve(kMaxVoices);
}

int SoftMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop) {
  pitch = AudioDevice::PlayablePitch(pitch);
  if (!clip || clip->frames() == 0 || pitch <= 0) return 0;
  if (voices_.size() >= kMaxVoices) return 0;
  Voice v;
  v.id = next_++;
  if (next_ <= 0) next_ = 1;
  v.step = pitch * static_cast<double>(clip->rate) / kRate;
  v.clip = std::move(clip);
  // A new voice starts at its level: the clip's own attack shapes its start.
  v.gain = v.target = AudioDevice::PlayableVolume(volume);
  v.loop = loop;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

SoftMixer::Voice* SoftMixer::Find(int voice) {
  for (Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

const SoftMixer::Voice* SoftMixer::Find(int voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

void SoftMixer::Stop(int voice) {
  if (Voice* v = Find(voice)) {
    v->stopping = true;
    v->target = 0;
  }
}

bool SoftMixer::IsPlaying(int voice) const {
  const Voice* v = Find(voice);
  return v && !v->stopping;
}

void SoftMixer::SetVolume(int voice, float volume) {
  if (Voice* v = Find(voice); v && !v->stopping) v->target = AudioDevice::PlayableVolume(volume);
}

bool SoftMixer::Add(Voice& v, float* out, size_t frames) {
  const AudioClip& c = *v.clip;
  const size_t n = c.frames();
  const double end = static_cast<double>(n);
  constexpr float ramp = 1.0f / kRampFrames;
  for (size_t i = 0; i < frames; ++i) {
    if (v.position >= end) {
      if (!v.loop) return false;
      v.position = std::fmod(v.position, end);
    }
    const size_t k = static_cast<size_t>(v.position);
    const float f = static_cast<float>(v.position - static_cast<double>(k));
    // The frame after the last one of a loop is its first, so the join is as smooth as the clip.
    const size_t k1 = k + 1 < n ? k + 1 : (v.loop ? 0 : k);
    float l0, r0, l1, r1;
    Frame(c, k, l0, r0);
    Frame(c, k1, l1, r1);
    if (v.gain != v.target)
      v.gain =
          v.gain < v.target ? std::min(v.target, v.gain + ramp) : std::max(v.target, v.gain - ramp);
    out[2 * i] += (l0 + (l1 - l0) * f) * v.gain;
    out[2 * i + 1] += (r0 + (r1 - r0) * f) * v.gain;
    v.position += v.step;
    if (v.stopping && v.gain <= 0) return false;
  }
  return true;
}

bool SoftMixer::Move(Voice& v, size_t frames) {
  if (v.stopping) return false;
  v.gain = v.target;
  v.position += v.step * static_cast<double>(frames);
  const double end = static_cast<double>(v.clip->frames());
  if (v.position < end) return true;
  if (!v.loop) return false;
  v.position = std::fmod(v.position, end);
  return true;
}

void SoftMixer::Limit(float* out, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    const float peak = std::max(std::abs(out[2 * i]), std::abs(out[2 * i + 1]));
    // Down at once to what keeps this frame under the ceiling, back up slowly: the sum never
    // passes the ceiling, and a lone loud frame costs no more than a short dip.
    const float needed = peak > kCeiling ? kCeiling / peak : 1;
    limiterGain_ = std::min(needed, limiterGain_ + (1 - limiterGain_) * kLimiterRelease);
    if (limiterGain_ < 0.999f) ++limitedFrames_;
    if (limiterGain_ < 1) {
      out[2 * i] *= limiterGain_;
      out[2 * i + 1] *= limiterGain_;
    }
  }
}

void SoftMixer::Mix(float* out, size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (paused_) return;
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](Voice& v) { return !Add(v, out, frames); }),
                voices_.end());
  Limit(out, frames);
}

void SoftMixer::Skip(size_t frames) {
  if (paused_) return;
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(), [&](Voice& v) { return !Move(v, frames); }),
      voices_.end());
}

}  // namespace nf
