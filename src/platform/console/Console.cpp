/*
 * Turns lines of text into commands against a running application and answers each with one JSON
 * object. Run reads a line, Execute trims it, checks that it is text, splits it into words and
 * hands them to the handler of that name, and FormatAnswer writes the result out. The handlers
 * that read, write or call components share one route: Resolve finds the object, component and
 * member, then Follow walks the remaining steps into a JSON value. Helpers and handlers report
 * failure by throwing through Fail, and Execute turns the exception into an error answer, so a
 * failed command does not end the script by itself.
 */
#include "platform/console/Console.h"

#include "platform/app/Application.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <limits>
#include <ostream>

namespace nf {

namespace {

// Being noreturn, this can close a branch or a whole function that must otherwise return a value,
// as at the end of the try block in Execute.
[[noreturn]] void Fail(const std::string& message) {
  throw DataError(message);
}

void NeedArgs(const std::vector<std::string>& args, size_t count, const char* syntax) {
  if (args.size() != count) Fail(std::string("usage: ") + syntax);
}

// Reads a whole decimal number from 0 to kMaxFrames. Trailing characters or a minus sign answer
// the usage text, while a number that is merely too large gets its own message.
int64_t ParseCount(const std::string& text, const char* syntax) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise make a good number look too large.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0) Fail(std::string("usage: ") + syntax);
  if (errno == ERANGE || v > Console::kMaxFrames)
    Fail("at most " + std::to_string(Console::kMaxFrames) + " frames a command, not " +
         ShortText(text) + " (split a longer run into several)");
  return v;
}

// A number for a message: "2.5", not "2.500000".
std::string Brief(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The same four characters as in Trim. Execute counts on this: a trimmed line that is not empty
// holds a non-space character, so Split yields at least one word and words[0] exists.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the word at or after `at` into `word` and moves `at` past it; false when only spaces
// are left. Double quotes group words and \" escapes a quote.
bool NextWord(const std::string& line, size_t& at, std::string& word) {
  while (at < line.size() && IsSpace(line[at]))
    ++at;
  if (at == line.size()) return false;
  word.clear();
  // Quotes may open and close inside a word, so a"b c"d reads as the one word ab cd. A bare pair
  // of quotes gives an empty word and still returns true, which is how an empty argument is
  // passed.
  bool quoted = false;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (quoted) {
      if (c == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\'))
        word += line[++at];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      quoted = true;
    } else if (IsSpace(c)) {
      // `at` stays on the space. The next call skips it, and SetCommand takes the raw text from
      // here on.
      break;
    } else {
      word += c;
    }
  }
  if (quoted) Fail("unclosed double quote");
  return true;
}

// Where the first byte that is not text lies (a NUL, or a sequence that is not UTF-8: a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a code beyond U+10FFFF);
// npos when every byte is text.
size_t FirstNonText(const std::string& s) {
  // Decodes one character per round. For the bytes C3 A9 the lead gives 3 and the second byte
  // 0x29, so code becomes 3 * 64 + 41 = 233, and `i` moves on by 2.
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead != 0 && lead < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    // C0 and C1 are left out because they could only start overlong two-byte forms. That is why
    // the overlong test below looks at lengths 3 and 4 alone.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else {
      return i;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // is reported at its lead byte and nothing past the end is touched.
    if (s.size() - i < length) return i;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0u) != 0x80u) return i;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Lead and continuation bytes can look right and still spell a forbidden code: E0 80 AF
    // decodes to 0x2F, which needs one byte; ED A0 80 to the surrogate 0xD800; F4 90 80 80 to
    // 0x110000, past the last code.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return i;
    i += length;
  }
  return std::string::npos;
}

