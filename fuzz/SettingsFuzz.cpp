// The settings store: the input is written as the settings file, which is then opened (checked,
// and salvaged when broken), written (a key added, one changed, one deleted), closed and opened
// again. A store that fell back to memory is a normal outcome. A value that a file-backed store
// held when it closed and that the reopened store does not read back is lost data: the target
// stops with a report, as on a crash.

#include "FuzzSupport.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

using namespace nf;

// The key as C would write it, so that control bytes and a NUL inside it show.
std::string Escaped(const std::string& key) {
  std::string out;
  for (unsigned char c : key) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c < 32 || c > 126 || c == '\\' ? "\\x%02x" : "%c", c);
    out += hex;
  }
  return out;
}

[[noreturn]] void Lost(const std::string& key, int32_t kept, int32_t read, const Log& log) {
  for (const Log::Line& line : log.lines())
    std::fprintf(stderr, "settings log: %s\n", Log::Format(line).c_str());
  std::fprintf(stderr, "settings: \"%s\" was %d when the store closed and reads %d reopened\n",
               Escaped(key).c_str(), kept, read);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = fuzz::ScratchDir() / "settings";
  fs::remove_all(dir);
  const fs::path file = dir / Settings::kFileName;
  fuzz::WriteFile(file, fuzz::AsText(data, size));

  Log log;
  std::unordered_map<std::string, int32_t> kept;
  bool persistent = false;
  {
    auto store = Settings::Open(file, log);
    bool written = store->SetInt("fuzz.added", 7);
    if (!store->values().empty()) {
      const std::string first = store->values().begin()->first;
      written = store->SetInt(first, store->GetInt(first) ^ 1) && written;
    }
    if (store->values().size() > 2) {
      const std::string third = std::next(store->values().begin(), 2)->first;
      written = store->DeleteKey(third) && written;
    }
    persistent = store->persistent() && written;
    kept = store->values();
  }
  auto reopened = Settings::Open(file, log);
  if (!persistent) return 0;
  for (const auto& [key, value] : kept)
    if (reopened->GetInt(key) != value) Lost(key, value, reopened->GetInt(key), log);
  return 0;
}
