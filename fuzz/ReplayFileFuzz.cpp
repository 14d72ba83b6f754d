// Recordings: the input is read as a recording. A bad one must be refused with a DataError (never
// a crash); one that is read must be written back as text that reads as the same recording.

#include "FuzzSupport.h"

#include "platform/replay/ReplayFile.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using nf::ReplayFile;
  ReplayFile file;
  try {
    std::istringstream in{std::string(nf::fuzz::AsText(data, size))};
    file = ReplayFile::Parse(in, "fuzz.replay");
  } catch (const nf::DataError&) {
    return 0;
  }
  const std::string text = file.Write();
  std::string again;
  try {
    std::istringstream in(text);
    again = ReplayFile::Parse(in, "written.replay").Write();
  } catch (const nf::DataError& e) {
    std::fprintf(stderr, "replay: the written recording is refused: %s\n%s", e.what(),
                 text.c_str());
    std::abort();
  }
  if (again != text) {
    std::fprintf(stderr, "replay: written, read and written again, the recording changed:\n%s\n%s",
                 text.c_str(), again.c_str());
    std::abort();
  }
  return 0;
}
