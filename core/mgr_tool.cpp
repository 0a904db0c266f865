/*
 * Runs timed callbacks and small animations in two ways: sequences that wait and then act, and a
 * pool of random timers that OnUpdate advances every frame. Scene objects are held through Ref
 * handles and tested again after a wait, because they may be destroyed while a sequence sleeps.
 * Clear ends both kinds of work and raises the pool's generation, by which a pass in OnUpdate
 * notices that one of its own callbacks has cleared the pool.
 */
#include "core/mgr_tool.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/serialize.h"
#include "platform/core/time.h"
#include "platform/anim/tween.h"
#include "platform/ui/ui_tween.h"
#include "platform/data/registry.h"

namespace tt {

void MgrTool::YieldMethod(float yieldTime, std::function<void()> method) {
    StartSequence(IE_YieldMethod(yieldTime, std::move(method)));
}

void MgrTool::YieldMethod(std::function<void()> method) { StartSequence(IE_YieldMethod(std::move(method))); }

// The callback is taken by value so that it lives in the sequence's own frame; a reference could
// dangle once the caller has returned during the wait.
Sequence MgrTool::IE_YieldMethod(float yieldTime, std::function<void()> method) {
    co_await Wait(yieldTime);
    if (method) method();
}

Sequence MgrTool::IE_YieldMethod(std::function<void()> method) {
    co_await EndOfFrame();
    if (method) method();
}

void MgrTool::AddRandom(GameObject* gameObject, std::function<void()> method, std::function<void(float)> durMethod,
                        float minDuration, float maxDuration) {
    auto rm = std::make_shared<RM>();
    rm->Go = gameObject;
    rm->Method = std::move(method);
    rm->DurMethod = std::move(durMethod);
    rm->Min = minDuration;
    rm->Max = maxDuration;
    // The first wait is shortened by the head start given below. With bounds 2 and 5, a draw of 4
    // and a head start of 1.5, the first call comes after about 2.5 seconds; later rounds count
    // from 0.
    rm->Duration = Random::Range(minDuration, maxDuration);
    // entries made together must not fire together
    rm->LastTime = Random::Range(0.0f, minDuration);
    m_RMPool.push_back(std::move(rm));
}

void MgrTool::RandomMethod(GameObject* gameObject, std::function<void()> method, float minDuration,
                           float maxDuration) {
    AddRandom(gameObject, std::move(method), {}, minDuration, maxDuration);
}

void MgrTool::RandomMethod(GameObject* gameObject, std::function<void(float)> durMethod, float minDuration,
                           float maxDuration) {
    AddRandom(gameObject, {}, std::move(durMethod), minDuration, maxDuration);
}

void MgrTool::OnUpdate() {
    // visit each entry once; entries added by a callback wait for the next frame
    const unsigned generation = m_poolGeneration;
    // Iterates over a copy because a callback may add to the pool or clear it, which would
    // invalidate the iterators; the shared pointers also keep the running entry alive.
    auto pass = m_RMPool;
    for (auto& rm : pass) {
        // Clear was called by an earlier callback of this pass, so the entries left in the copy
        // must not fire.
        if (m_poolGeneration != generation) return;
        if (!rm->Go) continue;  // removed below
        if (rm->LastTime > rm->Duration) {
            if (rm->Method) rm->Method();
            // Receives the interval that has just run out, so this has to come before the new
            // draw.
            if (rm->DurMethod) rm->DurMethod(rm->Duration);
            rm->Duration = Random::Range(rm->Min, rm->Max);
            rm->LastTime = 0;
        } else {
            rm->LastTime += Time::deltaTime();
        }
    }
    std::erase_if(m_RMPool, [](const std::shared_ptr<RM>& rm) { return !rm->Go; });
}

void MgrTool::TweenPress(GameObject* gameObject, float duration, float to) {
    if (!gameObject || !gameObject->alive()) return;
    // a press in the middle of a press starts from where the object is now
    for (TweenScale* running : gameObject->GetComponents<TweenScale>())
        if (running->enabled()) DestroyImmediate(running);
    Vec3 start = gameObject->transform().localScale();
    TweenScale::Begin(*gameObject, duration, start * to);
    Ref<GameObject> target(gameObject);
    // The way back starts after a fixed 0.1 seconds, whatever `duration` is, and aims at the scale
    // read before the press began: 1 pressed with `to` 0.9 returns to 1.
    YieldMethod(0.1f, [target, duration, start] {
        if (target) TweenScale::Begin(*target, duration, start);
    });
}

void MgrTool::TweenShake(GameObject* gameObject, float delay) {
    if (!gameObject || !gameObject->alive()) return;
    // Only the latest shaken object is remembered: repeating it within 0.5 seconds is ignored,
    // while shaking another object in between lets the first one shake again at once.
    if (_TempGo.get() == gameObject && Time::time() - _TempTime < 0.5f) return;
    StartSequence(IE_Shake(Ref<GameObject>(gameObject), delay));
}

Sequence MgrTool::IE_Shake(Ref<GameObject> target, float delay) {
    _TempGo = target;
    // Stamped before the delay, so the 0.5 seconds count from the request and not from the first
    // beat.
    _TempTime = Time::time();
    co_await Wait(delay);
    if (!target) co_return;
    const Vec3 s = target->transform().localScale();
    struct Beat { float factor, seconds; };
    // Factors apply to the scale read once above, so beats do not compound: a scale of 2 goes
    // through 2.6, 1.8, 2.4, 2, 2.1 and back to 2. The beats take 0.45 seconds together.
    static constexpr Beat kBeats[] = {{1.3f, 0.1f}, {0.9f, 0.09f}, {1.2f, 0.08f},
                                      {1.0f, 0.07f}, {1.05f, 0.06f}, {1.0f, 0.05f}};
    for (const Beat& b : kBeats) {
        if (!target) co_return;
        TweenScale::Begin(*target, b.seconds, s * b.factor);
        co_await Wait(b.seconds);
    }
}

void MgrTool::CollectionAnimation(GameObject* target, GameObject* go1, GameObject* go2, float y, float time,
                                  float duration, std::function<void()> action) {
    StartSequence(IE_Collection(Ref<GameObject>(target), Ref<GameObject>(go1), Ref<GameObject>(go2), y, time,
                                duration, std::move(action)));
}

Sequence MgrTool::IE_Collection(Ref<GameObject> target, Ref<GameObject> go1, Ref<GameObject> go2, float y,
                                float time, float duration, std::function<void()> action) {
    // Here `duration` is the pause before anything moves and `time` the length of the movement, so
    // the action runs after their sum, even if the objects are gone by then.
    co_await Wait(duration);
    if (go1 && target) {
        go1->SetParent(target.get(), true);
        TweenPosition::Begin(*go1, time, Vec3{0, 0, 0});
    }
    // Half of `time` out and half back by the opposite amount, so go2 ends where it began.
    if (go2) Tween::MoveBy(*go2, Vec3{0, y, 0}, TweenArgs{.time = time * 0.5f, .easeType = "easeOutQuad"});
    co_await Wait(time * 0.5f);
    if (go2) Tween::MoveBy(*go2, Vec3{0, -y, 0}, TweenArgs{.time = time * 0.5f, .easeType = "easeInCubic"});
    co_await Wait(time * 0.5f);
    if (action) action();
}

int MgrTool::RandomExcept(int from, int to, int except) {
    // a range with nothing else in it would draw forever
    if (to <= from || (to - from == 1 && from == except)) {
        LogWarning("RandomExcept: no value in [" + std::to_string(from) + ", " + std::to_string(to) +
                   ") other than " + std::to_string(except));
        // This fallback can be the excluded value itself: [4, 5) without 4 gives 4.
        return from;
    }
    // Redrawing keeps the remaining values equally likely: for [0, 3) without 1, draws of 1 are
    // thrown away and 0 and 2 keep even chances.
    int v = Random::Range(from, to);
    while (v == except) v = Random::Range(from, to);
    return v;
}

int MgrTool::RandomExcept(int from, int to, int except1, int except2) {
    int others = 0;  // values of the range that may be drawn
    // Stops at the first allowed value, so at most three are looked at; an empty range, or [0, 2)
    // without 0 and 1, leaves the count at 0.
    for (long v = from; v < to && others == 0; ++v) others += (v != except1 && v != except2) ? 1 : 0;
    if (others == 0) {
        LogWarning("RandomExcept: no value in [" + std::to_string(from) + ", " + std::to_string(to) +
                   ") other than " + std::to_string(except1) + " and " + std::to_string(except2));
        return from;
    }
    int v = Random::Range(from, to);
    while (v == except1 || v == except2) v = Random::Range(from, to);
    return v;
}

void MgrTool::Clear() {
    m_RMPool.clear();
    ++m_poolGeneration;
    StopAllSequences();
}

TT_REGISTER_COMPONENT(MgrTool) {}

}  // namespace tt
