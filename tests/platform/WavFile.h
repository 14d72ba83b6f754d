#pragma once
// Reads back what --audio-out writes (16-bit PCM WAV) and measures it: the tests' ears.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nf::test {

struct WavFile {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
  std::string problem;

  /// Reads a canonical 44-byte-header PCM file; `problem` says what was wrong with it.
  static WavFile Read(const std::filesystem::path& file) {
    WavFile w;
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
    if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(&d[8], "WAVEfmt ", 8) ||
        std::memcmp(&d[36], "data", 4)) {
      w.problem = "no canonical WAV header";
      return w;
    }
    const auto le = [&](size_t at, int bytes) {
      uint32_t v = 0;
      for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | d[at + static_cast<size_t>(i)];
      return v;
    };
    w.channels = static_cast<int>(le(22, 2));
    w.rate = static_cast<int>(le(24, 4));
    w.bits = static_cast<int>(le(34, 2));
    const size_t bytes = le(40, 4);
    if (le(20, 2) != 1 || w.bits != 16) w.problem = "not 16-bit PCM";
    if (bytes != d.size() - 44 || le(4, 4) != d.size() - 8) w.problem = "sizes in the header wrong";
    w.samples.resize((d.size() - 44) / 2);
    std::memcpy(w.samples.data(), &d[44], w.samples.size() * 2);
    return w;
  }
  double seconds() const {
    return rate && channels ? static_cast<double>(samples.size()) / channels / rate : 0;
  }
  /// Root mean square and peak of all samples, in [0, 1] of full scale.
  double Rms() const {
    double sum = 0;
    for (int16_t s : samples)
      sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size())) / 32768;
  }
  double Peak() const {
    int peak = 0;
    for (int16_t s : samples)
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak / 32768.0;
  }
  static double Db(double x) { return x > 0 ? 20 * std::log10(x) : -200; }
};

}  // namespace nf::test
