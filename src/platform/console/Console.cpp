#include "platform/console/Console.h"

#include "platform/app/Application.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <limits>
#include <ostream>

namespace nf {

namespace {

[[noreturn]] void Fail(const std::string& message) {
  throw DataError(message);
}

void NeedArgs(const std::vector<std::string>& args, size_t count, const char* syntax) {
  if (args.size() != count) Fail(std::string("usage: ") + syntax);
}

int64_t ParseCount(const std::string& text, const char* syntax) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end || v < 0 || v > 100000000) Fail(std::string("usage: ") + syntax);
  return v;
}

// Steps into a JSON value: object keys, [index], and x/y/z/w or r/g/b/a on short arrays.
Json* Step(Json& value, const std::string& step) {
  if (step.front() == '[') {
    const size_t i = std::strtoul(step.c_str() + 1, nullptr, 10);
    return value.is_array() && i < value.size() ? &value[i] : nullptr;
  }
  if (value.is_object()) return value.contains(step) ? &value[step] : nullptr;
  if (value.is_array() && step.size() == 1) {
    static const std::string xyzw = "xyzw", rgba = "rgba";
    size_t i = xyzw.find(step[0]);
    if (i == std::string::npos) i = rgba.find(step[0]);
    if (i != std::string::npos && i < value.size()) return &value[i];
  }
  return nullptr;
}

// "a.b[2].c" -> {"a", "b", "[2]", "c"}
std::vector<std::string> SplitFieldPath(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else if (c == '[') {
      if (!cur.empty()) out.push_back(cur);
      const size_t close = text.find(']', i);
      if (close == std::string::npos) Fail("unclosed '[' in \"" + text + "\"");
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

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

Json Ok(Json fields = Json::object()) {
  Json out = {{"ok", true}};
  for (auto it = fields.begin(); it != fields.end(); ++it)
    out[it.key()] = it.value();
  return out;
}

}  // namespace

float Console::Number(const std::string& text, const char* syntax) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (text.empty() || *end || !(std::abs(v) < 1e6f)) Fail(std::string("usage: ") + syntax);
  return v;
}

std::string Console::FormatAnswer(const Json& answer) {
  // "ok" first, as readers of the raw lines expect; the other fields follow in name order.
  std::string out = "{\"ok\":";
  out += answer.contains("ok") ? answer["ok"].dump() : "false";
  for (auto it = answer.begin(); it != answer.end(); ++it) {
    if (it.key() == "ok") continue;
    out += "," + Json(it.key()).dump() + ":" + it.value().dump();
  }
  return out + "}";
}

Console::Console(Application& app, Clock& clock) : app_(app), clock_(clock) {
  AddCoreCommands();
}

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
  std::string cur;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        cur += line[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (quoted) Fail("unclosed double quote");
  if (inWord) words.push_back(cur);
  return words;
}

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

Console::FieldTarget Console::ResolveField(const std::string& target) const {
  const size_t colon = target.find(':');
  if (colon == std::string::npos) Fail("expected OBJ:Component.field, got \"" + target + "\"");
  const std::string objectPath = target.substr(0, colon);
  const std::string rest = target.substr(colon + 1);
  const size_t dot = rest.find('.');
  if (dot == std::string::npos) Fail("expected OBJ:Component.field, got \"" + target + "\"");
  const std::string typeName = rest.substr(0, dot);
  GameObject* object = FindObject(objectPath);
  if (!object) Fail("no object \"" + objectPath + "\"");
  Component* component = object->FindComponent(typeName);
  if (!component) Fail("\"" + objectPath + "\" has no " + typeName);
  std::vector<std::string> path = SplitFieldPath(rest.substr(dot + 1));
  if (path.empty() || path[0][0] == '[') Fail("expected a field name after \"" + typeName + ".\"");
  const FieldInfo* field = component->type().FindField(path[0]);
  if (!field) Fail(typeName + " has no field \"" + path[0] + "\"");
  path.erase(path.begin());
  return {component, field, std::move(path)};
}

void Console::RunFrames(int64_t count) {
  for (int64_t i = 0; i < count && !app_.quitRequested(); ++i)
    app_.RunFrame(clock_.NextFrame());
}

std::optional<Json> Console::Execute(const std::string& rawLine) {
  const std::string line = Trim(rawLine);
  if (line.empty() || line[0] == '#') return std::nullopt;
  try {
    const std::vector<std::string> words = Split(line);
    const std::string& name = words[0];
    for (const Command& c : commands_) {
      if (c.name != name) continue;
      const std::vector<std::string> args(words.begin() + 1, words.end());
      const size_t space = line.find_first_of(" \t");
      const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
      return Ok(c.run(args, rest));
    }
    Fail("unknown command \"" + name + "\" (help lists the commands)");
  } catch (const std::exception& e) {
    return Json{{"ok", false}, {"error", e.what()}};
  }
}

