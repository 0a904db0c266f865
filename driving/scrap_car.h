#pragma once
// A wreck waiting to be towed. It lands where the map put it and is frozen there 2 s later, so the tow
// truck finds it where it lies; a press wakes it (Breathing) for the machine, which then takes it in
// its hands (Hold). Its root never moves: the body and the wheels are its moving parts.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"

namespace tt {

class ScrapCar : public Component {
    TT_COMPONENT(ScrapCar)
 public:
    Ref<GameObject> sCarBody;            // the wreck's body (a Rigidbody2D)
    Ref<GameObject> sPoint;              // the hook point of the orange crane; hidden but while hooked
    std::vector<Ref<GameObject>> sWheel; // the wheels, each a Rigidbody2D
    Ref<GameObject> cOM;                 // its local position is the body's centre of mass
    bool isRise = false;                 // while set, the body is pushed up along its own axis each step
    Ref<GameObject> parts;               // optional: a loose part that swings (its TweenRotation) when woken
    Ref<GameObject> smoke;               // optional: a puff (TweenScale + TweenAlpha) when woken

    static constexpr float kRiseForce = 8;

    void OnStart() override;
    void OnFixedStep() override;

    // After `time` seconds: kinematic where it lies (breath true), or dynamic again (false) with the
    // loose part swinging and a puff of smoke. Run it on the wreck itself (StartBreathing).
    Sequence Breathing(float time, bool breath);
    void StartBreathing(float time, bool breath);

    // The machine takes the wreck: every body stops, turns kinematic and frozen, and rides `carrier`
    // (the body goes under it keeping its world pose, and each wheel under `wheelCarrier`, or under the
    // body when that is empty). A pending Breathing is cancelled: a held wreck is never let go.
    void Hold(GameObject* carrier, GameObject* wheelCarrier = nullptr);
    bool held() const { return m_held; }

    Rigidbody2D* body() const;
    // The body and the wheels.
    std::vector<Rigidbody2D*> bodies() const;
    // The body and every wheel move to `layer` (see core/layers.h).
    void SetLayer(int layer);
    // The colliders of the body and the wheels: what a finger presses.
    std::vector<GameObject*> pressableObjects() const;

 private:
    bool m_woken = false;  // woken by a press: the freeze after landing no longer applies
    bool m_held = false;
};

}  // namespace tt
