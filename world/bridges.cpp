/*
 * Drives five bridge components from trigger zones, wall contacts and the position of the object
 * the camera follows. Each OnStart checks its data and returns before subscribing if that fails,
 * so the handlers can use the required parts without testing them. The two carrying bridges run
 * their rides as sequences: a handler starts one, the sequence tweens the platform and waits fixed
 * times, then control of the vehicle is given back. The tilting bridges compute their angle afresh
 * on every update from the target's x, while the trap bridge adds up physics steps until it opens.
 * The registrations at the end tie the fields to their data names.
 */
#include "world/bridges.h"

#include <algorithm>
#include <cmath>

#include "components/collider2d_event.h"
#include "core/clips.h"
#include "driving/follow_target.h"
#include "driving/scene_prepare_manage.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"

namespace tt {

// ------------------------------------------------------------------------------------------ helpers

FollowTarget* MainFollowTarget() {
    // Null stands for two cases, no main camera or a camera without the component, so the callers
    // here keep the result in a Ref and test it on each update.
    Camera* camera = Camera::main();
    return camera ? camera->GetComponent<FollowTarget>() : nullptr;
}

TweenPosition* MoveLocal(GameObject& o, float seconds, Vec3 to) {
    TweenPosition* t = TweenPosition::Begin(o, seconds, to);
    // Begin's result is tested because it may be null, and that null is passed on to the caller.
    if (t) t->ignoreTimeScale = false;
    return t;
}

TweenRotation* TurnLocal(GameObject& o, float seconds, Vec3 to) {
    TweenRotation* t = TweenRotation::Begin(o, seconds, to);
    if (t) t->ignoreTimeScale = false;
    return t;
}

namespace {
// Subscribes `fn(other)` to a zone's trigger enter (or exit) through its relay.
template <class Self, class Fn>
void OnTrigger(Self* self, const Ref<GameObject>& zone, bool enter, Fn fn) {
    // An unset zone is skipped quietly. The bascule bridge relies on this, as its Check does not
    // ask for audioTrigger.
    if (!zone) return;
    // The handler keeps a Ref and tests it on each event, so a zone that outlives its bridge calls
    // nothing.
    Ref<Self> ref(self);
    // This must stay a reference to the relay's own list: with a copy, the push_back below would
    // be lost.
    auto& list = enter ? Collider2DEvent::Get(zone.get())->Event_TriggerEnter2D
                       : Collider2DEvent::Get(zone.get())->Event_TriggerExit2D;
    list.push_back([ref, fn](GameObject&, Collider2D& other) {
        if (Self* s = ref.get()) fn(*s, other);
    });
}

// Only the collider is switched and the object stays active, unlike SetActive below.
void SetCollider(const Ref<GameObject>& o, bool on) {
    if (!o) return;
    if (Collider2D* c = o->GetComponent<Collider2D>()) c->SetEnabled(on);
}

void SetActive(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// There is no null test here. Callers pass parts their Check requires, or test them first as
// RotationBridge::OnUpdate does.
float WorldX(const Ref<GameObject>& o) { return o->transform().position().x; }

}  // namespace

// ------------------------------------------------------------------------------------------ elevator

void ElevatorBridge::Check(const ElevatorBridge& b, std::vector<DataFault>& out) {
    // The lamps are not required: Ride checks the size of the list and SetActive skips an empty
    // entry, so a bridge without lamps still works.
    RequireObject(b.bridge, "bridge", out);
    RequireObject(b.leftTrigger, "leftTrigger", out);
    RequireObject(b.rightTrigger, "rightTrigger", out);
    RequireComponent<Collider2D>(b.leftTrigger, "leftTrigger", "collider", out);
    RequireComponent<Collider2D>(b.rightTrigger, "rightTrigger", "collider", out);
}

void ElevatorBridge::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    // The lookup is repeated because the player's vehicle may not be chosen yet. DelayStart
    // cancels the call by this same name once it has found one.
    CallRepeating("DelayStart", 1, 0.1f, [this] { DelayStart(); });
    // The first flag of OnZone tells the zone (true is the right, upper one) and the last tells
    // enter from exit.
    OnTrigger(this, rightTrigger, true, [](ElevatorBridge& b, Collider2D& o) { b.OnZone(true, o, true); });
    OnTrigger(this, rightTrigger, false, [](ElevatorBridge& b, Collider2D& o) { b.OnZone(true, o, false); });
    OnTrigger(this, leftTrigger, true, [](ElevatorBridge& b, Collider2D& o) { b.OnZone(false, o, true); });
    OnTrigger(this, leftTrigger, false, [](ElevatorBridge& b, Collider2D& o) { b.OnZone(false, o, false); });
}

// The zones sit where the chosen truck stands wholly on the platform.
void ElevatorBridge::DelayStart() {
    GameObject* go = Find("ScenePrepareManage");
    auto* prepare = go ? go->GetComponent<ScenePrepareManage>() : nullptr;
    // Returning without cancelling leaves the repeating call alive, so the next round tries again.
    // Until then the zones stand where the template put them.
    if (!prepare || !prepare->playerTarget) return;
    CancelCall("DelayStart");
    _reliefCar.Reset(prepare->playerTarget->GetComponent<Car>());
    using S = ScenePrepareManage::ReliefCarStyle;
    // The starting values equal the blue truck's, so a style without a case below gets the blue
    // truck's zones.
    float left = 19.9f, right = 24.2f;
    switch (prepare->_reliefCarStyle) {
        case S::BlueReliefCar: left = 19.9f, right = 24.2f; break;
        case S::GreenReliefCar: left = 14, right = 20; break;
        case S::OrangeReliefCar: left = 20, right = 24.3f; break;
        case S::RedReliefCar: left = 14.8f, right = 21.4f; break;
    }
    // Only the local x changes. The green truck, for instance, puts the left zone at 14 and the
    // right one at 20, each at its old y and z.
    for (auto [zone, x] : {std::pair{leftTrigger, left}, std::pair{rightTrigger, right}}) {
        Vec3 p = zone->transform().localPosition();
        zone->transform().SetLocalPosition({x, p.y, p.z});
    }
}

void ElevatorBridge::OnZone(bool upperZone, Collider2D& other, bool enter) {
    Car* car = VehicleOf(other);
    if (!car) return;
    // Index 0 is the lower zone and 1 the upper, the same numbers m_arrivalZone uses, so the two
    // can be compared directly.
    ZoneVisitors& zone = m_zones[upperZone ? 1 : 0];
    if (!enter) {
        // the vehicle that arrived here may start the next ride once it has driven out
        if (zone.Exit(other, *car) && m_arrivalZone == (upperZone ? 1 : 0)) m_arrivalZone = -1;
        return;
    }
    // Enter has to come first in this test: the body is then counted even while a ride is running
    // or an arrival is pending. Ride later asks these counts whether the vehicle stands in the
    // arrival zone.
    if (!zone.Enter(other, *car) || m_riding || m_arrivalZone >= 0) return;
    CarStopPlay(*car);
    // A vehicle in the upper zone finds the platform's way down, one in the lower zone the way up.
    StartSequence(upperZone ? BridgeGoDown() : BridgeGoUp());
}

void ElevatorBridge::CarStopPlay(Car& car) {
    // The flag is set before the sequence starts, so a zone event during its first wait cannot
    // start a second ride.
    m_riding = true;
    m_rider.Reset(&car);
    TakeControl(car, true, bridge.get());
}

void ElevatorBridge::CarCanPlay() {
    // The vehicle may have gone during the ride. The flag is cleared in that case too, or the
    // elevator would refuse everyone afterwards.
    if (Car* car = m_rider.get()) GiveControl(*car);
    m_rider.Reset();
    m_riding = false;
}

Sequence ElevatorBridge::BridgeGoDown() { return Ride(downY, true); }
Sequence ElevatorBridge::BridgeGoUp() { return Ride(upY, false); }

// Counted from the start of the ride, the platform moves from 0.5 to 6.5 seconds, the lamps light
// at 2, 3.5 and 5, the machine sound stops at 6.5 and the vehicle is released at 7, half a second
// after the platform has stopped.
Sequence ElevatorBridge::Ride(float toY, bool down) {
    co_await Wait(0.5f);
    // Tested again after the wait, since the platform may have gone while the sequence slept.
    if (bridge) {
        // The tween takes a whole position, so the current x and z are passed back and only the
        // height changes.
        Vec3 p = bridge->transform().localPosition();
        MoveLocal(*bridge, 6, {p.x, toY, p.z});
    }
    if (down) PlayClip(clips::machine_loop, true, 1, 1);
    else PlayClip(clips::machine_loop, false, 1, 0.3f);
    co_await Wait(1.5f);
    // Going down uses lamps 0 to 2, going up 3 to 5. With a shorter list the sound and the waits
    // still run, so the length of the ride does not depend on the lamps.
    const size_t first = down ? 0 : 3;
    for (size_t i = first; i < first + 3; ++i) {
        if (i < light.size()) SetActive(light[i], true);
        PlayClip(clips::tone_ding);
        co_await Wait(1.5f);
    }
    StopClip(clips::machine_loop);
    co_await Wait(0.5f);
    // the released truck stands in the other level's zone: it must drive out before another ride
    m_arrivalZone = down ? 0 : 1;
    // A vehicle that is gone, or does not stand in the arrival zone, would send no exit to clear
    // the mark, and OnZone would then refuse each later ride. The mark is dropped at once in that
    // case.
    if (Car* car = m_rider.get(); !car || !m_zones[m_arrivalZone].Contains(*car)) m_arrivalZone = -1;
    CarCanPlay();
    // The lamps stay lit through the ride and go out together once the vehicle is free.
    for (size_t i = first; i < first + 3 && i < light.size(); ++i) SetActive(light[i], false);
}

// ------------------------------------------------------------------------------------------ sliding

void SlidingBridge::Check(const SlidingBridge& b, std::vector<DataFault>& out) {
    RequireObject(b.moveBridge, "moveBridge", out);
    RequireObject(b.leftTrigger, "leftTrigger", out);
    RequireObject(b.rightTrigger, "rightTrigger", out);
    RequireObject(b.leftBridgeWall, "leftBridgeWall", out);
    RequireObject(b.rightBridgeWall, "rightBridgeWall", out);
    // The walls need colliders because a bump against one of them is what starts a ride.
    RequireComponent<Collider2D>(b.leftBridgeWall, "leftBridgeWall", "collider", out);
    RequireComponent<Collider2D>(b.rightBridgeWall, "rightBridgeWall", "collider", out);
}

void SlidingBridge::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    // A tween already on the platform is reused and its settings are overwritten below, so the
    // values of this component win over those in the template.
    TweenPosition* tween = moveBridge->GetComponent<TweenPosition>();
    if (!tween) tween = moveBridge->AddComponent<TweenPosition>();
    // The upper stop is `from` and the lower one `to`, so Play(true) goes down and Play(false)
    // comes back. Both ends keep the platform's own z.
    tween->from = {upPosition.x, upPosition.y, moveBridge->transform().localPosition().z};
    tween->to = {downPosition.x, downPosition.y, tween->from.z};
    tween->duration = static_cast<float>(moveTime);
    tween->ignoreTimeScale = false;
    // Kept disabled until Move plays it, otherwise the platform would set off as the map starts.
    tween->SetEnabled(false);
    bridgeTween.Reset(tween);
    // These walls match a platform at its upper stop: the left side is open to drive on and the
    // right side is closed. Move swaps them after each ride.
    leftBridgeWall->SetActive(false);
    rightBridgeWall->SetActive(true);
    // The zones only arm a direction. Upward is what the right wall waits for and Downward what
    // the left wall waits for. The field starts as Upward, so the first bump on the right wall
    // works even if no zone was crossed.
    OnTrigger(this, leftTrigger, true, [](SlidingBridge& b, Collider2D& o) {
        if (VehicleOf(o)) b._bridgeMoveDirection = BridgeMoveDirection::Upward;
    });
    OnTrigger(this, rightTrigger, true, [](SlidingBridge& b, Collider2D& o) {
        if (VehicleOf(o)) b._bridgeMoveDirection = BridgeMoveDirection::Downward;
    });
    Ref<SlidingBridge> self(this);
    Collider2DEvent::Get(rightBridgeWall.get())->Event_ColliderEnter2D.push_back([self](GameObject&, const Collision2D& c) {
        if (self) self->OnWall(true, c);
    });
    Collider2DEvent::Get(leftBridgeWall.get())->Event_ColliderEnter2D.push_back([self](GameObject&, const Collision2D& c) {
        if (self) self->OnWall(false, c);
    });
}

