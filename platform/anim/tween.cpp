/*
 * Turns progress from 0 to 1 into eased values, and moves, turns and scales objects or feeds
 * callbacks with them over time. The static Tween methods build a Motion of the fitting kind and
 * hand it to Start, which puts it in the one shared Runner and on first use hooks AdvanceAll into
 * the world's tween phase. AdvanceAll then counts down the delay, lets the motion read its start
 * pose once, moves its TweenProgress on and applies the eased factor. Stopping only marks a
 * motion; Sweep deletes marked ones, and must not run while AdvanceAll is walking the list.
 */
#include "platform/anim/tween.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {

// ------------------------------------------------------------------------------------------ easing

namespace {

// Four parabolas joined where each reaches 1. Since n is d squared, the first arc hits 1 at t =
// 1/d; the later ones shift t to their own lowest point and add its height. The second bottoms out
// at 0.75 and is back at 0.25 + 0.75 = 1 when t = 2/d. Changing one constant alone opens a gap
// between the arcs.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1; Evaluate deals with the ends, which some of these formulas
// miss slightly.
float Curve(Ease ease, float t) {
    constexpr float back = 1.70158f, backInOut = back * 1.525f;
    constexpr float elastic = 2 * kPi / 3, elasticInOut = 2 * kPi / 4.5f;
    auto pw = [](float x, int n) { float r = 1; while (n-- > 0) r *= x; return r; };
    auto in = [&](int n) { return pw(t, n); };
    // The "out" form is the "in" form turned half round, and inOut joins a half-size copy of each
    // at 0.5. For n = 2, t = 0.25 gives 0.5² / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    auto out = [&](int n) { return 1 - pw(1 - t, n); };
    auto inOut = [&](int n) {
        return t < 0.5f ? pw(2 * t, n) / 2 : 1 - pw(2 - 2 * t, n) / 2;
    };
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return in(2);
        case Ease::OutQuad: return out(2);
        case Ease::InOutQuad: return inOut(2);
        case Ease::InCubic: return in(3);
        case Ease::OutCubic: return out(3);
        case Ease::InOutCubic: return inOut(3);
        case Ease::InQuart: return in(4);
        case Ease::OutQuart: return out(4);
        case Ease::InOutQuart: return inOut(4);
        case Ease::InQuint: return in(5);
        case Ease::OutQuint: return out(5);
        case Ease::InOutQuint: return inOut(5);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(kPi * t)) / 2;
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
        // Negative until t passes back / (back + 1), about 0.63, so the value first pulls away
        // from the target: at 0.5 it is about -0.09.
        case Ease::InBack: return t * t * ((back + 1) * t - back);
        case Ease::OutBack: { float u = t - 1; return 1 + u * u * ((back + 1) * u + back); }
        case Ease::InOutBack: {
            float u = 2 * t;
            if (u < 1) return u * u * ((backInOut + 1) * u - backInOut) / 2;
            // Shifts the second half to run from -1 to 0; both halves give 0.5 where they meet.
            u -= 2;
            return (u * u * ((backInOut + 1) * u + backInOut) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::InElastic: return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * elastic);
        case Ease::OutElastic: return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * elastic) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * elasticInOut) / 2
                            : std::exp2(10 - 20 * t) * std::sin((20 * t - 11.125f) * elasticInOut) / 2 + 1;
        case Ease::Spring:
            // overshoots by about an eighth, settles with a smaller bounce
            return 1 - (1 - t) * std::exp(-5 * t) * std::cos(3 * kPi * t);
    }
    // Reached only by a value that is no enumerator, which then acts as linear.
    return t;
}

