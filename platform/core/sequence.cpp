/*
 * Runs sequences as tasks on one shared State and fires delayed calls. Start drives a sequence at
 * once; each co_await writes its wait into the task being driven, found through State::current,
 * and Tick resumes the tasks whose wait is over. Stopping a task marks it and frees its coroutine
 * frames once none of them is executing; Compact, at the end of Tick, removes the finished
 * records.
 */
#include "platform/core/sequence.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace tt {
namespace {

enum class WaitKind { Run, GameTime, RealTime, NextFrame, EndOfFrame, Until };

// Held by unique_ptr, so Task pointers in snapshots and in State::current stay valid while new
// sequences grow the list. cancelled asks for the end; finished says the frames are gone, and only
// then may Compact drop the record.
struct Task {
    int id = 0;
    std::string name;
    Component* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    // The running chain: the started sequence at the bottom, the innermost awaited child on top.
    std::vector<std::coroutine_handle<>> stack;
    WaitKind kind = WaitKind::Run;
    float until = 0;
    long frame = 0;  // frame in which the wait began
    std::function<bool()> predicate;
    bool cancelled = false;
    bool finished = false;
    int running = 0;  // nested resumes on the C++ stack; frames are freed only at 0
};

struct Call {
    Component* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    std::string name;
    float due = 0;
    float rate = -1;  // < 0: once
    std::function<void()> fn;
    bool cancelled = false;
};

struct State {
    std::vector<std::unique_ptr<Task>> tasks;
    std::vector<std::unique_ptr<Call>> calls;
    Task* current = nullptr;
    int nextId = 1;
    bool freeing = false;
};
State& S() {
    static State s;
    return s;
}

// The life check comes first because owner may no longer exist. An object that is not live yet
// counts as usable, so its sequences are not cancelled before it is awakened.
bool OwnerUsable(const Task& t) {
    if (t.ownerLife.expired()) return false;
    return t.owner->gameObject().activeInHierarchy() || !t.owner->gameObject().live();
}

// How deep the scheduler is in freeing the frames of stopped sequences: StopGuards run only then.
int g_stopping = 0;

void FreeFrames(Task& t, bool runGuards = true) {
    // innermost first: a parent's frame holds the awaiter of its child
    if (runGuards) ++g_stopping;
    while (!t.stack.empty()) {
        auto h = t.stack.back();
        // Popped before destroy: a StopGuard run by it may stop this same task, and that nested
        // call must not meet the handle again.
        t.stack.pop_back();
        h.destroy();
    }
    if (runGuards) --g_stopping;
    t.finished = true;
}

void Cancel(Task& t) {
    if (t.finished) return;
    t.cancelled = true;
    // A coroutine must not be destroyed while it is executing. A sequence that stops itself is
    // only marked here, and Drive frees it after the resume returns.
    if (t.running == 0) FreeFrames(t);
}

// Runs a task until it waits, ends or is cancelled. When A awaits B, A's resume pushes B and the
// stack grows from 1 to 2, so the loop resumes B; when B is done it is popped and A goes on.
void Drive(Task& t) {
    State& s = S();
    // A step may start another sequence, which nests a second Drive. Restoring current afterwards
    // lets the outer sequence's next co_await find its own task.
    Task* previous = s.current;
    s.current = &t;
    ++t.running;
    while (!t.cancelled && !t.stack.empty()) {
        t.kind = WaitKind::Run;
        auto h = t.stack.back();
        size_t depth = t.stack.size();
        h.resume();
        // Also reached after an uncaught exception in a step, since unhandled_exception sets the
        // flag. The awaiting parents then end with the child.
        if (t.cancelled) break;
        if (h.done()) {
            // a finished child: its parent goes on at once, in this same loop (no deep recursion)
            t.stack.pop_back();
            h.destroy();
            continue;
        }
        if (t.stack.size() > depth) continue;  // it started a child: run the child now
        break;                                  // it waits
    }
    --t.running;
    s.current = previous;
    if (t.running == 0 && (t.cancelled || t.stack.empty())) FreeFrames(t);
}

bool Due(const Task& t, Scheduler::Phase phase) {
    if (t.finished || t.cancelled || t.running) return false;
    long now = Time::frameCount();
    // No frame check here, so an end-of-frame wait begun in this frame resumes in this same frame.
    if (phase == Scheduler::Phase::EndOfFrame) return t.kind == WaitKind::EndOfFrame;
    if (t.frame >= now) return false;  // every wait lasts at least to the next frame
    switch (t.kind) {
        case WaitKind::GameTime: return Time::time() >= t.until - Time::kEpsilon;
        case WaitKind::RealTime: return Time::unscaledTime() >= t.until - Time::kEpsilon;
        case WaitKind::NextFrame: return true;
        case WaitKind::Until: return !t.predicate || t.predicate();
        default: return false;
    }
}

void Compact() {
    State& s = S();
    if (s.freeing) return;
    s.freeing = true;
    std::vector<std::unique_ptr<Task>> dead;
    auto it = std::stable_partition(s.tasks.begin(), s.tasks.end(),
                                    [](auto& t) { return !(t->finished && t->running == 0); });
    std::move(it, s.tasks.end(), std::back_inserter(dead));
    s.tasks.erase(it, s.tasks.end());
    s.calls.erase(std::remove_if(s.calls.begin(), s.calls.end(), [](auto& c) { return c->cancelled; }),
                  s.calls.end());
    dead.clear();
    s.freeing = false;
}

}  // namespace

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("a timed sequence stopped on an error: ") + e.what());
    } catch (...) {
        LogError("a timed sequence stopped on an unknown error");
    }
    if (Task* t = S().current) t->cancelled = true;
}

