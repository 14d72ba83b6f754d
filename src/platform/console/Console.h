#pragma once
// The automation console: one command a line, one line of JSON answered for each. Scripts drive
// headless and windowed runs with it; scenario tests and benchmarks are console scripts.

#include "platform/reflect/Reflect.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace nf {

class Application;
class Clock;
class Component;
class GameObject;

class Console {
 public:
  /// Runs one command. `args` are the words after the command (quotes removed), `rest` the raw
  /// text after the command. Returns the answer's fields; throws DataError to answer an error.
  using Handler =
      std::function<Json(const std::vector<std::string>& args, const std::string& rest)>;
  struct Command {
    std::string name;
    std::string syntax;
    std::string help;
    Handler run;
  };

  /// The most frames one `step` or `wait` runs, so that a script line never runs for hours.
  static constexpr int64_t kMaxFrames = 100000;
  /// The most scaled game time one `wait` waits.
  static constexpr double kMaxWaitSeconds = 1000;

  /// `clock` gives the frame times of `step` and `wait`.
  Console(Application& app, Clock& clock);

  /// Adds a command, or replaces the one of that name.
  void Register(Command command);
  /// Hears each command just before it runs: its name and the whole line (a recording).
  void SetListener(std::function<void(const std::string& name, const std::string& line)> hear) {
    listener_ = std::move(hear);
  }
  const std::vector<Command>& commands() const { return commands_; }

  /// Runs one line. Blank lines and lines starting with '#' give no answer; a line that is not
  /// UTF-8 text answers an error.
  std::optional<Json> Execute(const std::string& line);
  /// Runs a script, writing and flushing one answer a line. Stops at `quit`, at the end of the
  /// input, or (with `strict`) at the first failed command. Returns the exit code: 0, or 1 when
  /// a command failed under `strict`.
  int Run(std::istream& in, std::ostream& out, bool strict);
  bool quitRequested() const { return quit_; }

  /// One answer as a line of JSON, "ok" first.
  static std::string FormatAnswer(const Json& answer);
  /// A command's number argument; anything else (or a value beyond a million) answers
  /// "usage: SYNTAX".
  static float Number(const std::string& text, const char* syntax);
  /// Splits a line into words; double quotes group words and \" escapes a quote.
  static std::vector<std::string> Split(const std::string& line);

  /// The object an OBJ argument names: "Path/From/Root" or "#Tag" (optionally "#Tag/Child").
  GameObject* FindObject(const std::string& target) const;

 private:
  /// What kind of member an OBJ:Component.member argument must name.
  enum class Want { ComponentOrField, Field, Operation };
  /// What an OBJ:Component[.member[.part...]] argument names.
  struct Target {
    std::string text;  // as written (a short excerpt of it), for messages
    Component* component = nullptr;
    std::string typeName;
    const FieldInfo* field = nullptr;    // when a field was named
    const MethodInfo* method = nullptr;  // when an operation was named
    std::string memberName;
    std::vector<std::string> path;  // further steps into the value: names and [index]
  };
  using Args = std::vector<std::string>;

  Target Resolve(const std::string& text, Want want) const;
  void AddCoreCommands();
  void RunFrames(int64_t count);

  // The core commands, one function each (see AddCoreCommands for their syntax).
  Json SceneCommand(const Args& args, const std::string& rest);
  Json StepCommand(const Args& args, const std::string& rest);
  Json WaitCommand(const Args& args, const std::string& rest);
  Json GetCommand(const Args& args, const std::string& rest);
  Json SetCommand(const Args& args, const std::string& rest);
  Json CallCommand(const Args& args, const std::string& rest);
  Json CountCommand(const Args& args, const std::string& rest);
  Json ExistsCommand(const Args& args, const std::string& rest);
  Json PrefCommand(const Args& args, const std::string& rest);
  Json TimeCommand(const Args& args, const std::string& rest);
  Json LogCommand(const Args& args, const std::string& rest);
  Json QuitCommand(const Args& args, const std::string& rest);
  Json HelpCommand(const Args& args, const std::string& rest);

  Application& app_;
  Clock& clock_;
  std::vector<Command> commands_;
  std::function<void(const std::string&, const std::string&)> listener_;
  bool quit_ = false;
};

}  // namespace nf
