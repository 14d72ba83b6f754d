/*
 * Checks how recordings are written, read and refused, and how game state is hashed. Small
 * builders make steps in memory, a local Parse feeds strings to ReplayFile::Parse, and temporary
 * files go through ReplayFile::Load, so reading is tested from a stream and from disk. The refusal
 * tests are tables: a row pairs a bad input with the prefix and a phrase its DataError must carry,
 * so rewording a message or reordering the reader's checks can break rows here. The StateHasher
 * test stands apart and pins which values must hash alike.
 */
#include "TestSupport.h"

#include "platform/replay/Replay.h"
#include "platform/replay/ReplayFile.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <istream>
#include <limits>
#include <sstream>
#include <streambuf>

namespace nf::test {
namespace {

namespace fs = std::filesystem;

// Leaves what at its default, so a fresh ReplayStep has to count as an input. The round trip
// compares position and key whatever the kind, so kinds without them pass zeros and an empty key.
ReplayStep InputStep(int64_t frame, Input::Kind kind, int id, Vec2 at, std::string key = {}) {
  ReplayStep s;
  s.frame = frame;
  s.input = {kind, id, at, std::move(key)};
  return s;
}

ReplayStep CommandStep(int64_t frame, std::string line) {
  ReplayStep s;
  s.frame = frame;
  s.what = ReplayStep::What::Command;
  s.command = std::move(line);
  return s;
}

ReplayStep ResizeStep(int64_t frame, int width, int height) {
  ReplayStep s;
  s.frame = frame;
  s.what = ReplayStep::What::Resize;
  s.width = width;
  s.height = height;
  return s;
}

// The name takes the place of a path in error messages; the table of bad texts expects the
// default, run.replay, at the start of each one.
ReplayFile Parse(const std::string& text, const std::string& name = "run.replay") {
  std::istringstream in(text);
  return ReplayFile::Parse(in, name);
}

// Compares the rewritten text as well as the fields, so a value that Write prints differently the
// second time is caught too.
TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  ReplayFile f;
  // The largest unsigned 64-bit value; a detour through a signed or floating-point type would
  // spoil it.
  f.seed = 18446744073709551615ull;
  // 0.1 has no exact binary form, so Write has to print enough digits for the exact comparison
  // below to hold. The same goes for 1.0f / 3 among the positions.
  f.frameTime = 0.1;
  f.screenWidth = 720;
  f.screenHeight = 1600;
  f.platform = Platform::Touch;
  f.scene = "Map_0";
  // On a setting line the value comes first and the key is the rest of the line, which is what
  // lets a key hold spaces.
  f.settings = {{"Map_0_Score", -3}, {"Money", 2147483647}, {"a key with spaces", 1}};
  // Steps run in frame order, and those sharing a frame (2 and 9) must keep their order. The last
  // one is at frame 41, one past the end at 40, and still has to be read back; two past, as with
  // input 12 and an end at 10 in the refusal table, is too late.
  f.steps = {InputStep(1, Input::Kind::PointerDown, 3, {0.1f, 1.0f / 3}),
             InputStep(2, Input::Kind::PointerMove, -100, {-5.5f, 1e6f}),
             InputStep(2, Input::Kind::KeyDown, 0, {0, 0}, "ac back"),
             InputStep(3, Input::Kind::Background, 0, {0, 0}),
             CommandStep(3, "tap \"UI/Day Panel/NightButton\""),
             InputStep(9, Input::Kind::MouseUp, 0, {640, 360}),
             ResizeStep(9, 1600, 720),
             CommandStep(41, "call #GameLogic:GameLogic.NightSurvived")};
  // A mark's hash takes 16 digits, so 1 and 7 need leading zeros, while 0xfedcba9876543210 has its
  // top bit set and must stay unsigned. The last mark, with kEndLabel and the same frame as
  // f.frames, becomes the end line.
  f.marks = {{0, 1, "before any frame"},
             {5, 0xfedcba9876543210ull, "dawn"},
             {40, 7, "game over"},
             {40, 0x0123456789abcdefull, ReplayFile::kEndLabel}};
  f.frames = 40;

