/*
 * Turns a recording into lines of text and reads such text back, checking it as it goes. Write
 * puts the header lines first, then steps and marks interleaved by frame, then the end line. Parse
 * takes size-limited lines from ReadLineWithin, wraps each in a LineReader and lets ReadLine pass
 * it to the header or the timed branch, which fill a shared ParseState; what no single line can
 * show is checked after the last one. Reading fails with DataError, while Save answers false with
 * a message. Writer and reader share the kind names and must change together.
 */
#include "platform/replay/ReplayFile.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <limits>
#include <sstream>

namespace nf {

namespace {

struct KindName {
  Input::Kind kind;
  const char* name;
};
// Used in both directions, by InputKindName to write and by ReadInput to read. The names are part
// of the file format: renaming one makes existing recordings unreadable. A kind without a row is
// written as "?", which ReadInput refuses.
const KindName kKindNames[] = {
    {Input::Kind::PointerDown, "pointer-down"},
    {Input::Kind::PointerMove, "pointer-move"},
    {Input::Kind::PointerUp, "pointer-up"},
    {Input::Kind::PointerCancel, "pointer-cancel"},
    {Input::Kind::MouseDown, "mouse-down"},
    {Input::Kind::MouseMove, "mouse-move"},
    {Input::Kind::MouseUp, "mouse-up"},
    {Input::Kind::KeyDown, "key-down"},
    {Input::Kind::KeyUp, "key-up"},
    {Input::Kind::Background, "background"},
};

// Decides the layout of an input line for writer and reader alike: key kinds carry a key name, the
// others an id and a position, except Background, which carries nothing.
bool IsKeyKind(Input::Kind k) {
  return k == Input::Kind::KeyDown || k == Input::Kind::KeyUp;
}

// A number as short as it can be written and still read back as the same value (`digits` is
// enough for any: 9 for a float, 17 for a double).
std::string FloatText(double v, int digits) {
  char text[40];
  // Tries 6 to 9 digits for a float and 14 to 17 for a double. The float 0.1f is written "0.1" at
  // the first try, because the text is read back as a float; read as a double it would not equal
  // the widened value.
  for (int d = digits - 3; d <= digits; ++d) {
    std::snprintf(text, sizeof text, "%.*g", d, v);
    if (digits > 9 ? std::strtod(text, nullptr) == v
                   : std::strtof(text, nullptr) == static_cast<float>(v))
      break;
  }
  return text;
}

std::string HashText(uint64_t hash) {
  char text[20];
  // Leading zeros are kept because the reader insists on exactly 16 digits.
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

// One line of the file being read: its words one at a time, each checked, and the rest of the
// line as text. Every complaint names the file and the line.
class LineReader {
 public:
  // The file name is held by reference, so it must outlive the reader; the line is the reader's
  // own.
  LineReader(const std::string& file, int number, std::string line)
      : file_(file), number_(number), line_(std::move(line)) {}

  [[noreturn]] void Fail(const std::string& message) const {
    throw DataError(file_ + ":" + std::to_string(number_) + ": " + message);
  }
  int number() const { return number_; }
  bool AtEnd() {
    SkipSpaces();
    return at_ >= line_.size();
  }
  std::string Word(const char* what) {
    SkipSpaces();
    const size_t start = at_;
    while (at_ < line_.size() && line_[at_] != ' ' && line_[at_] != '\t')
      ++at_;
    // An empty word never reaches a caller, so the number readers below need no check for one.
    if (start == at_) Fail(std::string("expected ") + what);
    return line_.substr(start, at_ - start);
  }
  /// Everything left on the line, spaces inside kept; may be empty.
  std::string Rest() {
    SkipSpaces();
    // at_ may equal the size here, for which substr gives an empty string and does not throw.
    std::string rest = line_.substr(at_);
    // Taking the whole rest lets a following End pass.
    at_ = line_.size();
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
      rest.pop_back();
    return rest;
  }
  int64_t Integer(const char* what, int64_t min, int64_t max) {
    const std::string word = Word(what);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // *end catches "12x" as well as "abc", where nothing was converted. The errno test is needed
    // too: a number too big for 64 bits comes back as the largest int64_t, which is within the
    // range ReadTimedLine asks for. errno is cleared first because strtoll does not reset it.
    if (*end || errno == ERANGE || v < min || v > max)
      Fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
           std::to_string(max) + ", not \"" + ShortText(word) + "\"");
    return v;
  }
  uint64_t Unsigned(const char* what) {
    const std::string word = Word(what);
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    // strtoull takes "-1" and wraps it to the largest value without an error, so a minus sign is
    // refused here.
    if (*end || errno == ERANGE || word[0] == '-')
      Fail(std::string(what) + " must be a whole number, not \"" + ShortText(word) + "\"");
    return v;
  }
  double Real(const char* what) {
    const std::string word = Word(what);
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // strtod also accepts "nan" and "inf", and turns 1e400 into infinity; isfinite refuses them
    // all. The bound of 1e9 keeps the later casts to float in range.
    if (*end || !std::isfinite(v) || std::fabs(v) > 1e9)
      Fail(std::string(what) + " must be a number, not \"" + ShortText(word) + "\"");
    return v;
  }
  uint64_t Hash() {
    const std::string word = Word("a hash");
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 16);
    // 16 hexadecimal digits are exactly 64 bits, so the value cannot overflow. A hash cut to 15
    // digits would still convert, to a wrong value, hence the test of the length.
    if (*end || word.size() != 16)
      Fail("a hash is 16 hexadecimal digits, not \"" + ShortText(word) + "\"");
    return v;
  }
  void End() {
    if (!AtEnd()) Fail("unexpected \"" + ShortText(Rest()) + "\" at the end of the line");
  }

