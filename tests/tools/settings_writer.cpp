// Writes settings as fast as it can and acknowledges each write on standard output once the
// write has returned (with FRAME_SIZE, once the frame of that many writes has ended); the crash
// test kills it at random moments and checks the file.
//
//   settings_writer FILE FIRST_VALUE [FRAME_SIZE]

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: settings_writer FILE FIRST_VALUE [FRAME_SIZE]\n");
    return 2;
  }
  const long frameSize = argc == 4 ? std::atol(argv[3]) : 0;
  nf::Log log;
  auto store = nf::Settings::Open(argv[1], log);
  if (!store->persistent()) {
    std::fprintf(stderr, "settings_writer: store is not persistent\n");
    return 3;
  }
  if (frameSize > 0) {
    for (long first = std::atol(argv[2]);; first += frameSize) {
      store->BeginFrame();
      for (long i = first; i < first + frameSize; ++i)
        if (!store->SetInt("key" + std::to_string(i % 300), static_cast<int32_t>(i))) return 4;
      if (!store->EndFrame()) return 6;
      std::string acks;
      for (long i = first; i < first + frameSize; ++i)
        acks += std::to_string(i) + "\n";
      if (write(STDOUT_FILENO, acks.data(), acks.size()) != static_cast<ssize_t>(acks.size()))
        return 5;
    }
  }
  for (long i = std::atol(argv[2]);; ++i) {
    const std::string key = "key" + std::to_string(i % 300);
    if (!store->SetInt(key, static_cast<int32_t>(i))) return 4;
    const std::string ack = std::to_string(i) + "\n";
    if (write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 5;
  }
}
