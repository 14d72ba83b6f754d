#pragma once
// The one seeded random generator. Integers come from [a, b) and floats from [a, b]; the same
// seed gives the same sequence on every platform (the generator and the mappings are our own).

#include <array>
#include <cstdint>

namespace nf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { SetSeed(seed); }
  void SetSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  /// An integer in [a, b); a when b <= a.
  int Range(int a, int b);
  /// A float in [a, b], both bounds included.
  float Range(float a, float b);
  /// A float in [0, 1], both bounds included.
  float value();
  /// 32 random bits.
  uint32_t NextU32();
  /// Where the generator stands in its sequence: two runs that drew the same numbers agree.
  std::array<uint32_t, 4> position() const { return {s_[0], s_[1], s_[2], s_[3]}; }

 private:
  uint64_t seed_ = 0;
  uint32_t s_[4] = {};
};

}  // namespace nf