 private:
  void SkipSpaces() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t'))
      ++at_;
  }
  const std::string& file_;
  int number_;
  std::string line_;
  size_t at_ = 0;
};

Input::Event ReadInput(LineReader& r) {
  const std::string kind = r.Word("an input kind");
  // The kind here is only a placeholder: the table replaces it, or the line fails.
  Input::Event e{Input::Kind::PointerDown, 0, {0, 0}, {}};
  bool known = false;
  for (const KindName& k : kKindNames)
    if (kind == k.name) {
      e.kind = k.kind;
      known = true;
    }
  if (!known) r.Fail("unknown input kind \"" + ShortText(kind) + "\"");
  if (IsKeyKind(e.kind)) {
    e.key = r.Rest();
    if (!Input::IsKeyName(e.key)) r.Fail("unknown key \"" + ShortText(e.key) + "\"");
  } else if (e.kind != Input::Kind::Background) {
    e.id = static_cast<int>(r.Integer("a finger id", -1000000, 1000000));
    e.position.x = static_cast<float>(r.Real("x"));
    e.position.y = static_cast<float>(r.Real("y"));
  }
  r.End();
  return e;
}

// What has been read so far, and the checks that need more than one line.
struct ParseState {
  ReplayFile file;
  // Seed and frame time have no value that means "not given", so flags record whether their lines
  // came.
  bool seed = false, frameTime = false, ended = false;
  // Steps and marks are ordered separately, because an input at frame 101 may stand before an end
  // line at frame 100.
  int64_t lastStep = 0, lastMark = 0;
  // Kept for the check after the loop in Parse, when the step's own reader is gone.
  int lastStepLine = 0;
};

// ReadLine passes only the six header words, so the last branch can only be "setting". A second
// seed or frame-time fails, a later screen, platform or scene replaces the earlier one, and
// settings add up.
void ReadHeaderLine(const std::string& word, LineReader& r, ParseState& s) {
  ReplayFile& f = s.file;
  if (word == "seed") {
    if (s.seed) r.Fail("a second seed");
    f.seed = r.Unsigned("the seed");
    s.seed = true;
  } else if (word == "frame-time") {
    if (s.frameTime) r.Fail("a second frame-time");
    f.frameTime = r.Real("the frame time");
    if (!(f.frameTime >= 1e-4 && f.frameTime <= 1)) r.Fail("the frame time must be 0.0001 to 1 s");
    s.frameTime = true;
  } else if (word == "screen") {
    f.screenWidth = static_cast<int>(r.Integer("the screen width", 64, 16384));
    f.screenHeight = static_cast<int>(r.Integer("the screen height", 64, 16384));
  } else if (word == "platform") {
    const std::string p = r.Word("a platform");
    if (p != "desktop" && p != "touch")
      r.Fail("the platform is desktop or touch, not \"" + ShortText(p) + "\"");
    f.platform = p == "touch" ? Platform::Touch : Platform::Desktop;
  } else if (word == "scene") {
    f.scene = r.Rest();
  } else {  // setting
    // The value stands before the key so that a key may contain spaces: "setting 3 music volume"
    // gives 3 and "music volume".
    const int64_t value = r.Integer("the setting's value", INT32_MIN, INT32_MAX);
    const std::string key = r.Rest();
    if (key.empty()) r.Fail("expected the setting's key after its value");
    f.settings.emplace_back(key, static_cast<int32_t>(value));
  }
  r.End();
}

