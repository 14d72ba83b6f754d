// The mix as a WAV file: the header is written first with sizes of nothing and set right when
// the recording closes, so a long run is streamed to the file rather than held in memory.

#include "platform/audio/Audio.h"
#include "platform/audio/internal/SoftMixer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace nf {

namespace {

constexpr int kChannels = 2, kBytes = 2;

void PutLe(unsigned char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The 44-byte header of 16-bit stereo PCM at the mixer's rate, for `frames` frames.
void Header(unsigned char* h, uint64_t frames) {
  const uint64_t data64 = frames * kChannels * kBytes;
  const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(data64, 0xFFFFFFFFu - 36));
  std::memcpy(h, "RIFF", 4);
  PutLe(h + 4, 36 + data, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);  // PCM
  PutLe(h + 22, kChannels, 2);
  PutLe(h + 24, SoftMixer::kRate, 4);
  PutLe(h + 28, SoftMixer::kRate * kChannels * kBytes, 4);
  PutLe(h + 32, kChannels * kBytes, 2);
  PutLe(h + 34, 8 * kBytes, 2);
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, data, 4);
}

}  // namespace

struct AudioRecording::File {
  std::FILE* f = nullptr;
  std::string name;
  ~File() {
    if (f) std::fclose(f);
  }
};

AudioRecording::AudioRecording(std::unique_ptr<File> file) : file_(std::move(file)) {}

AudioRecording::~AudioRecording() {
  Close(nullptr);
}

std::unique_ptr<AudioRecording> AudioRecording::Open(const std::filesystem::path& file,
                                                     std::string* error) {
  auto f = std::make_unique<File>();
  f->name = file.string();
  f->f = std::fopen(f->name.c_str(), "wb");
  unsigned char h[44];
  Header(h, 0);
  if (!f->f || std::fwrite(h, 1, sizeof h, f->f) != sizeof h) {
    if (error) *error = f->name + ": cannot be written (" + std::strerror(errno) + ")";
    return nullptr;
  }
  return std::unique_ptr<AudioRecording>(new AudioRecording(std::move(f)));
}

void AudioRecording::Write(const float* stereo, size_t frames) {
  if (!file_ || !file_->f || frames == 0) return;
  pcm_.resize(frames * kChannels);
  for (size_t i = 0; i < frames * kChannels; ++i) {
    const float s = std::isfinite(stereo[i]) ? std::clamp(stereo[i], -1.0f, 1.0f) : 0.0f;
    peak_ = std::max(peak_, static_cast<double>(std::abs(s)));
    squares_ += static_cast<double>(s) * s;
    pcm_[i] = static_cast<int16_t>(std::lround(s * 32767));
  }
  frames_ += frames;
  // Samples are written little-endian, as the format wants, on every machine the game runs on.
  if (std::fwrite(pcm_.data(), sizeof(int16_t), pcm_.size(), file_->f) != pcm_.size())
    failed_ = true;
}

double AudioRecording::rms() const {
  return frames_ ? std::sqrt(squares_ / static_cast<double>(frames_ * kChannels)) : 0;
}

bool AudioRecording::Close(std::string* error) {
  if (!file_) return true;
  std::unique_ptr<File> f = std::move(file_);
  unsigned char h[44];
  Header(h, frames_);
  bool ok = !failed_ && std::fseek(f->f, 0, SEEK_SET) == 0 &&
            std::fwrite(h, 1, sizeof h, f->f) == sizeof h;
  ok = std::fclose(f->f) == 0 && ok;
  f->f = nullptr;
  if (!ok && error) *error = f->name + ": the recording could not be written in full";
  return ok;
}

}  // namespace nf
