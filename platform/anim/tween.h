#pragma once
// The tween library: fire-and-forget motion of any object ("move the candy's sprite up by 5 over 0.6 s,
// easing out"), and the easing curves that the UI toolkit's tween components share.
//
//   Tween::MoveBy(*sprite, {0, 5, 0}, {.time = 0.6f, .easeType = "easeOutQuad"});
//   Tween::MoveAlongPath(*blob, points, {.time = 1, .loopType = "loop"});
//   Tween::Stop(*blob);
//
// A tween belongs to its object: destroying the object drops the tween (its onComplete is not called),
// and while the object is inactive the tween waits where it stands. Tweens advance in the frame's tween
// phase (after the sequences, before the late updates); one started earlier in a frame already moves in
// that frame, so a sequence that starts a 0.5 s move and waits 0.5 s finds it finished.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace tt {

class GameObject;

// --- easing curves: progress 0..1 in, eased value out. Every curve gives exactly 0 at 0 and 1 at 1;
// back, elastic and spring overshoot in between.
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic, InOutElastic,
    Spring,
};
float Evaluate(Ease ease, float t);
// "easeOutQuad" → Ease::OutQuad, case-insensitive. An unknown name gives Linear and a warning (once per
// name, so a typo in a looping piece of scenery does not flood the log).
Ease EaseByName(std::string_view name);
const char* EaseName(Ease ease);

enum class LoopMode { None, Loop, PingPong };
// "none", "loop", "pingPong", case-insensitive; an unknown name gives None and a warning (once per name).
LoopMode LoopByName(std::string_view name);

// An ease written either way: args.easeType = "easeInCubic" or args.easeType = Ease::InCubic.
struct EaseType {
    Ease value = Ease::Linear;
    EaseType() = default;
    EaseType(Ease e) : value(e) {}
    EaseType(const char* name) : value(EaseByName(name)) {}
    EaseType(std::string_view name) : value(EaseByName(name)) {}
};
struct LoopType {
    LoopMode value = LoopMode::None;
    LoopType() = default;
    LoopType(LoopMode l) : value(l) {}
    LoopType(const char* name) : value(LoopByName(name)) {}
    LoopType(std::string_view name) : value(LoopByName(name)) {}
};

// Where one tween stands in its passes, shared by the library and the UI toolkit's tweens. A pass that
// ends within a hair of the frame's end counts as ended (summed frame times miss exact values).
struct TweenProgress {
    double factor = 0;   // 0 (start) .. 1 (end) along one pass
    bool forward = true;
    // Moves on by `seconds` of a pass lasting `duration` (0 or less: no time at all). Loop wraps around,
    // PingPong turns at the ends. True when a tween without loop has reached the end it was heading for.
    bool Advance(float seconds, float duration, LoopMode loop);
};

struct TweenArgs {
    float time = 1;          // seconds for one pass
    float speed = 0;         // units (degrees for rotations) per second; when > 0 it sets the time instead
    float delay = 0;         // seconds before the tween starts (and reads its start pose)
    EaseType easeType;       // linear unless told
    LoopType loopType;       // none: the tween ends after one pass
    bool isLocal = false;    // positions and rotations in the parent's space instead of the world's
    bool smoothPath = false; // paths: a smooth curve through the points instead of straight segments
    bool orientToPath = false;  // paths: turn about z so the object's +x points along the way
    bool ignoreTimeScale = false;  // false: game time (a paused game freezes it); true: real time
    std::function<void()> onComplete;  // after the last pass of a tween without loop
};

class Tween {
 public:
    // Each returns the tween's id (for Stop(id)), or 0 when it was refused (dead object, empty path).
    // Moves by `amount` from wherever the object is, each frame adding its share of the offset: a move
    // of a child rides along with its parent, and two moves on one object add up.
    static int MoveBy(GameObject& object, Vec3 amount, TweenArgs args = {});
    // From the position at the start (after the delay) to `position`.
    static int MoveTo(GameObject& object, Vec3 position, TweenArgs args = {});
    // Through the points in order, from the first (the object is placed there when the tween starts) to
    // the last, at an even pace along the way. A loop starts again at the first point.
    static int MoveAlongPath(GameObject& object, std::vector<Vec3> path, TweenArgs args = {});
    // By `degrees` (Euler, added a share each frame, like MoveBy).
    static int RotateBy(GameObject& object, Vec3 degrees, TweenArgs args = {});
    // From the current angles (read in [0, 360)) to `degrees` brought into [0, 360), numerically, as
    // the UI toolkit does: 10 → 350 turns 340°, 350 → −10 does not turn.
    static int RotateTo(GameObject& object, Vec3 degrees, TweenArgs args = {});
    // Local scale, from the current one.
    static int ScaleTo(GameObject& object, Vec3 scale, TweenArgs args = {});
    // Calls `onValue` with the value each frame. This one belongs to no object: whatever `onValue`
    // touches must outlive it. Prefer the form with an owner, which ends with that object.
    static int ValueTo(float from, float to, std::function<void(float)> onValue, TweenArgs args = {});
    static int ValueTo(GameObject& owner, float from, float to, std::function<void(float)> onValue,
                       TweenArgs args = {});

    // Ends the tweens at once, leaving things where they are; onComplete is not called.
    static void Stop(GameObject& object);  // every tween of that object
    static void Stop(int id);
    static void StopAll();                 // every tween, owned or not (scene tear-down, tests)
    // Tweens of that object still running (or waiting for their delay).
    static int Count(GameObject& object);
};

}  // namespace tt