void ReadTimedLine(const std::string& word, LineReader& r, ParseState& s) {
  ReplayFile& f = s.file;
  const bool isMark = word == "mark" || word == "end";
  // Steps heard after the last frame meet the one after it.
  const int64_t frame =
      r.Integer("a frame number", isMark ? 0 : 1, std::numeric_limits<int64_t>::max());
  // Steps may go one frame further than marks, since Finish stamps late steps with the last frame
  // plus one.
  if (frame > ReplayFile::kMaxFrames + (isMark ? 0 : 1))
    r.Fail("frame " + std::to_string(frame) + " is past the " +
           std::to_string(ReplayFile::kMaxFrames) +
           " frames a recording holds (a day of play at 60 frames a second)");
  int64_t& last = isMark ? s.lastMark : s.lastStep;
  // Equal frames are fine, as one frame can meet several steps. Going back is not: FeedBefore and
  // Mark walk the lists once, in order.
  if (frame < last)
    r.Fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(last));
  last = frame;
  if (word == "input" || word == "command" || word == "resize") {
    ReplayStep step;
    step.frame = frame;
    if (word == "command") {
      step.what = ReplayStep::What::Command;
      step.command = r.Rest();
      if (step.command.empty()) r.Fail("expected a console command");
      // Without a blank, find_first_of gives npos and the whole command is the name.
      const std::string name = step.command.substr(0, step.command.find_first_of(" \t"));
      if (!IsRecordedCommand(name))
        r.Fail("\"" + ShortText(name) +
               "\" is no command a recording keeps (a replay runs the frames and "
               "feeds the input itself)");
    } else if (word == "resize") {
      step.what = ReplayStep::What::Resize;
      step.width = static_cast<int>(r.Integer("the screen width", 1, 16384));
      step.height = static_cast<int>(r.Integer("the screen height", 1, 16384));
      r.End();
    } else {
      step.input = ReadInput(r);
    }
    f.steps.push_back(std::move(step));
    s.lastStepLine = r.number();
    return;
  }
  // Braced initialisers are evaluated from left to right, so the hash is read before the label.
  ReplayMark mark{frame, r.Hash(), word == "end" ? ReplayFile::kEndLabel : r.Rest()};
  if (word == "mark" && (mark.label.empty() || mark.label == ReplayFile::kEndLabel))
    r.Fail("a mark needs a label other than \"end\"");
  r.End();
  // The end line becomes a mark too, so PlayBack compares the final state like any other.
  f.marks.push_back(std::move(mark));
  if (word == "end") {
    f.frames = frame;
    s.ended = true;
  }
}

void ReadLine(LineReader& r, ParseState& s) {
  const std::string word = r.Word("a line");
  // Parse skips blank lines and comments before this call, so those may still follow the end line.
  if (s.ended) r.Fail("nothing may follow the end line");
  if (word == "seed" || word == "frame-time" || word == "screen" || word == "platform" ||
      word == "scene" || word == "setting") {
    if (!s.file.steps.empty() || !s.file.marks.empty())
      r.Fail("\"" + word + "\" belongs before the first input, command, resize or mark");
    ReadHeaderLine(word, r, s);
  } else if (word == "input" || word == "command" || word == "resize" || word == "mark" ||
             word == "end") {
    ReadTimedLine(word, r, s);
  } else {
    r.Fail("unknown line \"" + ShortText(word) + "\"");
  }
}