// Any part of the vehicle may bump the wall first (the green truck's fork reaches furthest).
void SlidingBridge::OnWall(bool rightWall, const Collision2D& c) {
    if (!c.gameObject) return;
    Car* car = c.gameObject->GetComponentInParent<Car>();
    if (!car) return;
    auto armed = rightWall ? BridgeMoveDirection::Upward : BridgeMoveDirection::Downward;
    // A bump on a wall that is not armed does nothing, for example one on the right wall while the
    // direction is Downward.
    if (_bridgeMoveDirection != armed) return;
    // Disarmed before the ride begins, so further bumps by other parts of the vehicle start no
    // second ride. A zone has to arm it again.
    _bridgeMoveDirection = BridgeMoveDirection::Null;
    StartSequence(rightWall ? BridgeRightMove(Ref<Car>(car)) : BridgeLeftMove(Ref<Car>(car)));
    DriverHappy(*this);
    PlayClip(clips::car_falldown_hit);
}

Sequence SlidingBridge::BridgeRightMove(Ref<Car> car) { return Move(true, car); }
Sequence SlidingBridge::BridgeLeftMove(Ref<Car> car) { return Move(false, car); }

void SlidingBridge::CarCannotControl(Car& car) {
    // The vehicle is remembered here because CarCanControl, called at the end of Move, takes no
    // argument.
    playerCar.Reset(&car);
    TakeControl(car, false, moveBridge.get());
}

