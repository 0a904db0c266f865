// Timed sequences and delayed calls: clocks, nesting, stopping, owners that go away mid-sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Runs coroutine sequences, stop guards and delayed calls in a world that the tests step by hand,
// and checks what ran, in which frame and in what order. The coroutines belong to components and
// write down the steps they reach; a test starts one, advances World by a frame or by a stretch of
// seconds, then compares the log or the scheduler's running count. World, Time and Scheduler are
// shared global state, so the fixture resets the world around each test, and tests that loop over
// cases reset it again for each case.
struct Steps : Component {
    TT_COMPONENT(Steps)
    std::vector<std::string> log;
    // The test sets this before it starts DestroyOther; the raw pointer is dead once that sequence
    // has run.
    GameObject* victim = nullptr;

    // The tag is taken by value so that the coroutine keeps its own copy: the second push happens
    // frames after the caller's argument is gone.
    Sequence Waits(float seconds, std::string tag) {
        log.push_back(tag + ".begin");
        co_await Wait(seconds);
        log.push_back(tag + ".end");
    }
    Sequence Realtime(float seconds) {
        // Counts time that the time scale does not touch, so this wait ends even at scale 0.
        co_await WaitRealtime(seconds);
        log.push_back("real");
    }
    // Awaits one child that suspends for several frames and one that returns without waiting; in
    // both cases the parent goes on after the child is through.
    Sequence Nested() {
        log.push_back("outer.begin");
        co_await Waits(0.1f, "inner");
        log.push_back("outer.after-inner");
        co_await Instant();
        log.push_back("outer.end");
    }
    Sequence Instant() {
        log.push_back("instant");
        co_return;
    }
    // Each level awaits the next one down, so Deep(20000) builds a chain of 20001 coroutines
    // without one timed wait in it.
    Sequence Deep(int depth) {
        if (depth > 0) co_await Deep(depth - 1);
    }
    Sequence Frames() {
        log.push_back("f0");
        co_await NextFrame();
        log.push_back("f1");
        co_await EndOfFrame();
        log.push_back("eof");
    }
    // Keeps the caller's pointer and reads it at each check, so the flag has to outlive the
    // sequence.
    Sequence UntilFlag(bool* flag) {
        co_await Until([flag] { return *flag; });
        log.push_back("flag");
    }
    Sequence DestroySelfThenWait() {
        log.push_back("before");
        // Destroys the owner while its own coroutine is executing. The code still runs on to the
        // wait below, and that is where the sequence ends.
        DestroyImmediate(&gameObject());
        co_await Wait(0.1f);
        log.push_back("after");  // must never run
    }
    // A sound that must end however the sequence ends: the guard writes "undone" (to a list the test
    // owns, which outlives the owner).
    std::vector<std::string>* guardLog = nullptr;
    // The guard lives across the wait. Stopped there, it writes "undone"; when the wait runs out,
    // "off" is written and the guard leaves its scope silently.
    Sequence Guarded(float seconds, bool dismissEarly) {
        guardLog->push_back("on");
        StopGuard guard([this] { guardLog->push_back("undone"); });
        if (dismissEarly) guard.Dismiss();
        co_await Wait(seconds);
        guardLog->push_back("off");
    }
    Sequence GuardedScope() {
        {
            // This guard's scope closes after the first 0.05 s, by the normal way out, so it
            // writes nothing then or later.
            StopGuard guard([this] { guardLog->push_back("undone"); });
            co_await Wait(0.05f);
        }
        co_await Wait(0.05f);  // stopped here: the guard is behind it
    }
    // Puts the guard one coroutine below the one that gets stopped. The 1 s wait is far longer
    // than the single frame the test lets pass first.
    Sequence AwaitsGuarded() { co_await Guarded(1.0f, false); }
    Sequence DestroyOther() {
        co_await Wait(0.05f);
        DestroyImmediate(victim);
    }
};

// Starts its sequence from one of its own hooks, in the middle of a frame, and notes the frames in which
// the wait began and ended.
struct MidFrame : Component {
    TT_COMPONENT(MidFrame)
    enum class From { Start, Update } from = From::Start;
    // NoTime and Holds have nothing to wait for, yet they too must last until the next frame.
    enum class Kind { NextFrame, NoTime, Holds } wait = Kind::NextFrame;
    // -1 means "not yet"; an `ended` still at -1 shows that the wait is open.
    long begun = -1, ended = -1;

