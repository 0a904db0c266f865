#pragma once
// The gesture library: fingers, finger-down / finger-up detectors, the long-press recognizer.
//
// A finger is one pointer of the input stream (input.h), named by its pointer id, in screen pixels
// (origin bottom left). Detectors and recognizers look at the fingers in their OnUpdate, so they work
// at time scale 0 and measure time on the real clock.
//
//   FingerDownDetector / FingerUpDetector: every finger that goes down / comes up (or is cancelled)
//     is told to each FingerEventHandler component of the messageTarget object (own object if unset).
//   LongPressRecognizer: a finger held for `duration` seconds without straying `moveTolerance` pixels
//     calls OnLongPress(Started) once on its object's LongPressHandler components, then
//     OnLongPress(InProgress) every frame with the finger's position while it stays down, and
//     OnLongPress(Ended) when it lifts. A finger already down when the recognizer is switched on counts
//     from that moment.
//   FingerGestures: the root of the library (the App makes it from its _GestureRoot template); one per
//     run, kept across scenes.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

struct FingerDownEvent {
    int finger = 0;
    Vec2 position;
    Ref<GameObject> selection;  // the object under the finger (UI first, then the world) when it went down
};
struct FingerUpEvent {
    int finger = 0;
    Vec2 position;
    float timeHeldDown = 0;     // real seconds
    bool canceled = false;      // the window lost the finger (focus lost): no real lift
};

enum class GestureState { Ready, Started, InProgress, Ended, Failed };
TT_ENUM(GestureState, Ready, Started, InProgress, Ended, Failed)

struct LongPressGesture {
    GestureState state = GestureState::Ready;
    int finger = 0;
    Vec2 position;        // where the finger is now
    Vec2 startPosition;   // where it was when the press began to count
    float elapsedTime = 0;
};

// Game components inherit these to hear the detectors and recognizers.
class FingerEventHandler {
 public:
    virtual ~FingerEventHandler() = default;
    virtual void OnFingerDown(const FingerDownEvent&) {}
    virtual void OnFingerUp(const FingerUpEvent&) {}
};
class LongPressHandler {
 public:
    virtual ~LongPressHandler() = default;
    virtual void OnLongPress(const LongPressGesture&) = 0;
};

class FingerGestures : public Component {
    TT_COMPONENT(FingerGestures)
 public:
    struct Finger {
        int index = 0;
        Vec2 position, startPosition, delta;
        float downTime = 0;   // real time when it went down
        bool justDown = false, justUp = false, canceled = false;
    };

    FingerGestures();
    void OnCreate() override;
    void OnDestroy() override;

    static FingerGestures* Instance();
    // The fingers of this frame: those down, and those that came up this frame (justUp).
    static const std::vector<Finger>& fingers();
    static const Finger* GetFinger(int index);
    // Hooks the finger table into the input phase (idempotent; every gesture component does it).
    static void Install();
};

class FingerDownDetector : public Component {
    TT_COMPONENT(FingerDownDetector)
 public:
    Ref<GameObject> messageTarget;

    FingerDownDetector() { FingerGestures::Install(); }
    void OnUpdate() override;
};

class FingerUpDetector : public Component {
    TT_COMPONENT(FingerUpDetector)
 public:
    Ref<GameObject> messageTarget;

    FingerUpDetector() { FingerGestures::Install(); }
    void OnUpdate() override;
};

class LongPressRecognizer : public Component {
    TT_COMPONENT(LongPressRecognizer)
 public:
    float duration = 1;        // real seconds
    float moveTolerance = 10;  // screen pixels

    LongPressRecognizer() { FingerGestures::Install(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    GestureState state() const { return m_gesture.state; }
    const LongPressGesture& gesture() const { return m_gesture; }

 private:
    void Raise();
    LongPressGesture m_gesture;
    bool m_tracking = false;
    float m_startTime = 0;
    float m_enableTime = 0;
    std::vector<int> m_failed;  // fingers that strayed or already gave a long press: ignored until lifted
};

}  // namespace tt