void SlidingBridge::CarCanControl() {
    if (Car* car = playerCar.get()) GiveControl(*car);
}

Sequence SlidingBridge::Move(bool forward, Ref<Car> car) {
    // The Ref is passed by value and lives in the sequence. A vehicle that is already gone skips
    // this step, but the platform still makes its move.
    if (Car* c = car.get()) CarCannotControl(*c);
    co_await Wait(0.7f);
    if (TweenPosition* tween = bridgeTween.get()) tween->Play(forward);
    PlayClip(clips::gears_rotate);
    co_await Wait(3);  // the ride's length, whatever moveTime says
    // The walls are swapped only after the wait. A forward ride opens the right side and closes
    // the left, so the next bump to count is on the left wall, with Downward armed. Control
    // returns last, 3.7 seconds into the sequence.
    SetActive(rightBridgeWall, !forward);
    SetActive(leftBridgeWall, forward);
    CarCanControl();
}

// ------------------------------------------------------------------------------------------ rotation

void RotationBridge::Check(const RotationBridge& b, std::vector<DataFault>& out) {
    RequireObject(b.bridge, "bridge", out);
    RequireObject(b.leftPoint, "leftPoint", out);
    RequireObject(b.middlePoint, "middlePoint", out);
    RequireObject(b.rightPoint, "rightPoint", out);
    RequireObject(b.leftTrigger, "leftTrigger", out);
    RequireObject(b.rightTrigger, "rightTrigger", out);
}

