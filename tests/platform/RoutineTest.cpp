/*
 * Checks the routines a scene runs, the clock that drives them and the random generator. Runner's
 * routines write to a log owned by the fixture; a test starts some, advances the world with Frames
 * and compares the log, where a1@1 means tick 1 at frame 1. These frame numbers are exact, so a
 * change in when routines resume or how time adds up shows as a shifted entry. The Time and Random
 * tests build their objects directly and need no world.
 */
#include "TestSupport.h"

#include "platform/scene/Routine.h"

namespace nf::test {
namespace {

using ::testing::ElementsAre;

class Runner : public Behaviour {
 public:
  // Not owned, and written through without a check, so it has to be set before a routine starts.
  std::vector<std::string>* out = nullptr;

  // The name is taken by value because a coroutine keeps its own copy of such parameters; a
  // reference could dangle once the first co_await returns to the caller. The closing entry comes
  // as many frames after the start as there are steps.
  Routine Ticker(std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
      out->push_back(name + std::to_string(i) + "@" + std::to_string(time().frameCount()));
      co_await NextFrame{};
    }
    out->push_back(name + " done");
  }
  Routine Waiter(float seconds) {
    out->push_back("before");
    co_await Seconds{seconds};
    out->push_back("after@" + std::to_string(time().frameCount()));
  }
  // The stop arrives while this coroutine is itself running, so its frame has to stay alive until
  // co_await hands control back. After that it must not be resumed.
  Routine SelfStopper() {
    out->push_back("step");
    StopAllRoutines();
    co_await NextFrame{};
    out->push_back("never");
  }
};

struct RoutineFixture : ::testing::Test {
  World w;
  std::vector<std::string> out;
  // Has to be declared after w and out: members are initialised in order of declaration, and this
  // initialiser uses both.
  Runner& runner = [this]() -> Runner& {
    auto& r = w.scene().CreateGameObject("Runner").AddComponent<Runner>();
    r.out = &out;
    return r;
  }();
};

TEST_F(RoutineFixture, FirstStepRunsInsideTheStartingCall) {
  runner.StartRoutine(runner.Ticker("a", 2));
  EXPECT_THAT(out, ElementsAre("a0@0"));
}

TEST_F(RoutineFixture, RoutinesResumeOncePerFrameInTheOrderTheyWereStarted) {
  runner.StartRoutine(runner.Ticker("a", 3));
  runner.StartRoutine(runner.Ticker("b", 2));
  w.Frames(3);
  // With two steps b ends at frame 2, after a's tick in that frame; a, with three, ends at frame
  // 3.
  EXPECT_THAT(out, ElementsAre("a0@0", "b0@0", "a1@1", "b1@1", "a2@2", "b done", "a done"));
}

// Frames are 0.02 s of real time; a wait counts game time, which runs at the time scale.
TEST_F(RoutineFixture, SecondsAreScaledGameTime) {
  // The frame count is the wait divided by 0.02 times the scale, rounded up. At scale 2 a frame
  // adds 0.04 s, so 0.1 s is not reached after two frames (0.08) but is after three (0.12).
  struct Case {
    float timeScale;
    float seconds;
    int frames;  // the frame whose routine step ends the wait
  } cases[] = {
      {1, 0.1f, 5}, {0.5f, 0.1f, 10},   {0.5f, 0.03f, 3}, {2, 0.1f, 3},
      {2, 0.2f, 5}, {0.25f, 0.05f, 10}, {3, 0.3f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", " << c.seconds << " s");
    out.clear();
    w.app.time().SetTimeScale(c.timeScale);
    // The rows share one world whose clock runs on, so frame and time are measured from here.
    const int64_t first = w.app.time().frameCount();
    const double startedAt = w.app.time().timeExact();
    runner.StartRoutine(runner.Waiter(c.seconds));
    w.Frames(c.frames - 1);
    EXPECT_THAT(out, ElementsAre("before"));
    w.Frames(1);
    EXPECT_THAT(out, ElementsAre("before", "after@" + std::to_string(first + c.frames)));
    // As a float, 0.1f is slightly above 0.1, so five frames of 0.02 s can fall just short of it;
    // the epsilon allows for that.
    EXPECT_GE(w.app.time().timeExact() - startedAt + kTimeEpsilon, c.seconds);
  }
}

TEST_F(RoutineFixture, AWaitStretchesWhenTheTimeScaleChangesUnderIt) {
  runner.StartRoutine(runner.Waiter(0.2f));
  w.Frames(2);  // 0.04 s of game time at full speed
  w.app.time().SetTimeScale(0.5f);
  w.Frames(5);  // 0.05 s more: 0.11 s still to go
  w.app.time().SetTimeScale(0);
  w.Frames(50);
  EXPECT_THAT(out, ElementsAre("before"));
  w.app.time().SetTimeScale(2);
  // At 0.04 s a frame, two frames leave 0.03 s and the third ends the wait, at frame 2 + 5 + 50 +
  // 3 = 60.
  w.Frames(2);
  EXPECT_THAT(out, ElementsAre("before"));
  w.Frames(1);
  EXPECT_THAT(out, ElementsAre("before", "after@60"));
}

TEST_F(RoutineFixture, AWaitNeverEndsWhileTheTimeScaleIsZero) {
  w.app.time().SetTimeScale(0);
  runner.StartRoutine(runner.Waiter(1.5f));
  w.Frames(1000);
  EXPECT_THAT(out, ElementsAre("before"));
  w.app.time().SetTimeScale(1);
  // The 1000 frames were counted but added no game time, so the full 1.5 s remains: 75 frames of
  // 0.02 s.
  w.Frames(75);
  EXPECT_EQ(out.back(), "after@1075");
}

TEST_F(RoutineFixture, RoutinesEndWithTheirSceneObject) {
  runner.StartRoutine(runner.Ticker("a", 100));
  w.Frames(2);
  w.scene().Destroy(runner.gameObject());
  w.Frames(3);
  // The object lives to the end of the frame after the request, routines included.
  EXPECT_THAT(out, ElementsAre("a0@0", "a1@1", "a2@2", "a3@3"));
  // Shows that the routine was removed, not just left unresumed.
  EXPECT_EQ(w.scene().routines().count(), 0u);
}

TEST_F(RoutineFixture, ARoutineMayStopItselfFromItsOwnStep) {
  runner.StartRoutine(runner.SelfStopper());
  w.Frames(2);
  EXPECT_THAT(out, ElementsAre("step"));
  EXPECT_EQ(w.scene().routines().count(), 0u);
}

TEST(TimeTest, FixedStepsFollowScaledTimeWithAClampOnCatchingUp) {
  Time t;
  int steps = 0;
  for (int frame = 0; frame < 50; ++frame) {
    t.BeginFrame(1.0 / 60.0);
    while (t.TakeFixedStep())
      ++steps;
  }
  EXPECT_EQ(steps, 41);  // 50/60 s in 0.02 s steps, the remainder carried
  t.SetTimeScale(0);
  // The loop left about 0.0133 s over (0.8333 less 41 steps of 0.02), which is under one step, so
  // without new scaled time none is due.
  t.BeginFrame(0.1);
  EXPECT_FALSE(t.TakeFixedStep());
  EXPECT_EQ(t.deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime(), 0.1f);
  t.SetTimeScale(1);
  t.BeginFrame(10.0);  // a stall: the frame is cut and the steps capped
  EXPECT_FLOAT_EQ(t.deltaTime(), t.maximumDeltaTime());
  steps = 0;
  while (t.TakeFixedStep())
    ++steps;
  EXPECT_EQ(steps, Time::kMaxFixedStepsPerFrame);
  t.BeginFrame(0.02);
  steps = 0;
  while (t.TakeFixedStep())
    ++steps;
  EXPECT_EQ(steps, 1) << "the backlog was dropped, not carried";
}

TEST(RandomTest, RangesHaveTheirBoundsAndSeedsRepeat) {
  Random r(42);
  bool sawLow = false, sawHigh = false;
  // Integer ranges leave out the upper bound, so 7 is the highest draw, while float ranges may
  // include theirs. With 20000 draws over five values, missing either end is practically
  // impossible.
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(3, 8);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 8);
    sawLow |= v == 3;
    sawHigh |= v == 7;
    const float f = r.Range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    const float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // Equal bounds leave no integer to draw, yet the call has to return the bound.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  Random a(9), b(9);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(a.NextU32(), b.NextU32());
}

}  // namespace
}  // namespace nf::test
