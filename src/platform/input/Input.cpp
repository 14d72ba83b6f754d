/*
 * Turns a stream of input events into one steady state per frame. Feeding calls only append to a
 * queue; BeginFrame empties it through Apply, which changes the touches, mouse and keys or puts an
 * event off to the next frame. Putting off keeps a press and its release in different frames, so
 * code that looks once a frame misses neither. A recorder hears events as they are fed, before any
 * are put off, and Feed sends them back in by the same way.
 */
#include "platform/input/Input.h"

#include "platform/console/Console.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace nf {

namespace {

// The keys that have a name of their own beside the letters, digits, f1 to f12 and the keypad's
// digits, as the window's keyboard names them (in lower case). "ac back" is a phone's back key.
const char* const kOtherKeys[] = {
    "up",        "down",        "left",       "right",     "space",      "return",
    "escape",    "tab",         "backspace",  "delete",    "insert",     "home",
    "end",       "pageup",      "pagedown",   "capslock",  "left shift", "right shift",
    "left ctrl", "right ctrl",  "left alt",   "right alt", "left gui",   "right gui",
    "menu",      "printscreen", "scrolllock", "pause",     "numlock",    "ac back",
    "-",         "=",           "[",          "]",         "\\",         ";",
    "'",         "`",           ",",          ".",         "/",          "keypad enter",
    "keypad +",  "keypad -",    "keypad *",   "keypad /",  "keypad .",
};

// Every name a key has: the letters, the digits, f1 to f12, the keypad's digits and the rest.
const std::vector<std::string>& AllKeyNames() {
  // Built on the first call and kept for the rest of the run.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (char c = 'a'; c <= 'z'; ++c)
      all.emplace_back(1, c);
    for (int i = 0; i <= 9; ++i) {
      all.push_back(std::to_string(i));
      all.push_back("keypad " + std::to_string(i));
    }
    for (int i = 1; i <= 12; ++i)
      all.push_back("f" + std::to_string(i));
    all.insert(all.end(), std::begin(kOtherKeys), std::end(kOtherKeys));
    return all;
  }();
  return names;
}

}  // namespace

// The match is exact and in lower case: "w" is a key name, "W" is not.
bool Input::IsKeyName(std::string_view name) {
  const std::vector<std::string>& all = AllKeyNames();
  return std::find(all.begin(), all.end(), name) != all.end();
}

// The opening ranges are written by hand and must agree with the loops in AllKeyNames; the rest
// follows kOtherKeys by itself.
std::string Input::KeyNames() {
  std::string names = "a to z, 0 to 9, f1 to f12, keypad 0 to keypad 9";
  for (const char* name : kOtherKeys)
    names += std::string(", ") + name;
  return names;
}

void Input::PointerDown(int fingerId, const Vec2& position) {
  Enqueue({Kind::PointerDown, fingerId, position, {}});
}
void Input::PointerMove(int fingerId, const Vec2& position) {
  Enqueue({Kind::PointerMove, fingerId, position, {}});
}
void Input::PointerUp(int fingerId, const Vec2& position) {
  Enqueue({Kind::PointerUp, fingerId, position, {}});
}

void Input::MouseDown(const Vec2& position) {
  // The choice is made before the event is queued, so a recorder hears a pointer event here and a
  // replay needs no second look at the platform.
  if (app_.platform() == Platform::Touch)
    PointerDown(0, position);
  else
    Enqueue({Kind::MouseDown, 0, position, {}});
}
void Input::MouseMove(const Vec2& position) {
  if (app_.platform() == Platform::Touch)
    PointerMove(0, position);
  else
    Enqueue({Kind::MouseMove, 0, position, {}});
}
void Input::MouseUp(const Vec2& position) {
  if (app_.platform() == Platform::Touch)
    PointerUp(0, position);
  else
    Enqueue({Kind::MouseUp, 0, position, {}});
}

void Input::KeyDown(std::string name) {
  Enqueue({Kind::KeyDown, 0, {}, std::move(name)});
}
void Input::KeyUp(std::string name) {
  Enqueue({Kind::KeyUp, 0, {}, std::move(name)});
}

void Input::Enqueue(Event e) {
  // An event that Apply puts off goes back into the queue without passing here, so it is recorded
  // once, at the time it came in.
  if (recorder_) recorder_(e);
  queue_.push_back(std::move(e));
}

// Goes through the same calls as live input, so a recorder that is set hears replayed events too.
void Input::Feed(const Event& e) {
  if (e.kind == Kind::Background)
    WentToBackground();
  else
    Enqueue(e);
}