void RotationBridge::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    _followTarget.Reset(MainFollowTarget());
    // Until a side zone is left, the vehicle is measured against the right-hand segment, from the
    // middle point to the right point.
    l_point = middlePoint;
    r_point = rightPoint;
    // Leaving a side zone picks the segment used for the tilt: the left zone gives middle to
    // right, the right zone left to middle. The comma keeps both assignments under the one test,
    // so the two ends change together.
    OnTrigger(this, leftTrigger, false, [](RotationBridge& b, Collider2D& o) {
        if (VehicleOf(o)) b.l_point = b.middlePoint, b.r_point = b.rightPoint;
    });
    OnTrigger(this, rightTrigger, false, [](RotationBridge& b, Collider2D& o) {
        if (VehicleOf(o)) b.l_point = b.leftPoint, b.r_point = b.middlePoint;
    });
    OnTrigger(this, leftPoint, true, [](RotationBridge& b, Collider2D& o) { b.OnEndPoint(false, o); });
    OnTrigger(this, rightPoint, true, [](RotationBridge& b, Collider2D& o) { b.OnEndPoint(true, o); });
    OnTrigger(this, middlePoint, true, [](RotationBridge& b, Collider2D& o) {
        if (Car* car = VehicleOf(o)) b.m_middle.Enter(o, *car);
    });
    OnTrigger(this, middlePoint, false, [](RotationBridge& b, Collider2D& o) {
        Car* car = VehicleOf(o);
        // Only the exit of the vehicle's last body goes on, so a truck of two bodies plays the
        // sound and sets `up` once per crossing.
        if (!car || !b.m_middle.Exit(o, *car)) return;
        PlayClip(clips::machine_cartoon_bridge);
        b.up = true;
    });
}

