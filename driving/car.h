#pragma once
// The driving model of every vehicle the player drives. One finger is the whole control: a touch right
// of the chassis drives right, left of it drives left (or brakes first while still rolling right),
// lifting the finger lets the vehicle roll. Bridges, boards, towing and stations take the vehicle out
// of the player's hands through `_controlState` and the operations below.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/ui/gesture.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"

namespace tt {

class Car : public Component, public FingerEventHandler {
    TT_COMPONENT(Car)
 public:
    enum class CarKind { ReliefCar, Car };
    enum class ControlState { PlayerControl, SystemControl, LoseControl };
    enum class CarState { Free, RightMove, LeftMove, Brake };
    enum class GroundStyle { OnLand, InWater };

    CarKind _carKind = CarKind::ReliefCar;
    ControlState _controlState = ControlState::PlayerControl;
    CarState _carState = CarState::Brake;
    Ref<GameObject> carBody;                 // the chassis: a Rigidbody2D with its collider
    Ref<GameObject> centerOfMassMarker;      // its local position is the chassis' centre of mass
    Ref<GameObject> rearBody;                // optional rear part or trailer
    Ref<GameObject> rearCenterOfMassMarker;  // likewise for the rear body
    std::vector<Ref<GameObject>> wheels;     // the driven wheels
    float wheelTorquePower = 100;
    float maxSpeed = 6;
    float maxWheelAngularVelocity = 600;  // degrees per second
    bool isFrontier = false;
    // While `isFrontier` is set, the side of the map's edge: the move toward it is refused
    // (-1: the left edge, +1: the right edge).
    int frontierSide = -1;
    bool isBound = false;
    float systemSpeed = 0;
    std::vector<Ref<GameObject>> brakeSmoke;

    void OnStart() override;
    void OnFixedStep() override;

    void OnFingerDown(const FingerDownEvent& touch) override;
    void OnFingerUp(const FingerUpEvent& touch) override;
    void OnBrake(bool smoke);
    void OnFree();
    void Sprint(Vec2 v);
    void CarSpeedUp(float x);
    void CarRecoverControl() { _controlState = ControlState::PlayerControl; }
    // Another piece of the game has taken this finger over (it pulls a rope's candy): the truck stops
    // obeying it at once and does not hear it lift.
    void LetGo(int finger);

    Rigidbody2D* chassis() const;

    // running state, written only by the car itself (public so scripts and tests can read it)
    GroundStyle _groundStyle = GroundStyle::OnLand;
    float drivePower = 0;        // -wheelTorquePower drives right, +wheelTorquePower left
    Ref<AudioSource> engineLoop;

 private:
    void StateStep();
    void DriveStep();
    void SystemMove(float speed);
    void RotationLimit();
    void PlayerControlStep();
    void SetEngine(float volume, float pitch);
    void SetChassisCenter(float dx);
    void IgnoreScrapCars();
    void LockWheels(bool locked);
    static bool IsInterface(const GameObject* go);
    Rigidbody2D* rear() const;

    std::vector<int> m_ignoredFingers;  // fingers that went down on a button or the wreck
};

TT_ENUM(Car::CarKind, ReliefCar, Car)
TT_ENUM(Car::ControlState, PlayerControl, SystemControl, LoseControl)
TT_ENUM(Car::CarState, Free, RightMove, LeftMove, Brake)
TT_ENUM(Car::GroundStyle, OnLand, InWater)

}  // namespace tt
