/*
 * Turns the input stream's pointers into a shared per-frame finger table, then into down, up and
 * long-press calls on handler components. A hook in the input phase rebuilds the table, and the
 * components read it in OnUpdate, so the hook must be installed and have run before they see a
 * finger. The table also remembers where and when each press began, and which FingerGestures root
 * is the current one. The long-press recognizer keeps its own state across frames and follows one
 * finger at a time.
 */
#include "platform/ui/gesture.h"

#include <algorithm>
#include <map>

#include "platform/ui/input.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// `fingers` is rebuilt on each update, while `downAt` carries a press from the frame it begins to
// the frame it ends.
struct FingerTable {
    int hook = 0;
    std::vector<FingerGestures::Finger> fingers;
    std::map<int, std::pair<float, Vec2>> downAt;  // finger → real time and place it went down
    Ref<FingerGestures> instance;
};
// Built on the first call, so a constructor that calls Install does not depend on static
// initialisation order.
FingerTable& F() {
    static FingerTable f;
    return f;
}

void UpdateFingers() {
    FingerTable& f = F();
    f.fingers.clear();
    for (const Pointer& p : Input::pointers()) {
        FingerGestures::Finger finger;
        finger.index = p.id;
        finger.position = p.position;
        finger.delta = p.delta;
        if (p.phase == PointerPhase::Began) {
            f.downAt[p.id] = {Time::unscaledTime(), p.position};
            finger.justDown = true;
        }
        auto it = f.downAt.find(p.id);
        // A pointer first seen without a Began phase counts as pressed here and now, but is not
        // marked justDown.
        if (it == f.downAt.end()) it = f.downAt.emplace(p.id, std::make_pair(Time::unscaledTime(), p.position)).first;
        finger.downTime = it->second.first;
        finger.startPosition = it->second.second;
        if (p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled) {
            finger.justUp = true;
            finger.canceled = p.phase == PointerPhase::Canceled;
            // Erased after its values are copied: the lifted finger still reports its press in
            // this frame, and a later press with the same id starts afresh.
            f.downAt.erase(it);
        }
        f.fingers.push_back(finger);
    }
}

template <class Handler, class Fn>
void Tell(GameObject& target, Fn fn) {
    // The handlers are gathered before the first call, because a handler may add or remove
    // components and upset a walk over the live list. One whose Ref has gone null by its turn is
    // skipped.
    std::vector<Ref<Component>> handlers;
    for (auto& c : target.components())
        if (c->alive() && c->enabled() && dynamic_cast<Handler*>(c.get())) handlers.emplace_back(c.get());
    for (auto& ref : handlers)
        if (Component* c = ref.get()) fn(*dynamic_cast<Handler*>(c));
}

}  // namespace

// ----------------------------------------------------------------------------------- FingerGestures

FingerGestures::FingerGestures() { Install(); }

void FingerGestures::OnCreate() {
    FingerTable& f = F();
    if (f.instance && f.instance.get() != this) {
        Destroy(&gameObject());  // a second root (a scene that brought its own): the first one stays
        return;
    }
    f.instance.Reset(this);
    GameObject* top = &gameObject();
    while (top->parent()) top = top->parent();
    DontDestroyOnLoad(top);
}

void FingerGestures::OnDestroy() {
    // A refused second root also passes through here, and must not clear the first one's
    // registration.
    if (F().instance.get() == this) F().instance.Reset();
}

FingerGestures* FingerGestures::Instance() { return F().instance.get(); }

const std::vector<FingerGestures::Finger>& FingerGestures::fingers() { return F().fingers; }

// The pointer leads into the table's vector, so use it within the frame: the next UpdateFingers
// clears it. Null when no finger has this id.
const FingerGestures::Finger* FingerGestures::GetFinger(int index) {
    for (const Finger& f : F().fingers)
        if (f.index == index) return &f;
    return nullptr;
}

void FingerGestures::Install() {
    FingerTable& f = F();
    if (f.hook) return;
    Input::Install();  // runs after the input update of the frame
    f.hook = World::AddHook(World::Hook::Input, [] { UpdateFingers(); });
}

// -------------------------------------------------------------------------------------- detectors

void FingerDownDetector::OnUpdate() {
    // a copy: a handler may touch the input (tests) or the detector itself
    std::vector<FingerGestures::Finger> fingers = FingerGestures::fingers();
    for (const auto& finger : fingers) {
        if (!finger.justDown) continue;
        GameObject* target = messageTarget ? messageTarget.get() : &gameObject();
        // Tested for each finger, since a handler told of the previous one may have destroyed or
        // disabled this detector. The remaining fingers are then dropped.
        if (!target || !alive() || !enabled()) return;
        FingerDownEvent e;
        e.finger = finger.index;
        e.position = finger.position;
        e.selection.Reset(UI::ObjectUnder(finger.position));
        Tell<FingerEventHandler>(*target, [&](FingerEventHandler& h) { h.OnFingerDown(e); });
    }
}