// Reads the next line into `line`, without its '\n'; false at the end of the input. A line
// longer than kMaxLineBytes, or more than kMaxBytes in all, is refused before it is held whole:
// a file of NUL bytes, or an endless device, must not take the memory it would.
bool ReadLineWithin(std::istream& in, std::string& line, const std::string& name, int number,
                    uintmax_t& bytes) {
  line.clear();
  // Reads from the buffer byte by byte because getline would gather a line of any length before
  // its size could be checked.
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return false;
  bool any = false;
  // c stays an int so that a byte 0xFF is not taken for the end of the input.
  for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
    any = true;
    if (++bytes > ReplayFile::kMaxBytes)
      throw DataError(name + ":" + std::to_string(number) + ": the recording goes on past " +
                      std::to_string(ReplayFile::kMaxBytes) + " bytes, more than one may hold");
    if (c == '\n') return true;
    // Tested before the byte is added: a line of exactly kMaxLineBytes passes when its '\n' comes
    // next.
    if (line.size() == ReplayFile::kMaxLineBytes)
      throw DataError(name + ":" + std::to_string(number) + ": the line is longer than " +
                      std::to_string(ReplayFile::kMaxLineBytes) +
                      " bytes, more than a recording's line holds; it starts \"" +
                      ShortText(std::string_view(line).substr(0, kShortTextLength)) + "\"");
    line += static_cast<char>(c);
  }
  // A last line without '\n' is still delivered, and the next call returns false. A final '\n'
  // yields no extra empty line.
  return any;
}

}  // namespace

// Recorder and reader both ask this, so a command that was kept is also accepted on reading. Names
// not in the list count as changing the game, so a new command that only looks has to be added
// here.
bool IsRecordedCommand(std::string_view name) {
  static const std::string_view kLeftOut[] = {
      "step", "wait",  "get",   "count", "exists",     "time", "log",        "quit",
      "help", "touch", "click", "back",  "background", "key",  "screenshot", "overlap"};
  return !name.empty() &&
         std::find(std::begin(kLeftOut), std::end(kLeftOut), name) == std::end(kLeftOut);
}

const char* InputKindName(Input::Kind kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "?";
}

// The word order is what ReadTimedLine and ReadInput expect. Replay also calls this to measure a
// step before it is kept, so a change of format changes the count with it.
void ReplayFile::AppendLine(std::string& out, const ReplayStep& s) {
  const std::string frame = std::to_string(s.frame);
  if (s.what == ReplayStep::What::Command) {
    out.append("command ").append(frame).append(" ").append(s.command);
  } else if (s.what == ReplayStep::What::Resize) {
    out.append("resize ").append(frame).append(" ").append(std::to_string(s.width));
    out.append(" ").append(std::to_string(s.height));
  } else {
    out.append("input ").append(frame).append(" ").append(InputKindName(s.input.kind));
    if (IsKeyKind(s.input.kind)) {
      out.append(" ").append(s.input.key);
    } else if (s.input.kind != Input::Kind::Background) {
      out.append(" ").append(std::to_string(s.input.id));
      out.append(" ").append(FloatText(s.input.position.x, 9));
      out.append(" ").append(FloatText(s.input.position.y, 9));
    }
  }
  out += '\n';
}

// Frame 120 with the label "dawn" gives 5 + 3 + 1 + 16 + 1 + 4 + 1 = 31 bytes.
size_t ReplayFile::MarkBytes(const ReplayMark& mark) {
  // "mark FRAME HASH LABEL\n"
  return 5 + std::to_string(mark.frame).size() + 1 + 16 + 1 + mark.label.size() + 1;
}

