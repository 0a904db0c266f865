/*
 * Runs five contraptions that share one pattern. OnStart checks the data and returns before
 * hooking up its zones or contacts if that fails, so the flags stay at rest. Contact handlers then
 * pick out the vehicle and set state, while named delayed calls and sequences move that state on.
 * The update and physics methods act on the flags, as with the spring's push, the rollers' drive
 * and the lift's pending drop. Cars are held as Ref and looked up again after a wait, because they
 * may be gone by then.
 */
#include "world/boards.h"

#include <algorithm>
#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "driving/follow_target.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/ui/ui_tween.h"
#include "world/bridges.h"

namespace tt {

namespace {
// The relay sits on the zone's object, not on self, so the handler keeps a Ref and does nothing
// once self is gone. A null zone is skipped.
template <class Self, class Fn>
void OnTrigger(Self* self, const Ref<GameObject>& zone, bool enter, Fn fn) {
    if (!zone) return;
    Ref<Self> ref(self);
    auto* relay = Collider2DEvent::Get(zone.get());
    auto& list = enter ? relay->Event_TriggerEnter2D : relay->Event_TriggerExit2D;
    list.push_back([ref, fn](GameObject&, Collider2D& other) {
        if (Self* s = ref.get()) fn(*s, other);
    });
}

// Switches the colliders on the object itself, not those of its children.
void SetCollider(const Ref<GameObject>& o, bool on) {
    if (!o) return;
    for (Collider2D* c : o->GetComponents<Collider2D>()) c->SetEnabled(on);
}


}  // namespace

// ------------------------------------------------------------------------------------------ spring

void SpringBoard::Check(const SpringBoard& b, std::vector<DataFault>& out) {
    // The joint and the resting collider are asked of the floor because OnStart and Fire take them
    // from there. The bars are not required: PlaceBars returns when there are fewer than eight.
    RequireObject(b.board, "board", out);
    RequireObject(b.floor, "floor", out);
    RequireComponent<Rigidbody2D>(b.board, "board", "Rigidbody2D", out);
    RequireComponent<SpringJoint2D>(b.floor, "floor", "SpringJoint2D", out);
    RequireComponent<Collider2D>(b.floor, "floor", "collider", out);
}

void SpringBoard::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    _springJoint.Reset(floor->GetComponent<SpringJoint2D>());
    Ref<SpringBoard> self(this);
    auto* relay = Collider2DEvent::Get(board.get());
    // The plate touching the floor means the spring is fully pressed, which arms the launch. A
    // wheel landing on the plate only makes a sound, and only above 5 units/s downwards.
    relay->Event_ColliderEnter2D.push_back([self](GameObject&, const Collision2D& c) {
        SpringBoard* s = self.get();
        if (!s || !c.gameObject) return;
        if (c.gameObject.get() == s->floor.get()) {
            s->playerCar.Reset(PlayerCar());
            s->isbond = true;
        } else if (c.gameObject->CompareTag(kWheelTag) && c.relativeVelocity.y < -5) {
            // the speed of the landing: the wheel's own velocity is already the one after it
            PlayClip(clips::spring_hit);
        }
    });
    // One wheel leaving the plate is enough to disarm it, and the plate must touch the floor again
    // to re-arm.
    relay->Event_ColliderExit2D.push_back([self](GameObject&, const Collision2D& c) {
        if (SpringBoard* s = self.get(); s && c.gameObject && c.gameObject->CompareTag(kWheelTag)) s->isbond = false;
    });
}

void SpringBoard::OnUpdate() {
    if (!m_usable) return;
    Vec3 p = board->transform().localPosition();
    // Pins the plate to its vertical line, before the bars are placed from it.
    if (p.x != 0) board->transform().SetLocalPosition({0, p.y, p.z});
    PlaceBars();
    Car* car = playerCar.get();
    if (!isbond || !car) return;
    // the chassis' own tilt: a two-body truck's root never turns
    Rigidbody2D* chassis = car->chassis();
    float tilt = SignedAngle(chassis ? chassis->rotation() : car->transform().localEulerAngles().z);
    // An armed board waits for the vehicle to level out: at a tilt of 8 degrees it fires, at 15 it
    // tries again next frame unless a wheel has left.
    if (std::abs(tilt) <= 10) Fire(*car);
}