void Sequence::ChildAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
    Task* t = S().current;
    if (!t) {
        LogError("a sequence was awaited outside the scheduler");
        child.destroy();
        return;
    }
    t->stack.push_back(child);
    child = {};
}

void WaitAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
    Task* t = S().current;
    if (!t) return;
    // The update phase does not resume a wait in the frame it began, so even Wait(0) lasts until
    // the next one. Deadlines count from the frame's clock: Wait(0.7) at time 5.0 is due at 5.7.
    t->frame = Time::frameCount();
    switch (kind) {
        case Kind::GameTime: t->kind = WaitKind::GameTime; t->until = Time::time() + seconds; break;
        case Kind::RealTime: t->kind = WaitKind::RealTime; t->until = Time::unscaledTime() + seconds; break;
        case Kind::NextFrame: t->kind = WaitKind::NextFrame; break;
        case Kind::EndOfFrame: t->kind = WaitKind::EndOfFrame; break;
    }
}

void UntilAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
    Task* t = S().current;
    if (!t) return;
    t->frame = Time::frameCount();
    t->kind = WaitKind::Until;
    t->predicate = std::move(predicate);
}

int Scheduler::Start(Component& owner, std::string name, Sequence sequence) {
    if (!sequence.valid()) return 0;
    // Refuses a live object that is inactive. The sequence parameter then frees its frame without
    // having run a step, and the result 0 cannot be mistaken for an id, since ids start at 1.
    if (!owner.alive() || (owner.gameObject().live() && !owner.gameObject().activeInHierarchy())) {
        LogWarning("sequence '" + name + "' not started: object '" + owner.gameObject().name() + "' is inactive");
        return 0;
    }
    State& s = S();
    auto task = std::make_unique<Task>();
    task->id = s.nextId++;
    task->name = std::move(name);
    task->owner = &owner;
    task->ownerLife = owner.Life();
    task->stack.push_back(sequence.Release());
    Task* raw = task.get();
    s.tasks.push_back(std::move(task));
    int id = raw->id;
    Drive(*raw);
    return id;
}

void Scheduler::Stop(Component& owner, const std::string& name) {
    // Cancel can run StopGuards that start sequences and so grow the list; a snapshot avoids
    // iterating over it meanwhile.
    auto snapshot = std::vector<Task*>();
    for (auto& t : S().tasks) if (t->owner == &owner && t->name == name && !t->finished) snapshot.push_back(t.get());
    for (Task* t : snapshot) Cancel(*t);
}

// Returns straight after Cancel, because its StopGuards may have grown the list and made the
// loop's iterators invalid.
void Scheduler::Stop(int id) {
    for (auto& t : S().tasks)
        if (t->id == id) { Cancel(*t); return; }
}