int Console::Run(std::istream& in, std::ostream& out, bool strict) {
  std::string line;
  while (!quit_ && !app_.quitRequested() && std::getline(in, line)) {
    std::optional<Json> answer = Execute(line);
    if (!answer) continue;
    out << FormatAnswer(*answer) << '\n';
    out.flush();
    if (strict && !(*answer)["ok"].get<bool>()) return 1;
  }
  return 0;
}

void Console::AddCoreCommands() {
  Register({"scene", "scene NAME", "loads the scene and runs its start-up",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 1, "scene NAME");
              std::string error;
              if (!app_.LoadSceneNow(args[0], &error)) Fail(error);
              return Json{{"scene", args[0]}};
            }});
  Register(
      {"step", "step [N]", "advances N frames (1 when N is left out)",
       [this](const auto& args, const auto&) {
         if (args.size() > 1) Fail("usage: step [N]");
         RunFrames(args.empty() ? 1 : ParseCount(args[0], "step [N]"));
         return Json{{"frame", app_.time().frameCount()}, {"time", FloatJson(app_.time().time())}};
       }});
  Register({"wait", "wait SECONDS", "advances frames until that much scaled game time has passed",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 1, "wait SECONDS");
              char* end = nullptr;
              const double seconds = std::strtod(args[0].c_str(), &end);
              if (*end || !(seconds >= 0) || seconds > 1e6) Fail("usage: wait SECONDS");
              const double until = app_.time().timeExact() + seconds;
              int64_t frames = 0;
              while (app_.time().timeExact() + kTimeEpsilon < until && !app_.quitRequested()) {
                if (app_.time().timeScale() == 0)
                  Fail("the time scale is 0, so game time does not pass (after " +
                       std::to_string(frames) + " frames)");
                const double before = app_.time().timeExact();
                app_.RunFrame(clock_.NextFrame());
                ++frames;
                if (app_.time().timeExact() == before && app_.time().timeScale() != 0)
                  Fail("game time does not pass: the frame time is 0");
              }
              return Json{{"frames", frames},
                          {"time", FloatJson(app_.time().time())},
                          {"frame", app_.time().frameCount()}};
            }});
  Register({"get", "get OBJ:Component.field",
            "answers the field (or, without .field, every field) as \"value\"",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 1, "get OBJ:Component.field");
              const size_t colon = args[0].find(':');
              if (colon != std::string::npos && args[0].find('.', colon) == std::string::npos) {
                GameObject* object = FindObject(args[0].substr(0, colon));
                if (!object) Fail("no object \"" + args[0].substr(0, colon) + "\"");
                Component* c = object->FindComponent(args[0].substr(colon + 1));
                if (!c)
                  Fail("\"" + args[0].substr(0, colon) + "\" has no " + args[0].substr(colon + 1));
                return Json{{"value", SaveFields(c->type(), c)}};
              }
              FieldTarget t = ResolveField(args[0]);
              Json value = t.field->Read(t.component);
              Json* at = &value;
              for (const std::string& step : t.path) {
                at = Step(*at, step);
                if (!at) Fail("\"" + args[0] + "\": no \"" + step + "\" in " + ShortJson(value));
              }
              return Json{{"value", *at}};
            }});
  Register({"set", "set OBJ:Component.field JSON", "writes the field",
            [this](const auto& args, const std::string& rest) {
              if (args.size() < 2) Fail("usage: set OBJ:Component.field JSON");
              FieldTarget t = ResolveField(args[0]);
              // The value is the raw text after the field, so JSON keeps its spaces.
              size_t end = rest[0] == '"' ? rest.find('"', 1) : rest.find_first_of(" \t");
              if (rest[0] == '"' && end != std::string::npos) ++end;
              const std::string text = end == std::string::npos ? "" : Trim(rest.substr(end));
              Json input = Json::parse(text, nullptr, false);
              if (input.is_discarded()) Fail("not valid JSON: " + text);
              Json value = t.path.empty() ? input : t.field->Read(t.component);
              if (!t.path.empty()) {
                Json* at = &value;
                for (const std::string& step : t.path) {
                  at = Step(*at, step);
                  if (!at) Fail("\"" + args[0] + "\": no \"" + step + "\"");
                }
                *at = input;
              }
              LoadContext ctx("set " + args[0], app_.types(), &app_.resources());
              t.field->Write(t.component, value, ctx);
              ctx.ResolveReferences([this](const std::string& ref, std::string& error) {
                return ResolveReference(ref, &app_.scene(), nullptr, app_.resources(), app_.types(),
                                        error);
              });
              return Json::object();
            }});
  Register({"call", "call OBJ:Component.Method [ARG ...]",
            "calls a public operation; answers its result as \"value\" when it has one",
            [this](const auto& args, const auto&) {
              if (args.empty()) Fail("usage: call OBJ:Component.Method [ARG ...]");
              const std::string& target = args[0];
              const size_t colon = target.find(':');
              const size_t dot = target.find('.', colon == std::string::npos ? 0 : colon);
              if (colon == std::string::npos || dot == std::string::npos)
                Fail("expected OBJ:Component.Method, got \"" + target + "\"");
              const std::string objectPath = target.substr(0, colon);
              const std::string typeName = target.substr(colon + 1, dot - colon - 1);
              const std::string methodName = target.substr(dot + 1);
              GameObject* object = FindObject(objectPath);
              if (!object) Fail("no object \"" + objectPath + "\"");
              Component* c = object->FindComponent(typeName);
              if (!c) Fail("\"" + objectPath + "\" has no " + typeName);
              const MethodInfo* m = c->type().FindMethod(methodName);
              if (!m) Fail(typeName + " has no operation \"" + methodName + "\"");
              std::vector<Json> callArgs;
              for (size_t i = 1; i < args.size(); ++i)
                callArgs.emplace_back(args[i]);
              Json result;
              try {
                result = m->invoke(c, callArgs);
              } catch (const DataError& e) {
                Fail(typeName + "." + methodName + ": " + e.what());
              }
              if (!m->returnsValue) return Json::object();
              return Json{{"value", result}};
            }});
  Register({"count", "count TAG",
            "answers the number of live, active objects with that tag as \"value\"",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 1, "count TAG");
              std::vector<GameObject*> found;
              app_.scene().FindGameObjectsWithTag(args[0], found);
              return Json{{"value", found.size()}};
            }});
  Register({"exists", "exists OBJ", "answers whether the object exists (\"value\") and \"active\"",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 1, "exists OBJ");
              GameObject* o = FindObject(args[0]);
              return Json{{"value", o != nullptr}, {"active", o && o->activeInHierarchy()}};
            }});
  Register({"pref", "pref get KEY | pref set KEY N | pref delete KEY",
            "reads and writes stored settings", [this](const auto& args, const auto&) {
              const char* usage = "pref get KEY | pref set KEY N | pref delete KEY";
              if (args.size() < 2) Fail(std::string("usage: ") + usage);
              Settings& s = app_.settings();
              if (args[0] == "get" && args.size() == 2) return Json{{"value", s.GetInt(args[1])}};
              if (args[0] == "delete" && args.size() == 2) {
                if (!s.DeleteKey(args[1])) Fail("the settings file could not be written");
                return Json::object();
              }
              if (args[0] == "set" && args.size() == 3) {
                int value = 0;
                try {
                  value = ArgFromJson<int>(Json(args[2]));
                } catch (const DataError& e) {
                  Fail(std::string("pref set: ") + e.what());
                }
                if (!s.SetInt(args[1], value)) Fail("the settings file could not be written");
                return Json::object();
              }
              Fail(std::string("usage: ") + usage);
            }});
  Register({"time", "time", "answers \"time\", \"frame\", \"timeScale\" and \"scene\"",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 0, "time");
              const Time& t = app_.time();
              return Json{{"time", FloatJson(t.time())},
                          {"frame", t.frameCount()},
                          {"timeScale", FloatJson(t.timeScale())},
                          {"scene", app_.scene().name()}};
            }});
  Register({"log", "log", "answers \"lines\": what was logged since the last log",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 0, "log");
              return Json{{"lines", app_.log().TakeNew()}};
            }});
  Register({"quit", "quit", "ends the run", [this](const auto& args, const auto&) {
              NeedArgs(args, 0, "quit");
              quit_ = true;
              app_.Quit();
              return Json::object();
            }});
  Register({"help", "help", "lists every command with its syntax",
            [this](const auto& args, const auto&) {
              NeedArgs(args, 0, "help");
              Json list = Json::array();
              for (const Command& c : commands_)
                list.push_back({{"command", c.name}, {"syntax", c.syntax}, {"help", c.help}});
              return Json{{"commands", list}};
            }});
}

}  // namespace nf