    Sequence Step() {
        begun = Time::frameCount();
        switch (wait) {
            case Kind::NextFrame: co_await NextFrame(); break;
            case Kind::NoTime: co_await Wait(0); break;
            case Kind::Holds: co_await Until([] { return true; }); break;
        }
        ended = Time::frameCount();
    }
    void OnStart() override {
        if (from == From::Start) StartSequence(Step());
    }
    void OnUpdate() override {
        // Step sets `begun` inside the StartSequence call, so later updates find it set and do not
        // start a second sequence.
        if (from == From::Update && begun < 0) StartSequence(Step());
    }
};

class SequenceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        steps = GameObject::Create("owner")->AddComponent<Steps>();
    }
    void TearDown() override { World::Reset(); }
    // The step that the waits are counted in: 0.1 s takes six of these frames, 0.05 s three.
    void Frame() { World::Frame(1.0f / 60.0f); }
    Steps* steps = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(SequenceTest, FirstStepRunsAtStartThenWaitsGameTime) {
    steps->StartSequence(steps->Waits(0.1f, "w"));
    // No frame has run yet: the part before the first wait ran inside StartSequence.
    EXPECT_EQ(steps->log, (Log{"w.begin"}));
    World::Run(5.0f / 60.0f);
    EXPECT_EQ(steps->log.size(), 1u);
    Frame();  // 6 × 1/60 reaches 0.1 despite rounding
    EXPECT_EQ(steps->log, (Log{"w.begin", "w.end"}));
}

// The game clock is a sum of frame times, which misses exact values by a hair more the longer the game
// runs: a wait of 0.1 s is six frames of 1/60 s wherever it begins, never sometimes seven.
TEST_F(SequenceTest, AGameTimeWaitLastsAsManyFramesWhereverItBegins) {
    // Sixty starting points give the clock sixty different rounding errors; each must yield an
    // open wait after five frames and a finished one after six.
    for (int start = 0; start < 60; ++start) {
        SCOPED_TRACE("begun after " + std::to_string(start) + " frames");
        World::Reset();
        Steps* s = GameObject::Create("o")->AddComponent<Steps>();
        World::Run(start / 60.0f);
        s->StartSequence(s->Waits(0.1f, "w"));
        World::Run(5.0f / 60.0f);
        EXPECT_EQ(s->log.size(), 1u);
        Frame();
        EXPECT_EQ(s->log.size(), 2u);
    }
}

TEST_F(SequenceTest, TimeScaleZeroFreezesGameWaitsNotRealtime) {
    steps->StartSequence(steps->Waits(0.1f, "w"));
    steps->StartSequence(steps->Realtime(0.1f));
    Time::SetTimeScale(0);
    // Half a second is well past both 0.1 s waits, but at scale 0 the game clock stands still, so
    // the real-time one ends alone.
    World::Run(0.5f);
    EXPECT_EQ(steps->log, (Log{"w.begin", "real"}));
    Time::SetTimeScale(1);
    World::Run(0.2f);
    EXPECT_EQ(steps->log, (Log{"w.begin", "real", "w.end"}));
}

TEST_F(SequenceTest, NestedSequencesRunInOrder) {
    steps->StartSequence(steps->Nested());
    World::Run(0.2f);
    EXPECT_EQ(steps->log,
              (Log{"outer.begin", "inner.begin", "inner.end", "outer.after-inner", "instant", "outer.end"}));
}

TEST_F(SequenceTest, DeepChainOfInstantChildrenDoesNotOverflow) {
    // If each child were started or finished by a nested native call, this would need some 20000
    // levels of stack.
    steps->StartSequence(steps->Deep(20000));
    // Checked without running a frame: the whole chain has to finish inside StartSequence.
    EXPECT_EQ(Scheduler::RunningCount(), 0);
}

TEST_F(SequenceTest, FrameAndEndOfFrameWaits) {
    steps->StartSequence(steps->Frames());
    EXPECT_EQ(steps->log, (Log{"f0"}));
    Frame();
    EXPECT_EQ(steps->log, (Log{"f0", "f1", "eof"}));  // next frame's step, then that frame's end
}