// Steps into a JSON value: object keys, [index], and x/y/z/w or r/g/b/a on short arrays.
Json* StepInto(Json& value, const std::string& step) {
  // A step must not be empty, since its first character is read here; SplitMemberPath pushes none
  // that is. The result points into `value` and lives only as long as it does.
  if (step.front() == '[') {
    const size_t i = std::strtoul(step.c_str() + 1, nullptr, 10);
    return value.is_array() && i < value.size() ? &value[i] : nullptr;
  }
  if (value.is_object()) return value.contains(step) ? &value[step] : nullptr;
  // Letters stand for positions: y and g both mean index 1, w and a index 3. The size check makes
  // z on a two-element array absent instead of reading past it.
  if (value.is_array() && step.size() == 1) {
    static const std::string xyzw = "xyzw", rgba = "rgba";
    size_t i = xyzw.find(step[0]);
    if (i == std::string::npos) i = rgba.find(step[0]);
    if (i != std::string::npos && i < value.size()) return &value[i];
  }
  return nullptr;
}

// Follows a sub-path to the part it names; null (with the step that found nothing) when absent.
Json* Follow(Json& value, const std::vector<std::string>& path, std::string& missing) {
  // An empty path returns the value itself, so callers need no separate case for a member named
  // without further steps. `missing` is written only on failure.
  Json* at = &value;
  for (const std::string& step : path) {
    at = StepInto(*at, step);
    if (!at) {
      missing = step;
      return nullptr;
    }
  }
  return at;
}

// "a.b[2].c" -> {"a", "b", "[2]", "c"}
std::vector<std::string> SplitMemberPath(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      // After a closing bracket `cur` is empty, so the dot in "[2].c" adds no empty step. Repeated
      // dots are passed over the same way.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else if (c == '[') {
      if (!cur.empty()) out.push_back(cur);
      const size_t close = text.find(']', i);
      if (close == std::string::npos) Fail("unclosed '[' in \"" + ShortText(text) + "\"");
      // The brackets stay in the step; the leading one is how StepInto tells an index from an
      // object key.
      out.push_back(text.substr(i, close - i + 1));
      cur.clear();
      i = close;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// What the console reads of a field. A field may carry a console view (`get`) beside its data
// form, as a renderer's material does: data holds its path, the console sees its floats.
Json ReadMember(const FieldInfo& field, const Component* component) {
  return field.get ? field.get(component) : field.Read(component);
}

// A `get` alone does not count; the field needs an address too. SetCommand asks this because steps
// seen through the view need not exist in the data form that is written back.
bool HasConsoleView(const FieldInfo& field) {
  return field.address && field.get;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The longest error a command answers. Every message quotes what it was given as a short
// excerpt; this keeps an answer short even when a command's own message quotes more.
constexpr size_t kMaxErrorBytes = 400;

// Moves `at` back to the start of the character it points into.
size_t CharacterStart(const std::string& s, size_t at) {
  // UTF-8 continuation bytes have 10 as their top bits. Stepping back over them keeps ShortError
  // from cutting a character in half.
  while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
    --at;
  return at;
}

// An error message within kMaxErrorBytes: its start and its end, which says what went wrong,
// with what lies between left out.
std::string ShortError(const std::string& message) {
  // A message of 1000 bytes keeps its first 200 and last 100 and says that 700 were left out. The
  // two parts take about three quarters of the limit, which leaves room for the note between them.
  if (message.size() <= kMaxErrorBytes) return message;
  const size_t head = CharacterStart(message, kMaxErrorBytes / 2);
  const size_t tail = CharacterStart(message, message.size() - kMaxErrorBytes / 4);
  return message.substr(0, head) + " ... (" + std::to_string(tail - head) + " bytes left out) " +
         message.substr(tail);
}

// `fields` should be an object: asking an iterator for its key throws on other kinds of JSON
// value, and Execute would answer that as an error. A null value simply adds nothing.
Json Ok(Json fields = Json::object()) {
  Json out = {{"ok", true}};
  for (auto it = fields.begin(); it != fields.end(); ++it)
    out[it.key()] = it.value();
  return out;
}

}  // namespace

// The comparison is written as a negated "less than" so that NaN fails it too; infinity and
// exactly 1000000 are refused along with everything larger.
float Console::Number(const std::string& text, const char* syntax) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end || !(std::abs(v) < 1e6f)) Fail(std::string("usage: ") + syntax);
  return v;
}

