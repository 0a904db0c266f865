/*
 * Drives an articulated truck by wheel torque, steered by touches on the two screen halves. The
 * touch handlers only choose a state and a signed power; OnFixedStep turns them into torque or
 * locked wheels, and does so only under player control. Under system control it sets the bodies'
 * horizontal speed instead, while LoseControl does neither. The speed-up push is separate and
 * works in every control state.
 */
#include "driving/relief_car.h"

#include <cmath>

#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace tt {

namespace {

// The result is in the frame of the marker's parent, so a marker has to sit directly under its
// body.
Vec2 LocalXY(const Ref<GameObject>& marker) {
    Vec3 p = marker->transform().localPosition();
    return {p.x, p.y};
}

void AddColliders(const Rigidbody2D* body, std::vector<Collider2D*>& out) {
    if (!body) return;
    for (Collider2D* c : body->attachedColliders()) out.push_back(c);
}

}  // namespace

void ReliefCar::OnStart() {
    if (!headBody) LogWarning("ReliefCar on '" + gameObject().Path() + "': no headBody, the truck cannot drive");
    if (headBody && headCenterOfMassMarker) headBody->SetCenterOfMass(LocalXY(headCenterOfMassMarker));
    if (rearBody && rearCenterOfMassMarker) rearBody->SetCenterOfMass(LocalXY(rearCenterOfMassMarker));

    // the truck drives through the wrecks; its machine picks them up from beside them
    std::vector<Collider2D*> mine;
    AddColliders(headBody.get(), mine);
    AddColliders(rearBody.get(), mine);
    for (const Ref<Rigidbody2D>& w : wheels) AddColliders(w.get(), mine);
    // The list is also a registered field, so entries loaded with the scene are dropped before the
    // search fills it.
    scrapCar.clear();
    for (GameObject* scrap : FindGameObjectsWithTag("ScrapCar")) {
        scrapCar.emplace_back(scrap);
        for (Collider2D* theirs : scrap->GetComponents<Collider2D>()) {
            // Collisions are switched off pair by pair: 2 wreck colliders against 5 of the truck's
            // take 10 calls.
            for (Collider2D* c : mine) Physics2D::IgnoreCollision(theirs, c, true);
        }
    }
}

void ReliefCar::OnFixedStep() {
    if (_controlState == ControlState::SystemControl) {
        for (Rigidbody2D* b : {headBody.get(), rearBody.get()}) {
            // The vertical speed is kept, so the truck still falls and follows the ground.
            if (b) b->SetVelocity({systemSpeed, b->velocity().y});
        }
    } else if (_controlState == ControlState::PlayerControl) {
        switch (_carState) {
            case CarState::Free: LockWheels(false); break;
            case CarState::Brake: LockWheels(true); break;
            case CarState::RightMove:
            case CarState::LeftMove: Drive(); break;
        }
    }
    if (isSpeedUp) {
        for (Rigidbody2D* b : {headBody.get(), rearBody.get()}) {
            if (b) b->AddRelativeForce({200, 0});
        }
    }
}

void ReliefCar::OnFingerDown(const FingerDownEvent& touch) {
    float half = Host::ScreenSize().x * 0.5f;
    if (touch.position.x >= half) _carState = CarState::RightMove;
    else if (!isFrontier) _carState = CarState::LeftMove;
    // Pressing against the motion brakes first. At speed 3 a left press gives Brake, and it stays
    // so until the finger lifts, even once the truck stands; a new press at 0.8 then drives left.
    float vx = headBody ? headBody->velocity().x : 0;
    if (_carState == CarState::LeftMove) {
        if (vx > 1) _carState = CarState::Brake;
        else drivePower = torque;
    } else if (_carState == CarState::RightMove) {
        if (vx < -1) _carState = CarState::Brake;
        else drivePower = -torque;
    }
}

void ReliefCar::OnFingerUp(const FingerUpEvent&) { _carState = CarState::Free; }

void ReliefCar::Drive() {
    if (!headBody) return;
    float vx = headBody->velocity().x;
    // Backwards is limited to half the forward speed: with maxSpeed 15, torque is given only
    // between -7.5 and 15. Outside that the truck coasts, it is not slowed.
    if (vx < -0.5f * maxSpeed || vx > maxSpeed) return;
    for (const Ref<Rigidbody2D>& w : wheels) {
        if (w && std::fabs(w->angularVelocity()) <= maxWheelAngularVelocity) w->AddTorque(drivePower);
    }
}

void ReliefCar::LockWheels(bool locked) {
    const int rot = static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
    for (const Ref<Rigidbody2D>& w : wheels) {
        if (!w) continue;
        int flags = static_cast<int>(w->constraints);
        int want = locked ? (flags | rot) : (flags & ~rot);
        // Only the rotation bit differs from the old flags, so other constraints survive. This
        // runs every step, hence the write only on a change.
        if (want != flags) w->SetConstraints(static_cast<RigidbodyConstraints2D>(want));
    }
}

TT_REGISTER_COMPONENT(ReliefCar) {
    t.Field("_controlState", &ReliefCar::_controlState);
    t.Field("_carState", &ReliefCar::_carState);
    t.Field("headBody", &ReliefCar::headBody);
    t.Field("rearBody", &ReliefCar::rearBody);
    t.Field("cOMofHead", &ReliefCar::headCenterOfMassMarker);
    t.Field("cOMofRear", &ReliefCar::rearCenterOfMassMarker);
    t.Field("wheel", &ReliefCar::wheels);
    t.Field("torque", &ReliefCar::torque);
    t.Field("drivePower", &ReliefCar::drivePower);
    t.Field("maxSpeed", &ReliefCar::maxSpeed);
    t.Field("maxWheelAngularVelocity", &ReliefCar::maxWheelAngularVelocity);
    t.Field("isSpeedUp", &ReliefCar::isSpeedUp);
    t.Field("systemSpeed", &ReliefCar::systemSpeed);
    t.Field("scrapCar", &ReliefCar::scrapCar);
    t.Field("isFrontier", &ReliefCar::isFrontier);
}

}  // namespace tt