  const std::string text = f.Write();
  const ReplayFile back = Parse(text);
  EXPECT_EQ(back.Write(), text);
  EXPECT_EQ(back.seed, f.seed);
  EXPECT_EQ(back.frameTime, f.frameTime);
  EXPECT_EQ(back.screenWidth, 720);
  EXPECT_EQ(back.screenHeight, 1600);
  EXPECT_EQ(back.platform, Platform::Touch);
  EXPECT_EQ(back.scene, "Map_0");
  EXPECT_EQ(back.settings, f.settings);
  // Stops the test on a differing count, because the loop indexes both lists by the size of
  // f.steps.
  ASSERT_EQ(back.steps.size(), f.steps.size());
  for (size_t i = 0; i < f.steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.steps[i].frame, f.steps[i].frame);
    EXPECT_EQ(back.steps[i].what, f.steps[i].what);
    EXPECT_EQ(back.steps[i].width, f.steps[i].width);
    EXPECT_EQ(back.steps[i].height, f.steps[i].height);
    EXPECT_EQ(back.steps[i].command, f.steps[i].command);
    EXPECT_EQ(back.steps[i].input.kind, f.steps[i].input.kind);
    EXPECT_EQ(back.steps[i].input.id, f.steps[i].input.id);
    // Positions come back to the bit.
    EXPECT_EQ(back.steps[i].input.position, f.steps[i].input.position);
    EXPECT_EQ(back.steps[i].input.key, f.steps[i].input.key);
  }
  ASSERT_EQ(back.marks.size(), f.marks.size());
  for (size_t i = 0; i < f.marks.size(); ++i) {
    EXPECT_EQ(back.marks[i].frame, f.marks[i].frame);
    EXPECT_EQ(back.marks[i].hash, f.marks[i].hash);
    EXPECT_EQ(back.marks[i].label, f.marks[i].label);
  }
  EXPECT_EQ(back.frames, 40);
}

TEST(ReplayFile, CommentsBlankLinesAndWindowsLineEndsAreRead) {
  // The key runs to the end of its line, so a carriage return left in place would make it "left
  // shift\r" and fail the comparison. A comment may also come before the header line or be
  // indented.
  const ReplayFile f = Parse(
      "# made by hand\r\nnightfall-replay 1\r\n\r\nseed 5\r\nframe-time 0.05\r\n"
      "  # a comment\r\ninput 3 key-up left shift\r\nend 3 00000000000000ff\r\n");
  EXPECT_EQ(f.seed, 5u);
  ASSERT_EQ(f.steps.size(), 1u);
  EXPECT_EQ(f.steps[0].input.key, "left shift");
  // The end line is kept as the last mark, and its hash is read as hexadecimal: 00000000000000ff
  // is 255.
  EXPECT_EQ(f.marks.back().hash, 0xffu);
  EXPECT_TRUE(f.scene.empty());
}

