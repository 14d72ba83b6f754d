/*
 * Runs a scene's coroutines step by step. Start adds an entry and runs its first step; Run then
 * notes when the next is due, and ResumeDue resumes the entries whose frame and time have come.
 * End destroys the coroutine but leaves an empty entry behind, so the indexes that running steps
 * rely on stay valid until Compact erases it with no step on the stack.
 */
#include "platform/scene/Routine.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace nf {

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

// An empty routine gives a null id. The returned id may name a routine that has already ended,
// since its first step can finish inside Run.
RoutineId RoutineScheduler::Start(GameObject& owner, Routine routine, ObjectId starter) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  const uint64_t id = nextId_++;
  entries_.push_back({h, Ref<GameObject>(owner), id, starter});
  ++live_;
  Run(entries_.size() - 1);
  return {id};
}

void RoutineScheduler::Run(size_t index) {
  // The step may start routines and so grow entries_: keep the index, not a reference.
  Routine::Handle h = entries_[index].handle;
  h.promise().wait = {};
  entries_[index].running = true;
  ++depth_;
  h.resume();
  --depth_;
  Entry& e = entries_[index];
  // Cleared before End, which would otherwise only set stopRequested again and keep the coroutine.
  e.running = false;
  if (h.done() || e.stopRequested) {
    End(e);
    return;
  }
  // A wait never ends in the frame that began it.
  const RoutineWait& w = h.promise().wait;
  e.wakeFrame = time_.frameCount() + 1;
  // Seconds{1} begun at frame 10 and time 2.0 gives wakeFrame 11 and wakeTime 3.0.
  e.wakeTime = w.kind == RoutineWait::Kind::Seconds ? time_.timeExact() + w.seconds : 0;
}

void RoutineScheduler::End(Entry& e) {
  if (!e.handle) return;
  if (e.running) {
    // Its step is still on the stack; destroying the frame now would pull it from under it.
    e.stopRequested = true;
    return;
  }
  std::exchange(e.handle, {}).destroy();
  --live_;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (Entry& e : entries_) {
    if (e.id == id.value) {
      End(e);
      return;
    }
  }
}

void RoutineScheduler::StopStartedBy(ObjectId starter) {
  for (Entry& e : entries_)
    if (e.handle && e.starter == starter) End(e);
}

void RoutineScheduler::ResumeDue() {
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.handle) continue;
    if (!e.owner) {
      End(e);
      continue;
    }
    if (time_.frameCount() < e.wakeFrame) continue;
    if (time_.timeExact() + kTimeEpsilon < e.wakeTime) continue;
    Run(i);
  }
  Compact();
}

void RoutineScheduler::DropOrphans() {
  for (Entry& e : entries_)
    if (e.handle && !e.owner) End(e);
  Compact();
}

void RoutineScheduler::Clear() {
  for (Entry& e : entries_)
    End(e);
  Compact();
}

void RoutineScheduler::Compact() {
  if (depth_ > 0 || live_ == entries_.size()) return;
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
      entries_.end());
}

}  // namespace nf