void Input::WentToBackground() {
  if (recorder_) recorder_({Kind::Background, 0, {0, 0}, {}});
  // A flag, not a count: going to the background twice before the next frame is heard once.
  backgroundPending_ = true;
}

// Only queues the releases; what is held changes when the next BeginFrame applies them. Since they
// go through Enqueue, a recording holds them as well. A touch that has already ended gets a cancel
// too, which Apply ignores because Find no longer returns it.
void Input::ReleaseAll() {
  for (const Touch& t : touches_)
    Enqueue({Kind::PointerCancel, t.fingerId, t.position, {}});
  if (mouseHeld_) Enqueue({Kind::MouseUp, 0, mousePosition_, {}});
  for (const std::string& k : keysHeld_)
    Enqueue({Kind::KeyUp, 0, {}, k});
}

// Finds the touch of a finger that is still down. One that ended or was cancelled in this frame
// remains in touches_ until the next, but is not found here. The pointer holds only until touches_
// next grows or shrinks.
Touch* Input::Find(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      return &t;
  return nullptr;
}

void Input::BeginFrame() {
  // The back end is asked first, so that what it gathers takes effect in this frame, behind the
  // events left over from the last.
  if (pump_) pump_();
  // Last frame's ended touches are gone; the rest stand still until they move.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended ||
                                         t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  // These marks last one frame; mouseHeld_ and keysHeld_ carry over.
  mouseDown_ = mouseUp_ = false;
  keysDown_.clear();
  keysUp_.clear();
  // Takes the flag and lowers it in one step, so the news lasts exactly one frame.
  cameFromBackground_ = std::exchange(backgroundPending_, false);

  // The queue is taken out whole, so that it can be refilled below with just the events that have
  // to wait.
  std::vector<Event> events = std::move(queue_), later;
  queue_.clear();
  for (const Event& e : events)
    Apply(e, later);
  // What could not happen in this frame (a release in the frame of its press) waits for the
  // next, so that a tap is always seen beginning.
  queue_ = std::move(later);
}

