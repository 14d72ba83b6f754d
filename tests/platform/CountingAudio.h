#pragma once
// A sound device for tests that counts the sounds started and plays none.

#include "platform/audio/Audio.h"

namespace nf::test {

class CountingDevice final : public AudioDevice {
 public:
  int plays = 0;
  const char* name() const override { return "counting"; }
  int Play(const AudioClip&, float, float, bool) override { return ++plays; }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return false; }
  void SetVolume(int, float) override {}
  void Pause(bool) override {}
};

}  // namespace nf::test
