/*
 * Moves tweened properties a step further each frame. Enabling a tween puts it in one shared list,
 * and a hook in the world's tween phase walks that list: each playing tween uses up its delay
 * first, then its progress moves, is eased and is handed to Apply. The Begin functions take the
 * property's present value as the start and restart the component from there. A tween that
 * finishes disables itself, which takes it off the list, and then runs its callbacks.
 */
#include "platform/ui/ui_tween.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {

// The playing tweens, in the order they started. A tween joins when it is enabled and leaves when it
// is disabled (which destroying it, or deactivating its object, always does first).
struct UITweenerAccess {
    static std::vector<Ref<UITweener>>& Playing() {
        static std::vector<Ref<UITweener>> list;
        return list;
    }

    static void AdvanceAll() {
        // a copy: tweens start, stop and vanish in each other's onFinished
        std::vector<Ref<UITweener>> now = Playing();
        // A tween destroyed earlier in this pass gives null here; one that was only disabled is
        // turned away by m_listed in Advance.
        for (auto& ref : now)
            if (UITweener* t = ref.get()) t->Advance();
        std::erase_if(Playing(), [](const Ref<UITweener>& r) { return !r; });
    }

    static void Join(UITweener& t) {
        static bool hooked = false;
        // Added once, with the first tween to join; a second hook would advance the whole list
        // twice a frame.
        if (!hooked) {
            World::AddHook(World::Hook::Tweens, AdvanceAll);
            hooked = true;
        }
        if (t.m_listed) return;
        t.m_listed = true;
        Playing().emplace_back(&t);
    }

    static void Leave(UITweener& t) {
        if (!t.m_listed) return;
        t.m_listed = false;
        std::erase_if(Playing(), [&t](const Ref<UITweener>& r) { return r.get() == &t || !r; });
    }
};

namespace {

Ease EaseOf(UITweener::Method m) {
    switch (m) {
        case UITweener::Method::Linear: return Ease::Linear;
        case UITweener::Method::EaseIn: return Ease::InSine;
        case UITweener::Method::EaseOut: return Ease::OutSine;
        case UITweener::Method::EaseInOut: return Ease::InOutSine;
        case UITweener::Method::BounceIn: return Ease::InBounce;
        case UITweener::Method::BounceOut: return Ease::OutBounce;
    }
    return Ease::Linear;
}

LoopMode LoopOf(UITweener::Style s) {
    switch (s) {
        case UITweener::Style::Once: return LoopMode::None;
        case UITweener::Style::Loop: return LoopMode::Loop;
        case UITweener::Style::PingPong: return LoopMode::PingPong;
    }
    return LoopMode::None;
}

template <class T>
T* FindOrAdd(GameObject& object) {
    // Reusing the component lets a second Begin redirect the running tween instead of leaving two
    // to write the same property.
    if (T* t = object.GetComponent<T>()) return t;
    return object.AddComponent<T>();
}

}  // namespace

// ----------------------------------------------------------------------------------------- UITweener

void UITweener::OnEnable() { UITweenerAccess::Join(*this); }
void UITweener::OnDisable() { UITweenerAccess::Leave(*this); }

void UITweener::Play(bool forward) {
    // Only the direction changes: a tween stopped at factor 0.3 and played in reverse goes from
    // 0.3 back to 0.
    m_progress.forward = forward;
    SetEnabled(true);
}

void UITweener::ResetToBeginning() {
    m_begun = false;
    m_progress.factor = m_progress.forward ? 0 : 1;
    Sample(tweenFactor(), false);
}

void UITweener::Sample(float factor, bool isFinished) {
    Apply(Evaluate(EaseOf(method), Clamp(factor, 0, 1)), isFinished);
}

void UITweener::SetTweenFactor(float factor) { m_progress.factor = Clamp(factor, 0, 1); }

// ignoreTimeScale, tweenGroup and onFinished are kept, so callbacks from an earlier use run again
// unless the caller clears them.
void UITweener::StartFresh(float seconds) {
    duration = seconds;
    delay = 0;
    method = Method::Linear;
    style = Style::Once;
    m_progress = TweenProgress{};
    m_begun = true;
    m_delayLeft = 0;
    SetEnabled(true);
}