void RotationBridge::OnEndPoint(bool right, Collider2D& other) {
    // `up` allows one hit sound per crossing of the middle. As it is cleared below, a second body
    // reaching the same end point stays silent and needs no visitor count.
    if (!VehicleOf(other) || !up) return;
    Rigidbody2D* body = other.attachedRigidbody();
    // Without a rigid body the speed counts as 0, which passes neither test below.
    float vx = body ? body->velocity().x : 0;
    // The body must move outward faster than 1: at the right point 1.5 plays the hit, while -1.5
    // is a vehicle coming back and plays nothing.
    if (right ? vx > 1 : vx < -1) {
        PlayClip(clips::bridge_hit);
        up = false;
    }
}

void RotationBridge::OnUpdate() {
    if (!m_usable || !_followTarget || !_followTarget->target || !l_point || !r_point || !bridge) return;
    float x = _followTarget->target->transform().position().x, lx = WorldX(l_point), rx = WorldX(r_point);
    // Outside the segment the deck keeps its last angle. The strict test also implies lx < rx, so
    // DeckAngle cannot divide by zero. With lx 0, rx 10 and x 5 the angle is 3.4 - 11.625 =
    // -8.225.
    if (lx < x && x < rx) bridge->transform().SetLocalEulerAngles({0, 0, DeckAngle(x, lx, rx)});
}

// ------------------------------------------------------------------------------------------ trap

void TrapBridge::Check(const TrapBridge& b, std::vector<DataFault>& out) {
    RequireObject(b.leftBridge, "leftBridge", out);
    RequireObject(b.rightBridge, "rightBridge", out);
    RequireObject(b.trigger, "trigger", out);
    RequireObject(b.closedTrigger, "closedTrigger", out);
    // This zone needs a collider because Open switches it off and BridgeRecovery switches it on
    // again.
    RequireComponent<Collider2D>(b.trigger, "trigger", "collider", out);
}

