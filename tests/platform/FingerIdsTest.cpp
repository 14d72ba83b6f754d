// The window's touches made small and distinct: whatever numbers a touch device gives its
// fingers, each finger that is down has its own small id from 1, kept until it lifts.

#include "platform/input/FingerIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace nf {
namespace {

TEST(FingerIds, FingersThatDifferOnlyInHighBitsOrDeviceGetTheirOwnIds) {
  // On some phones a finger is a memory address: cut to an int, these two would be one finger,
  // and the third would be -1, the mouse's id in the interface.
  const int64_t a = 0x7f0000000005, b = 0x7e0000000005, c = 0x12ffffffff;
  FingerIds ids;
  EXPECT_EQ(ids.Down(1, a), 1);
  EXPECT_EQ(ids.Down(1, b), 2);
  EXPECT_EQ(ids.Down(1, c), 3);
  EXPECT_EQ(ids.Down(2, a), 4);  // the same finger number on another device
  EXPECT_EQ(ids.Down(1, a), 1);  // a finger already down keeps its id
  EXPECT_EQ(ids.Find(1, b), 2);
  EXPECT_EQ(ids.Find(2, a), 4);
  EXPECT_EQ(ids.count(), 4);
}

TEST(FingerIds, NoFingerGetsTheMousesIds) {
  // The mouse is -1 in the interface and stands in for finger 0 on the touch platform.
  FingerIds ids;
  for (int64_t finger : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    const int id = ids.Down(0, finger);
    EXPECT_GE(id, FingerIds::kFirst) << finger;
    EXPECT_NE(id, 0) << finger;
  }
}

TEST(FingerIds, ALiftedFingersIdIsFreeAgainAndTheOthersKeepTheirs) {
  FingerIds ids;
  ids.Down(1, 100);
  ids.Down(1, 200);
  ids.Down(1, 300);
  EXPECT_EQ(ids.Up(1, 200), 2);
  EXPECT_EQ(ids.Find(1, 200), std::nullopt);
  EXPECT_EQ(ids.Up(1, 200), std::nullopt);  // lifted twice: the second is nobody's
  EXPECT_EQ(ids.Find(1, 100), 1);
  EXPECT_EQ(ids.Find(1, 300), 3);
  // Browsers count their touches up and never reuse a number: the ids stay small all the same.
  EXPECT_EQ(ids.Down(1, 400), 2);
  EXPECT_EQ(ids.Down(1, 500), 4);
  ids.Clear();
  EXPECT_EQ(ids.count(), 0);
  EXPECT_EQ(ids.Find(1, 100), std::nullopt);
  EXPECT_EQ(ids.Down(1, 600), 1);
}

}  // namespace
}  // namespace nf
