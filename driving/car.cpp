#include "driving/car.h"
#include "core/clips.h"

#include <algorithm>
#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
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

}  // namespace

// ------------------------------------------------------------------------------------------ start

void Car::OnStart() {
    MgrAudio* audio = App::MgrAudio();
    bool newCar = _carKind == CarKind::Car;
    audio->Play(newCar ? clips::engine_start_car : clips::engine_start, false, 1, 1);
    _audioS = Ref<AudioSource>(audio->Play(newCar ? clips::engine_loop_car : clips::engine_loop_high, true, 0, 1));

    Ref<Car> self(this);
    // the engine settles from its start-up roar to idle
    App::MgrTool()->YieldMethod(1.0f, *this, [this] { SetEngine(0.4f, 0.9f); });

    SetChassisCenter(0);
    if (Rigidbody2D* r = rear(); r && cOMofRear) r->SetCenterOfMass(LocalXY(cOMofRear));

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

    // the wreck is placed a moment after the vehicle; once it lies there the vehicle drives through it
    App::MgrTool()->YieldMethod(3.0f, *this, [this] { IgnoreScrapCars(); });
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
            // in water the weight moves towards the driving side so the nose does not lift and stall
            if (_groundStyle == GroundStyle::InWater) shift = _carState == CarState::RightMove ? 0.3f : -0.3f;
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
    if (v.x >= -0.8f * maxSpeed && v.x <= maxSpeed) {
        for (const Ref<GameObject>& w : wheel) {
            Rigidbody2D* wb = BodyOf(w);
            if (wb && std::fabs(wb->angularVelocity()) <= maxWheelAngularVelocity) wb->AddTorque(drivePower);
        }
    }
    float direction = wheelTorquePower != 0 ? -drivePower / wheelTorquePower : 0;
    if (_groundStyle == GroundStyle::InWater) {
        if (v.x > 8) body->SetVelocity({8, v.y});
        else if (v.x < -8) body->SetVelocity({-8, v.y});
        else body->AddRelativeForce({direction * 200, 0});
    }
    if (isBound) body->SetVelocity({9 * direction, body->velocity().y});
    SetEngine(0.8f, 1);
}

void Car::SystemMove(float speed) {
    OnFree();
    for (Rigidbody2D* b : {chassis(), rear()}) {
        if (b) b->SetVelocity({speed, b->velocity().y});
    }
    SetEngine(0.8f, 1);
}

void Car::RotationLimit() {
    Rigidbody2D* body = chassis();
    if (!body) return;
    Transform& t = carBody->transform();
    float a = std::fmod(t.eulerAngles().z, 360.0f);
    if (a < 0) a += 360;
    if (a > 180) a -= 360;
    // about its own axis, from the pose the transform holds now (code may have placed it this frame)
    if (a > 20 || a < -20) t.Rotate({0, 0, a * Time::fixedDeltaTime() * -0.9f});
    if (a > 135 || a < -135) body->AddRelativeForce({0, -500});
    if (a > 60 || a < -60) OnFree();
}

// ------------------------------------------------------------------------------------------ touches

void Car::OnFingerDown(const FingerDownEvent& touch) {
    if (_carState == CarState::Brake && _controlState == ControlState::PlayerControl) OnFree();
    GameObject* under = touch.selection ? touch.selection.get() : UI::ObjectUnder(touch.position);
    std::erase(m_ignoredFingers, touch.finger);
    if (IsInterfaceTag(under)) {
        m_ignoredFingers.push_back(touch.finger);
        return;
    }
    Rigidbody2D* body = chassis();
    Camera* cam = Camera::main();
    if (!body || !cam) return;
    Vec3 p = carBody->transform().position();
    float chassisX = cam->WorldToScreenPoint(p).x;
    if (touch.position.x >= chassisX) _carState = CarState::RightMove;
    else if (!isFrontier) _carState = CarState::LeftMove;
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
    SetEngine(0.4f, 0.9f);
}

void Car::PlayerControlStep() {
    Rigidbody2D* body = chassis();
    if (!body) return;
    float vx = body->velocity().x;
    Rigidbody2D* own = gameObject().GetComponent<Rigidbody2D>();
    float ownVx = own ? own->velocity().x : 0;
    bool rev = false;
    if (_carState == CarState::LeftMove) {
        if (vx > 1) {
            OnBrake(true);
            return;
        }
        drivePower = wheelTorquePower;
        rev = own && ownVx > -4;
    } else if (_carState == CarState::RightMove) {
        if (vx < -1) {
            OnBrake(true);
            return;
        }
        drivePower = -wheelTorquePower;
        rev = own && ownVx < 10;
    } else {
        return;
    }
    if (rev && _carKind == CarKind::Car && _controlState == ControlState::PlayerControl) {
        App::MgrAudio()->MultPlay(clips::engin_rev.Pick(), 1, 1.2f);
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
    SetEngine(0.4f, 0.9f);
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
    if (AudioSource* loop = _audioS.get()) {
        loop->volume = volume;
        loop->pitch = pitch;
    }
}

void Car::SetChassisCenter(float dx) {
    Rigidbody2D* body = chassis();
    if (!body || !cOMofCar) return;
    Vec2 c = LocalXY(cOMofCar);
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
    for (const Ref<GameObject>& w : wheel) collect(w);
    for (GameObject* scrap : FindGameObjectsWithTag("ScrapCar")) {
        for (Collider2D* theirs : scrap->GetComponents<Collider2D>()) {
            for (Collider2D* c : mine) Physics2D::IgnoreCollision(theirs, c, true);
        }
    }
}

void Car::LockWheels(bool locked) {
    for (const Ref<GameObject>& w : wheel) {
        Rigidbody2D* wb = BodyOf(w);
        if (!wb) continue;
        int flags = static_cast<int>(wb->constraints);
        int rot = static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
        int want = locked ? (flags | rot) : (flags & ~rot);
        if (want != flags) wb->SetConstraints(static_cast<RigidbodyConstraints2D>(want));
    }
}

bool Car::IsInterfaceTag(const GameObject* go) {
    return go && (go->CompareTag("UI") || go->CompareTag("ScrapCar") || go->CompareTag("CPO"));
}

TT_REGISTER_COMPONENT(Car) {
    t.Field("_carKind", &Car::_carKind);
    t.Field("_controlState", &Car::_controlState);
    t.Field("_carState", &Car::_carState);
    t.Field("_groundStyle", &Car::_groundStyle);
    t.Field("carBody", &Car::carBody);
    t.Field("cOMofCar", &Car::cOMofCar);
    t.Field("rearBody", &Car::rearBody);
    t.Field("cOMofRear", &Car::cOMofRear);
    t.Field("wheel", &Car::wheel);
    t.Field("wheelTorquePower", &Car::wheelTorquePower);
    t.Field("drivePower", &Car::drivePower);
    t.Field("maxSpeed", &Car::maxSpeed);
    t.Field("maxWheelAngularVelocity", &Car::maxWheelAngularVelocity);
    t.Field("isFrontier", &Car::isFrontier);
    t.Field("isBound", &Car::isBound);
    t.Field("systemSpeed", &Car::systemSpeed);
    t.Field("brakeSmoke", &Car::brakeSmoke);
    t.Field("_audioS", &Car::_audioS);
}

}  // namespace tt
