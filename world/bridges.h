#pragma once
// The movable bridges of the maps. Each is one component whose parts (platform, leaves, zones, walls,
// marker points, lamps) are child objects set in the bridge's template. The elevator and the sliding
// bridge carry the vehicle: it leaves the child's hands and rides the platform as its child until the
// ride ends. The rotation and bascule bridges tilt with the vehicle's position (what the camera
// follows); the trap bridge opens under a vehicle that lingers on it.
//
// Every zone counts a vehicle once, however many of its bodies are inside (ZoneVisitors). Tweens run on
// game time, so the back key's pause holds a ride where it stands.
#include <vector>

#include "driving/car.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui_tween.h"
#include "world/world_contact.h"

namespace tt {

class FollowTarget;

class ElevatorBridge : public Component {
    TT_COMPONENT(ElevatorBridge)
 public:
    Ref<GameObject> bridge;                      // the platform
    Ref<GameObject> leftTrigger, rightTrigger;   // lower zone (ride up), upper zone (ride down)
    std::vector<Ref<GameObject>> light;          // 0..2 on the way down, 3..5 on the way up
    Ref<Car> _reliefCar;
    float downY = -9, upY = 1.82f;               // the platform's local stops

    void OnStart() override;
    void DelayStart();
    Sequence BridgeGoDown();
    Sequence BridgeGoUp();
    void CarStopPlay(Car& car);
    void CarCanPlay();
    bool riding() const { return m_riding; }

    static void Check(const ElevatorBridge& b, std::vector<DataFault>& out);

 private:
    void OnZone(bool upperZone, Collider2D& other, bool enter);
    Sequence Ride(float toY, bool down);

    Ref<Car> m_rider;
    bool m_riding = false;
    int m_arrivalZone = -1;  // 0 lower, 1 upper: the zone the released vehicle must leave first
    ZoneVisitors m_zones[2];
    bool m_usable = false;
};

class SlidingBridge : public Component {
    TT_COMPONENT(SlidingBridge)
 public:
    enum class BridgeMoveDirection { Upward, Downward, Null };

    BridgeMoveDirection _bridgeMoveDirection = BridgeMoveDirection::Upward;
    Ref<GameObject> moveBridge;
    Ref<TweenPosition> bridgeTween;
    int moveTime = 3;
    Vec2 upPosition{7.76f, 2.95f};
    Vec2 downPosition{33.18f, -4.17f};
    Ref<GameObject> leftTrigger, rightTrigger;
    Ref<GameObject> leftBridgeWall, rightBridgeWall;
    Ref<Car> playerCar;

    void OnStart() override;
    Sequence BridgeRightMove(Ref<Car> car);
    Sequence BridgeLeftMove(Ref<Car> car);
    void CarCannotControl(Car& car);
    void CarCanControl();

    static void Check(const SlidingBridge& b, std::vector<DataFault>& out);

 private:
    void OnWall(bool rightWall, const Collision2D& c);
    Sequence Move(bool forward, Ref<Car> car);
    bool m_usable = false;
};

class RotationBridge : public Component {
    TT_COMPONENT(RotationBridge)
 public:
    Ref<FollowTarget> _followTarget;
    Ref<GameObject> bridge;
    Ref<GameObject> leftPoint, middlePoint, rightPoint;
    Ref<GameObject> l_point, r_point;
    Ref<GameObject> leftTrigger, rightTrigger;
    bool up = false;

    void OnStart() override;
    void OnUpdate() override;
    // The deck's angle for a vehicle at world x `x` within the segment [lx, rx].
    static float DeckAngle(float x, float lx, float rx) { return 3.4f - 23.25f * (x - lx) / (rx - lx); }

    static void Check(const RotationBridge& b, std::vector<DataFault>& out);

 private:
    void OnEndPoint(bool right, Collider2D& other);
    ZoneVisitors m_middle;
    bool m_usable = false;
};

class TrapBridge : public Component {
    TT_COMPONENT(TrapBridge)
 public:
    Ref<GameObject> leftBridge, rightBridge;
    Ref<GameObject> trigger, closedTrigger;
    float time = 0;
    float delayTime = 0.5f;

    void OnStart() override;
    void OnUpdate() override;
    void BridgeRecovery();
    bool open() const { return m_open; }

    static void Check(const TrapBridge& b, std::vector<DataFault>& out);

 private:
    void Open(Car& car);
    void IgnoreVehicle(Car& car, bool ignore);
    ZoneVisitors m_onDeck, m_inPit;
    float m_lastStayStep = -1;
    bool m_open = false;
    Ref<Car> m_fallen;       // the vehicle that falls through the open leaves
    bool m_ignoring = false; // it passes the hanging leaves until it is clear of the bridge
    bool m_usable = false;
};

class LondonBridge : public Component {
    TT_COMPONENT(LondonBridge)
 public:
    Ref<FollowTarget> _followTarget;
    Ref<GameObject> mainBridge, minorBridge;
    Ref<Collider2D> bridgeC;
    Ref<GameObject> leftTransform, rightTransform;
    Ref<GameObject> audioTrigger;

    void OnStart() override;
    void OnUpdate() override;
    void IgnoresCrapCarCollision();
    // The leaf's angle for a vehicle at world x `x` over the span [lx, rx].
    static float LeafAngle(float x, float lx, float rx) { return 25 * (rx - x) / (rx - lx); }

    static void Check(const LondonBridge& b, std::vector<DataFault>& out);

 private:
    ZoneVisitors m_audio;
    bool m_usable = false;
};

TT_ENUM(SlidingBridge::BridgeMoveDirection, Upward, Downward, Null)

// The main camera's follow component, or null.
FollowTarget* MainFollowTarget();
// A game-time tween of the local position (or angles) from where the object stands.
TweenPosition* MoveLocal(GameObject& o, float seconds, Vec3 to);
TweenRotation* TurnLocal(GameObject& o, float seconds, Vec3 to);

}  // namespace tt