// Timeline from here: the push starts at 0.1 s, control returns at 0.5 s, the spring softens at 1
// s, the push ends at 1.1 s, and isBound is set from 1.1 s to 2.4 s.
void SpringBoard::Fire(Car& car) {
    // Cleared first, or the next OnUpdate would fire again.
    isbond = false;
    SetCollider(floor, false);
    PlayClip(clips::spring_boing);
    if (SpringJoint2D* joint = _springJoint.get()) {
        // A longer, stiffer spring snaps the plate up. SpringRecover puts back 2.1 and 0.6.
        joint->SetDistance(2.8f);
        joint->SetFrequency(3);
    }
    CallLater("SpringRecover", 1, [this] { SpringRecover(); });
    CallLater("CarMoveUp", 0.1f, [this] { m_pushing = true; });
    car._controlState = Car::ControlState::LoseControl;
    car.OnBrake(false);
    StartSequence("CarCanControl", CarCanControl(Ref<Car>(&car)));
}

void SpringBoard::SpringRecover() {
    if (SpringJoint2D* joint = _springJoint.get()) {
        joint->SetDistance(2.1f);
        joint->SetFrequency(0.6f);
    }
    // With the floor solid again, the plate can land on it and arm the next launch.
    SetCollider(floor, true);
}

// The same push every physics step, whatever the frame rate.
void SpringBoard::OnFixedStep() {
    Car* car = playerCar.get();
    if (!m_pushing || !car) return;
    // Force is acceleration times mass: at 11, a body of mass 2 gets 22 and one of mass 10 gets
    // 110, so both gain speed alike.
    for (Rigidbody2D* body : VehicleBodies(*car))
        body->AddRelativeForce({0, moveUpAcceleration * body->GetMass()});
}

// The Ref is taken by value so that it lives in the coroutine across the waits. The push is ended
// outside the car tests, so it stops even if the car has gone.
Sequence SpringBoard::CarCanControl(Ref<Car> car) {
    co_await Wait(0.5f);
    if (Car* c = car.get()) {
        c->OnFree();
        c->_controlState = Car::ControlState::PlayerControl;
    }
    co_await Wait(0.6f);
    m_pushing = false;
    // Drops a CarMoveUp still waiting, which would otherwise switch the push back on after its
    // end.
    CancelCall("CarMoveUp");
    if (Car* c = car.get()) c->isBound = true;
    co_await Wait(1.3f);
    if (Car* c = car.get()) c->isBound = false;
}

void SpringBoard::PlaceBars() {
    if (bar.size() < 8) return;
    float by = board->transform().localPosition().y, fy = floor->transform().localPosition().y;
    float d = (by - fy) * 0.25f, a = (by - 1.6f) * 20;
    float boardY = board->transform().position().y, floorY = floor->transform().position().y;
    for (size_t i = 0; i < 8; ++i) {
        if (!bar[i]) continue;
        Transform& t = bar[i]->transform();
        Vec3 p = t.position();
        bool upper = i == 0 || i == 1 || i == 4 || i == 5;
        t.SetPosition({p.x, upper ? boardY - d : floorY + d, p.z});
        t.SetEulerAngles({0, 0, i % 2 == 0 ? a : -a});
    }
}

// ------------------------------------------------------------------------------------------ accelerator

void AcceleratorBoard::Check(const AcceleratorBoard& b, std::vector<DataFault>& out) {
    RequireObject(b.acceleratorTrigger, "acceleratorTrigger", out);
    RequireComponent<Collider2D>(b.acceleratorTrigger, "acceleratorTrigger", "collider", out);
    // Looked for on the board's own object, as OnStart does, whatever the boardAnim field holds.
    if (!b.gameObject().GetComponent<Animator>()) out.push_back({"boardAnim", "no Animator on the board"});
}

void AcceleratorBoard::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    boardAnim.Reset(GetComponent<Animator>());
    // The rollers stand still until a wheel arrives.
    boardAnim->SetEnabled(false);
    OnTrigger(this, acceleratorTrigger, true, [](AcceleratorBoard& b, Collider2D& o) { b.OnWheel(o); });
}

void AcceleratorBoard::OnWheel(Collider2D& other) {
    Car* car = VehicleOf(other, kWheelTag);
    // isSpeedUp shuts out the vehicle's other wheels, and other vehicles, until StateRecover
    // clears it.
    if (!car || isSpeedUp) return;
    FollowTarget* follow = MainFollowTarget();
    playerTarget = follow ? follow->target : Ref<GameObject>();
    _reliefCar.Reset(car);
    // The body the camera follows decides the direction, with the chassis as fallback. A vehicle
    // standing still, or without a body, counts as heading left.
    Rigidbody2D* body = playerTarget ? playerTarget->GetComponent<Rigidbody2D>() : nullptr;
    if (!body) body = car->chassis();
    bool right = body && body->velocity().x > 0;
    // A negative speed runs the same roller animation backwards.
    boardAnim->speed = right ? 1.4f : -1.4f;
    _direction = right ? Direction::Right : Direction::Left;
    SetCollider(acceleratorTrigger, false);
    boardAnim->SetEnabled(true);
    isSpeedUp = true;
    PlayClip(clips::machine_rollers_loop, true, 1, 1);
    CallLater("StateRecover", 2, [this] { StateRecover(); });
    DriverHappy(*this);
}

