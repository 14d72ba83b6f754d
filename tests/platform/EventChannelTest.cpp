/*
 * Checks how events published to a scene's channels reach their listeners. Each test builds a
 * World, takes its scene's EventChannels, subscribes handlers under an owner, publishes and
 * compares what was heard. The handlers write into locals of the test, so the order of entries in
 * the shared list is the order of the calls. The parameterized suite covers changes made to a
 * channel from inside a handler, and the last tests cover an owner's destruction and an empty
 * channel.
 */
#include "TestSupport.h"

#include "platform/scene/EventChannel.h"

#include <memory>
#include <string>
#include <vector>

namespace nf::test {
namespace {

using ::testing::ElementsAre;

struct Rang {
  int n = 0;
};
struct Other {};

// Subscribes `who` to Rang, noting "label:n" in `heard` for each event.
void Note(EventChannels& events, Probe& who, std::vector<std::string>& heard) {
  // Both captures are references: the list and the probe must outlive every publish that reaches
  // this handler. The label is read when the event arrives, not at subscription.
  events.Channel<Rang>().Subscribe(who, [&heard, &who](const Rang& r) {
    heard.push_back(who.label + ":" + std::to_string(r.n));
  });
}

TEST(EventChannel, ListenersHearTheirTypeInSubscriptionOrder) {
  World w;
  EventChannels& events = w.scene().events();
  std::vector<std::string> heard;
  Probe& b = w.MakeProbe("B");
  Probe& a = w.MakeProbe("A");
  Note(events, b, heard);
  Note(events, a, heard);
  int others = 0;
  events.Channel<Other>().Subscribe(a, [&others](const Other&) { ++others; });
  events.Publish(Rang{1});
  events.Publish(Rang{2});
  EXPECT_THAT(heard, ElementsAre("B:1", "A:1", "B:2", "A:2"));
  EXPECT_EQ(others, 0);
  events.Publish(Other{});
  EXPECT_EQ(others, 1);
}

TEST(EventChannel, ARemovedListenerIsNeverCalledAgain) {
  World w;
  EventChannels& events = w.scene().events();
  std::vector<std::string> heard;
  Probe& a = w.MakeProbe("A");
  Probe& b = w.MakeProbe("B");
  Note(events, a, heard);
  Note(events, b, heard);
  w.scene().Destroy(a.gameObject());
  w.Frames(1);
  events.Publish(Rang{3});
  EXPECT_THAT(heard, ElementsAre("B:3"));
  // Silence alone could mean the entry is merely skipped; the count shows that it no longer stands
  // in the channel.
  EXPECT_EQ(events.Channel<Rang>().listenerCount(), 1u);
}

TEST(EventChannel, UnsubscribingForgetsEveryHandlerOfTheOwner) {
  World w;
  EventChannels& events = w.scene().events();
  std::vector<std::string> heard;
  Probe& a = w.MakeProbe("A");
  Probe& b = w.MakeProbe("B");
  Note(events, a, heard);
  Note(events, b, heard);
  int others = 0;
  events.Channel<Other>().Subscribe(a, [&others](const Other&) { ++others; });
  // One call covers both event types: a has a handler for Rang and another for Other, and neither
  // may run afterwards.
  events.UnsubscribeAll(a);
  events.Publish(Rang{4});
  events.Publish(Other{});
  EXPECT_THAT(heard, ElementsAre("B:4"));
  EXPECT_EQ(others, 0);
}

// What a handler does to the channel while an event is being handed out.
enum class During { UnsubscribeLater, SubscribeNewcomer, UnsubscribeItself, PublishAgain };

struct DuringCase {
  During what;
  std::vector<std::string> first;   // heard from the first event
  std::vector<std::string> second;  // heard from the next one
};

class EventChannelDuringDispatch : public ::testing::TestWithParam<DuringCase> {};

TEST_P(EventChannelDuringDispatch, ChangesTakeEffectSafely) {
  const DuringCase& c = GetParam();
  World w;
  EventChannels& events = w.scene().events();
  std::vector<std::string> heard;
  Probe& a = w.MakeProbe("A");
  Probe& b = w.MakeProbe("B");
  Probe& n = w.MakeProbe("N");
  // Lets the handler act on the first event only. Without it PublishAgain would recurse without
  // end (1, 10, 100 and so on), and SubscribeNewcomer would add n again at the second event.
  bool done = false;
  events.Channel<Rang>().Subscribe(a, [&](const Rang& r) {
    heard.push_back("A:" + std::to_string(r.n));
    if (done) return;
    done = true;
    switch (c.what) {
      case During::UnsubscribeLater:
        // b comes after a in the order and has not been reached yet, so it must miss even the
        // event now being handed out.
        events.UnsubscribeAll(b);
        break;
      case During::SubscribeNewcomer:
        // The newcomer waits for the next event: n hears 2 but not 1.
        Note(events, n, heard);
        break;
      case During::UnsubscribeItself:
        events.UnsubscribeAll(a);
        break;
      case During::PublishAgain:
        // The inner event is handed out in full before the outer one goes on: A:1, then A:10 and
        // B:10, then B:1.
        events.Publish(Rang{r.n * 10});
        break;
    }
  });
  Note(events, b, heard);
  events.Publish(Rang{1});
  std::vector<std::string> first;
  // Empties the list, so that it then holds the second event alone.
  first.swap(heard);
  events.Publish(Rang{2});
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(heard, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventChannelDuringDispatch,
    ::testing::Values(DuringCase{During::UnsubscribeLater, {"A:1"}, {"A:2"}},
                      DuringCase{During::SubscribeNewcomer, {"A:1", "B:1"}, {"A:2", "B:2", "N:2"}},
                      DuringCase{During::UnsubscribeItself, {"A:1", "B:1"}, {"B:2"}},
                      DuringCase{
                          During::PublishAgain, {"A:1", "A:10", "B:10", "B:1"}, {"A:2", "B:2"}}));

// Any Object can listen, not only components: a member handler on a plain one.
struct Ear : Object {
  std::vector<int> heard;
  void OnRang(const Rang& r) { heard.push_back(r.n); }
};

TEST(EventChannel, AMemberHandlerHearsUntilItsOwnerIsGone) {
  World w;
  EventChannels& events = w.scene().events();
  auto ear = std::make_unique<Ear>();
  Ear* raw = ear.get();
  events.Subscribe(*ear, &Ear::OnRang);
  events.Publish(Rang{5});
  EXPECT_THAT(raw->heard, ElementsAre(5));
  // Destroying the owner is enough to end the subscription, with no unsubscribe call and no frame
  // run; raw dangles from here on.
  ear.reset();
  // The owner is gone: publishing must not touch it (the sanitizer would see it).
  events.Publish(Rang{6});
  EXPECT_EQ(events.Channel<Rang>().listenerCount(), 0u);
}

TEST(EventChannel, PublishingWithNobodyListeningDoesNothing) {
  World w;
  w.scene().events().Publish(Rang{6});
  EXPECT_EQ(w.scene().events().Channel<Rang>().listenerCount(), 0u);
}

}  // namespace
}  // namespace nf::test
