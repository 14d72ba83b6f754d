// Writes settings as fast as it can and acknowledges each write on standard output once the
// write has returned; the crash test kills it at random moments and checks the file.
//
//   settings_writer FILE FIRST_VALUE

#include "platform/app/Log.h"
#include "platform/settings/Settings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: settings_writer FILE FIRST_VALUE\n");
    return 2;
  }
  nf::Log log;
  auto store = nf::Settings::Open(argv[1], log);
  if (!store->persistent()) {
    std::fprintf(stderr, "settings_writer: store is not persistent\n");
    return 3;
  }
  for (long i = std::atol(argv[2]);; ++i) {
    const std::string key = "key" + std::to_string(i % 300);
    if (!store->SetInt(key, static_cast<int32_t>(i))) return 4;
    const std::string ack = std::to_string(i) + "\n";
    if (write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 5;
  }
}