void FingerUpDetector::OnUpdate() {
    std::vector<FingerGestures::Finger> fingers = FingerGestures::fingers();
    for (const auto& finger : fingers) {
        if (!finger.justUp) continue;
        GameObject* target = messageTarget ? messageTarget.get() : &gameObject();
        if (!target || !alive() || !enabled()) return;
        FingerUpEvent e;
        e.finger = finger.index;
        e.position = finger.position;
        // Down at 3.0 and up at 3.4 gives 0.4. A cancelled finger is reported the same way, with
        // its flag set.
        e.timeHeldDown = Time::unscaledTime() - finger.downTime;
        e.canceled = finger.canceled;
        Tell<FingerEventHandler>(*target, [&](FingerEventHandler& h) { h.OnFingerUp(e); });
    }
}

// ------------------------------------------------------------------------------ LongPressRecognizer

void LongPressRecognizer::OnEnable() {
    m_enableTime = Time::unscaledTime();
    m_tracking = false;
    m_gesture = {};
    // A finger that strayed or already gave its long press may count again after the recognizer is
    // switched off and on.
    m_failed.clear();
}

void LongPressRecognizer::OnDisable() {
    // switched off mid-press: the gesture is dropped without a word (its handlers may be going too)
    m_tracking = false;
    m_gesture = {};
}

void LongPressRecognizer::Raise() {
    // Handlers get a copy, because one that disables the recognizer makes OnDisable reset
    // m_gesture during the calls.
    LongPressGesture g = m_gesture;
    Tell<LongPressHandler>(gameObject(), [&](LongPressHandler& h) { h.OnLongPress(g); });
}

void LongPressRecognizer::OnUpdate() {
    float now = Time::unscaledTime();
    // forget the fingers that are gone
    m_failed.erase(std::remove_if(m_failed.begin(), m_failed.end(),
                                  [](int id) {
                                      auto* f = FingerGestures::GetFinger(id);
                                      return !f || f->justUp;
                                  }),
                   m_failed.end());
    if (m_tracking) {
        const FingerGestures::Finger* f = FingerGestures::GetFinger(m_gesture.finger);
        bool lifted = !f || f->justUp;
        // If the finger has vanished from the table, the last known position stays and goes out
        // with Ended.
        if (f) m_gesture.position = f->position;
        m_gesture.elapsedTime = now - m_startTime;
        bool started = m_gesture.state == GestureState::Started || m_gesture.state == GestureState::InProgress;
        // Once started, the press is no longer tested for straying; it goes on until the finger
        // lifts.
        if (started) {
            m_gesture.state = lifted ? GestureState::Ended : GestureState::InProgress;
            Raise();
            if (lifted) {
                m_tracking = false;
                m_gesture = {};
            }
            return;
        }
        if (lifted) {
            m_tracking = false;
            m_gesture = {};
        } else if ((m_gesture.position - m_gesture.startPosition).Length() > moveTolerance) {
            m_failed.push_back(m_gesture.finger);
            m_tracking = false;
            m_gesture = {};
        } else if (m_gesture.elapsedTime + Time::kEpsilon >= duration) {
            m_failed.push_back(m_gesture.finger);  // one long press per hold
            m_gesture.state = GestureState::Started;
            Raise();
            return;
        } else {
            return;
        }
    }
    // wait for a finger to begin counting
    for (const auto& f : FingerGestures::fingers()) {
        if (f.justUp || std::find(m_failed.begin(), m_failed.end(), f.index) != m_failed.end()) continue;
        m_tracking = true;
        m_gesture = {};
        m_gesture.finger = f.index;
        bool downBefore = f.downTime < m_enableTime;
        // With a duration of 1, a finger down since 7 and a recognizer enabled at 10 start the
        // count at 10, so the press fires at 11. Its place is also taken from now, so earlier
        // movement does not count as straying.
        m_startTime = downBefore ? m_enableTime : f.downTime;
        m_gesture.startPosition = downBefore ? f.position : f.startPosition;
        m_gesture.position = f.position;
        m_gesture.elapsedTime = now - m_startTime;
        // Only a duration of 0 or less fires in the frame tracking begins; any other waits for the
        // next update, even if the finger has been held long enough.
        if (m_gesture.elapsedTime + Time::kEpsilon >= duration && duration <= 0) {
            m_failed.push_back(f.index);
            m_gesture.state = GestureState::Started;
            Raise();
        }
        break;
    }
}

// ------------------------------------------------------------------------------------ scene data

TT_REGISTER_COMPONENT(FingerGestures) {}

TT_REGISTER_COMPONENT(FingerDownDetector) { t.Field("messageTarget", &FingerDownDetector::messageTarget); }

TT_REGISTER_COMPONENT(FingerUpDetector) { t.Field("messageTarget", &FingerUpDetector::messageTarget); }

// Just the two settings are registered; the tracking state is set afresh by OnEnable.
TT_REGISTER_COMPONENT(LongPressRecognizer) {
    t.Field("duration", &LongPressRecognizer::duration);
    t.Field("moveTolerance", &LongPressRecognizer::moveTolerance);
}

}  // namespace tt