// Applies one event to this frame's state, or adds it to `later` when this frame cannot show it.
// Take down, up, down of one finger arriving together: the first down begins a touch in frame 1
// and the rest wait; the up ends it in frame 2, where the second down still has to wait; frame 3
// begins the new touch.
void Input::Apply(const Event& e, std::vector<Event>& later) {
  // Events of one finger, the mouse or one key keep their order: once one of them waits, the
  // ones after it wait too.
  auto sameSource = [&e](const Event& d) {
    // These comparisons rely on the order of Kind: pointer kinds first, then the mouse, then keys.
    // A new kind has to be put within its own group.
    const bool pointer = e.kind <= Kind::PointerCancel, mouse = !pointer && e.kind <= Kind::MouseUp;
    const bool dPointer = d.kind <= Kind::PointerCancel,
               dMouse = !dPointer && d.kind <= Kind::MouseUp;
    if (pointer || dPointer) return pointer && dPointer && d.id == e.id;
    if (mouse || dMouse) return mouse && dMouse;
    // Neither event is a pointer's or the mouse's at this point, so both belong to keys.
    return d.key == e.key;
  };
  // Without this, a finger's move could overtake its waiting release, or a second press its first
  // release.
  if (std::any_of(later.begin(), later.end(), sameSource)) {
    later.push_back(e);
    return;
  }
  switch (e.kind) {
    case Kind::PointerDown:
      if (Find(e.id)) return;  // already down
      // A finger that came up in this frame goes down again in the next, so that a frame never
      // holds two touches of one finger.
      if (std::any_of(touches_.begin(), touches_.end(),
                      [&e](const Touch& t) { return t.fingerId == e.id; })) {
        later.push_back(e);
        return;
      }
      touches_.push_back({e.id, e.position, {0, 0}, TouchPhase::Began});
      break;
    case Kind::PointerMove:
      if (Touch* t = Find(e.id)) {
        // Adds up over the frame: moves from x 10 to 14 and then to 17 give a delta of 7. A move
        // of a finger that is not down is dropped.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that moves in its first frame still reads as Began, so its beginning is not
        // hidden.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      break;
    case Kind::PointerUp:
    case Kind::PointerCancel:
      if (Touch* t = Find(e.id)) {
        // Ending the touch now would overwrite Began before the game had read it.
        if (t->phase == TouchPhase::Began) {
          later.push_back(e);
          return;
        }
        // The way from the last known place to the place of the lift counts as movement too.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = e.kind == Kind::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      }
      break;
    case Kind::MouseDown:
    case Kind::MouseMove:
    case Kind::MouseUp:
      // One press or release of the button a frame, at the place it happened: what follows
      // it (a move, a release, a press again) waits for the next frame, so that the interface
      // never has to guess the order of a frame's press and release, nor where they were.
      if (mouseDown_ || mouseUp_) {
        later.push_back(e);
        return;
      }
      // Moves before the button changes all land in this frame, and the last one sets the
      // position.
      mousePosition_ = e.position;
      // A press while the button is held, or a release while it is not, moves the pointer but
      // marks no change.
      if (e.kind == Kind::MouseDown && !mouseHeld_) mouseDown_ = mouseHeld_ = true;
      if (e.kind == Kind::MouseUp && mouseHeld_) {
        mouseHeld_ = false;
        mouseUp_ = true;
      }
      break;
    case Kind::KeyDown:
      // The key came up in this frame; pressing it again now would show both changes at once with
      // their order lost.
      if (keysUp_.count(e.key)) {
        later.push_back(e);
        return;
      }
      // The insertion fails for a key already held, so a repeated key-down does not count as a new
      // press.
      if (keysHeld_.insert(e.key).second) keysDown_.insert(e.key);
      break;
    case Kind::KeyUp:
      if (keysDown_.count(e.key)) {
        later.push_back(e);
        return;
      }
      // A release of a key that is not held leaves no mark.
      if (keysHeld_.erase(e.key)) keysUp_.insert(e.key);
      break;
    case Kind::Background:  // never queued
      break;
  }
}

void Input::RegisterCommands(Console& console) {
  console.Register({"touch", "touch X Y",
                    "a tap at screen pixels from the bottom-left: the finger comes down in the "
                    "next frame and lifts in the one after",
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 2) throw DataError("usage: touch X Y");
                      const Vec2 p(Console::Number(args[0], "touch X Y"),
                                   Console::Number(args[1], "touch X Y"));
                      int id = 0;
                      // Takes the smallest id without a finger down, so a scripted tap does not
                      // disturb a touch in progress. Queued events are not looked at: with no
                      // finger down, two touch commands before the same frame both get 0, and
                      // their taps follow one another.
                      while (Find(id))
                        ++id;
                      PointerDown(id, p);
                      // Queued together with the press; Apply holds it back one frame because the
                      // touch has only just begun.
                      PointerUp(id, p);
                      return Json{{"fingerId", id}};
                    }});
  console.Register({"click", "click X Y",
                    "a primary mouse click at screen pixels from the bottom-left (a tap under "
                    "--touch), over the next two frames",
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 2) throw DataError("usage: click X Y");
                      const Vec2 p(Console::Number(args[0], "click X Y"),
                                   Console::Number(args[1], "click X Y"));
                      // The move and the press land in the same frame and the release in the next.
                      // On the touch platform the move does nothing unless finger 0 is already
                      // down.
                      MouseMove(p);
                      MouseDown(p);
                      MouseUp(p);
                      return Json::object();
                    }});
  console.Register({"back", "back",
                    "a press of the phone's back button: it goes down in the next frame and up in "
                    "the one after",
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (!args.empty()) throw DataError("usage: back");
                      KeyDown("ac back");
                      // Waits a frame in Apply, since the key went down in the same one.
                      KeyUp("ac back");
                      return Json::object();
                    }});
  console.Register({"background", "background",
                    "as if the game went to the background and came back: the next frame hears it",
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (!args.empty()) throw DataError("usage: background");
                      WentToBackground();
                      return Json::object();
                    }});
  console.Register({"key", "key NAME down | key NAME up",
                    "presses or releases a key by name, in double quotes when it holds a space "
                    "(key \"left shift\" down): " +
                        KeyNames(),
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      // The count is tested first, so args[1] is read only when it exists.
                      if (args.size() != 2 || (args[1] != "down" && args[1] != "up"))
                        throw DataError("usage: key NAME down | key NAME up");
                      // KeyDown and KeyUp take any string, so a mistyped name is caught here
                      // instead of being held as a key that nothing reads.
                      if (!IsKeyName(args[0]))
                        throw DataError("unknown key \"" + ShortText(args[0]) +
                                        "\": the names are listed by help key");
                      if (args[1] == "down")
                        KeyDown(args[0]);
                      else
                        KeyUp(args[0]);
                      return Json::object();
                    }});
}

}  // namespace nf