// The drive lasts until StateRecover two seconds later, even if the car has already left the
// rollers.
void AcceleratorBoard::OnFixedStep() {
    Car* car = _reliefCar.get();
    if (!isSpeedUp || !car) return;
    if (_direction == Direction::Left) car->CarSpeedUp(-10);
    else if (_direction == Direction::Right) car->CarSpeedUp(10);
}

// Undoes what OnWheel switched on: the looping sound, the disabled zone, the flag and the
// animation. The zone must come back, or the board would work only once.
void AcceleratorBoard::StateRecover() {
    StopClip(clips::machine_rollers_loop);
    SetCollider(acceleratorTrigger, true);
    isSpeedUp = false;
    _direction = Direction::Stop;
    if (Animator* anim = boardAnim.get()) anim->SetEnabled(false);
}

// ------------------------------------------------------------------------------------------ lifting bar

void LiftingBar::Check(const LiftingBar& b, std::vector<DataFault>& out) {
    // All three are needed, since Arm and the lift code use them without a null test.
    RequireObject(b.bar, "bar", out);
    RequireObject(b.leftTrigger, "leftTrigger", out);
    RequireObject(b.rightTrigger, "rightTrigger", out);
}

void LiftingBar::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    // the zone of the level where the platform waits is the armed one
    bool below = std::abs(bar->transform().localPosition().y - lowestPosition) <
                 std::abs(bar->transform().localPosition().y);
    // The upper stop is local y 0. With the lower one at -11.84, a bar at -8 is 3.84 from the
    // bottom and 8 from the top, so the lower zone is armed.
    Arm(below);
    OnTrigger(this, leftTrigger, true, [](LiftingBar& b, Collider2D& o) { b.OnLower(o); });
    OnTrigger(this, leftTrigger, false, [](LiftingBar& b, Collider2D& o) {
        if (Car* car = VehicleOf(o)) b.m_lower.Exit(o, *car);
    });
    OnTrigger(this, rightTrigger, true, [](LiftingBar& b, Collider2D& o) { b.OnUpper(o); });
}

// Exactly one zone is active at a time, so a vehicle can call the lift only from the level where
// it waits.
void LiftingBar::Arm(bool lower) {
    leftTrigger->SetActive(lower);
    rightTrigger->SetActive(!lower);
}

void LiftingBar::OnLower(Collider2D& other) {
    Car* car = VehicleOf(other);
    // Enter runs before the rider test, so a vehicle arriving during a ride is still counted.
    if (!car || !m_lower.Enter(other, *car) || m_rider) return;
    m_rider.Reset(car);
    TakeControl(*car, false, bar.get());
    Vec3 p = bar->transform().localPosition();
    // The 3 s here must match the wait in GiveCarControl, or control would return before the bar
    // arrives or long after.
    MoveLocal(*bar, 3, {p.x, 0, p.z});
    Arm(false);
    // The zone has just been switched off, so exits may no longer be heard. Clearing stops an old
    // visitor from blocking its next ride.
    m_lower.Clear();
    StartSequence(GiveCarControl(Ref<Car>(car)));
    DriverHappy(*this);
    PlayClip(clips::bridge_change, false, 1, 0.6f);
}

Sequence LiftingBar::GiveCarControl(Ref<Car> car) {
    co_await Wait(3);
    if (Car* c = car.get()) GiveControl(*c);
    // Reset even if the car has vanished, or the lift would refuse every later vehicle.
    m_rider.Reset();
}

// The platform goes back down only once it is empty: never under a truck still on it.
void LiftingBar::OnUpper(Collider2D& other) {
    if (!VehicleOf(other) || m_rider) return;
    // Only asks for the drop. OnUpdate carries it out once the bar is free.
    m_dropPending = true;
}

