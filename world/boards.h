#pragma once
// Boards, bars and gates that act on the vehicle driving onto them: a spring board that throws it up
// and forward, an accelerator whose rollers shoot it along, a lift bar that carries it to the upper
// level, a canal lock that floats it up, and a roadblock of tyres that gives way.
//
// Like the bridges they hear their zones through the relays, count a vehicle once however many bodies
// it has, find its Car upwards, and run their timed parts on game time.
#include <vector>

#include "driving/car.h"
#include "platform/anim/animation.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"
#include "world/world_contact.h"

namespace tt {

class SpringBoard : public Component {
    TT_COMPONENT(SpringBoard)
 public:
    Ref<GameObject> board;   // the plate: a body on the spring
    Ref<GameObject> floor;   // the base: the spring joint and the collider the pressed plate rests on
    Ref<SpringJoint2D> _springJoint;
    bool isbond = false;
    std::vector<Ref<GameObject>> bar;  // the eight scissor bars
    Ref<Car> playerCar;
    // The lift while it pushes: an upward acceleration (world units/s²) given to each of the vehicle's
    // bodies every physics step, so a light new car and a heavy truck fly alike at any frame rate.
    float moveUpAcceleration = 11;

    void OnStart() override;
    void OnUpdate() override;
    void OnFixedStep() override;
    void SpringRecover();
    Sequence CarCanControl(Ref<Car> car);
    bool pushing() const { return m_pushing; }

    static void Check(const SpringBoard& b, std::vector<DataFault>& out);

 private:
    void Fire(Car& car);
    void PlaceBars();
    bool m_pushing = false;
    bool m_usable = false;
};

class AcceleratorBoard : public Component {
    TT_COMPONENT(AcceleratorBoard)
 public:
    enum class Direction { Left, Right, Stop };

    Ref<Animator> boardAnim;
    Ref<GameObject> acceleratorTrigger;
    Ref<Car> _reliefCar;
    Ref<GameObject> playerTarget;
    bool isSpeedUp = false;
    Direction _direction = Direction::Stop;

    void OnStart() override;
    void OnFixedStep() override;
    void StateRecover();

    static void Check(const AcceleratorBoard& b, std::vector<DataFault>& out);

 private:
    void OnWheel(Collider2D& other);
    bool m_usable = false;
};

class LiftingBar : public Component {
    TT_COMPONENT(LiftingBar)
 public:
    Ref<GameObject> bar;
    Ref<GameObject> leftTrigger, rightTrigger;
    float lowestPosition = -11.84f;

    void OnStart() override;
    void OnUpdate() override;
    Sequence GiveCarControl(Ref<Car> car);
    bool carrying() const { return static_cast<bool>(m_rider); }

    static void Check(const LiftingBar& b, std::vector<DataFault>& out);

 private:
    void OnLower(Collider2D& other);
    void OnUpper(Collider2D& other);
    bool VehicleOnBar() const;
    void Arm(bool lower);
    Ref<Car> m_rider;
    bool m_dropPending = false;
    ZoneVisitors m_lower;
    bool m_usable = false;
};

class Sluice : public Component {
    TT_COMPONENT(Sluice)
 public:
    Ref<GameObject> positionTrigger, door, water, upTrigger;
    float fullY = 26.98f, emptyY = -12.55f;   // the water's local stops
    float openY = 0.8f, shutY = -3.4f;        // the gate's

    void OnStart() override;
    Sequence WaterUpward(Ref<Car> car);
    bool rising() const { return m_rising; }

    static void Check(const Sluice& s, std::vector<DataFault>& out);

 private:
    static void SetLocalY(GameObject& o, float y);
    bool m_rising = false;
    ZoneVisitors m_up;
    bool m_usable = false;
};

class Roadblock : public Component {
    TT_COMPONENT(Roadblock)
 public:
    float time = 0.05f;
    std::vector<Ref<GameObject>> tire;
    Ref<GameObject> carBody;
    std::vector<Ref<GameObject>> wheel;
    bool isBlock = true;

    void OnStart() override;
    void IgnoreCollision(Ref<Car> car);
    bool passable() const { return m_passable; }

    static void Check(const Roadblock& r, std::vector<DataFault>& out);

 private:
    bool m_hit = false, m_passable = false;
    bool m_usable = false;
};

TT_ENUM(AcceleratorBoard::Direction, Left, Right, Stop)

}  // namespace tt
