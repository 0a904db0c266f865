// The gesture library: the finger-down / finger-up detectors forward every finger to their message
// target; the long-press recognizer fires once after its duration and then follows the finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gesture.h"
#include "platform/ui/input.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Both logging components write here, so one list shows the order of calls across components and
// fingers. SetUp() empties it before each test.
std::vector<std::string> g_log;

// The casts drop fractions, which suits the whole-number positions injected here.
std::string At(Vec2 p) { return "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")"; }

// Lifted and cancelled fingers both arrive through OnFingerUp(); the log tells them apart by the
// event's canceled flag.
class FingerLog : public Component, public FingerEventHandler {
 public:
    void OnFingerDown(const FingerDownEvent& e) override { g_log.push_back("down " + std::to_string(e.finger) + At(e.position)); }
    void OnFingerUp(const FingerUpEvent& e) override {
        g_log.push_back(std::string(e.canceled ? "cancel " : "up ") + std::to_string(e.finger) + At(e.position));
    }
};

class PressLog : public Component, public LongPressHandler {
 public:
    void OnLongPress(const LongPressGesture& g) override {
        // A state other than these three is logged as "?", so an unexpected call shows up as a
        // mismatch instead of passing unseen.
        const char* s = g.state == GestureState::Started      ? "started"
                        : g.state == GestureState::InProgress ? "moving"
                        : g.state == GestureState::Ended      ? "ended"
                                                              : "?";
        g_log.push_back(std::string(s) + At(g.position));
        lastElapsed = g.elapsedTime;
    }
    // Overwritten by each call, so a test has to read it before the next gesture event arrives.
    float lastElapsed = 0;
};

class GestureTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
        g_log.clear();
    }
    void TearDown() override {
        // The time scale is static and one test sets it to 0; left there, it would carry over into
        // later tests.
        Time::SetTimeScale(1);
        World::Reset();
        Input::Reset();
    }
    // Injected events show their effect in the next frame, so the tests inject first and then call
    // this.
    void Frame() { World::Frame(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    static constexpr float kFrame = 1.0f / 60;
};

TEST_F(GestureTest, DetectorsForwardEveryFingerToTheirTarget) {
    GameObject* events = GameObject::Create("FingerEvent");
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<FingerLog>();
    events->AddComponent<FingerDownDetector>()->messageTarget = car;
    events->AddComponent<FingerUpDetector>()->messageTarget = car;
    Time::SetTimeScale(0);  // fingers count while the game is paused

    Input::InjectPointer(0, PointerPhase::Began, {100, 50});
    Input::InjectPointer(1, PointerPhase::Began, {900, 60});
    Frame();
    // A move adds nothing to the log, since these detectors report only fingers going down and up.
    Input::InjectPointer(0, PointerPhase::Moved, {120, 50});
    Frame();
    Input::InjectPointer(1, PointerPhase::Ended, {900, 60});
    // Finger 1 was lifted before finger 2 came down, yet the log has "down 2" first: within a
    // frame the order of the components decides, not the order of the events.
    Input::InjectPointer(2, PointerPhase::Began, {500, 300});
    Frame();
    // The finger was last seen at x = 120 and the log expects 130: the position reported is the
    // one of the release itself.
    Input::InjectPointer(0, PointerPhase::Ended, {130, 50});
    Frame();
    Input::CancelAll();  // the window lost the last finger
    Frame();
    // (within a frame the down detector, added first, speaks first)
    EXPECT_EQ(g_log, (std::vector<std::string>{"down 0(100,50)", "down 1(900,60)", "down 2(500,300)", "up 1(900,60)",
                                               "up 0(130,50)", "cancel 2(500,300)"}));

    // without a target the detector's own object hears them
    g_log.clear();
    // The old detectors have to go first, or the car would log the next finger as well and the
    // list would hold two entries.
    DestroyImmediate(events);
    GameObject* self = GameObject::Create("Self");
    self->AddComponent<FingerLog>();
    self->AddComponent<FingerDownDetector>();
    Input::InjectPointer(0, PointerPhase::Began, {1, 2});
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"down 0(1,2)"}));
}

