#pragma once
// The monkey: a very fast, very random small child. `tinkertow --headless --monkey N --seed S` sends N
// random actions — taps, holds, drags, a second finger, the back key, pauses — to whatever scene is
// running, following every scene switch, and then checks that the game survived them: no frame hung
// (a watchdog on real time), no error was logged. The same seed gives the same actions, so a failure
// it finds can be played again.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/input.h"

namespace tt {

class FrameWatchdog;
class GameObject;

struct MonkeyOptions {
    int actions = 300;
    std::uint64_t seed = 1;
    float hangSeconds = 5;    // real time one frame may take before it counts as hung
    float settleSeconds = 1;  // game time run after the last action, so its consequences show
    // When the game quits (the back key on the title), this starts it over so the run reaches its
    // count; without it the run ends there.
    std::function<void()> restart;
};

class Monkey {
 public:
    // Runs one frame of the game; false once the game has quit.
    using StepFn = std::function<bool()>;
    Monkey(StepFn step, float frameSeconds, MonkeyOptions options);

    // Plays every action. True when the game survived; otherwise `report` says what went wrong, with the
    // last action, the scene and the first errors logged. A hung frame is reported from the watchdog
    // thread, which then ends the process with status 3 (a hung frame never returns to us).
    bool Run(std::string& report);

    // What the monkey has done so far, for reports: "tap (312, 540) in 'Loading'".
    const std::string& lastAction() const { return m_last; }
    // Pointer and key events sent, and how often the game was started over.
    long long events() const { return m_events; }
    int restarts() const { return m_restarts; }

 private:
    bool Tap();
    bool Drag();
    bool TwoFingers();
    bool Back();
    bool Pause();
    // A point worth touching: half the time an active object with a collider (buttons, trucks, parts),
    // otherwise anywhere on the screen.
    Vec2 PickPoint();
    Vec2 AnyPoint();
    bool Frames(int n);
    void Pointer(int id, PointerPhase phase, Vec2 at);
    void BackKey(bool down);
    void Note(const std::string& what, Vec2 at);

    StepFn m_step;
    float m_frameSeconds;
    MonkeyOptions m_options;
    std::mt19937_64 m_rng;
    std::string m_last = "nothing yet";
    bool m_quit = false;
    long long m_events = 0;
    bool m_fingerDown[2] = {false, false};
    Vec2 m_fingerAt[2];
    bool m_keyDown = false;
    int m_restarts = 0;
    FrameWatchdog* m_watchdog = nullptr;  // while Run runs
};

}  // namespace tt