void UITweener::Advance() {
    if (!m_listed || !isActiveAndEnabled()) return;
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!m_begun) {
        m_begun = true;
        m_delayLeft = std::max(0.0f, delay);
    }
    // The frame that ends the delay spends its remainder on the move. With 0.5 s of delay and
    // frames of 0.3 s, the first leaves 0.2 and returns, the second moves the tween by 0.1. The
    // max keeps dt from going negative when a frame falls short by less than kEpsilon.
    if (m_delayLeft > 0) {
        if (dt < m_delayLeft - Time::kEpsilon) {
            m_delayLeft -= dt;
            return;
        }
        dt = std::max(0.0f, dt - m_delayLeft);
        m_delayLeft = 0;
    }
    bool finished = m_progress.Advance(dt, duration, LoopOf(style));
    Sample(tweenFactor(), finished);
    if (!finished) return;
    // disabled before the callbacks, so one that plays the tween again is not undone
    SetEnabled(false);
    auto callbacks = onFinished;  // a callback may change the list or destroy this tween
    // Uses only the local copy, since this tween may already be gone; empty functions are skipped
    // because calling one throws.
    for (auto& fn : callbacks)
        if (fn) fn();
}

// --------------------------------------------------------------------------------- the four tweens

TweenPosition* TweenPosition::Begin(GameObject& object, float seconds, Vec3 to) {
    if (!object.alive()) return nullptr;
    auto* t = FindOrAdd<TweenPosition>(object);
    // Read from the transform, so a Begin during a move carries on from the place reached.
    t->from = t->value();
    t->to = to;
    t->StartFresh(seconds);
    return t;
}

TweenRotation* TweenRotation::Begin(GameObject& object, float seconds, Vec3 to) {
    if (!object.alive()) return nullptr;
    auto* t = FindOrAdd<TweenRotation>(object);
    t->from = t->value();  // already in [0, 360)
    // A target of -90 becomes 270, so from 0 the object turns up by 270 degrees, not back by 90.
    t->to = {WrapAngle(to.x), WrapAngle(to.y), WrapAngle(to.z)};
    t->StartFresh(seconds);
    return t;
}

TweenScale* TweenScale::Begin(GameObject& object, float seconds, Vec3 to) {
    if (!object.alive()) return nullptr;
    auto* t = FindOrAdd<TweenScale>(object);
    t->from = t->value();
    t->to = to;
    t->StartFresh(seconds);
    return t;
}

TweenAlpha* TweenAlpha::Begin(GameObject& object, float seconds, float alpha) {
    if (!object.alive()) return nullptr;
    auto* t = FindOrAdd<TweenAlpha>(object);
    t->from = t->value();
    t->to = alpha;
    t->StartFresh(seconds);
    return t;
}

float TweenAlpha::value() const {
    auto drawables = gameObject().GetComponents<AlphaControl>();
    return drawables.empty() ? 1.0f : drawables.front()->GetAlpha();
}

void TweenAlpha::SetValue(float alpha) {
    alpha = Clamp(alpha, 0, 1);
    for (AlphaControl* d : gameObject().GetComponents<AlphaControl>()) d->SetAlpha(alpha);
}

// Scene data sets up prepared tweens (a hint's swelling ring, a camera's move) by these fields.
template <class T>
static void TweenFields(TypeBuilder<T>& t) {
    // A template because from and to are Vec3 in three tweens and float in TweenAlpha. onFinished
    // is not a field here, so callbacks are attached from code.
    t.Field("from", &T::from);
    t.Field("to", &T::to);
    t.Field("duration", &T::duration);
    t.Field("delay", &T::delay);
    t.Field("method", &T::method);
    t.Field("style", &T::style);
    t.Field("ignoreTimeScale", &T::ignoreTimeScale);
    t.Field("tweenGroup", &T::tweenGroup);
}
TT_REGISTER_COMPONENT(TweenPosition) { TweenFields(t); }
TT_REGISTER_COMPONENT(TweenRotation) { TweenFields(t); }
TT_REGISTER_COMPONENT(TweenScale) { TweenFields(t); }
TT_REGISTER_COMPONENT(TweenAlpha) { TweenFields(t); }

}  // namespace tt
