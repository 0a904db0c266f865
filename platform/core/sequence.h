#pragma once
// Timed sequences: C++20 coroutines that read like the step lists of the game.
//
//   Sequence SplashScreen::Intro() {
//       Audio::Play("intro_jingle");
//       co_await Wait(0.7f);
//       co_await Logo();            // a nested sequence: runs now, this one goes on when it ends
//   }
//   StartSequence("Intro", Intro());   // on a component; StopSequence("Intro") ends it
//
// A sequence belongs to the component it was started on. Destroying that component, or deactivating or
// destroying its object, ends the sequence where it stands: its frame is freed and no step after the
// wait runs. A sequence runs its first step inside StartSequence; after a wait it goes on in the
// "sequences" phase of a later frame (an end-of-frame wait: in this frame's end-of-frame phase).
// Write sequences as member coroutines or free functions taking parameters by value: a lambda
// coroutine's captures and a const& parameter bound to a temporary dangle after the first wait.
#include <coroutine>
#include <functional>
#include <string>
#include <utility>

namespace tt {

class Component;

class Sequence {
 public:
    struct promise_type {
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { Drop(); m_handle = std::exchange(o.m_handle, {}); }
        return *this;
    }
    ~Sequence() { Drop(); }
    bool valid() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

    // Awaiting a sequence runs it as a child of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        void await_suspend(std::coroutine_handle<>) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{Release()}; }

 private:
    void Drop() { if (m_handle) m_handle.destroy(); m_handle = {}; }
    Handle m_handle;
};

// --- what a sequence can wait for
struct WaitAwaiter {
    enum class Kind { GameTime, RealTime, NextFrame, EndOfFrame };
    Kind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
};
struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept;
    void await_resume() const noexcept {}
};

// `seconds` of game time (scaled; frozen while timeScale is 0). Always at least to the next frame.
inline WaitAwaiter Wait(float seconds) { return {WaitAwaiter::Kind::GameTime, seconds}; }
// `seconds` of real time, whatever the time scale.
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitAwaiter::Kind::RealTime, seconds}; }
inline WaitAwaiter NextFrame() { return {WaitAwaiter::Kind::NextFrame, 0}; }
inline WaitAwaiter EndOfFrame() { return {WaitAwaiter::Kind::EndOfFrame, 0}; }
// Until the predicate holds (checked once a frame, from the next frame on).
inline UntilAwaiter Until(std::function<bool()> predicate) { return {std::move(predicate)}; }

// Code that must run when a sequence is stopped before its end (a sound to end, a collider to turn back
// on), written once, beside the steps it protects:
//
//   Sequence Sleeper::Snore() {
//       Audio::Play("snore_loop");
//       StopGuard quiet([] { Audio::Stop("snore_loop"); });
//       co_await Wait(2.0f);
//       ...
//   }
//
// It runs when the sequence, or a sequence awaiting it, is stopped: by name, by its owner's destruction
// or deactivation, or by a scene switch (the owner still exists then; its OnDestroy has run). It does not
// run when the steps go past its scope or reach the end, nor when the scheduler is reset. Dismiss()
// disarms it.
class StopGuard {
 public:
    explicit StopGuard(std::function<void()> onStop) : m_onStop(std::move(onStop)) {}
    ~StopGuard();
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;
    void Dismiss() { m_onStop = nullptr; }

 private:
    std::function<void()> m_onStop;
};

// The engine's scheduler of sequences and delayed calls. The game reaches it through Component's
// StartSequence / CallLater family; the main loop calls Tick.
class Scheduler {
 public:
    enum class Phase { Update, EndOfFrame };
    static int Start(Component& owner, std::string name, Sequence sequence);
    static void Stop(Component& owner, const std::string& name);
    static void Stop(int id);
    static void StopAll(Component& owner);            // sequences and delayed calls
    static void StopSequencesOf(Component& owner);    // sequences only
    static bool IsRunning(const Component& owner, const std::string& name);
    static int RunningCount();

    static void CallLater(Component& owner, std::string name, float delay, float rate, std::function<void()> fn);
    static void CancelCall(Component& owner, const std::string& name);
    static void CancelAllCalls(Component& owner);
    static bool IsCallPending(const Component& owner, const std::string& name);
    static bool IsAnyCallPending(const Component& owner);

    // Resume what is due in this phase, then free finished frames.
    static void Tick(Phase phase);
    // Ends everything (tests, shutdown).
    static void Reset();
};

}  // namespace tt
