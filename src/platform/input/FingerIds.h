#pragma once
// The window's touches made small and distinct. A touch device names each finger with any 64-bit
// number (a memory address on some phones, a count that only grows in browsers); the input
// service wants small ints. Each finger that is down gets the smallest free id from 1: two
// fingers never share one, none is negative (-1 is the mouse in the interface) and none is 0
// (the mouse standing in for a finger on the touch platform).

#include <cstdint>
#include <optional>
#include <vector>

namespace nf {

class FingerIds {
 public:
  /// The id of a finger coming down; a finger already down keeps its id.
  int Down(int64_t device, int64_t finger);
  /// The id of a finger that is down; empty for one the window never saw come down.
  std::optional<int> Find(int64_t device, int64_t finger) const;
  /// The id of a finger that lifts; the id is free again afterwards.
  std::optional<int> Up(int64_t device, int64_t finger);
  /// Forgets every finger (the input cancelled every touch).
  void Clear() { down_.clear(); }
  /// How many fingers are down.
  int count() const { return static_cast<int>(down_.size()); }

  /// The smallest id a finger gets.
  static constexpr int kFirst = 1;

 private:
  struct Entry {
    int64_t device;
    int64_t finger;
    int id;
  };
  std::vector<Entry> down_;
};

}  // namespace nf
