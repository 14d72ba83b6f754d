#pragma once
// Timed routines: coroutines that run a step, wait a frame or some seconds of scaled game time,
// and go on.
//
//   Routine GameLogic::WaitToStartSpawning(float time) {
//     for (int counter = static_cast<int>(time); counter > 0; --counter) {
//       ShowCountdown(counter);
//       co_await Seconds{1};
//     }
//     waveSpawner->SpawnWave();
//   }
//
// Start one with StartRoutine: its first step runs at once, inside that call.

#include "platform/scene/Coroutine.h"
#include "platform/scene/Object.h"

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace nf {

class GameObject;
class Time;

/// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, Frame, Seconds } kind = Kind::None;
  float seconds = 0;
};

/// A timed routine; made by calling a coroutine function, run by StartRoutine.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

/// `co_await NextFrame{}`: go on in the next frame's routine step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Frame, 0};
  }
  void await_resume() const noexcept {}
};

/// `co_await Seconds{1.5f}`: go on once that much scaled game time has passed.
struct Seconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Seconds, seconds};
  }
  void await_resume() const noexcept {}
};

/// Identifies a started routine, to stop it early.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

/// The running routines of one scene, resumed in the order they were started.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Runs the routine's first step now; it then belongs to `owner` and ends with it.
  /// `starter` is the component that started it, for StopStartedBy.
  RoutineId Start(GameObject& owner, Routine routine, ObjectId starter = {});
  /// Ends a routine before its time; does nothing when it has already ended.
  void Stop(RoutineId id);
  /// Ends every routine that this component started.
  void StopStartedBy(ObjectId starter);
  /// Resumes every routine whose wait is over. Routines started meanwhile wait for the next call.
  void ResumeDue();
  /// Ends the routines whose owner has been removed.
  void DropOrphans();
  /// Ends every routine at once (the scene is going away).
  void Clear();
  size_t count() const { return live_; }

 private:
  struct Entry {
    Routine::Handle handle;
    Ref<GameObject> owner;
    uint64_t id = 0;
    ObjectId starter;
    int64_t wakeFrame = 0;
    double wakeTime = 0;
    bool running = false;
    bool stopRequested = false;
  };
  void Run(size_t index);
  void End(Entry& e);
  void Compact();

  const Time& time_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  size_t live_ = 0;
  int depth_ = 0;  // steps on the stack right now
};

}  // namespace nf