struct EaseEntry {
    Ease ease;
    const char* name;
};
// Searched in both directions, by EaseByName and EaseName. An enumerator without a row here could
// not be chosen by name and would be reported as "linear".
constexpr EaseEntry kEaseNames[] = {
    {Ease::Linear, "linear"},
    {Ease::InQuad, "easeInQuad"}, {Ease::OutQuad, "easeOutQuad"}, {Ease::InOutQuad, "easeInOutQuad"},
    {Ease::InCubic, "easeInCubic"}, {Ease::OutCubic, "easeOutCubic"}, {Ease::InOutCubic, "easeInOutCubic"},
    {Ease::InQuart, "easeInQuart"}, {Ease::OutQuart, "easeOutQuart"}, {Ease::InOutQuart, "easeInOutQuart"},
    {Ease::InQuint, "easeInQuint"}, {Ease::OutQuint, "easeOutQuint"}, {Ease::InOutQuint, "easeInOutQuint"},
    {Ease::InSine, "easeInSine"}, {Ease::OutSine, "easeOutSine"}, {Ease::InOutSine, "easeInOutSine"},
    {Ease::InExpo, "easeInExpo"}, {Ease::OutExpo, "easeOutExpo"}, {Ease::InOutExpo, "easeInOutExpo"},
    {Ease::InCirc, "easeInCirc"}, {Ease::OutCirc, "easeOutCirc"}, {Ease::InOutCirc, "easeInOutCirc"},
    {Ease::InBack, "easeInBack"}, {Ease::OutBack, "easeOutBack"}, {Ease::InOutBack, "easeInOutBack"},
    {Ease::InBounce, "easeInBounce"}, {Ease::OutBounce, "easeOutBounce"},
    {Ease::InOutBounce, "easeInOutBounce"},
    {Ease::InElastic, "easeInElastic"}, {Ease::OutElastic, "easeOutElastic"},
    {Ease::InOutElastic, "easeInOutElastic"},
    {Ease::Spring, "spring"},
};

// The size test must come first, because std::equal reads as many characters of b as a has. The
// casts keep negative char values out of std::tolower, where they are undefined.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A bad name in scene data or code is said once, not every time the scenery loops.
void WarnOnce(const char* what, std::string_view name, const char* fallback) {
    static std::set<std::string> said;
    // The kind is part of the key, so the same bad name used as an ease and as a loop type is
    // reported once for each.
    std::string key = std::string(what) + ":" + std::string(name);
    if (!said.insert(key).second) return;
    LogWarning("tween: unknown " + std::string(what) + " '" + std::string(name) + "', using " + fallback);
}

}  // namespace

// Pins both ends, since a formula may miss them: InExpo at 0 would give 2^-10, about 0.001. The
// motions rely on getting exactly 1 at the end, as they test for it to land on their target
// without rounding error.
float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    return Curve(ease, t);
}

Ease EaseByName(std::string_view name) {
    for (const auto& e : kEaseNames)
        if (SameName(name, e.name)) return e.ease;
    WarnOnce("ease type", name, "linear");
    return Ease::Linear;
}

const char* EaseName(Ease ease) {
    for (const auto& e : kEaseNames)
        if (e.ease == ease) return e.name;
    return "linear";
}

LoopMode LoopByName(std::string_view name) {
    if (SameName(name, "none")) return LoopMode::None;
    if (SameName(name, "loop")) return LoopMode::Loop;
    if (SameName(name, "pingPong")) return LoopMode::PingPong;
    WarnOnce("loop type", name, "none");
    return LoopMode::None;
}

// ---------------------------------------------------------------------------------------- progress