std::string Console::FormatAnswer(const Json& answer) {
  // Text from the game (an object's name, a label, a log line) may hold bytes that are not
  // UTF-8; they are written as U+FFFD so that the line stays JSON.
  auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
  // "ok" first, as readers of the raw lines expect; the other fields follow in name order.
  std::string out = "{\"ok\":";
  // An answer without "ok" is written as failed.
  out += answer.contains("ok") ? dump(answer["ok"]) : "false";
  for (auto it = answer.begin(); it != answer.end(); ++it) {
    if (it.key() == "ok") continue;
    out += "," + dump(Json(it.key())) + ":" + dump(it.value());
  }
  return out + "}";
}

// Only references are kept, so the application and the clock must outlive the console. The core
// commands go in first, which lets a later Register under the same name replace one of them.
Console::Console(Application& app, Clock& clock) : app_(app), clock_(clock) {
  AddCoreCommands();
}

// A replacement takes the old command's place, so names stay unique and the order that help lists
// stays the same. Register outside a running handler, as Execute is then calling through an
// element of commands_.
void Console::Register(Command command) {
  for (Command& c : commands_) {
    if (c.name == command.name) {
      c = std::move(command);
      return;
    }
  }
  commands_.push_back(std::move(command));
}

std::vector<std::string> Console::Split(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  size_t at = 0;
  while (NextWord(line, at, word))
    words.push_back(word);
  return words;
}

