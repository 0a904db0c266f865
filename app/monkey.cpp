/*
 * Plays random touches, back-key presses and pauses into a running game and judges from the error
 * log whether it survived. Run draws one action per turn; each action first describes itself in
 * m_last, then injects input and lets Frames step the game. The draws share one seeded generator,
 * so adding, dropping or reordering a draw changes the rest of the run for a given seed. When the
 * game quits, Frames either restarts it and returns false to end the current action, or sets
 * m_quit, which ends Run's loop.
 */
#include "app/monkey.h"

#include <algorithm>

#include "app/play_script.h"
#include "app/watchdog.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/core/scene.h"

namespace tt {

Monkey::Monkey(StepFn step, float frameSeconds, MonkeyOptions options)
    : m_step(std::move(step)), m_frameSeconds(frameSeconds), m_options(options), m_rng(options.seed) {}

bool Monkey::Run(std::string& report) {
    std::vector<std::string> errors;
    int errorCount = 0;
    // The listener captures locals of Run by reference, so it has to be removed before Run
    // returns. It tags each line with m_last as it stands when the error is logged, which is why
    // actions set m_last before they inject anything.
    int listener = AddLogListener([&](LogLevel level, const std::string& line) {
        if (level != LogLevel::Error) return;
        // Every error is counted but only the first five lines are kept, so a game that logs one
        // per frame cannot flood the report.
        if (++errorCount <= 5) errors.push_back(line + "  [after " + m_last + "]");
    });
    int done = 0;
    {
        // The inner block bounds the watchdog's life: m_watchdog points at this local and is
        // cleared before the block destroys it.
        FrameWatchdog watchdog("monkey", m_options.hangSeconds);
        m_watchdog = &watchdog;
        for (; done < m_options.actions && !m_quit; ++done) {
            // touches dominate, as with a real child; the back key and pauses now and then
            int roll = std::uniform_int_distribution<int>(0, 99)(m_rng);
            // The limits are cumulative: 45% taps, 25% drags, 8% two fingers, 10% back key, 12%
            // pauses; a roll of 80 is a back key. The results are ignored because Frames has
            // already restarted the game or set m_quit.
            if (roll < 45) Tap();
            else if (roll < 70) Drag();
            else if (roll < 78) TwoFingers();
            else if (roll < 88) Back();
            else Pause();
        }
        if (!m_quit) {
            m_last = "settling after the last action";
            // Adding 0.5 before the cast rounds to the nearest frame: 1 s at 1/60 s per frame
            // gives 60. At least one frame runs even with a settle time of 0.
            Frames(std::max(1, static_cast<int>(m_options.settleSeconds / m_frameSeconds + 0.5f)));
        }
        m_watchdog = nullptr;
    }
    RemoveLogListener(listener);

    // Only logged errors decide the result; a quit without a restart function still returns true,
    // with the quit mentioned in the report.
    if (errorCount == 0) {
        report = std::to_string(done) + " actions (" + std::to_string(m_events) + " input events" +
                 (m_restarts ? ", " + std::to_string(m_restarts) + " restarts" : std::string()) + "), no hang, no error" +
                 (m_quit ? " (the game quit after " + m_last + ")" : "") + "; ended in '" +
                 SceneManager::ActiveSceneName() + "'";
        return true;
    }
    report = std::to_string(errorCount) + " error(s) logged in " + std::to_string(done) + " actions; the first:";
    for (const std::string& e : errors) report += "\n  " + e;
    return false;
}

bool Monkey::Tap() {
    Vec2 at = PickPoint();
    Note("tap", at);
    Pointer(0, PointerPhase::Began, at);
    // a quick tap, or a hold of up to a second
    int hold = std::uniform_int_distribution<int>(0, 3)(m_rng) == 0
                   ? std::uniform_int_distribution<int>(10, 60)(m_rng)
                   : std::uniform_int_distribution<int>(1, 6)(m_rng);
    // False means the game quit during the hold. If it was restarted, Frames has already lifted
    // the finger, so sending Ended here would be a second release.
    if (!Frames(hold)) return false;
    Pointer(0, PointerPhase::Ended, at);
    return Frames(1);
}

bool Monkey::Drag() {
    Vec2 from = PickPoint(), to = std::uniform_int_distribution<int>(0, 1)(m_rng) ? PickPoint() : AnyPoint();
    Note("drag to (" + std::to_string(static_cast<int>(to.x)) + ", " + std::to_string(static_cast<int>(to.y)) + ") from",
         from);
    Pointer(0, PointerPhase::Began, from);
    if (!Frames(1)) return false;
    int steps = std::uniform_int_distribution<int>(2, 40)(m_rng);
    for (int i = 1; i <= steps; ++i) {
        // The fraction runs from 1/steps to 1: with 4 steps the finger goes to 25%, 50%, 75% and
        // 100% of the way, so the last move lands on the end point before the release.
        Pointer(0, PointerPhase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
        if (!Frames(1)) return false;
    }
    Pointer(0, PointerPhase::Ended, to);
    return Frames(1);
}

bool Monkey::TwoFingers() {
    // one finger held while another taps, and both let go in the same frame
    Vec2 a = PickPoint(), b = PickPoint();
    Note("two fingers at the same time, the second at (" + std::to_string(static_cast<int>(b.x)) + ", " +
             std::to_string(static_cast<int>(b.y)) + "), the first",
         a);
    Pointer(0, PointerPhase::Began, a);
    if (!Frames(2)) return false;
    Pointer(1, PointerPhase::Began, b);
    if (!Frames(std::uniform_int_distribution<int>(1, 10)(m_rng))) return false;
    Pointer(0, PointerPhase::Ended, a);
    Pointer(1, PointerPhase::Ended, b);
    return Frames(1);
}

bool Monkey::Back() {
    m_last = "back key in '" + SceneManager::ActiveSceneName() + "'";
    // The frame between press and release lets the game see the key held for one step.
    BackKey(true);
    if (!Frames(1)) return false;
    BackKey(false);
    return Frames(1);
}

bool Monkey::Pause() {
    int frames = std::uniform_int_distribution<int>(1, 120)(m_rng);
    m_last = "a pause of " + std::to_string(frames) + " frames in '" + SceneManager::ActiveSceneName() + "'";
    return Frames(frames);
}

Vec2 Monkey::AnyPoint() {
    Vec2 screen = Host::ScreenSize();
    // Braces evaluate their elements left to right, so x takes the first draw and y the second;
    // the order of function arguments would not be fixed.
    return {std::uniform_real_distribution<float>(0, screen.x)(m_rng),
            std::uniform_real_distribution<float>(0, screen.y)(m_rng)};
}

Vec2 Monkey::PickPoint() {
    if (std::uniform_int_distribution<int>(0, 1)(m_rng) == 0) return AnyPoint();
    // the objects a child can touch: active ones with a collider, in the running scene and the kept one
    std::vector<GameObject*> touchable;
    std::vector<GameObject*> stack = SceneManager::GetActiveScene().GetRootGameObjects();
    for (GameObject* root : SceneManager::PersistentScene().GetRootGameObjects()) stack.push_back(root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Children are pushed only after this check, so an inactive object hides its whole
        // subtree.
        if (!o->activeSelf()) continue;
        if (o->GetComponent<Collider2D>()) touchable.push_back(o);
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->GetChild(i));
    }
    if (touchable.empty()) return AnyPoint();
    GameObject* o = touchable[std::uniform_int_distribution<size_t>(0, touchable.size() - 1)(m_rng)];
    std::string why;
    // The point is looked up by path through the play script code, so widgets and world objects
    // are located the same way as for a script's tap.
    std::optional<Vec2> p = PlayRunner::ResolvePoint({o->Path()}, why);
    Vec2 screen = Host::ScreenSize();
    // The range test is written positively and then negated so that a NaN coordinate fails it too
    // and falls back to a random point.
    if (!p || !(p->x >= 0 && p->x <= screen.x && p->y >= 0 && p->y <= screen.y)) return AnyPoint();
    return *p;
}

bool Monkey::Frames(int n) {
    for (int i = 0; i < n && !m_quit; ++i) {
        if (m_watchdog) m_watchdog->FrameBegins(m_last);
        bool running = m_step();
        if (m_watchdog) m_watchdog->FrameEnds();
        if (running) continue;
        if (!m_options.restart) {
            m_quit = true;
            break;
        }
        // the child quit the game: it is started again and the run goes on
        ++m_restarts;
        m_last = "starting over after " + m_last;
        // what the quitting action held down is let go first
        for (int id = 0; id < 2; ++id)
            if (m_fingerDown[id]) Pointer(id, PointerPhase::Ended, m_fingerAt[id]);
        // The key and the fingers are released before the restart, so the new game does not begin
        // with input still held.
        if (m_keyDown) BackKey(false);
        m_options.restart();
        return false;  // the action that quit ends here
    }
    return !m_quit;
}

// Keeps the finger's state and last position in step with what was injected, which is what Frames
// relies on to let go after a quit. The id indexes arrays of two, so it must be 0 or 1.
void Monkey::Pointer(int id, PointerPhase phase, Vec2 at) {
    ++m_events;
    m_fingerDown[id] = phase == PointerPhase::Began || phase == PointerPhase::Moved;
    m_fingerAt[id] = at;
    Input::InjectPointer(id, phase, at);
}

void Monkey::BackKey(bool down) {
    ++m_events;
    m_keyDown = down;
    Input::InjectKey(Key::Escape, down);
}

void Monkey::Note(const std::string& what, Vec2 at) {
    m_last = what + " (" + std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.y)) +
             ") in '" + SceneManager::ActiveSceneName() + "'";
}

}  // namespace tt