void TrapBridge::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    OnTrigger(this, trigger, true, [](TrapBridge& b, Collider2D& o) {
        // Enter succeeds for the first body only, so a second body rolling on does not restart the
        // count.
        if (Car* car = VehicleOf(o); car && b.m_onDeck.Enter(o, *car)) b.time = 0;
    });
    OnTrigger(this, trigger, false, [](TrapBridge& b, Collider2D& o) {
        if (Car* car = VehicleOf(o)) b.m_onDeck.Exit(o, *car);
    });
    Ref<TrapBridge> self(this);
    Collider2DEvent::Get(trigger.get())->Event_TriggerStay2D.push_back([self](GameObject&, Collider2D& o) {
        TrapBridge* b = self.get();
        Car* car = VehicleOf(o);
        if (!b || !car || b->m_open) return;
        // a two-body truck stays with both bodies: one step counts once
        if (Time::fixedTime() == b->m_lastStayStep) return;
        b->m_lastStayStep = Time::fixedTime();
        // Time is added per physics step. With a delay of 0.5 and steps of 0.02 the 25th step
        // opens the bridge; the small tolerance below covers rounding in the sum, which could
        // otherwise cost one more step.
        b->time += Time::fixedDeltaTime();
        if (b->time >= b->delayTime - Time::kEpsilon) b->Open(*car);
    });
    OnTrigger(this, closedTrigger, true, [](TrapBridge& b, Collider2D& o) {
        if (Car* car = VehicleOf(o)) b.m_inPit.Enter(o, *car);
    });
    OnTrigger(this, closedTrigger, false, [](TrapBridge& b, Collider2D& o) {
        // The bridge closes when the last body has left the pit, not when the first one does.
        if (Car* car = VehicleOf(o); car && b.m_inPit.Exit(o, *car)) b.BridgeRecovery();
    });
}

void TrapBridge::Open(Car& car) {
    // Set first, since the stay handler and OnUpdate both read it: no further step is counted, and
    // the fallen vehicle is not yet tested for being clear.
    m_open = true;
    TurnLocal(*leftBridge, 0.5f, {0, 0, -85});
    TurnLocal(*rightBridge, 0.5f, {0, 0, 85});
    SetCollider(trigger, false);
    // The visitors are cleared by hand instead of waiting for exits from a collider that was just
    // switched off. A vehicle left in the count would not count as new on its next visit, and
    // `time` would not go back to 0.
    m_onDeck.Clear();
    PlayClip(clips::rotate_up);
    // the fallen truck drives out of the pit past the hanging leaves, up the ramp under them
    m_fallen.Reset(&car);
    // This also sets m_ignoring, which makes OnUpdate watch the vehicle once the bridge has
    // closed.
    IgnoreVehicle(car, true);
}

void TrapBridge::BridgeRecovery() {
    // only an open bridge closes: a truck in the pit of a closed one changes nothing
    if (!m_open) return;
    m_open = false;
    SetCollider(trigger, true);
    // An angle of -85 is also 275, so the left leaf turns 84.99 degrees up to 359.99, and the
    // right leaf turns as far the other way, from 85 to 0.01.
    TurnLocal(*leftBridge, 0.5f, {0, 0, 359.99f});
    TurnLocal(*rightBridge, 0.5f, {0, 0, 0.01f});
    PlayClip(clips::rotate_down);
    DriverScared(*this);
}