// For "#Enemy/Gun" the slash is at 6, so the tag is the 5 characters "Enemy" and "Gun" is looked
// up below the object that has it. Without a slash the tagged object itself is the answer; null
// means nothing was found.
GameObject* Console::FindObject(const std::string& target) const {
  Scene& scene = app_.scene();
  if (target.empty()) return nullptr;
  if (target[0] != '#') return scene.Find(target);
  const size_t slash = target.find('/');
  GameObject* tagged = scene.FindWithTag(
      target.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
  if (!tagged || slash == std::string::npos) return tagged;
  Transform* t = tagged->transform().Find(target.substr(slash + 1));
  return t ? &t->gameObject() : nullptr;
}

// Takes apart "Door:Transform.localPosition.y" into the object path "Door", the type "Transform",
// the member "localPosition" and the remaining path {"y"}. It throws on any part that is not
// found, so a caller gets a non-null component, and a field or method whenever a member was named.
Console::Target Console::Resolve(const std::string& text, Want want) const {
  const char* shape = want == Want::Operation ? "Method" : "field";
  const size_t colon = text.find(':');
  // The dot is searched from the colon on, so an object's path may itself contain dots.
  const size_t dot = colon == std::string::npos ? std::string::npos : text.find('.', colon);
  if (colon == std::string::npos || (dot == std::string::npos && want != Want::ComponentOrField))
    Fail("expected OBJ:Component." + std::string(shape) + ", got \"" + ShortText(text) + "\"");
  Target t;
  t.text = ShortText(text);
  const std::string objectPath = text.substr(0, colon);
  t.typeName = text.substr(colon + 1, dot == std::string::npos ? dot : dot - colon - 1);
  GameObject* object = FindObject(objectPath);
  if (!object) Fail("no object \"" + ShortText(objectPath) + "\"");
  t.component = object->FindComponent(t.typeName);
  if (!t.component) Fail("\"" + ShortText(objectPath) + "\" has no " + ShortText(t.typeName));
  // Reached only for Want::ComponentOrField. The field stays null, which GetCommand takes as a
  // request for every field.
  if (dot == std::string::npos) return t;

  t.path = SplitMemberPath(text.substr(dot + 1));
  // The first step must be a name, since an index has nothing to step into before the member is
  // known. This also catches a trailing dot with nothing after it.
  if (t.path.empty() || t.path[0][0] == '[')
    Fail(std::string("expected ") + (want == Want::Operation ? "an operation" : "a field") +
         " name after \"" + ShortText(t.typeName) + ".\"");
  t.memberName = t.path[0];
  // The member's name leaves the path, so that Follow starts inside the member's value.
  t.path.erase(t.path.begin());
  const TypeInfo& type = t.component->type();
  if (want == Want::Operation) {
    t.method = type.FindMethod(t.memberName);
    if (!t.method) Fail(t.typeName + " has no operation \"" + ShortText(t.memberName) + "\"");
  } else {
    t.field = type.FindField(t.memberName);
    if (!t.field) Fail(t.typeName + " has no field \"" + ShortText(t.memberName) + "\"");
  }
  return t;
}

// A quit requested during a frame stops the loop before the next one, so fewer than `count` frames
// may run. StepCommand answers the frame actually reached.
void Console::RunFrames(int64_t count) {
  for (int64_t i = 0; i < count && !app_.quitRequested(); ++i)
    app_.RunFrame(clock_.NextFrame());
}

std::optional<Json> Console::Execute(const std::string& rawLine) {
  const std::string line = Trim(rawLine);
  if (line.empty() || line[0] == '#') return std::nullopt;
  try {
    // Comes before Split and the handlers, so a NUL cannot cut short a number that is later read
    // through c_str(). The position in the message counts from 1, within the trimmed line.
    const size_t bad = FirstNonText(line);
    if (bad != std::string::npos)
      Fail("the line is not text: byte " + std::to_string(bad + 1) +
           (line[bad] ? " is not valid UTF-8" : " is a NUL"));
    const std::vector<std::string> words = Split(line);
    const std::string& name = words[0];
    for (const Command& c : commands_) {
      if (c.name != name) continue;
      const std::vector<std::string> args(words.begin() + 1, words.end());
      const size_t space = line.find_first_of(" \t");
      const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
      // Called once the command is known but before it runs, so the listener also hears commands
      // that then fail, but not unknown names.
      if (listener_) listener_(name, line);
      return Ok(c.run(args, rest));
    }
    Fail("unknown command \"" + ShortText(name) + "\" (help lists the commands)");
  } catch (const std::exception& e) {
    // Catches every std::exception, not just DataError, so an error thrown by the JSON library or
    // a handler's own code also becomes an answer.
    return Json{{"ok", false}, {"error", ShortError(e.what())}};
  }
}

int Console::Run(std::istream& in, std::ostream& out, bool strict) {
  std::string line;
  // Both quit flags are tested before getline, so no further line is taken from the input after a
  // quit, while the answer to the quitting command has already been written.
  while (!quit_ && !app_.quitRequested() && std::getline(in, line)) {
    std::optional<Json> answer = Execute(line);
    if (!answer) continue;
    out << FormatAnswer(*answer) << '\n';
    // Lets a program at the other end of a pipe read each answer before it sends its next line.
    out.flush();
    if (strict && !(*answer)["ok"].get<bool>()) return 1;
  }
  return 0;
}

void Console::AddCoreCommands() {
  using Run = Json (Console::*)(const Args&, const std::string&);
  struct Core {
    const char* name;
    const char* syntax;
    const char* help;
    Run run;
  };
  // The frame and second limits in these help texts are plain text: they must be changed together
  // with kMaxFrames and kMaxWaitSeconds. The syntax strings are likewise repeated in the handlers'
  // usage errors.
  static const Core kCore[] = {
      {"scene", "scene NAME", "loads the scene and runs its start-up", &Console::SceneCommand},
      {"step", "step [N]",
       "advances N frames (1 when N is left out), at most 100000 frames a command",
       &Console::StepCommand},
      {"wait", "wait SECONDS",
       "advances frames until that much scaled game time has passed: at most 1000 seconds and "
       "100000 frames a command",
       &Console::WaitCommand},
      {"get", "get OBJ:Component.field",
       "answers the field (or, without .field, every field) as \"value\"; a sub-path steps "
       "into it (Transform.localPosition.y, .list[2].x); a renderer's material reads as the one "
       "it draws with: name, path, shader, color and its named floats "
       "(MeshRenderer.material._FogRadius)",
       &Console::GetCommand},
      {"set", "set OBJ:Component.field JSON",
       "writes the field, or with a sub-path one part of it (Transform.localPosition.y 2)",
       &Console::SetCommand},
      {"call", "call OBJ:Component.Method [ARG ...]",
       "calls a public operation; answers its result as \"value\" when it has one (a sub-path "
       "after the name steps into the result)",
       &Console::CallCommand},
      {"count", "count TAG",
       "answers the number of live, active objects with that tag as \"value\"",
       &Console::CountCommand},
      {"exists", "exists OBJ", "answers whether the object exists (\"value\") and \"active\"",
       &Console::ExistsCommand},
      {"pref", "pref get KEY | pref set KEY N | pref delete KEY",
       "reads and writes stored settings", &Console::PrefCommand},
      {"time", "time", "answers \"time\", \"frame\", \"timeScale\" and \"scene\"",
       &Console::TimeCommand},
      {"log", "log", "answers \"lines\": what was logged since the last log", &Console::LogCommand},
      {"quit", "quit", "ends the run", &Console::QuitCommand},
      {"help", "help [COMMAND]", "lists every command (or the one named) with its syntax and help",
       &Console::HelpCommand},
  };
  // Each handler captures `this`, so it stays bound to this instance; a copied console would still
  // run its core commands on the first one.
  for (const Core& c : kCore) {
    Register(
        {c.name, c.syntax, c.help, [this, run = c.run](const Args& args, const std::string& rest) {
           return (this->*run)(args, rest);
         }});
  }
}

Json Console::SceneCommand(const Args& args, const std::string&) {
  NeedArgs(args, 1, "scene NAME");
  std::string error;
  if (!app_.LoadSceneNow(args[0], &error)) Fail(error);
  return Json{{"scene", args[0]}};
}

Json Console::StepCommand(const Args& args, const std::string&) {
  if (args.size() > 1) Fail("usage: step [N]");
  // "step 0" is allowed: it runs nothing and answers the current frame and time.
  RunFrames(args.empty() ? 1 : ParseCount(args[0], "step [N]"));
  return Json{{"frame", app_.time().frameCount()}, {"time", FloatJson(app_.time().time())}};
}

Json Console::WaitCommand(const Args& args, const std::string&) {
  NeedArgs(args, 1, "wait SECONDS");
  char* end = nullptr;
  const double seconds = std::strtod(args[0].c_str(), &end);
  // The negated comparison refuses NaN as well as negative numbers. Infinity passes here and is
  // stopped by the limit below.
  if (args[0].empty() || *end || !(seconds >= 0)) Fail("usage: wait SECONDS");
  if (seconds > kMaxWaitSeconds)
    Fail("at most " + Brief(kMaxWaitSeconds) + " seconds a command, not " + ShortText(args[0]) +
         " (split a longer wait into several)");
  const Time& gameTime = app_.time();
  const double start = gameTime.timeExact(), until = start + seconds;
  int64_t frames = 0;
  // The tolerance spares an extra frame when the summed frame times land a rounding error short of
  // the goal. "wait 0" runs no frame at all.
  while (gameTime.timeExact() + kTimeEpsilon < until && !app_.quitRequested()) {
    // Tested before each frame, because a frame of the game may itself set the scale to 0, for
    // instance by pausing, and the loop would then gain no time.
    if (gameTime.timeScale() == 0)
      Fail("the time scale is 0, so game time does not pass (after " + std::to_string(frames) +
           " frames)");
    // With frames of 1/60 second at a time scale of 0.5, 100000 frames pass about 833 seconds, so
    // "wait 1000" would end here although it is within the seconds limit.
    if (frames == kMaxFrames)
      Fail("game time passes too slowly: " + Brief(gameTime.timeExact() - start) + " of " +
           ShortText(args[0]) + " seconds passed in " + std::to_string(kMaxFrames) +
           " frames, the most a command may run (time scale " + Brief(gameTime.timeScale()) + ")");
    const double before = gameTime.timeExact();
    app_.RunFrame(clock_.NextFrame());
    ++frames;
    // Time that stood still although the scale is not 0 means that more frames would not help. A
    // scale that became 0 during the frame is left to the check at the top of the loop, which
    // names that cause.
    if (gameTime.timeExact() == before && gameTime.timeScale() != 0)
      Fail("game time does not pass: the frame time is 0");
  }
  return Json{
      {"frames", frames}, {"time", FloatJson(gameTime.time())}, {"frame", gameTime.frameCount()}};
}

Json Console::GetCommand(const Args& args, const std::string&) {
  NeedArgs(args, 1, "get OBJ:Component.field");
  const Target t = Resolve(args[0], Want::ComponentOrField);
  if (!t.field) {
    Json all = Json::object();
    t.component->type().ForEachField(
        [&](const FieldInfo& f) { all[f.name] = ReadMember(f, t.component); });
    return Json{{"value", all}};
  }
  Json value = ReadMember(*t.field, t.component);
  std::string missing;
  // `at` points into the local `value`, so the part is copied into the answer before the function
  // returns.
  const Json* at = Follow(value, t.path, missing);
  if (!at) Fail("\"" + t.text + "\": no \"" + ShortText(missing) + "\" in " + ShortJson(value));
  return Json{{"value", *at}};
}

Json Console::SetCommand(const Args& args, const std::string& rest) {
  if (args.size() < 2) Fail("usage: set OBJ:Component.field JSON");
  const Target t = Resolve(args[0], Want::Field);
  if (!t.path.empty() && HasConsoleView(*t.field))
    Fail("\"" + t.text + "\": only the whole \"" + ShortText(t.memberName) + "\" can be set");
  // The value is the raw text after the field (whose object path may be quoted), so JSON keeps
  // its spaces and quotes.
  size_t end = 0;
  // The field word is read again from the raw text only to learn where it ends. For [1, 2, 3] the
  // split words would be "[1,", "2," and "3]", while the raw text keeps the value whole.
  std::string field;
  NextWord(rest, end, field);
  const std::string text = Trim(rest.substr(end));
  if (FindTooDeep(text) != std::string::npos)
    Fail("the value nests more than " + std::to_string(kMaxValueDepth) + " levels deep");
  // With exceptions switched off, bad input comes back as a discarded value, which is checked
  // next.
  Json input = Json::parse(text, nullptr, false);
  if (input.is_discarded()) Fail("not valid JSON: " + ShortJson(text));
  // A sub-path is a read, change and write of the whole field: if localPosition reads as [1, 5,
  // 3], setting .y to 2 writes back [1, 2, 3]. The part must already exist, so this adds no keys
  // and lengthens no array.
  Json value = t.path.empty() ? input : t.field->Read(t.component);
  if (!t.path.empty()) {
    std::string missing;
    Json* at = Follow(value, t.path, missing);
    if (!at) Fail("\"" + t.text + "\": no \"" + ShortText(missing) + "\"");
    *at = input;
  }
  // One context serves both the write and the lookup of references after it, which searches the
  // scene loaded at that moment.
  LoadContext ctx("set " + args[0], app_.types(), &app_.resources());
  t.field->Write(t.component, value, ctx);
  ctx.ResolveReferences([this](const std::string& ref, std::string& error) {
    return ResolveReference(ref, &app_.scene(), nullptr, app_.resources(), app_.types(), error);
  });
  return Json::object();
}

Json Console::CallCommand(const Args& args, const std::string&) {
  if (args.empty()) Fail("usage: call OBJ:Component.Method [ARG ...]");
  const Target t = Resolve(args[0], Want::Operation);
  const std::string name = t.typeName + "." + t.memberName;
  // Refused before the call, so that a mistaken sub-path on such an operation changes nothing in
  // the game.
  if (!t.path.empty() && !t.method->returnsValue) Fail(name + " answers no value to step into");
  // Each argument is passed as a JSON string, even one that looks like a number: 3 arrives as "3",
  // and turning it into the parameter's type is left to `invoke`.
  const std::vector<Json> callArgs(args.begin() + 1, args.end());
  Json result;
  try {
    result = t.method->invoke(t.component, callArgs);
  } catch (const DataError& e) {
    Fail(name + ": " + e.what());
  }
  if (!t.method->returnsValue) return Json::object();
  std::string missing;
  const Json* at = Follow(result, t.path, missing);
  // The operation has already run by now, so this error does not mean that it had no effect.
  if (!at) Fail("\"" + t.text + "\": no \"" + ShortText(missing) + "\" in " + ShortJson(result));
  return Json{{"value", *at}};
}

Json Console::CountCommand(const Args& args, const std::string&) {
  NeedArgs(args, 1, "count TAG");
  std::vector<GameObject*> found;
  app_.scene().FindGameObjectsWithTag(args[0], found);
  return Json{{"value", found.size()}};
}

Json Console::ExistsCommand(const Args& args, const std::string&) {
  NeedArgs(args, 1, "exists OBJ");
  GameObject* o = FindObject(args[0]);
  // A missing object is an ordinary answer here, with both values false, not an error as in
  // Resolve. A script can therefore test for one even under `strict`.
  return Json{{"value", o != nullptr}, {"active", o && o->activeInHierarchy()}};
}

Json Console::PrefCommand(const Args& args, const std::string&) {
  const std::string usage = "usage: pref get KEY | pref set KEY N | pref delete KEY";
  if (args.size() < 2) Fail(usage);
  Settings& s = app_.settings();
  if (args[0] == "get" && args.size() == 2) return Json{{"value", s.GetInt(args[1])}};
  if (args[0] == "delete" && args.size() == 2) {
    if (!s.DeleteKey(args[1])) Fail("the settings file could not be written");
    return Json::object();
  }
  // Whatever did not match "get" or "delete" with exactly one key ends up here, so an unknown verb
  // and a wrong number of words both answer the usage text.
  if (args[0] != "set" || args.size() != 3) Fail(usage);
  int value = 0;
  try {
    value = ArgFromJson<int>(Json(args[2]));
  } catch (const DataError& e) {
    Fail(std::string("pref set: ") + e.what());
  }
  if (!s.SetInt(args[1], value)) Fail("the settings file could not be written");
  return Json::object();
}

Json Console::TimeCommand(const Args& args, const std::string&) {
  NeedArgs(args, 0, "time");
  const Time& t = app_.time();
  return Json{{"time", FloatJson(t.time())},
              {"frame", t.frameCount()},
              {"timeScale", FloatJson(t.timeScale())},
              {"scene", app_.scene().name()}};
}

Json Console::LogCommand(const Args& args, const std::string&) {
  NeedArgs(args, 0, "log");
  return Json{{"lines", app_.log().TakeNew()}};
}

Json Console::QuitCommand(const Args& args, const std::string&) {
  NeedArgs(args, 0, "quit");
  // quit_ is the console's own flag, which Run tests and quitRequested() reports; telling the
  // application as well lets code that watches only the application see the quit.
  quit_ = true;
  app_.Quit();
  return Json::object();
}

Json Console::HelpCommand(const Args& args, const std::string&) {
  if (args.size() > 1) Fail("usage: help [COMMAND]");
  Json list = Json::array();
  for (const Command& c : commands_)
    if (args.empty() || c.name == args[0])
      list.push_back({{"command", c.name}, {"syntax", c.syntax}, {"help", c.help}});
  // The list can be empty only when a name was given, because the constructor registers the core
  // commands and nothing removes any. Reading args[0] for the message is therefore valid.
  if (list.empty())
    Fail("unknown command \"" + ShortText(args[0]) + "\" (help lists the commands)");
  return Json{{"commands", list}};
}

}  // namespace nf