TEST(ReplayFile, ABadFileIsRefusedWithItsNameAndTheLine) {
  const std::string head = "nightfall-replay 1\nseed 5\nframe-time 0.05\n";
  const std::string end = "end 10 0000000000000000\n";
  struct Case {
    std::string text;
    std::string where;  // "file:line:"
    std::string says;
  };
  // The blamed line depends on the rule broken. A mark at frame 12 before an end at 10 is reported
  // on the end line, 5, since the end is itself a mark out of order, but an input at frame 12 is
  // reported on its own line, 4. A second frame-time of 0 is refused for being a second one, not
  // for its value.
  const Case cases[] = {
      {"", "run.replay:", "empty"},
      {"replay 1\n", "run.replay:1:", "not a recording"},
      {"nightfall-replay 2\n", "run.replay:1:", "version 2"},
      {"nightfall-replay one\n", "run.replay:1:", "the version"},
      {head + "speed 3\n" + end, "run.replay:4:", "unknown line \"speed\""},
      {head + "seed 6\n" + end, "run.replay:4:", "a second seed"},
      {head + "frame-time 0\n" + end, "run.replay:4:", "a second frame-time"},
      {"nightfall-replay 1\nseed 5\nframe-time 0\n" + end, "run.replay:3:", "the frame time"},
      {"nightfall-replay 1\nseed 5\nframe-time nan\n" + end, "run.replay:3:", "must be a number"},
      {head + "screen 10 10\n" + end, "run.replay:4:", "the screen width"},
      {head + "platform phone\n" + end, "run.replay:4:", "desktop or touch"},
      {head + "setting 12\n" + end, "run.replay:4:", "the setting's key"},
      {head + "setting 99999999999 Money\n" + end, "run.replay:4:", "the setting's value"},
      {head + "input 0 pointer-down 0 1 2\n" + end, "run.replay:4:", "a frame number"},
      {head + "input 2 poke 0 1 2\n" + end, "run.replay:4:", "unknown input kind \"poke\""},
      {head + "input 2 pointer-down 0 1\n" + end, "run.replay:4:", "expected y"},
      {head + "input 2 pointer-down 0 1 inf\n" + end, "run.replay:4:", "must be a number"},
      {head + "input 2 pointer-up 0 1 2 3\n" + end, "run.replay:4:", "unexpected \"3\""},
      {head + "input 2 key-down hyper\n" + end, "run.replay:4:", "unknown key \"hyper\""},
      {head + "input 5 key-down a\ninput 4 key-up a\n" + end,
       "run.replay:5:", "frame 4 comes after frame 5"},
      {head + "command 3\n" + end, "run.replay:4:", "expected a console command"},
      {head + "command 3 wait 1000\n" + end, "run.replay:4:", "\"wait\" is no command"},
      {head + "command 3 touch 1 2\n" + end, "run.replay:4:", "\"touch\" is no command"},
      {head + "resize 3 0 10\n" + end, "run.replay:4:", "the screen width"},
      {head + "resize 3 10\n" + end, "run.replay:4:", "the screen height"},
      {head + "input 2 background\nseed 7\n" + end, "run.replay:5:", "belongs before"},
      {head + "mark 3 12ab dawn\n" + end, "run.replay:4:", "16 hexadecimal digits"},
      {head + "mark 3 000000000000000g dawn\n" + end, "run.replay:4:", "16 hexadecimal"},
      {head + "mark 3 0000000000000001\n" + end, "run.replay:4:", "needs a label"},
      {head + "mark 12 0000000000000001 dawn\n" + end, "run.replay:5:", "comes after frame 12"},
      {head + end + "input 3 background\n", "run.replay:5:", "nothing may follow"},
      {head + "input 3 background\n", "run.replay:4:", "without its end line"},
      {"nightfall-replay 1\nframe-time 0.05\n" + end, "run.replay:3:", "no seed"},
      {head + "input 12 background\n" + end, "run.replay:4:", "after the end at frame 10"},
      {head + "end 10 0000000000000000 extra\n", "run.replay:4:", "unexpected \"extra\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text);
      // Reached only when Parse returned. It records a failure without leaving the loop, so the
      // remaining rows still run.
      ADD_FAILURE() << "read without a complaint";
    } catch (const DataError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this is a
      // starts-with test.
      EXPECT_EQ(what.rfind(c.where, 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(ReplayFile, AMissingFileIsNamed) {
  // The file is never created, so Load has to fail, and the message must hold the full path.
  const auto file = FreshDir("ReplayFileMissing") / "none.replay";
  try {
    ReplayFile::Load(file);
    ADD_FAILURE() << "read a file that is not there";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

// Gives NUL bytes without end, as /dev/zero does, counting them.
class EndlessZeros final : public std::streambuf {
 public:
  // Counts whole buffers as they are offered, which can be more than the reader has consumed.
  size_t given = 0;

 protected:
  // Offers the same 4096 zeros again whenever the buffer runs out. The returned 0 is the first of
  // those characters, not the end-of-file value, so a reader has to stop by its own limit.
  int_type underflow() override {
    setg(zeros_, zeros_, zeros_ + sizeof zeros_);
    given += sizeof zeros_;
    return 0;
  }

 private:
  char zeros_[4096] = {};
};

// Each refusal names the file (and the line) and quotes at most a short excerpt of what it
// found, and nothing is read whole that the recording could not hold.
TEST(ReplayFile, WhatNoRecordingCanBeIsRefusedShortlyNamingTheFile) {
  const auto dir = FreshDir("ReplayFileHostile");
  const std::string head = "nightfall-replay 1\nseed 5\nframe-time 0.05\n";
  const fs::path folder = dir / "folder.replay";
  fs::create_directories(folder);
  // A plain open of a pipe for reading waits for a writer, and none comes here, so Load has to
  // look at the file type before opening or the test would hang.
  const fs::path pipe = dir / "pipe.replay";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Sparse: it takes no room on the disk.
  const fs::path huge = dir / "huge.replay";
  WriteFile(huge, head);
  // One byte over the limit behind a valid head, so the size is the expected reason, not the
  // content.
  fs::resize_file(huge, ReplayFile::kMaxBytes + 1);
  const fs::path longLine = dir / "long.replay";
  WriteFile(longLine,
            head + "command 1 set A:B.c \"" + std::string(3 * ReplayFile::kMaxLineBytes, 'x'));
  const fs::path zeros = dir / "zeros.replay";
  // There is no newline at all, so the limit has to act while the first line is still being read.
  WriteFile(zeros, std::string(ReplayFile::kMaxLineBytes + 10, '\0'));
  const fs::path longWord = dir / "word.replay";
  // Half the line limit lets the line pass the length check, so the long word reaches the check of
  // input kinds, whose message must cut it short.
  WriteFile(longWord, head + "input 1 " + std::string(ReplayFile::kMaxLineBytes / 2, 'k') +
                          " 0 1 2\nend 1 0000000000000000\n");
  const fs::path farEnd = dir / "far.replay";
  // 1099511627776 is 2 to the 40th; squeezed into 32 bits it would become 0 and slip under the
  // frame limit.
  WriteFile(farEnd, head + "input 3 background\nend 1099511627776 0000000000000000\n");
  const fs::path endPastADay = dir / "day.replay";
  // The smallest end frame that is refused; the check after the loop reads kMaxFrames itself.
  WriteFile(endPastADay,
            head + "end " + std::to_string(ReplayFile::kMaxFrames + 1) + " 0000000000000000\n");
  struct Case {
    fs::path file;
    std::string where;  // "file:" or "file:line:"
    std::string says;
  };
  const Case cases[] = {
      {folder, folder.string() + ":", "is a folder"},
      {"/dev/zero", "/dev/zero:", "not a regular file"},
      {pipe, pipe.string() + ":", "is a pipe"},
      {huge, huge.string() + ":", "more than the " + std::to_string(ReplayFile::kMaxBytes)},
      {longLine, longLine.string() + ":4:", "the line is longer than"},
      {zeros, zeros.string() + ":1:", "the line is longer than"},
      {longWord, longWord.string() + ":4:", "unknown input kind \"kkkk"},
      {farEnd, farEnd.string() + ":5:", "frame 1099511627776 is past"},
      {endPastADay,
       endPastADay.string() + ":4:", "is past the " + std::to_string(ReplayFile::kMaxFrames)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      ReplayFile::Load(c.file);
      ADD_FAILURE() << "read without a complaint";
    } catch (const DataError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(c.where, 0), 0u) << what.substr(0, 300);
      EXPECT_NE(what.find(c.says), std::string::npos) << what.substr(0, 300);
      // The path's length depends on where the test folder lies, so the prefix is not counted
      // against the 250 characters left for the reason and the excerpt. The printed text is cut to
      // 300 so that a failing row does not flood the log.
      EXPECT_LT(what.size(), c.where.size() + 250) << what.substr(0, 300);
    }
  }
  // The last frame a recording holds is read.
  EXPECT_EQ(
      Parse(head + "end " + std::to_string(ReplayFile::kMaxFrames) + " 0000000000000000\n").frames,
      ReplayFile::kMaxFrames);
}

TEST(ReplayFile, AnEndlessStreamIsRefusedAfterReadingNoMoreThanALine) {
  EndlessZeros zeros;
  std::istream in(&zeros);
  try {
    ReplayFile::Parse(in, "zero.replay");
    ADD_FAILURE() << "read an endless stream";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("zero.replay:1: the line is longer than", 0), 0u)
        << std::string(e.what()).substr(0, 300);
  }
  // Bytes are counted in refills of 4096, so the slack of two buffers covers the rounding up and
  // one refill of reading ahead.
  EXPECT_LE(zeros.given, ReplayFile::kMaxLineBytes + 8192);
}

TEST(StateHasher, RoundsFloatsToAThousandthAndTellsTheRestApart) {
  // Takes a fresh hasher for each value, because Add builds on what was fed before.
  auto hash = [](double v) {
    StateHasher h;
    h.Add(v);
    return h.value();
  };
  // In thousandths, 1.0 and 1.0000001 are both 1000, while 1.002 is 1002. -0.0002 rounds to a zero
  // that can carry a minus sign, and that sign must not reach the hash.
  EXPECT_EQ(hash(1.0), hash(1.0000001));
  EXPECT_EQ(hash(0.0), hash(-0.0));
  EXPECT_EQ(hash(-0.0002), hash(0.0));
  EXPECT_NE(hash(1.0), hash(1.002));
  EXPECT_NE(hash(1.0), hash(-1.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal even to itself and has no rounded value, so it needs one fixed representation
  // for two runs to agree.
  EXPECT_EQ(hash(nan), hash(nan));
  EXPECT_NE(hash(nan), hash(0.0));
  EXPECT_NE(hash(std::numeric_limits<double>::infinity()), hash(1e300));
  EXPECT_NE(hash(std::numeric_limits<double>::infinity()),
            hash(-std::numeric_limits<double>::infinity()));
  // The order of what is fed counts, and text is told apart from where it was cut.
  StateHasher ab, ba, a_b, abJoined;
  ab.Add(int32_t{1});
  ab.Add(int32_t{2});
  ba.Add(int32_t{2});
  ba.Add(int32_t{1});
  EXPECT_NE(ab.value(), ba.value());
  // Both hashers get the letters a and b in the same order, so the results can differ only if the
  // end of each string is hashed too.
  a_b.Add(std::string_view("a"));
  a_b.Add(std::string_view("b"));
  abJoined.Add(std::string_view("ab"));
  EXPECT_NE(a_b.value(), abJoined.value());
}

}  // namespace
}  // namespace nf::test
