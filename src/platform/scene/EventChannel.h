#pragma once
// Typed announcements inside a scene: one part of the game says what happened (the night
// begins, a zombie falls) and whoever cares hears it, without the announcer naming them.
//
// A listener is a component (or any Object) and a handler. It is heard only while its owner
// lives: a removed owner is skipped at once and forgotten at the end of the dispatch, so a
// handler never runs on a removed listener. Listeners are called in the order they subscribed.
// A handler may publish, subscribe or unsubscribe: one who subscribes during a dispatch is
// first heard at the next one, one who unsubscribes is not called again, not even later in the
// dispatch under way. Publishing allocates nothing.

#include "platform/scene/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nf {

/// What the channels of every event type share, so one store can own them all.
class EventChannelBase {
 public:
  virtual ~EventChannelBase() = default;
  /// Forgets every handler of `owner` on this channel.
  virtual void Unsubscribe(const Object& owner) = 0;
};

/// The listeners of one event type E, in subscription order.
template <class E>
class EventChannel final : public EventChannelBase {
 public:
  using Handler = std::function<void(const E&)>;

  /// Calls `handler` with each event published from now on, while `owner` lives.
  void Subscribe(const Object& owner, Handler handler) {
    Listener l{owner.objectId(), std::move(handler)};
    // The list being walked must not move under a running handler: newcomers wait outside.
    (depth_ > 0 ? joining_ : listeners_).push_back(std::move(l));
  }
  /// Calls the member `handler` of `owner` with each event published from now on.
  template <class C>
  void Subscribe(C& owner, void (C::*handler)(const E&)) {
    C* target = &owner;
    Subscribe(owner, [target, handler](const E& e) { (target->*handler)(e); });
  }
  void Unsubscribe(const Object& owner) override {
    const ObjectId id = owner.objectId();
    for (Listener& l : listeners_)
      if (l.owner == id) Forget(l);
    for (Listener& l : joining_)
      if (l.owner == id) Forget(l);
  }
  /// Hands `event` to every live listener, in subscription order.
  void Publish(const E& event) {
    ++depth_;
    // Listeners that join meanwhile sit in joining_, so the size cannot change under us.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      Listener& l = listeners_[i];
      if (!ObjectTable::Get(l.owner)) {
        Forget(l);
        continue;
      }
      l.handler(event);
    }
    if (--depth_ == 0) Settle();
  }
  /// How many live listeners the next event would reach.
  size_t listenerCount() const {
    size_t n = 0;
    for (const Listener& l : listeners_)
      if (ObjectTable::Get(l.owner)) ++n;
    for (const Listener& l : joining_)
      if (ObjectTable::Get(l.owner)) ++n;
    return n;
  }

 private:
  struct Listener {
    ObjectId owner;
    Handler handler;
  };
  // The handler may be the one running: it is dropped once the dispatch is over.
  void Forget(Listener& l) {
    l.owner = ObjectId{};
    gone_ = true;
  }
  // Drops the forgotten listeners and lets the newcomers in, once no dispatch is walking.
  void Settle() {
    if (gone_) {
      std::erase_if(listeners_, [](const Listener& l) { return !ObjectTable::Get(l.owner); });
      std::erase_if(joining_, [](const Listener& l) { return !ObjectTable::Get(l.owner); });
      gone_ = false;
    }
    for (Listener& l : joining_)
      listeners_.push_back(std::move(l));
    joining_.clear();
  }

  std::vector<Listener> listeners_;
  std::vector<Listener> joining_;
  int depth_ = 0;
  bool gone_ = false;
};

/// Every event channel of a scene, one a type, made on first use.
class EventChannels {
 public:
  /// The channel of event type E.
  template <class E>
  EventChannel<E>& Channel() {
    const size_t slot = Slot<E>();
    if (slot >= channels_.size()) channels_.resize(slot + 1);
    if (!channels_[slot]) channels_[slot] = std::make_unique<EventChannel<E>>();
    return static_cast<EventChannel<E>&>(*channels_[slot]);
  }
  /// Announces `event` to the listeners of its type; nobody listening costs nothing.
  template <class E>
  void Publish(const E& event) {
    const size_t slot = Slot<E>();
    if (slot < channels_.size() && channels_[slot])
      static_cast<EventChannel<E>&>(*channels_[slot]).Publish(event);
  }
  /// Subscribes the member `handler` of `owner` to events of type E.
  template <class E, class C>
  void Subscribe(C& owner, void (C::*handler)(const E&)) {
    Channel<E>().Subscribe(owner, handler);
  }
  /// Forgets every handler of `owner`, on every channel (for an OnDestroy or an OnDisable).
  void UnsubscribeAll(const Object& owner) {
    for (auto& c : channels_)
      if (c) c->Unsubscribe(owner);
  }

 private:
  // A number per event type, shared by every scene: the index of its channel.
  static size_t NextSlot() {
    static size_t next = 0;
    return next++;
  }
  template <class E>
  static size_t Slot() {
    static const size_t slot = NextSlot();
    return slot;
  }

  std::vector<std::unique_ptr<EventChannelBase>> channels_;
};

}  // namespace nf