// Tests real contact between the bar's colliders, children included, and those under each player
// vehicle's root, so a trailing part still on the bar holds it up.
bool LiftingBar::VehicleOnBar() const {
    for (Collider2D* mine : bar->GetComponentsInChildren<Collider2D>())
        for (GameObject* tagged : FindGameObjectsWithTag(kPlayerTag))
            if (Car* car = tagged->GetComponentInParent<Car>())
                for (Collider2D* theirs : VehicleRoot(*car).GetComponentsInChildren<Collider2D>())
                    if (mine->IsTouching(*theirs)) return true;
    return false;
}

void LiftingBar::OnUpdate() {
    // The cheap flags come first because VehicleOnBar searches the scene. The request stays
    // pending until the bar is empty, and then the bar jumps down in one frame.
    if (!m_dropPending || m_rider || VehicleOnBar()) return;
    m_dropPending = false;
    Arm(true);
    Vec3 p = bar->transform().localPosition();
    bar->transform().SetLocalPosition({p.x, lowestPosition, p.z});
}

// ------------------------------------------------------------------------------------------ lock

void Sluice::Check(const Sluice& s, std::vector<DataFault>& out) {
    RequireObject(s.positionTrigger, "positionTrigger", out);
    RequireObject(s.door, "door", out);
    RequireObject(s.water, "water", out);
    RequireObject(s.upTrigger, "upTrigger", out);
}

void Sluice::SetLocalY(GameObject& o, float y) {
    Vec3 p = o.transform().localPosition();
    o.transform().SetLocalPosition({p.x, y, p.z});
}

// The lock waits full with its gate open. A vehicle reaching positionTrigger empties it at once
// and reopens the gate, then upTrigger starts the timed rise.
void Sluice::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    SetLocalY(*water, fullY);
    SetLocalY(*door, openY);
    OnTrigger(this, positionTrigger, true, [](Sluice& s, Collider2D& o) {
        // never pull the water from under a truck being lifted
        if (!VehicleOf(o) || s.m_rising) return;
        SetLocalY(*s.water, s.emptyY);
        SetLocalY(*s.door, s.openY);
    });
    OnTrigger(this, upTrigger, true, [](Sluice& s, Collider2D& o) {
        Car* car = VehicleOf(o);
        // Enter comes before the rising test, so a vehicle arriving during a rise is counted but
        // does not start a second one.
        if (!car || !s.m_up.Enter(o, *car) || s.m_rising) return;
        s.StartSequence(s.WaterUpward(Ref<Car>(car)));
        DriverHappy(s);
    });
    OnTrigger(this, upTrigger, false, [](Sluice& s, Collider2D& o) {
        if (Car* car = VehicleOf(o)) s.m_up.Exit(o, *car);
    });
}

Sequence Sluice::WaterUpward(Ref<Car> car) {
    m_rising = true;
    // Hung under the water so that it rises with it. The whole vehicle root moves, not just the
    // part that touched the zone.
    if (Car* c = car.get()) VehicleRoot(*c).SetParent(water.get(), true);
    Vec3 d = door->transform().localPosition();
    MoveLocal(*door, 1, {d.x, shutY, d.z});
    PlayClip(clips::sluices_close);
    // Each wait equals the move started before it: 1 s to shut the gate, then 8 s of water. From
    // -12.55 to 26.98 that is 39.53 units, about 4.9 units/s.
    co_await Wait(1);
    PlayClip(clips::water_grow_loop, true, 1, 1);
    Vec3 w = water->transform().localPosition();
    MoveLocal(*water, 8, {w.x, fullY, w.z});
    co_await Wait(8);
    StopClip(clips::water_grow_loop);
    if (Car* c = car.get()) VehicleRoot(*c).SetParent(nullptr, true);
    // Cleared even if the car is gone, or positionTrigger could never drain the lock again. The
    // gate stays shut until then.
    m_rising = false;
}

// ------------------------------------------------------------------------------------------ roadblock

void Roadblock::Check(const Roadblock& r, std::vector<DataFault>& out) {
    // The first tyre is essential because OnStart listens on it alone. Later entries may be empty
    // and are skipped.
    if (r.tire.empty() || !r.tire[0]) out.push_back({"tire", "needs at least one tyre"});
    for (size_t i = 0; i < r.tire.size(); ++i)
        if (r.tire[i] && !r.tire[i]->GetComponent<Collider2D>())
            out.push_back({"tire", "tyre " + std::to_string(i) + " '" + r.tire[i]->name() + "' has no collider"});
}