std::string ReplayFile::Write() const {
  std::ostringstream out;
  out << kMagic << ' ' << kVersion << '\n'
      << "seed " << seed << '\n'
      << "frame-time " << FloatText(frameTime, 17) << '\n'
      << "screen " << screenWidth << ' ' << screenHeight << '\n'
      << "platform " << (platform == Platform::Touch ? "touch" : "desktop") << '\n'
      << "scene " << scene << '\n';
  for (const auto& [key, value] : settings)
    out << "setting " << value << ' ' << key << '\n';
  // Steps and marks interleave by frame, so the file reads as the run went.
  size_t m = 0;
  // Strictly below `frame`, because a frame's steps are fed before it runs and its marks come
  // after them: step 10, mark 10, step 11. m is shared between calls, so a mark is written once;
  // the end mark stops the loop and gets its own line.
  auto marksUpTo = [&](int64_t frame) {
    for (; m < marks.size() && marks[m].frame < frame && marks[m].label != kEndLabel; ++m)
      out << "mark " << marks[m].frame << ' ' << HashText(marks[m].hash) << ' ' << marks[m].label
          << '\n';
  };
  std::string line;
  for (const ReplayStep& s : steps) {
    marksUpTo(s.frame);
    line.clear();
    AppendLine(line, s);
    out << line;
  }
  marksUpTo(std::numeric_limits<int64_t>::max());
  // A recording not yet finished has no end mark and is written with hash 0, as when
  // Replay::Recording measures the header.
  const uint64_t endHash =
      !marks.empty() && marks.back().label == kEndLabel ? marks.back().hash : 0;
  out << "end " << frames << ' ' << HashText(endHash) << '\n';
  return out.str();
}

bool ReplayFile::Save(const std::filesystem::path& file, std::string* error) const {
  // Binary mode keeps '\n' as one byte on every platform, in step with the bytes counted while
  // recording.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << Write();
  // Closing flushes what is still buffered, so a full disk may show only now; the stream is tested
  // after it. A failed open ends in the same test.
  out.close();
  if (out) return true;
  if (error) *error = "cannot write the recording " + file.string();
  return false;
}

ReplayFile ReplayFile::Parse(std::istream& in, const std::string& name) {
  ParseState s;
  std::string line;
  int number = 0;
  bool header = false;
  uintmax_t bytes = 0;
  // number is raised only after a line has been read, so errors from the reading itself name the
  // line in progress.
  while (ReadLineWithin(in, line, name, number + 1, bytes)) {
    ++number;
    while (!line.empty() && line.back() == '\r')
      line.pop_back();
    LineReader r(name, number, line);
    // The second test holds when the first character that is not blank is '#'. In "command 5 say
    // #1" they are at 0 and 14, so the '#' stays part of the command.
    if (r.AtEnd() || line.find_first_not_of(" \t") == line.find('#')) continue;
    if (!header) {
      if (r.Word("the file's first line") != kMagic)
        r.Fail(std::string("not a recording: the first line must be \"") + kMagic + " " +
               std::to_string(kVersion) + "\"");
      const int64_t version = r.Integer("the version", 0, 1000000);
      if (version != kVersion)
        r.Fail("version " + std::to_string(version) + " is not known (this program reads " +
               std::to_string(kVersion) + ")");
      r.End();
      header = true;
      continue;
    }
    ReadLine(r, s);
  }
  // Also reached by a file that holds nothing but blank lines and comments.
  if (!header) throw DataError(name + ": empty: not a recording");
  if (!s.seed) throw DataError(name + ":" + std::to_string(number) + ": no seed line");
  if (!s.frameTime) throw DataError(name + ":" + std::to_string(number) + ": no frame-time line");
  if (!s.ended)
    throw DataError(name + ":" + std::to_string(number) +
                    ": the recording stops without its end line (cut short?)");
  // Steps after the last frame reached the game before the end was hashed.
  if (!s.file.steps.empty() && s.file.steps.back().frame > s.file.frames + 1)
    throw DataError(name + ":" + std::to_string(s.lastStepLine) +
                    ": an input or command at frame " + std::to_string(s.file.steps.back().frame) +
                    ", after the end at frame " + std::to_string(s.file.frames));
  // A member of a local is not moved on return by itself; without std::move all steps and marks
  // would be copied.
  return std::move(s.file);
}

ReplayFile ReplayFile::Load(const std::filesystem::path& file) {
  // The size is checked before the file is opened; Parse still counts the bytes it actually
  // receives.
  if (std::string problem = DataFileProblem(file, kMaxBytes); !problem.empty())
    throw DataError(problem);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file.string() + ": cannot read the recording");
  return Parse(in, file.string());
}

}  // namespace nf
