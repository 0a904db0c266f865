#pragma once
// A simpler driving model for articulated trucks: the screen is split in halves (right half drives
// right), the brake and free states are re-applied to the wheels every step, and `isSpeedUp` gives a
// steady push. No sounds, no rotation limiter, no water.
#include <vector>

#include "platform/ui/gesture.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"

namespace tt {

class ReliefCar : public Component, public FingerEventHandler {
    TT_COMPONENT(ReliefCar)
 public:
    enum class ControlState { PlayerControl, SystemControl, LoseControl };
    enum class CarState { Free, RightMove, LeftMove, Brake };

    ControlState _controlState = ControlState::PlayerControl;
    Ref<Rigidbody2D> headBody;
    Ref<Rigidbody2D> rearBody;   // optional
    Ref<GameObject> headCenterOfMassMarker, rearCenterOfMassMarker;  // local positions: the centres of mass
    std::vector<Ref<Rigidbody2D>> wheels;
    float torque = 5;
    float maxSpeed = 15;
    float maxWheelAngularVelocity = 1000;
    bool isSpeedUp = false;
    float systemSpeed = 0;
    bool isFrontier = false;

    void OnStart() override;
    void OnFixedStep() override;
    void OnFingerDown(const FingerDownEvent& touch) override;
    void OnFingerUp(const FingerUpEvent& touch) override;

    // running state, written only by the truck itself (public so scripts and tests can read it)
    CarState _carState = CarState::Free;
    float drivePower = 0;                  // -torque drives right, +torque left
    std::vector<Ref<GameObject>> scrapCar; // the wrecks found at start

 private:
    void Drive();
    void LockWheels(bool locked);
};

TT_ENUM(ReliefCar::ControlState, PlayerControl, SystemControl, LoseControl)
TT_ENUM(ReliefCar::CarState, Free, RightMove, LeftMove, Brake)

}  // namespace tt
