#pragma once
// The UI toolkit's tweens: one component per property (local position, local angles, local scale,
// alpha), set up in scene data or started from code.
//
//   TweenPosition::Begin(*dock, 0.8f, {0, 4.6f});   // from where it is, linear, once, starting now
//   camTween->from = a; camTween->to = b; camTween->PlayForward();
//
// Enabled means playing: a tween runs while it is enabled on an active object, and a Once tween
// disables itself when it ends. One enabled in scene data plays from the start of the scene (after its
// delay); one disabled there waits for PlayForward / PlayReverse. Tweens advance in the frame's tween
// phase; by default on real time, so a dialog shown over a paused game still animates.
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/anim/tween.h"

namespace tt {

// Anything drawn with an alpha: renderers and widgets implement it so TweenAlpha can fade them.
class AlphaControl {
 public:
    virtual ~AlphaControl() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float) = 0;
};

class UITweener : public Component {
 public:
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
    enum class Style { Once, Loop, PingPong };
    enum class Direction { Reverse, Forward };

    // --- fields (scene data)
    float duration = 1;            // seconds for one pass; 0 or less jumps to the end
    float delay = 0;               // seconds before the first move after a start from the beginning
    Method method = Method::Linear;
    Style style = Style::Once;
    bool ignoreTimeScale = true;   // real time: keeps going while the game is paused
    int tweenGroup = 0;
    // Called when a Once tween ends: at `to` playing forward, back at `from` playing in reverse.
    std::vector<std::function<void()>> onFinished;

    // --- hooks
    void OnEnable() override;
    void OnDisable() override;

    // --- operations
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Plays towards `to` (forward) or back towards `from` from wherever the tween stands.
    void Play(bool forward);
    // Back to the start of the current direction (0 forward, 1 in reverse), shown at once; the delay
    // is waited again on the next play.
    void ResetToBeginning();
    // Shows the tween at `factor` (0..1 before easing) without changing where it stands.
    void Sample(float factor, bool isFinished);
    virtual void SetStartToCurrentValue() = 0;
    virtual void SetEndToCurrentValue() = 0;

    float tweenFactor() const { return static_cast<float>(m_progress.factor); }
    void SetTweenFactor(float factor);
    Direction direction() const { return m_progress.forward ? Direction::Forward : Direction::Reverse; }

 protected:
    // Sets the property for an eased factor (exactly `to` at 1, `from` at 0).
    virtual void Apply(float eased, bool isFinished) = 0;
    // What Begin does once from / to / duration are set: a linear Once tween from now, with no delay,
    // whatever the component was set up to do before.
    void StartFresh(float seconds);

 private:
    friend struct UITweenerAccess;
    void Advance();

    TweenProgress m_progress;
    bool m_begun = false;     // the delay has been armed since the last start from the beginning
    float m_delayLeft = 0;
    bool m_listed = false;    // in the list of playing tweens
};

// A tween of one value type between `from` and `to`.
template <class V>
class UIValueTweener : public UITweener {
 public:
    V from{};
    V to{};

    virtual V value() const = 0;
    virtual void SetValue(V v) = 0;
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

 protected:
    void Apply(float e, bool) override { SetValue(e == 1 ? to : from + (to - from) * e); }
};

class TweenPosition : public UIValueTweener<Vec3> {
    TT_COMPONENT(TweenPosition)
 public:
    // Local position, from the current one to `to` over `seconds`.
    static TweenPosition* Begin(GameObject& object, float seconds, Vec3 to);
    Vec3 value() const override { return transform().localPosition(); }
    void SetValue(Vec3 v) override { transform().SetLocalPosition(v); }
};

// Local Euler angles in degrees, interpolated numerically per axis: from -30 to 30 swings through 0.
// Begin goes from the current angles (read in [0, 360)) to the target brought into [0, 360), so a turn
// to 359.9 from 275 swings up by 85, a turn to -10 from 350 does not move, and 10 to 350 turns 340.
class TweenRotation : public UIValueTweener<Vec3> {
    TT_COMPONENT(TweenRotation)
 public:
    static TweenRotation* Begin(GameObject& object, float seconds, Vec3 to);
    Vec3 value() const override { return transform().localEulerAngles(); }
    void SetValue(Vec3 v) override { transform().SetLocalEulerAngles(v); }
};

class TweenScale : public UIValueTweener<Vec3> {
    TT_COMPONENT(TweenScale)
 public:
    TweenScale() { from = to = {1, 1, 1}; }
    static TweenScale* Begin(GameObject& object, float seconds, Vec3 to);
    Vec3 value() const override { return transform().localScale(); }
    void SetValue(Vec3 v) override { transform().SetLocalScale(v); }
};

// Fades every AlphaControl on its own object (children keep theirs). Alpha is kept within [0, 1].
class TweenAlpha : public UIValueTweener<float> {
    TT_COMPONENT(TweenAlpha)
 public:
    TweenAlpha() { from = to = 1; }
    static TweenAlpha* Begin(GameObject& object, float seconds, float alpha);
    // The first drawable's alpha; 1 when the object has nothing to fade.
    float value() const override;
    void SetValue(float alpha) override;
};

TT_ENUM(UITweener::Method, Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut)
TT_ENUM(UITweener::Style, Once, Loop, PingPong)

}  // namespace tt