bool TweenProgress::Advance(float seconds, float duration, LoopMode loop) {
    // The negated test also catches a NaN duration, and keeps the divisions below from dividing by
    // zero.
    if (!(duration > 0)) {
        // no time at all: straight to the end it is heading for, and a loop stays there
        factor = forward ? 1 : 0;
        // A looping tween never reports an end, not even with no duration, so it stays in the
        // runner until it is stopped or its object goes.
        return loop == LoopMode::None;
    }
    // Converts the time tolerance from seconds to a fraction of a pass, so the slack is the same
    // in real terms for short and long tweens.
    const double tolerance = Time::kEpsilon / duration;
    auto snap = [tolerance](double x) {
        double r = std::round(x);
        return std::fabs(x - r) < tolerance ? r : x;
    };
    // Negative time counts as none; running backwards is expressed by `forward`, not by the sign
    // of the step.
    double step = std::max(0.0f, seconds) / static_cast<double>(duration);
    switch (loop) {
        case LoopMode::None:
            factor = snap(factor + (forward ? step : -step));
            if (forward && factor >= 1) { factor = 1; return true; }
            if (!forward && factor <= 0) { factor = 0; return true; }
            return false;
        case LoopMode::Loop:
            factor = snap(factor + (forward ? step : -step));
            // A long frame may cover several passes, of which only the remainder counts: 2.3
            // becomes 0.3, and backwards -0.25 becomes 0.75. Landing exactly on 1 gives 0, so a
            // forward loop goes straight to its start there.
            if (factor >= 1) factor = std::fmod(factor, 1.0);        // starts over at the beginning
            else if (factor < 0) factor -= std::floor(factor);       // backwards: over at the end
            return false;
        case LoopMode::PingPong: {
            // the phase runs 0 → 1 forward and 1 → 2 on the way back
            double phase = forward ? factor : 2 - factor;
            // From 0.9 going forward, a step of 0.3 gives phase 1.2, hence factor 0.8 going back.
            // Snapping comes before the wrap so that a phase a hair under 2 becomes 0 and the next
            // pass starts cleanly.
            phase = std::fmod(snap(phase + step), 2.0);
            forward = phase <= 1;
            factor = forward ? phase : 2 - phase;
            return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------- the runner

namespace {

// At 1 it returns b itself, because a + (b - a) can differ from b in the last bits.
Vec3 LerpExact(Vec3 a, Vec3 b, float e) { return e == 1 ? b : a + (b - a) * e; }

Vec3 PositionOf(const Transform& t, bool local) { return local ? t.localPosition() : t.position(); }
void SetPositionOf(Transform& t, Vec3 p, bool local) {
    if (local) t.SetLocalPosition(p); else t.SetPosition(p);
}
Vec3 AnglesOf(const Transform& t, bool local) { return local ? t.localEulerAngles() : t.eulerAngles(); }
void SetAnglesOf(Transform& t, Vec3 a, bool local) {
    if (local) t.SetLocalEulerAngles(a); else t.SetEulerAngles(a);
}
// Serves as the distance of a rotation when a speed is given: (90, -180, 0) at 90 degrees per
// second takes 2 seconds.
float Largest(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// One running tween. Begin reads the start pose when the delay is over and says how far one pass goes
// (for args.speed); Apply puts the object where the eased progress says.
struct Motion {
    // Needed because the runner deletes the derived motions through pointers to this base.
    virtual ~Motion() = default;
    virtual float Begin(GameObject* object) = 0;
    // `eased` can lie below 0 or above 1 with overshooting curves, so an implementation must cope
    // with that. The object is null for a tween without owner.
    virtual void Apply(GameObject* object, float eased) = 0;

    int id = 0;
    Ref<GameObject> owner;
    // Tells a tween whose object has gone from one that never had an object; the owner reads as
    // null in both cases.
    bool owned = false;
    TweenArgs args;
    TweenProgress progress;
    float delayLeft = 0;
    // Seconds for one pass, not set until the motion has begun, since with a speed it depends on
    // the distance from the start pose.
    float duration = 0;
    bool begun = false;
    // Marks the motion as finished or cancelled. It may stay in the list until the next Sweep, so
    // code walking the list has to test this.
    bool stopped = false;
};

// Adds its share of the offset each frame, so it composes with whatever else moves the object.
struct MoveByMotion : Motion {
    Vec3 amount;
    float lastEased = 0;
    float Begin(GameObject*) override { lastEased = 0; return amount.Length(); }
    void Apply(GameObject* o, float e) override {
        // The shares add up to amount * e at any moment. When a loop wraps, e falls and the
        // difference turns negative, which takes the object back by what this tween had added.
        Vec3 d = amount * (e - lastEased);
        lastEased = e;
        Transform& t = o->transform();
        if (args.isLocal) t.SetLocalPosition(t.localPosition() + d); else t.Translate(d);
    }
};

struct MoveToMotion : Motion {
    Vec3 start, target;
    float Begin(GameObject* o) override {
        start = PositionOf(o->transform(), args.isLocal);
        // With a speed set, an object already at the target yields distance 0 and so a duration of
        // 0: the tween ends on its first step.
        return (target - start).Length();
    }
    void Apply(GameObject* o, float e) override { SetPositionOf(o->transform(), LerpExact(start, target, e), args.isLocal); }
};

// The way as a polyline (a smooth path sampled finely) with the distance walked at each point, so the
// pace along it is even however the points are spaced.
struct PathMotion : Motion {
    // Both vectors have the same length, and `walked` starts at 0 and never decreases, which the
    // binary search in Apply needs. They are never empty, since MoveAlongPath refuses an empty
    // path.
    std::vector<Vec3> points;
    std::vector<float> walked;

    void Build(const std::vector<Vec3>& path) {
        // Reads args, so they must be set before Build is called. Fewer than three points have no
        // bend to smooth and are used as they are.
        if (!args.smoothPath || path.size() < 3) {
            points = path;
        } else {
            constexpr int kSamples = 16;
            const size_t n = path.size();
            for (size_t i = 0; i + 1 < n; ++i) {
                // The curve needs a neighbour on either side of the segment; at the ends of the
                // path the end point itself stands in for the missing one.
                Vec3 p0 = path[i == 0 ? 0 : i - 1], p1 = path[i], p2 = path[i + 1];
                Vec3 p3 = path[i + 2 < n ? i + 2 : n - 1];
                // Stops short of u = 1, because that point is the first sample of the next
                // segment. The last path point is added after the loop, so 4 points become 3 * 16
                // + 1 = 49.
                for (int k = 0; k < kSamples; ++k) {
                    float u = static_cast<float>(k) / kSamples, u2 = u * u, u3 = u2 * u;
                    // Catmull-Rom: passes through every point
                    points.push_back((p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
                                      (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f);
                }
            }
            points.push_back(path.back());
        }
        walked.assign(points.size(), 0);
        // Points (0, 0), (3, 4) and (3, 5) give walked distances 0, 5 and 6.
        for (size_t i = 1; i < points.size(); ++i) walked[i] = walked[i - 1] + (points[i] - points[i - 1]).Length();
    }
    float Begin(GameObject*) override { return walked.back(); }
    void Apply(GameObject* o, float e) override {
        Transform& t = o->transform();
        float total = walked.back();
        // A single point, or points that all coincide, leave no way to walk and no heading; the
        // object is just put there.
        if (points.size() < 2 || total <= 0) {
            SetPositionOf(t, points.front(), args.isLocal);
            return;
        }
        if (e == 1) {
            SetPositionOf(t, points.back(), args.isLocal);
            Orient(t, points.size() - 1);
            return;
        }
        // Clamped because there is no path beyond its ends: an overshooting ease waits at the end
        // point instead.
        float s = Clamp(e, 0, 1) * total;
        // Finds the first point farther along than s. With distances 0, 5, 6 and s = 5.5 that is
        // index 2, and u = 0.5 lies halfway along the last piece. At s = total there is no such
        // point, so the clamp below brings the index back to the last one.
        size_t i = std::upper_bound(walked.begin(), walked.end(), s) - walked.begin();
        i = std::clamp<size_t>(i, 1, points.size() - 1);
        float len = walked[i] - walked[i - 1];
        float u = len > 0 ? (s - walked[i - 1]) / len : 0;
        SetPositionOf(t, Vec3::Lerp(points[i - 1], points[i], u), args.isLocal);
        Orient(t, i);
    }
    // Heading of the piece ending at point i (skipping pieces of no length).
    void Orient(Transform& t, size_t i) {
        if (!args.orientToPath) return;
        // Walks back to the nearest earlier piece with a direction in the xy plane, so repeated
        // points do not reset the heading. If there is none, the rotation stays untouched.
        for (; i > 0; --i) {
            Vec3 d = points[i] - points[i - 1];
            if (std::fabs(d.x) + std::fabs(d.y) > 1e-6f) {
                Vec3 a = AnglesOf(t, args.isLocal);
                // Replaces only the z angle, keeping x and y. A piece going straight up, (0, 1),
                // gives 90 degrees.
                a.z = std::atan2(d.y, d.x) * kRad2Deg;
                SetAnglesOf(t, a, args.isLocal);
                return;
            }
        }
    }
};

struct RotateByMotion : Motion {
    Vec3 amount;
    float lastEased = 0;
    float Begin(GameObject*) override { lastEased = 0; return Largest(amount); }
    void Apply(GameObject* o, float e) override {
        Vec3 d = amount * (e - lastEased);
        lastEased = e;
        Transform& t = o->transform();
        // Quaternion products depend on their order: here the added turn goes to the left of the
        // current world rotation, and swapping the two would turn about other axes.
        if (args.isLocal) t.Rotate(d); else t.SetRotation(Quat::Euler(d) * t.rotation());
    }
};

struct RotateToMotion : Motion {
    Vec3 start, target;
    float Begin(GameObject* o) override {
        // Read once, when the delay is over. The three angles are then interpolated as plain
        // numbers, with no search for the shorter way round.
        start = AnglesOf(o->transform(), args.isLocal);
        return Largest(target - start);
    }
    void Apply(GameObject* o, float e) override { SetAnglesOf(o->transform(), LerpExact(start, target, e), args.isLocal); }
};

struct ScaleToMotion : Motion {
    Vec3 start, target;
    float Begin(GameObject* o) override {
        start = o->transform().localScale();
        // The distance is the length of the difference over all three axes, so going from (1, 1,
        // 1) to (2, 2, 2) counts as about 1.73 and not 1 when a speed is given.
        return (target - start).Length();
    }
    void Apply(GameObject* o, float e) override { o->transform().SetLocalScale(LerpExact(start, target, e)); }
};

struct ValueMotion : Motion {
    float from = 0, to = 0;
    std::function<void(float)> onValue;
    float Begin(GameObject*) override { return std::fabs(to - from); }
    void Apply(GameObject*, float e) override {
        // An empty callback is allowed; the tween then only runs its time and calls onComplete.
        if (onValue) onValue(e == 1 ? to : from + (to - from) * e);
    }
};

struct Runner {
    // Held by pointer so that a motion stays where it is when a callback starts a tween and the
    // vector grows.
    std::vector<std::unique_ptr<Motion>> motions;
    // Starts at 1, because 0 is what a refused tween returns.
    int nextId = 1;
    bool hooked = false;
    // True during AdvanceAll. While it is set, the Stop methods only mark motions, as erasing one
    // would shift the indices and could destroy the motion whose callback is running.
    bool running = false;
};
Runner& R() {
    static Runner r;
    return r;
}

void Sweep() {
    std::erase_if(R().motions, [](const std::unique_ptr<Motion>& m) { return m->stopped; });
}

void AdvanceAll() {
    Runner& r = R();
    r.running = true;
    // tweens started by a callback during this pass move from the next frame on
    const size_t count = r.motions.size();
    // Goes by index, since a callback may add motions and so invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        Motion* m = r.motions[i].get();
        // An earlier callback in this same pass may have stopped it.
        if (m->stopped) continue;
        GameObject* o = m->owner.get();
        if (m->owned && !o) { m->stopped = true; continue; }  // its object is gone: so is the tween
        if (o && !o->activeInHierarchy()) continue;            // waits while its object is inactive
        // Taken after the inactive test, so neither the delay nor the progress moves on while the
        // object is inactive.
        float dt = m->args.ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
        if (m->delayLeft > 0) {
            if (dt < m->delayLeft - Time::kEpsilon) { m->delayLeft -= dt; continue; }
            // What is left of the frame after the delay goes into the motion: with 0.01 s to wait
            // and a frame of 0.016 s, the tween moves by 0.006 s at once. The lower bound of 0
            // covers a frame that fell short within the tolerance.
            dt = std::max(0.0f, dt - m->delayLeft);
            m->delayLeft = 0;
        }
        if (!m->begun) {
            // Happens once per tween, so later passes of a loop reuse the first start pose and
            // duration.
            m->begun = true;
            float distance = m->Begin(o);
            // A distance of 10 at speed 5 makes a pass of 2 seconds; `time` is ignored then.
            m->duration = m->args.speed > 0 ? distance / m->args.speed : m->args.time;
        }
        bool done = m->progress.Advance(dt, m->duration, m->args.loopType.value);
        // Applied before the end is handled, so the object already stands in its final pose when
        // onComplete runs.
        m->Apply(o, Evaluate(m->args.easeType.value, static_cast<float>(m->progress.factor)));
        // The value callback inside Apply may have stopped this very tween, in which case
        // onComplete must not be called.
        if (done && !m->stopped) {
            // Set before the callback, so that Tween::Count called from onComplete no longer
            // includes this tween.
            m->stopped = true;
            if (m->args.onComplete) {
                auto onComplete = std::move(m->args.onComplete);
                onComplete();
            }
        }
    }
    r.running = false;
    Sweep();
}

int Start(std::unique_ptr<Motion> m, GameObject* owner) {
    Runner& r = R();
    // Returning here destroys the motion unused; its onComplete is not called.
    if (owner && !owner->alive()) return 0;
    // The hook must be added only once, or the tweens would advance several times per frame.
    if (!r.hooked) {
        World::AddHook(World::Hook::Tweens, AdvanceAll);
        r.hooked = true;
    }
    m->id = r.nextId++;
    m->owner.Reset(owner);
    m->owned = owner != nullptr;
    m->delayLeft = std::max(0.0f, m->args.delay);
    // Copied out first, because `m` is null once it has been moved into the list.
    int id = m->id;
    r.motions.push_back(std::move(m));
    return id;
}

// Stores the args before the caller sets the motion's own fields, which PathMotion::Build depends
// on.
template <class M>
std::unique_ptr<M> Make(TweenArgs args) {
    auto m = std::make_unique<M>();
    m->args = std::move(args);
    return m;
}

}  // namespace

int Tween::MoveBy(GameObject& object, Vec3 amount, TweenArgs args) {
    auto m = Make<MoveByMotion>(std::move(args));
    m->amount = amount;
    return Start(std::move(m), &object);
}

int Tween::MoveTo(GameObject& object, Vec3 position, TweenArgs args) {
    auto m = Make<MoveToMotion>(std::move(args));
    m->target = position;
    return Start(std::move(m), &object);
}

int Tween::MoveAlongPath(GameObject& object, std::vector<Vec3> path, TweenArgs args) {
    // Refused here because PathMotion reads the first and last point without checking.
    if (path.empty()) {
        LogWarning("Tween::MoveAlongPath: '" + object.name() + "' was given an empty path");
        return 0;
    }
    auto m = Make<PathMotion>(std::move(args));
    m->Build(path);
    return Start(std::move(m), &object);
}

int Tween::RotateBy(GameObject& object, Vec3 degrees, TweenArgs args) {
    auto m = Make<RotateByMotion>(std::move(args));
    m->amount = degrees;
    return Start(std::move(m), &object);
}

int Tween::RotateTo(GameObject& object, Vec3 degrees, TweenArgs args) {
    auto m = Make<RotateToMotion>(std::move(args));
    // A full turn cannot be asked for this way, as 360 wraps to 0; RotateBy takes the degrees
    // unwrapped.
    m->target = {WrapAngle(degrees.x), WrapAngle(degrees.y), WrapAngle(degrees.z)};
    return Start(std::move(m), &object);
}

int Tween::ScaleTo(GameObject& object, Vec3 scale, TweenArgs args) {
    auto m = Make<ScaleToMotion>(std::move(args));
    m->target = scale;
    return Start(std::move(m), &object);
}

int Tween::ValueTo(float from, float to, std::function<void(float)> onValue, TweenArgs args) {
    auto m = Make<ValueMotion>(std::move(args));
    m->from = from;
    m->to = to;
    m->onValue = std::move(onValue);
    // Without an owner no inactive object can hold it up, and only its end, Stop with its id or
    // StopAll removes it.
    return Start(std::move(m), nullptr);
}

int Tween::ValueTo(GameObject& owner, float from, float to, std::function<void(float)> onValue,
                   TweenArgs args) {
    auto m = Make<ValueMotion>(std::move(args));
    m->from = from;
    m->to = to;
    m->onValue = std::move(onValue);
    return Start(std::move(m), &owner);
}

void Tween::Stop(GameObject& object) {
    for (auto& m : R().motions)
        if (m->owned && m->owner.get() == &object) m->stopped = true;
    // During a pass the removal is left to AdvanceAll, which sweeps when it is done.
    if (!R().running) Sweep();
}

// An id that has ended, or the 0 of a refused tween, matches nothing and is harmless.
void Tween::Stop(int id) {
    for (auto& m : R().motions)
        if (m->id == id) m->stopped = true;
    if (!R().running) Sweep();
}

void Tween::StopAll() {
    for (auto& m : R().motions) m->stopped = true;
    if (!R().running) Sweep();
}

int Tween::Count(GameObject& object) {
    int n = 0;
    for (auto& m : R().motions)
        if (!m->stopped && m->owned && m->owner.get() == &object) ++n;
    return n;
}

}  // namespace tt
