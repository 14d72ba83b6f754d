/*
 * Keeps a short list of the fingers now down and maps each pair of device and finger to a small
 * id, which Down hands out and Up frees.
 */
#include "platform/input/FingerIds.h"

#include <algorithm>

namespace nf {

int FingerIds::Down(int64_t device, int64_t finger) {
  if (const std::optional<int> known = Find(device, finger)) return *known;
  // With ids 1 and 3 in use, the search stops at 2.
  int id = kFirst;
  // Few fingers are ever down at once: a scan is cheaper than any index.
  while (std::any_of(down_.begin(), down_.end(), [id](const Entry& e) { return e.id == id; }))
    ++id;
  down_.push_back({device, finger, id});
  return id;
}

std::optional<int> FingerIds::Find(int64_t device, int64_t finger) const {
  for (const Entry& e : down_)
    if (e.device == device && e.finger == finger) return e.id;
  return std::nullopt;
}

std::optional<int> FingerIds::Up(int64_t device, int64_t finger) {
  for (auto it = down_.begin(); it != down_.end(); ++it) {
    if (it->device == device && it->finger == finger) {
      const int id = it->id;
      down_.erase(it);
      return id;
    }
  }
  return std::nullopt;
}

}  // namespace nf
