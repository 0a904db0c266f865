#pragma once
// The tool kit: delayed calls, calls at random intervals, the press and shake feedback of tappable
// things, the collect-and-bounce animation and a random draw that avoids one value. Its sequences run
// on the persistent App, so the level loader clears them at every scene switch.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace tt {

class MgrTool : public Component {
    TT_COMPONENT(MgrTool)
 public:
    // One call at random intervals, for as long as its object exists.
    struct RM {
        Ref<GameObject> Go;
        std::function<void()> Method;
        std::function<void(float)> DurMethod;
        float LastTime = 0;
        float Duration = 0;
        float Min = 0, Max = 0;
    };

    std::vector<std::shared_ptr<RM>> m_RMPool;
    Ref<GameObject> _TempGo;
    float _TempTime = 0;

    void OnUpdate() override;

    // --- delayed calls on the tool kit (cancelled by Clear, so at every scene switch)
    // A call that belongs to `owner` (a component or an object): it never runs once the owner is gone,
    // so the call may use the owner freely.
    template <class Owner>
    void YieldMethod(float yieldTime, Owner& owner, std::function<void()> method) {
        YieldMethod(yieldTime, [bound = Ref<Owner>(&owner), method = std::move(method)] {
            if (bound && method) method();
        });
    }
    // A call that belongs to no object (the tool kit's own, or a test's).
    void YieldMethod(float yieldTime, std::function<void()> method);
    void YieldMethod(std::function<void()> method);  // at the end of this frame
    // the same sequences, for a caller that runs them on its own object
    static Sequence IE_YieldMethod(float yieldTime, std::function<void()> method);
    static Sequence IE_YieldMethod(std::function<void()> method);

    // --- random intervals
    void RandomMethod(GameObject* gameObject, std::function<void()> method, float minDuration, float maxDuration);
    void RandomMethod(GameObject* gameObject, std::function<void(float)> durMethod, float minDuration,
                      float maxDuration);

    // --- feedback
    void TweenPress(GameObject* gameObject, float duration, float to);
    void TweenShake(GameObject* gameObject, float delay);
    void CollectionAnimation(GameObject* target, GameObject* go1, GameObject* go2, float y, float time,
                             float duration, std::function<void()> action);

    // A uniform integer in [from, to) other than `except`.
    static int RandomExcept(int from, int to, int except);
    // ... other than both `except1` and `except2`.
    static int RandomExcept(int from, int to, int except1, int except2);

    // Forget every random-interval call and stop every pending sequence of the tool kit.
    void Clear();

 private:
    Sequence IE_Shake(Ref<GameObject> target, float delay);
    Sequence IE_Collection(Ref<GameObject> target, Ref<GameObject> go1, Ref<GameObject> go2, float y, float time,
                           float duration, std::function<void()> action);
    void AddRandom(GameObject* gameObject, std::function<void()> method, std::function<void(float)> durMethod,
                   float minDuration, float maxDuration);
    unsigned m_poolGeneration = 0;  // bumped by Clear, so a callback that clears ends the pass
};

}  // namespace tt