void Scheduler::StopSequencesOf(Component& owner) {
    auto snapshot = std::vector<Task*>();
    for (auto& t : S().tasks) if (t->owner == &owner && !t->finished) snapshot.push_back(t.get());
    for (Task* t : snapshot) Cancel(*t);
}

void Scheduler::StopAll(Component& owner) {
    StopSequencesOf(owner);
    CancelAllCalls(owner);
}

bool Scheduler::IsRunning(const Component& owner, const std::string& name) {
    for (auto& t : S().tasks)
        if (t->owner == &owner && t->name == name && !t->finished && !t->cancelled) return true;
    return false;
}

int Scheduler::RunningCount() {
    int n = 0;
    for (auto& t : S().tasks) n += (!t->finished && !t->cancelled) ? 1 : 0;
    return n;
}

// A negative delay counts as 0; a negative rate means once. The call runs from the update phase of
// Tick, not from here.
void Scheduler::CallLater(Component& owner, std::string name, float delay, float rate, std::function<void()> fn) {
    auto c = std::make_unique<Call>();
    c->owner = &owner;
    c->ownerLife = owner.Life();
    c->name = std::move(name);
    c->due = Time::time() + std::max(0.0f, delay);
    c->rate = rate;
    c->fn = std::move(fn);
    S().calls.push_back(std::move(c));
}

void Scheduler::CancelCall(Component& owner, const std::string& name) {
    // Marked, not erased, because Tick may be holding a pointer to this call.
    for (auto& c : S().calls) if (c->owner == &owner && c->name == name) c->cancelled = true;
}

void Scheduler::CancelAllCalls(Component& owner) {
    for (auto& c : S().calls) if (c->owner == &owner) c->cancelled = true;
}

bool Scheduler::IsCallPending(const Component& owner, const std::string& name) {
    for (auto& c : S().calls)
        if (c->owner == &owner && c->name == name && !c->cancelled && !c->ownerLife.expired()) return true;
    return false;
}

bool Scheduler::IsAnyCallPending(const Component& owner) {
    for (auto& c : S().calls)
        if (c->owner == &owner && !c->cancelled && !c->ownerLife.expired()) return true;
    return false;
}

void Scheduler::Tick(Phase phase) {
    State& s = S();
    std::vector<Task*> snapshot;
    snapshot.reserve(s.tasks.size());
    for (auto& t : s.tasks) snapshot.push_back(t.get());
    for (Task* t : snapshot) {
        if (t->finished) continue;
        if (!OwnerUsable(*t)) { Cancel(*t); continue; }
        if (Due(*t, phase)) Drive(*t);
    }
    if (phase == Phase::Update) {
        std::vector<Call*> calls;
        for (auto& c : s.calls) calls.push_back(c.get());
        for (Call* c : calls) {
            if (c->cancelled) continue;
            // Only the owner's life counts here: calls go on for an inactive object, unlike
            // sequences.
            if (c->ownerLife.expired()) { c->cancelled = true; continue; }
            if (Time::time() < c->due - Time::kEpsilon) continue;
            // Flag and due time change before fn runs. With rate 0.5, a call due at 2.0 and run at
            // 2.03 is next due at 2.5, so lateness does not add up; after a stall it fires once
            // per frame until caught up.
            if (c->rate < 0) c->cancelled = true;
            else c->due += std::max(c->rate, 1e-4f);
            auto fn = c->fn;  // the call may cancel itself
            if (fn) fn();
        }
    }
    Compact();
}

void Scheduler::Reset() {
    State& s = S();
    std::vector<Task*> snapshot;
    for (auto& t : s.tasks) snapshot.push_back(t.get());
    // A task that is executing is only marked; Drive frees it on return. nextId is not reset, so
    // old ids are not handed out again.
    for (Task* t : snapshot) { t->cancelled = true; if (t->running == 0 && !t->finished) FreeFrames(*t, false); }
    Compact();
    s.calls.clear();
}

StopGuard::~StopGuard() {
    // A frame freed at its end (the guard went out of scope in a step) runs nothing; a stopped one does.
    if (m_onStop && g_stopping > 0) {
        auto onStop = std::move(m_onStop);
        onStop();
    }
}

}  // namespace tt