TEST_F(GestureTest, LongPressFiresOnceAfterItsDurationThenFollowsTheFinger) {
    GameObject* dot = GameObject::Create("dot");
    auto* log = dot->AddComponent<PressLog>();
    auto* lp = dot->AddComponent<LongPressRecognizer>();
    lp->duration = 0.5f;
    lp->moveTolerance = 10;

    struct Case {
        const char* what;
        std::vector<Vec2> path;  // one point a frame while held, from the first (the press)
        std::vector<std::string> expected;
    };
    // The first frame is the press at time 0 and 30 more make half a second, so the gesture starts
    // in frame 31. Frames 32 to 40 give the nine "moving" entries, and the release gives "ended".
    std::vector<Vec2> still(40, Vec2{200, 200});  // 40 frames ≈ 0.67 s
    std::vector<Vec2> dragAfter = still;
    dragAfter.push_back({260, 210});
    dragAfter.push_back({300, 220});
    std::vector<Vec2> strays(10, Vec2{200, 200});
    // The finger is held for 50 frames, long enough to fire, but jumps 40 units in the eleventh,
    // beyond the tolerance of 10. The silence is therefore due to the movement and not to the
    // time.
    strays.insert(strays.end(), 40, Vec2{240, 200});
    std::vector<std::string> held{"started(200,200)"};
    held.insert(held.end(), 9, "moving(200,200)");
    held.push_back("ended(200,200)");
    std::vector<std::string> followed = held;
    // The final "ended" is replaced, because the release now comes at the end of the drag. The
    // drag goes beyond the tolerance, which no longer matters once the press has fired.
    followed.pop_back();
    followed.insert(followed.end(), {"moving(260,210)", "moving(300,220)", "ended(300,220)"});
    const Case cases[] = {
        {"held still", still, held},
        {"moved after it fired: reported", dragAfter, followed},
        {"too short", std::vector<Vec2>(20, Vec2{200, 200}), {}},
        {"strayed before the duration", strays, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_log.clear();
        Input::InjectPointer(0, PointerPhase::Began, c.path.front());
        Frame();
        // The first point was already used for the press, so the moves begin with the second.
        for (size_t i = 1; i < c.path.size(); ++i) {
            Input::InjectPointer(0, PointerPhase::Moved, c.path[i]);
            Frame();
        }
        Input::InjectPointer(0, PointerPhase::Ended, c.path.back());
        Frame();
        // Two idle frames would show any call that came after the release.
        Frames(2);
        EXPECT_EQ(g_log, c.expected);
    }
    // the "started" call came once the half second was up
    g_log.clear();
    Input::InjectPointer(0, PointerPhase::Began, {5, 5});
    // The loop stops at the first entry, so the elapsed time read below belongs to the "started"
    // call and not to a later "moving" one.
    for (int i = 0; i < 31 && g_log.empty(); ++i) Frame();
    ASSERT_EQ(g_log, (std::vector<std::string>{"started(5,5)"}));
    // Time advances in whole frames, so the call may come up to one frame off the exact duration.
    EXPECT_NEAR(log->lastElapsed, 0.5f, kFrame);
    Input::InjectPointer(0, PointerPhase::Ended, {5, 5});
    Frame();
}

TEST_F(GestureTest, ARecognizerSwitchedOnDuringAHoldCountsFromThen) {
    // the suckers switch their recognizer on when the cup is pressed: the finger is already down
    GameObject* dot = GameObject::Create("dot");
    dot->AddComponent<PressLog>();
    auto* lp = dot->AddComponent<LongPressRecognizer>();
    lp->duration = 0.25f;
    lp->SetEnabled(false);
    Input::InjectPointer(3, PointerPhase::Began, {50, 60});
    // Half a second is twice the duration. Were the time counted from the press, the recognizer
    // would fire as soon as it is switched on.
    Frames(30);
    lp->SetEnabled(true);
    // Ten frames are about 0.17 s, short of the quarter second; the ten after the check bring it
    // to 0.33 s.
    Frames(10);
    EXPECT_TRUE(g_log.empty());  // not yet: a quarter second from switching on
    Frames(10);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "started(50,60)");

    // switched off mid-press: it goes quiet
    lp->SetEnabled(false);
    // Counted after the recognizer is switched off, so the check covers only what arrives from
    // here on, even though the finger is still down and moving.
    size_t n = g_log.size();
    Input::InjectPointer(3, PointerPhase::Moved, {80, 60});
    Frames(3);
    EXPECT_EQ(g_log.size(), n);
}

}  // namespace
}  // namespace tt
