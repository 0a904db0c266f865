// The monkey itself: repeatable for a seed, every finger it puts down comes up again, and each way of
// failing (an error logged, a hung frame) is reported while a game that quits is not a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "app/monkey.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

using Event = std::tuple<int, PointerPhase, int, int>;

// Records the pointer events the monkey causes, so tests can compare whole runs and pair each
// finger's press with its lift. The listener captures this fixture, so it has to be removed before
// the fixture goes away.
class MonkeyTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Input::Install();
        listener = Input::AddPointerListener([this](const Pointer& p) {
            // A held finger that does not move is left out, so the record holds only changes.
            // Positions are cut to whole pixels, which lets runs be compared with plain equality.
            if (p.phase != PointerPhase::Stationary)
                events.emplace_back(p.id, p.phase, static_cast<int>(p.position.x), static_cast<int>(p.position.y));
        });
    }
    void TearDown() override {
        Input::RemovePointerListener(listener);
        Input::Reset();
        GameTest::TearDown();
    }
    // Plays one run at 1/60 s a frame and returns a copy of its events. The copy matters: the next
    // call clears the member, while the caller still holds the earlier result.
    std::vector<Event> Play(std::uint64_t seed, int actions) {
        events.clear();
        MonkeyOptions o;
        o.actions = actions;
        o.seed = seed;
        Monkey monkey([this] { Frame(); return true; }, 1.0f / 60.0f, o);
        std::string report;
        EXPECT_TRUE(monkey.Run(report)) << report;
        return events;
    }
    std::vector<Event> events;
    int listener = 0;
};

TEST_F(MonkeyTest, SameSeedPlaysTheSameActionsAndLiftsEveryFinger) {
    auto first = Play(7, 60);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Play(7, 60), first);
    EXPECT_NE(Play(8, 60), first);

    Vec2 screen = Host::ScreenSize();
    std::vector<int> down;  // fingers on the glass
    for (auto& [id, phase, x, y] : first) {
        EXPECT_TRUE(x >= 0 && x <= screen.x && y >= 0 && y <= screen.y) << x << ", " << y;
        if (phase == PointerPhase::Began) down.push_back(id);
        // Erases every entry with this id, so the list ends empty only if no finger's last press
        // is left without a later Ended.
        if (phase == PointerPhase::Ended) std::erase(down, id);
    }
    EXPECT_TRUE(down.empty()) << "a finger was left on the screen";
}

TEST_F(MonkeyTest, ReportsErrorsAndTakesAQuitAsTheEnd) {
    struct Case {
        const char* what;
        int errorAtFrame, quitAtFrame;
        bool survives;
        const char* report;
    };
    // Frames are counted from 1, so -1 means the event never happens in that case.
    const Case cases[] = {
        {"an error in a frame fails the run, naming it and the action before it", 20, -1, false, "broken gear  [after "},
        {"the game quitting ends the run early without failing it", -1, 20, true, "the game quit after"},
        {"nothing wrong", -1, -1, true, "no hang, no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int frame = 0;
        MonkeyOptions o;
        o.actions = 50;
        Monkey monkey(
            [&] {
                Frame();
                ++frame;
                if (frame == c.errorAtFrame) LogError("broken gear");
                // False tells the monkey that the game has quit. In the second case this happens
                // as frame 20 ends, so the count must still be 20 after the run.
                return frame != c.quitAtFrame;
            },
            1.0f / 60.0f, o);
        std::string report;
        EXPECT_EQ(monkey.Run(report), c.survives) << report;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        if (c.quitAtFrame > 0) {
            EXPECT_EQ(frame, c.quitAtFrame) << "frames ran after the quit";
        }
        // Each case starts with fresh input, with nothing held over from the run before.
        Input::Reset();
        Input::Install();
    }
}

TEST_F(MonkeyTest, AGameThatQuitsIsStartedOverAndTheRunReachesItsCount) {
    int frame = 0, restarts = 0;
    MonkeyOptions o;
    o.actions = 50;
    o.restart = [&] { ++restarts; };
    // the game quits every 40th frame (a back key on the title, say)
    Monkey monkey(
        [&] {
            Frame();
            // The count carries on across restarts: frames 40, 80, 120 and so on return false, so
            // each new start gets another 40 frames.
            return ++frame % 40 != 0;
        },
        1.0f / 60.0f, o);
    std::string report;
    EXPECT_TRUE(monkey.Run(report)) << report;
    EXPECT_NE(report.find("50 actions"), std::string::npos) << report;
    EXPECT_GT(restarts, 0);
    EXPECT_EQ(monkey.restarts(), restarts);
    EXPECT_GT(monkey.events(), 50);
    std::vector<int> down;  // fingers on the glass, also across the restarts
    // Nothing clears the events between restarts, so a finger held when the game quit must also
    // have its Ended in this record.
    for (auto& [id, phase, x, y] : events) {
        if (phase == PointerPhase::Began) down.push_back(id);
        if (phase == PointerPhase::Ended) std::erase(down, id);
    }
    EXPECT_TRUE(down.empty()) << "a finger was left on the screen";
}

TEST_F(MonkeyTest, AHungFrameEndsTheProcessWithAReport) {
    // This style runs the test binary anew for the child process instead of carrying on from a
    // bare fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MonkeyOptions o;
    // The frame sleeps 30 s against a limit of 0.2 s, so the exit has to come while the callback
    // is still asleep. If Run returned instead, the death test would fail.
    o.hangSeconds = 0.2f;
    EXPECT_EXIT(
        {
            Monkey monkey([] { std::this_thread::sleep_for(std::chrono::seconds(30)); return true; }, 1.0f / 60.0f, o);
            std::string report;
            monkey.Run(report);
        },
        ::testing::ExitedWithCode(3), "HANG: frame 1 has run");
}

}  // namespace
}  // namespace tt