void Roadblock::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    Ref<Roadblock> self(this);
    Collider2DEvent::Get(tire[0].get())->Event_ColliderEnter2D.push_back([self](GameObject&, const Collision2D& c) {
        Roadblock* r = self.get();
        // Only a part tagged as the player counts, and m_hit lets just the first hit through.
        if (!r || r->m_hit || !c.gameObject || !c.gameObject->CompareTag(kPlayerTag)) return;
        Car* car = c.gameObject->GetComponentInParent<Car>();
        if (!car) return;
        r->m_hit = true;
        Ref<Car> held(car);
        // The delay, 0.05 s by default, lets the bump be felt before the tyres give way.
        r->CallLater("IgnoreCollision", r->time, [r, held] { r->IgnoreCollision(held); });
        if (r->isBlock) PlayClip(clips::digger_hit);
        else if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clips::car_falldown_hit, 1, 1);
        DriverHappy(*r);
    });
}

// Every body and wheel of the vehicle passes every tyre; the tyres stay solid for everything else.
void Roadblock::IgnoreCollision(Ref<Car> car) {
    Car* c = car.get();
    if (!c) return;
    wheel.clear();
    carBody.Reset();
    // carBody takes the first player-tagged part of this car. It and the wheel list only record
    // the parts; the pairs below come from all colliders under the vehicle's root.
    for (GameObject* o : FindGameObjectsWithTag(kPlayerTag))
        if (o->GetComponentInParent<Car>() == c && !carBody) carBody.Reset(o);
    for (GameObject* o : FindGameObjectsWithTag(kWheelTag))
        if (o->GetComponentInParent<Car>() == c) wheel.emplace_back(o);
    auto theirs = VehicleRoot(*c).GetComponentsInChildren<Collider2D>();
    // Collisions are switched off pair by pair: three tyres with one collider each against five on
    // the vehicle make 15 pairs.
    for (const Ref<GameObject>& t : tire)
        if (t)
            for (Collider2D* mine : t->GetComponents<Collider2D>())
                for (Collider2D* other : theirs) Physics2D::IgnoreCollision(mine, other);
    m_passable = true;
}

// ------------------------------------------------------------------------------------------ data

TT_REGISTER_COMPONENT(SpringBoard) {
    t.Field("board", &SpringBoard::board);
    t.Field("floor", &SpringBoard::floor);
    t.Field("_springJoint", &SpringBoard::_springJoint);
    t.Field("isbond", &SpringBoard::isbond);
    t.Field("bar", &SpringBoard::bar);
    t.Field("playerCar", &SpringBoard::playerCar);
    t.Field("moveUpAcceleration", &SpringBoard::moveUpAcceleration);
    t.Check(&SpringBoard::Check);
}

TT_REGISTER_COMPONENT(AcceleratorBoard) {
    t.Field("boardAnim", &AcceleratorBoard::boardAnim);
    t.Field("acceleratorTrigger", &AcceleratorBoard::acceleratorTrigger);
    t.Field("_reliefCar", &AcceleratorBoard::_reliefCar);
    t.Field("playerTarget", &AcceleratorBoard::playerTarget);
    t.Field("isSpeedUp", &AcceleratorBoard::isSpeedUp);
    t.Field("_direction", &AcceleratorBoard::_direction);
    t.Check(&AcceleratorBoard::Check);
}

TT_REGISTER_COMPONENT(LiftingBar) {
    t.Field("bar", &LiftingBar::bar);
    t.Field("leftTrigger", &LiftingBar::leftTrigger);
    t.Field("rightTrigger", &LiftingBar::rightTrigger);
    t.Field("lowestPosition", &LiftingBar::lowestPosition);
    t.Check(&LiftingBar::Check);
}

TT_REGISTER_COMPONENT(Sluice) {
    t.Field("positionTrigger", &Sluice::positionTrigger);
    t.Field("door", &Sluice::door);
    t.Field("water", &Sluice::water);
    t.Field("upTrigger", &Sluice::upTrigger);
    t.Field("fullY", &Sluice::fullY);
    t.Field("emptyY", &Sluice::emptyY);
    t.Field("openY", &Sluice::openY);
    t.Field("shutY", &Sluice::shutY);
    t.Check(&Sluice::Check);
}

// carBody and wheel are refilled by IgnoreCollision, so stored values last only until the first
// hit.
TT_REGISTER_COMPONENT(Roadblock) {
    t.Field("time", &Roadblock::time);
    t.Field("tire", &Roadblock::tire);
    t.Field("carBody", &Roadblock::carBody);
    t.Field("wheel", &Roadblock::wheel);
    t.Field("isBlock", &Roadblock::isBlock);
    t.Check(&Roadblock::Check);
}

}  // namespace tt