void TrapBridge::OnUpdate() {
    // Nothing is checked while the leaves hang open; the vehicle becomes solid to them again only
    // after BridgeRecovery.
    if (!m_ignoring || m_open) return;
    Car* car = m_fallen.get();
    // With the vehicle gone there are no collider pairs left to restore, so only the flag is
    // cleared.
    if (!car) {
        m_ignoring = false;
        return;
    }
    // the leaves are solid for it again once it is wholly past them
    float hinge = std::max(WorldX(leftBridge), WorldX(rightBridge));
    // One collider still short of the line is enough to wait for another frame. With the hinge at
    // x 10, each left edge must have reached 10.2, so the vehicle counts as past on the right side
    // only.
    for (Collider2D* c : VehicleRoot(*car).GetComponentsInChildren<Collider2D>())
        if (c->bounds().min.x < hinge + 0.2f) return;
    IgnoreVehicle(*car, false);
}

void TrapBridge::IgnoreVehicle(Car& car, bool ignore) {
    m_ignoring = ignore;
    // The pairs are every collider of the vehicle with every solid one under either leaf. The same
    // walk runs for on and off, so what Open ignores is what OnUpdate restores. Trigger colliders
    // under the leaves are left as they are.
    auto mine = leftBridge->GetComponentsInChildren<Collider2D>();
    auto right = rightBridge->GetComponentsInChildren<Collider2D>();
    mine.insert(mine.end(), right.begin(), right.end());
    for (Collider2D* v : VehicleRoot(car).GetComponentsInChildren<Collider2D>())
        for (Collider2D* leaf : mine)
            if (!leaf->isTrigger) Physics2D::IgnoreCollision(v, leaf, ignore);
}

// ------------------------------------------------------------------------------------------ bascule

void LondonBridge::Check(const LondonBridge& b, std::vector<DataFault>& out) {
    RequireObject(b.mainBridge, "mainBridge", out);
    RequireObject(b.leftTransform, "leftTransform", out);
    RequireObject(b.rightTransform, "rightTransform", out);
    // The positions are compared only when both markers are set; a missing one has been reported
    // above and has no transform to read.
    if (b.leftTransform && b.rightTransform &&
        b.leftTransform->transform().position().x >= b.rightTransform->transform().position().x)
        out.push_back({"rightTransform", "must lie right of leftTransform, so the leaf has a span to turn over"});
}

void LondonBridge::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    _followTarget.Reset(MainFollowTarget());
    IgnoresCrapCarCollision();
    OnTrigger(this, audioTrigger, true, [](LondonBridge& b, Collider2D& o) {
        // Visits are counted so that a truck of several bodies plays the sound once. The exit
        // handler below must keep the count right, or a second visit would be silent.
        if (Car* car = VehicleOf(o); car && b.m_audio.Enter(o, *car)) PlayClip(clips::machine_cartoon_bridge);
    });
    OnTrigger(this, audioTrigger, false, [](LondonBridge& b, Collider2D& o) {
        if (Car* car = VehicleOf(o)) b.m_audio.Exit(o, *car);
    });
}

void LondonBridge::IgnoresCrapCarCollision() {
    // The collider is optional. The pairs are set once, for the objects that carry the tag at that
    // moment.
    if (!bridgeC) return;
    for (GameObject* scrap : FindGameObjectsWithTag("ScrapCar"))
        for (Collider2D* c : scrap->GetComponentsInChildren<Collider2D>()) Physics2D::IgnoreCollision(bridgeC.get(), c);
}

void LondonBridge::OnUpdate() {
    if (!m_usable || !mainBridge) return;
    if (_followTarget && _followTarget->target) {
        float x = _followTarget->target->transform().position().x;
        float lx = WorldX(leftTransform), rx = WorldX(rightTransform);
        // The leaf stands at 25 degrees at the left marker and lies at 0 at the right one: with
        // markers at 0 and 20, a vehicle at 5 gives 25 * 15 / 20 = 18.75. Beyond the markers the
        // last angle stays, and lx < rx keeps the division off zero.
        if (lx < rx && lx <= x && x <= rx) mainBridge->transform().SetEulerAngles({0, 0, LeafAngle(x, lx, rx)});
    }
    // The optional second leaf takes the opposite of the main leaf's local angle, so it has to be
    // set after the main leaf has turned. It is set even when no target is followed.
    if (minorBridge)
        minorBridge->transform().SetLocalEulerAngles({0, 0, -SignedAngle(mainBridge->transform().localEulerAngles().z)});
}