// A sequence started inside a frame (from a start hook, an update, a tap handler) is resumed by the same
// frame's sequence phase: its wait must still last to the next frame.
TEST_F(SequenceTest, AWaitBegunInsideAFrameLastsToTheNextFrame) {
    using From = MidFrame::From;
    using Kind = MidFrame::Kind;
    const struct {
        const char* name;
        From from;
        Kind wait;
    } cases[] = {
        {"start hook, next frame", From::Start, Kind::NextFrame},
        {"start hook, no time", From::Start, Kind::NoTime},
        {"update, next frame", From::Update, Kind::NextFrame},
        {"update, no time", From::Update, Kind::NoTime},
        {"update, predicate that holds", From::Update, Kind::Holds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        MidFrame* m = GameObject::Create("m")->AddComponent<MidFrame>();
        // Set after AddComponent, which is early enough because the start hook runs in the first
        // frame and not on adding.
        m->from = c.from;
        m->wait = c.wait;
        Frame();
        // Without this the next check would prove nothing, since `ended` is also -1 when the
        // sequence did not start.
        ASSERT_EQ(m->begun, Time::frameCount());
        EXPECT_EQ(m->ended, -1) << "the wait ended in the frame it began";
        Frame();
        EXPECT_EQ(m->ended, m->begun + 1);
    }
}

TEST_F(SequenceTest, UntilChecksEachFrame) {
    bool flag = false;
    steps->StartSequence(steps->UntilFlag(&flag));
    World::Run(0.1f);
    EXPECT_TRUE(steps->log.empty());
    flag = true;
    Frame();
    EXPECT_EQ(steps->log, (Log{"flag"}));
}

TEST_F(SequenceTest, StopByNameAndStopAll) {
    steps->StartSequence("a", steps->Waits(0.1f, "a"));
    steps->StartSequence("b", steps->Waits(0.1f, "b"));
    EXPECT_TRUE(steps->IsSequenceRunning("a"));
    steps->StopSequence("a");
    EXPECT_FALSE(steps->IsSequenceRunning("a"));
    World::Run(0.2f);
    EXPECT_EQ(steps->log, (Log{"a.begin", "b.begin", "b.end"}));
    steps->StartSequence("c", steps->Waits(0.1f, "c"));
    steps->StopAllSequences();
    World::Run(0.2f);
    EXPECT_EQ(steps->log.back(), "c.begin");
}

struct OwnerCase {
    const char* name;
    std::function<void(Steps&)> endOwner;
};

TEST_F(SequenceTest, SequenceEndsWithItsOwner) {
    const OwnerCase cases[] = {
        {"destroyed", [](Steps& s) { Destroy(&s.gameObject()); }},
        {"destroyed now", [](Steps& s) { DestroyImmediate(&s.gameObject()); }},
        {"deactivated", [](Steps& s) { s.gameObject().SetActive(false); }},
        {"component destroyed", [](Steps& s) { DestroyImmediate(&s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Steps* s = GameObject::Create("o")->AddComponent<Steps>();
        // Turns empty when the component is destroyed, which the raw pointer `s` cannot show; `s`
        // may be used again only behind the check of `ref`.
        Ref<Steps> ref(s);
        s->StartSequence(s->Waits(0.1f, "w"));
        c.endOwner(*s);
        // One frame lets the deferred Destroy take effect and is too short for the 0.1 s wait to
        // run out by itself.
        Frame();
        EXPECT_EQ(Scheduler::RunningCount(), 0);
        if (ref) {
            // deactivated and re-activated: the sequence stays ended
            s->gameObject().SetActive(true);
            World::Run(0.2f);
            EXPECT_EQ(s->log, (Log{"w.begin"}));
        }
    }
}

TEST_F(SequenceTest, StopGuardRunsOnlyWhenTheSequenceIsStopped) {
    struct Case {
        const char* name;
        std::function<void(Steps&)> start;
        std::function<void(Steps&)> end;  // after a frame; null: let it run to its end
        Log expected;
    };
    auto guarded = [](Steps& s) { s.StartSequence("g", s.Guarded(0.1f, false)); };
    // "undone" is due when a sequence is stopped at a wait inside the guard's scope, whether by
    // name, through its owner or through its parent. It is not due after a normal end, a
    // dismissal, leaving the scope, or a reset of the whole scheduler.
    const Case cases[] = {
        {"reaches its end", guarded, nullptr, {"on", "off"}},
        {"stopped by name", guarded, [](Steps& s) { s.StopSequence("g"); }, {"on", "undone"}},
        {"owner destroyed", guarded, [](Steps& s) { DestroyImmediate(&s.gameObject()); }, {"on", "undone"}},
        {"owner deactivated", guarded, [](Steps& s) { s.gameObject().SetActive(false); }, {"on", "undone"}},
        {"dismissed", [](Steps& s) { s.StartSequence("g", s.Guarded(0.1f, true)); },
         [](Steps& s) { s.StopSequence("g"); }, {"on"}},
        {"awaited child, parent stopped", [](Steps& s) { s.StartSequence("p", s.AwaitsGuarded()); },
         [](Steps& s) { s.StopSequence("p"); }, {"on", "undone"}},
        {"stopped after its scope", [](Steps& s) { s.StartSequence("g", s.GuardedScope()); },
         [](Steps& s) {
             // With the frame before it this asks for about 0.087 s: past the first wait, which
             // ends at 0.05 s, and short of the second, which ends at 0.1 s.
             World::Run(0.07f);
             s.StopSequence("g");
         },
         {}},
        {"scheduler reset", guarded, [](Steps&) { Scheduler::Reset(); }, {"on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Steps* s = GameObject::Create("o")->AddComponent<Steps>();
        Log log;
        s->guardLog = &log;
        c.start(*s);
        Frame();
        if (c.end) c.end(*s);
        // Longer than the 0.1 s wait, so an undisturbed sequence reaches "off", and a stopped one
        // that wrongly went on would show it.
        World::Run(0.2f);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(SequenceTest, SequenceThatDestroysItsOwnerStopsAtItsNextWait) {
    // `steps` must not be used after this line: its object is destroyed inside this call, while
    // the first part of the sequence runs.
    steps->StartSequence(steps->DestroySelfThenWait());
    World::Run(0.3f);
    EXPECT_EQ(Scheduler::RunningCount(), 0);
}

TEST_F(SequenceTest, OwnerDestroyedFromAnotherSequence) {
    Steps* killer = GameObject::Create("killer")->AddComponent<Steps>();
    killer->victim = &steps->gameObject();
    Ref<Steps> victim(steps);
    steps->StartSequence(steps->Waits(0.05f, "v"));  // due in the same frame as the killer
    killer->StartSequence(killer->DestroyOther());
    World::Run(0.2f);
    EXPECT_FALSE(victim);
    EXPECT_EQ(Scheduler::RunningCount(), 0);
}

TEST_F(SequenceTest, DelayedAndRepeatingCalls) {
    int once = 0, repeated = 0;
    steps->CallLater("Once", 0.1f, [&] { ++once; });
    steps->CallRepeating("Tick", 0.1f, 0.1f, [&] { ++repeated; });
    EXPECT_TRUE(steps->IsCallPending("Once"));
    // The repeating call is due at 0.1, 0.2 and 0.3 s. Stopping halfway to 0.4 s keeps rounding
    // from changing the count of 3.
    World::Run(0.35f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_FALSE(steps->IsCallPending("Once"));
    EXPECT_TRUE(steps->IsCallPending("Tick"));
    steps->CancelCall("Tick");
    EXPECT_FALSE(steps->IsCallPending("Tick"));
    World::Run(0.3f);
    EXPECT_EQ(repeated, 3);
}

TEST_F(SequenceTest, CallsEndWithTheirComponent) {
    int n = 0;
    steps->CallLater("Late", 0.1f, [&] { ++n; });
    // The owner goes away well before the call is due at 0.1 s, so the call is dropped with it.
    Destroy(&steps->gameObject());
    World::Run(0.3f);
    EXPECT_EQ(n, 0);
}

TEST_F(SequenceTest, InactiveOwnerCannotStart) {
    steps->gameObject().SetActive(false);
    // 0 is what a refused start returns. The empty log shows that calling Waits only creates the
    // coroutine; its body runs when it is started.
    EXPECT_EQ(steps->StartSequence(steps->Waits(0.1f, "w")), 0);
    EXPECT_TRUE(steps->log.empty());
}

}  // namespace
}  // namespace tt
