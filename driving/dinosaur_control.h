#pragma once
// The dinosaur at the wheel. It watches the vehicle body it sits in: it drives while the vehicle moves,
// waits while it stands, and dozes off when left alone for a while. World objects make it cheer or
// flinch through `_instance`; the towing machinery puts it in its working pose.
//
//   if (DinosaurControl* dino = DinosaurControl::_instance.get()) StartSequence(dino->DinosaurDriveHappy());
//
// A reaction runs on the caller's object: it stops where it stands if that object goes first, and it
// leaves the dinosaur alone if the dinosaur goes first.
#include "platform/anim/animation.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/core/sequence.h"

namespace tt {

class DinosaurControl : public Component {
    TT_COMPONENT(DinosaurControl)
 public:
    // The dinosaur of the running scene: the last one started; empty once it is destroyed.
    static inline Ref<DinosaurControl> _instance;

    Ref<Rigidbody2D> rig;      // the vehicle body whose motion the dinosaur follows (set by each vehicle)
    Ref<GameObject> steering;  // the steering wheel; its position tween bobs it while working

    void OnStart() override;
    void OnFixedStep() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Timed reactions, each run by the caller on its own object.
    Sequence DinosaurDriveHappy();
    Sequence DinosaurDriveScare();
    // true: the working pose while the machinery works; false: back to following the vehicle.
    void DinosaurWork(bool work);

    bool working() const { return isWork; }
    float idleTime() const { return t; }

 private:
    void DriveStep();
    void WaitStep();
    Sequence DinosaurWaitSleepy();
    Sequence HitAudios();
    Sequence Snore();

    Ref<Animator> anim;  // found on this object at start
    bool isWork = false; // working pose: motion no longer drives the animation
    float t = 0;         // seconds the vehicle has stood still since the last doze
};

}  // namespace tt