// ------------------------------------------------------------------------------------------ data

TT_REGISTER_COMPONENT(ElevatorBridge) {
    // The strings are the names used in the data, so a renamed member must keep its string. Ride
    // state such as m_rider and m_arrivalZone is not listed.
    t.Field("bridge", &ElevatorBridge::bridge);
    t.Field("leftTrigger", &ElevatorBridge::leftTrigger);
    t.Field("rightTrigger", &ElevatorBridge::rightTrigger);
    t.Field("light", &ElevatorBridge::light);
    t.Field("_reliefCar", &ElevatorBridge::_reliefCar);
    t.Field("downY", &ElevatorBridge::downY);
    t.Field("upY", &ElevatorBridge::upY);
    t.Check(&ElevatorBridge::Check);
}

// bridgeTween and playerCar are listed too, but OnStart and CarCannotControl overwrite them.
TT_REGISTER_COMPONENT(SlidingBridge) {
    t.Field("_bridgeMoveDirection", &SlidingBridge::_bridgeMoveDirection);
    t.Field("moveBridge", &SlidingBridge::moveBridge);
    t.Field("bridgeTween", &SlidingBridge::bridgeTween);
    t.Field("moveTime", &SlidingBridge::moveTime);
    t.Field("upPosition", &SlidingBridge::upPosition);
    t.Field("downPosition", &SlidingBridge::downPosition);
    t.Field("leftTrigger", &SlidingBridge::leftTrigger);
    t.Field("rightTrigger", &SlidingBridge::rightTrigger);
    t.Field("leftBridgeWall", &SlidingBridge::leftBridgeWall);
    t.Field("rightBridgeWall", &SlidingBridge::rightBridgeWall);
    t.Field("playerCar", &SlidingBridge::playerCar);
    t.Check(&SlidingBridge::Check);
}

// l_point and r_point are not listed, because OnStart and the side zones set them.
TT_REGISTER_COMPONENT(RotationBridge) {
    t.Field("bridge", &RotationBridge::bridge);
    t.Field("leftPoint", &RotationBridge::leftPoint);
    t.Field("middlePoint", &RotationBridge::middlePoint);
    t.Field("rightPoint", &RotationBridge::rightPoint);
    t.Field("leftTrigger", &RotationBridge::leftTrigger);
    t.Field("rightTrigger", &RotationBridge::rightTrigger);
    t.Field("up", &RotationBridge::up);
    t.Check(&RotationBridge::Check);
}

// A value of `time` from the data lasts only until a vehicle drives onto the deck, which sets it
// to 0.
TT_REGISTER_COMPONENT(TrapBridge) {
    t.Field("leftBridge", &TrapBridge::leftBridge);
    t.Field("rightBridge", &TrapBridge::rightBridge);
    t.Field("trigger", &TrapBridge::trigger);
    t.Field("closedTrigger", &TrapBridge::closedTrigger);
    t.Field("time", &TrapBridge::time);
    t.Field("delayTime", &TrapBridge::delayTime);
    t.Check(&TrapBridge::Check);
}

// minorBridge, bridgeC and audioTrigger may stay empty; the code that uses them tests for that.
TT_REGISTER_COMPONENT(LondonBridge) {
    t.Field("mainBridge", &LondonBridge::mainBridge);
    t.Field("minorBridge", &LondonBridge::minorBridge);
    t.Field("bridgeC", &LondonBridge::bridgeC);
    t.Field("leftTransform", &LondonBridge::leftTransform);
    t.Field("rightTransform", &LondonBridge::rightTransform);
    t.Field("audioTrigger", &LondonBridge::audioTrigger);
    t.Check(&LondonBridge::Check);
}

}  // namespace tt
