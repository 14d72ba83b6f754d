#pragma once
// Touches, the mouse and keys, as the game reads them each frame. A back end (the window, or the
// console in scripted runs) feeds events; each frame's BeginFrame turns them into this frame's
// state. Screen positions are pixels from the bottom-left corner.

#include "platform/app/Application.h"
#include "platform/reflect/EnumList.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace nf {

/// Where a touch is in its life, frame by frame.
#define NF_TOUCH_PHASES(X) X(Began, 0) X(Moved, 1) X(Stationary, 2) X(Ended, 3) X(Canceled, 4)
NF_NAMED_ENUM(TouchPhase, NF_TOUCH_PHASES)

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  /// Movement since the last frame.
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class Input final : public EngineSystem {
 public:
  explicit Input(Application& app) : app_(app) {}

  // What the game reads.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// The touch at `index` in the order the fingers came down.
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }

  /// The primary (left) button only: 0.
  bool GetMouseButtonDown(int button) const { return button == 0 && mouseDown_; }
  bool GetMouseButton(int button) const { return button == 0 && mouseHeld_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && mouseUp_; }
  Vec2 mousePosition() const { return mousePosition_; }

  /// Keys by lower-case name: "w", "a", "left", "space", "escape", "return".
  bool GetKey(std::string_view name) const { return keysHeld_.count(std::string(name)) != 0; }
  bool GetKeyDown(std::string_view name) const { return keysDown_.count(std::string(name)) != 0; }
  bool GetKeyUp(std::string_view name) const { return keysUp_.count(std::string(name)) != 0; }

  /// The back button went down in this frame: a phone's back key ("ac back") or escape.
  bool backPressed() const {
    return keysDown_.count("ac back") != 0 || keysDown_.count("escape") != 0;
  }
  /// The application was in the background (or lost the focus) since the last frame.
  bool cameFromBackground() const { return cameFromBackground_; }

  /// Whether a key has that name ("w", "left", "left shift", "f5", "keypad 0", ...).
  static bool IsKeyName(std::string_view name);
  /// The key names, in short, for the console's help: "a to z, 0 to 9, ..., space, ...".
  static std::string KeyNames();

  // What the back ends (window, console) feed.
  void PointerDown(int fingerId, const Vec2& position);
  void PointerMove(int fingerId, const Vec2& position);
  void PointerUp(int fingerId, const Vec2& position);
  /// On the touch platform the mouse stands in for a finger (id 0) and the mouse buttons stay
  /// up: never both.
  void MouseDown(const Vec2& position);
  void MouseMove(const Vec2& position);
  void MouseUp(const Vec2& position);
  void KeyDown(std::string name);
  void KeyUp(std::string name);
  /// The application goes to the background or loses the focus; the next frame hears it.
  void WentToBackground();
  /// Lets go of everything held (the window lost the focus): touches are cancelled.
  void ReleaseAll();

  /// Called at the start of each frame's input work to gather the back end's events.
  void SetEventSource(std::function<void()> pump) { pump_ = std::move(pump); }

  /// What an input event is; Background only passes the recorder (it queues nothing).
  enum class Kind {
    PointerDown,
    PointerMove,
    PointerUp,
    PointerCancel,
    MouseDown,
    MouseMove,
    MouseUp,
    KeyDown,
    KeyUp,
    Background
  };
  /// One event as it came in: a finger (id) or the mouse at a position, or a key by name.
  struct Event {
    Kind kind;
    int id = 0;
    Vec2 position{0, 0};
    std::string key;
  };
  /// Hears every event as it comes in, whichever back end sent it: a recording of the run.
  void SetRecorder(std::function<void(const Event&)> hear) { recorder_ = std::move(hear); }
  /// Feeds an event as a recorder heard it (a replay).
  void Feed(const Event& e);

  void BeginFrame() override;
  void RegisterCommands(Console& console) override;

 private:
  void Enqueue(Event e);
  void Apply(const Event& e, std::vector<Event>& later);
  Touch* Find(int fingerId);

  Application& app_;
  std::function<void()> pump_;
  std::function<void(const Event&)> recorder_;
  std::vector<Event> queue_;
  std::vector<Touch> touches_;
  bool mouseDown_ = false, mouseHeld_ = false, mouseUp_ = false;
  Vec2 mousePosition_{0, 0};
  std::unordered_set<std::string> keysHeld_, keysDown_, keysUp_;
  bool backgroundPending_ = false, cameFromBackground_ = false;
};

}  // namespace nf
