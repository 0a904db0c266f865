#include "driving/car.h"
#include "core/clips.h"

#include <algorithm>
#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/layers.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/animation.h"
#include "platform/render/camera.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/data/registry.h"

namespace tt {

namespace {

Rigidbody2D* BodyOf(const Ref<GameObject>& go) { return go ? go->GetComponent<Rigidbody2D>() : nullptr; }

Vec2 LocalXY(const Ref<GameObject>& marker) {
    if (!marker) return {};
    Vec3 p = marker->transform().localPosition();
    return {p.x, p.y};
}

bool IsWaterTag(const Collider2D& other) {
    const GameObject& go = other.gameObject();
    return go.CompareTag("Water") || go.CompareTag("Soil");
}

// ------------------------------------------------------------------- how the driving feels

// Wheels get torque while the chassis is slower than maxSpeed to the right (the way a truck faces),
// and than this share of it to the left.
constexpr float kReverseSpeedShare = 0.8f;
// A touch against the rolling direction brakes first while the chassis still rolls faster than this
// (units per second), so changing one's mind stops the truck instead of spinning its wheels.
constexpr float kStillRollingSpeed = 1;
// A new car revs when it sets off, not when it already goes fast the touched way (units per second;
// driving right is the usual way across a map, so it revs up to a higher speed).
constexpr float kRevUntilLeftSpeed = -4;
constexpr float kRevUntilRightSpeed = 10;
constexpr float kRevPitch = 1.2f;
// Water and mud neither let a truck race through (at most this speed) nor stall it (this push while
// slower); its weight moves towards the driving side so the nose does not lift.
constexpr float kWaterSpeedLimit = 8;
constexpr float kWaterPush = 200;
constexpr float kWaterWeightShift = 0.3f;
// A springboard launch carries a driven truck on at this steady speed.
constexpr float kBoundSpeed = 9;
// A tilted chassis rights itself so a child never has to: beyond this tilt (degrees) it is turned
// back by this share of the tilt per second...
constexpr float kRightingTilt = 20;
constexpr float kRightingRate = 0.9f;
// ...on its roof it is also pushed along its own down axis, which then points up...
constexpr float kOnRoofTilt = 135;
constexpr float kOnRoofPush = 500;
// ...and steeply tilted, its wheels are let go so a braked truck can roll back onto them.
constexpr float kFreeWheelsTilt = 60;

// The engine loop starts silent under the start-up roar, settles to a low idle after a second, and
// works louder and higher while the truck drives.
constexpr float kEngineSettlesAfter = 1;
constexpr float kIdleVolume = 0.4f, kIdlePitch = 0.9f;
constexpr float kDrivingVolume = 0.8f, kDrivingPitch = 1;

// The wreck is placed a moment after the vehicle; once it lies there the vehicle drives through it.
constexpr float kIgnoreWrecksAfter = 3;

}  // namespace

// ------------------------------------------------------------------------------------------ start

void Car::OnStart() {
    MgrAudio* audio = App::MgrAudio();
    bool newCar = _carKind == CarKind::Car;
    audio->Play(newCar ? clips::engine_start_car : clips::engine_start, false, 1, 1);
    engineLoop = Ref<AudioSource>(audio->Play(newCar ? clips::engine_loop_car : clips::engine_loop_high, true, 0, 1));

    Ref<Car> self(this);
    App::MgrTool()->YieldMethod(kEngineSettlesAfter, *this, [this] { SetEngine(kIdleVolume, kIdlePitch); });

    SetChassisCenter(0);
    if (Rigidbody2D* r = rear(); r && rearCenterOfMassMarker) r->SetCenterOfMass(LocalXY(rearCenterOfMassMarker));

    if (carBody) {
        Collider2DEvent* relay = Collider2DEvent::Get(carBody.get());
        relay->Event_TriggerStay2D.push_back([self](GameObject&, Collider2D& other) {
            if (self && IsWaterTag(other)) self->_groundStyle = GroundStyle::InWater;
        });
        relay->Event_TriggerExit2D.push_back([self](GameObject&, Collider2D& other) {
            if (self && IsWaterTag(other)) self->_groundStyle = GroundStyle::OnLand;
        });
    } else {
        LogWarning("Car on '" + gameObject().Path() + "': no carBody, the vehicle cannot drive");
    }

    App::MgrTool()->YieldMethod(kIgnoreWrecksAfter, *this, [this] { IgnoreScrapCars(); });
}

// ----------------------------------------------------------------------------------- physics step

void Car::OnFixedStep() {
    switch (_controlState) {
        case ControlState::SystemControl: SystemMove(systemSpeed); break;
        case ControlState::PlayerControl: StateStep(); break;
        case ControlState::LoseControl: break;
    }
    RotationLimit();
}

void Car::StateStep() {
    switch (_carState) {
        case CarState::RightMove:
        case CarState::LeftMove: {
            DriveStep();
            float shift = 0;
            if (_groundStyle == GroundStyle::InWater)
                shift = _carState == CarState::RightMove ? kWaterWeightShift : -kWaterWeightShift;
            SetChassisCenter(shift);
            break;
        }
        case CarState::Free:
        case CarState::Brake: SetChassisCenter(0); break;
    }
}

void Car::DriveStep() {
    Rigidbody2D* body = chassis();
    if (!body) return;
    Vec2 v = body->velocity();
    if (v.x >= -kReverseSpeedShare * maxSpeed && v.x <= maxSpeed) {
        for (const Ref<GameObject>& w : wheels) {
            Rigidbody2D* wb = BodyOf(w);
            if (wb && std::fabs(wb->angularVelocity()) <= maxWheelAngularVelocity) wb->AddTorque(drivePower);
        }
    }
    float direction = wheelTorquePower != 0 ? -drivePower / wheelTorquePower : 0;
    if (_groundStyle == GroundStyle::InWater) {
        if (v.x > kWaterSpeedLimit) body->SetVelocity({kWaterSpeedLimit, v.y});
        else if (v.x < -kWaterSpeedLimit) body->SetVelocity({-kWaterSpeedLimit, v.y});
        else body->AddRelativeForce({direction * kWaterPush, 0});
    }
    if (isBound) body->SetVelocity({kBoundSpeed * direction, body->velocity().y});
    SetEngine(kDrivingVolume, kDrivingPitch);
}

void Car::SystemMove(float speed) {
    OnFree();
    for (Rigidbody2D* b : {chassis(), rear()}) {
        if (b) b->SetVelocity({speed, b->velocity().y});
    }
    SetEngine(kDrivingVolume, kDrivingPitch);
}

void Car::RotationLimit() {
    Rigidbody2D* body = chassis();
    if (!body) return;
    Transform& t = carBody->transform();
    float a = std::fmod(t.eulerAngles().z, 360.0f);
    if (a < 0) a += 360;
    if (a > 180) a -= 360;
    // about its own axis, from the pose the transform holds now (code may have placed it this frame)
    if (std::fabs(a) > kRightingTilt) t.Rotate({0, 0, a * Time::fixedDeltaTime() * -kRightingRate});
    if (std::fabs(a) > kOnRoofTilt) body->AddRelativeForce({0, -kOnRoofPush});
    if (std::fabs(a) > kFreeWheelsTilt) OnFree();
}

// ------------------------------------------------------------------------------------------ touches

void Car::OnFingerDown(const FingerDownEvent& touch) {
    if (_carState == CarState::Brake && _controlState == ControlState::PlayerControl) OnFree();
    GameObject* under = touch.selection ? touch.selection.get() : UI::ObjectUnder(touch.position);
    std::erase(m_ignoredFingers, touch.finger);
    if (IsInterface(under)) {
        m_ignoredFingers.push_back(touch.finger);
        return;
    }
    Rigidbody2D* body = chassis();
    Camera* cam = Camera::main();
    if (!body || !cam) return;
    Vec3 p = carBody->transform().position();
    float chassisX = cam->WorldToScreenPoint(p).x;
    bool right = touch.position.x >= chassisX;
    // at a map edge only the move toward that edge is refused: the child can always drive back
    bool towardEdge = isFrontier && (right ? frontierSide > 0 : frontierSide < 0);
    if (!towardEdge) _carState = right ? CarState::RightMove : CarState::LeftMove;
    PlayerControlStep();
}

// A finger that pressed a button keeps its lift to itself; a driving finger that slides onto a button
// and lifts there still stops the truck (it would otherwise drive on with no finger on the screen).
void Car::OnFingerUp(const FingerUpEvent& touch) {
    auto ignored = std::find(m_ignoredFingers.begin(), m_ignoredFingers.end(), touch.finger);
    if (ignored != m_ignoredFingers.end()) {
        m_ignoredFingers.erase(ignored);
        return;
    }
    if (_controlState != ControlState::PlayerControl) return;
    if (_carState == CarState::RightMove || _carState == CarState::LeftMove) {
        _carState = CarState::Free;
        OnFree();
    }
    SetEngine(kIdleVolume, kIdlePitch);
}

void Car::LetGo(int finger) {
    if (std::find(m_ignoredFingers.begin(), m_ignoredFingers.end(), finger) != m_ignoredFingers.end()) return;
    m_ignoredFingers.push_back(finger);
    if (_controlState != ControlState::PlayerControl) return;
    if (_carState == CarState::RightMove || _carState == CarState::LeftMove) {
        _carState = CarState::Free;
        OnFree();
    }
    SetEngine(kIdleVolume, kIdlePitch);
}

void Car::PlayerControlStep() {
    Rigidbody2D* body = chassis();
    if (!body) return;
    float vx = body->velocity().x;
    Rigidbody2D* own = gameObject().GetComponent<Rigidbody2D>();
    float ownVx = own ? own->velocity().x : 0;
    bool rev = false;
    if (_carState == CarState::LeftMove) {
        if (vx > kStillRollingSpeed) {
            OnBrake(true);
            return;
        }
        drivePower = wheelTorquePower;
        rev = own && ownVx > kRevUntilLeftSpeed;
    } else if (_carState == CarState::RightMove) {
        if (vx < -kStillRollingSpeed) {
            OnBrake(true);
            return;
        }
        drivePower = -wheelTorquePower;
        rev = own && ownVx < kRevUntilRightSpeed;
    } else {
        return;
    }
    if (rev && _carKind == CarKind::Car && _controlState == ControlState::PlayerControl) {
        App::MgrAudio()->MultPlay(clips::engin_rev.Pick(), 1, kRevPitch);
    }
}

// --------------------------------------------------------------------------------------- operations

void Car::OnBrake(bool smoke) {
    _carState = CarState::Brake;
    LockWheels(true);
    if (!smoke || _groundStyle != GroundStyle::OnLand) return;
    for (const Ref<GameObject>& puff : brakeSmoke) {
        if (!puff) continue;
        if (Animator* anim = puff->GetComponent<Animator>()) anim->Play("BrakeSmoke Animation", -1, 0);
    }
    App::MgrAudio()->Play(clips::digger_brakes, false, 1, 1);
    SetEngine(kIdleVolume, kIdlePitch);
}

void Car::OnFree() { LockWheels(false); }

void Car::Sprint(Vec2 v) {
    if (Rigidbody2D* body = chassis()) body->SetVelocity(v);
}

void Car::CarSpeedUp(float x) {
    for (Rigidbody2D* b : {chassis(), rear()}) {
        if (b) b->SetVelocity({x, b->velocity().y});
    }
}

Rigidbody2D* Car::chassis() const { return BodyOf(carBody); }

// ----------------------------------------------------------------------------------------- private

Rigidbody2D* Car::rear() const { return BodyOf(rearBody); }

void Car::SetEngine(float volume, float pitch) {
    if (AudioSource* loop = engineLoop.get()) {
        loop->volume = volume;
        loop->pitch = pitch;
    }
}

void Car::SetChassisCenter(float dx) {
    Rigidbody2D* body = chassis();
    if (!body || !centerOfMassMarker) return;
    Vec2 c = LocalXY(centerOfMassMarker);
    c.x += dx;
    Vec2 now = body->centerOfMass();
    if (!body->hasCustomCenterOfMass() || now.x != c.x || now.y != c.y) body->SetCenterOfMass(c);
}

void Car::IgnoreScrapCars() {
    std::vector<Collider2D*> mine;
    auto collect = [&mine](const Ref<GameObject>& go) {
        if (!go) return;
        for (Collider2D* c : go->GetComponents<Collider2D>()) mine.push_back(c);
    };
    collect(carBody);
    collect(rearBody);
    for (const Ref<GameObject>& w : wheels) collect(w);
    for (GameObject* scrap : FindGameObjectsWithTag("ScrapCar")) {
        for (Collider2D* theirs : scrap->GetComponents<Collider2D>()) {
            for (Collider2D* c : mine) Physics2D::IgnoreCollision(theirs, c, true);
        }
    }
}

void Car::LockWheels(bool locked) {
    for (const Ref<GameObject>& w : wheels) {
        Rigidbody2D* wb = BodyOf(w);
        if (!wb) continue;
        int flags = static_cast<int>(wb->constraints);
        int rot = static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
        int want = locked ? (flags | rot) : (flags & ~rot);
        if (want != flags) wb->SetConstraints(static_cast<RigidbodyConstraints2D>(want));
    }
}

// Buttons and dialogs are recognised by where the touch landed, not by a tag each must remember: every
// object the UI root's hit test finds (the home button, the confirm view and its shade) belongs to a UI
// root. The tags still mark world objects that take touches of their own (the wreck).
bool Car::IsInterface(const GameObject* go) {
    if (!go) return false;
    // a wreck the machine has taken is the truck's load, not a thing to press: a touch there drives
    if (go->CompareTag("ScrapCar")) return go->layer() != layers::CarriedWreck;
    if (go->CompareTag("UI") || go->CompareTag("CPO")) return true;
    return go->GetComponentInParent<UIRoot>() != nullptr;
}

TT_REGISTER_COMPONENT(Car) {
    t.Field("_carKind", &Car::_carKind);
    t.Field("_controlState", &Car::_controlState);
    t.Field("_carState", &Car::_carState);
    t.Field("_groundStyle", &Car::_groundStyle);
    t.Field("carBody", &Car::carBody);
    t.Field("cOMofCar", &Car::centerOfMassMarker);
    t.Field("rearBody", &Car::rearBody);
    t.Field("cOMofRear", &Car::rearCenterOfMassMarker);
    t.Field("wheel", &Car::wheels);
    t.Field("wheelTorquePower", &Car::wheelTorquePower);
    t.Field("drivePower", &Car::drivePower);
    t.Field("maxSpeed", &Car::maxSpeed);
    t.Field("maxWheelAngularVelocity", &Car::maxWheelAngularVelocity);
    t.Field("isFrontier", &Car::isFrontier);
    t.Field("frontierSide", &Car::frontierSide);
    t.Field("isBound", &Car::isBound);
    t.Field("systemSpeed", &Car::systemSpeed);
    t.Field("brakeSmoke", &Car::brakeSmoke);
    t.Field("_audioS", &Car::engineLoop);
}

}  // namespace tt
