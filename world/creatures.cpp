/*
 * Runs the animals and figures of the maps. Except for the big fish, which moves by timer, they
 * react to vehicles through OnZone handlers set up in OnStart, after a data check that stops an
 * unusable component before it subscribes. Handlers start animations, sounds and named sequences
 * or delayed calls, and the names let a later step stop or detect an earlier one. Where a creature
 * moves on each update or physics step, a state field written by the handlers chooses the
 * movement. Creatures that must treat a truck of several bodies as one visitor count it in and
 * out. The registrations at the end tie the fields to their data names.
 */
#include "world/creatures.h"

#include <algorithm>
#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/tween.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "world/world_pieces.h"

namespace tt {

namespace {
void MultPlay(const std::string& clip) {
    // Without an audio manager the sound is dropped and the caller carries on.
    if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clip, 1, 1);
}

Rigidbody2D* BodyOf(GameObject& o) { return o.GetComponent<Rigidbody2D>(); }

// Used to put a walker back on the edge of its beat. Height and depth are kept, so a body that is
// falling or standing on a slope is not moved up or down.
void SetLocalX(GameObject& o, float x) {
    Vec3 p = o.transform().localPosition();
    o.transform().SetLocalPosition({x, p.y, p.z});
}

void RequireAnimator(const Ref<GameObject>& o, const char* field, std::vector<DataFault>& out) {
    RequireComponent<Animator>(o, field, "Animator", out);
}
}  // namespace

// ------------------------------------------------------------------------------------------ crocodile

void Crocodile::Check(const Crocodile& c, std::vector<DataFault>& out) {
    RequireObject(c.crocodile, "crocodile", out);
    RequireAnimator(c.crocodile, "crocodile", out);
    RequireObject(c.m_Trigger, "m_Trigger", out);
}

void Crocodile::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    crocodileAnim.Reset(crocodile->GetComponent<Animator>());
    // The crocodile begins by settling down. The sequence has a name so that CrocodileWakeUp can
    // stop it.
    StartSequence("CrocodileSleep", CrocodileSleep());
    OnZone(this, m_Trigger.get(), ZoneEvent::Enter, [](Crocodile& c, Collider2D& other) {
        // The wake-up runs for 9 seconds, and entries during that time are refused, which also
        // covers the second body of the same truck.
        if (!VehicleOf(other) || c.IsSequenceRunning("CrocodileWakeUp")) return;
        c.StartSequence("CrocodileWakeUp", c.CrocodileWakeUp());
        c.m_Trigger->SetActive(false);
    });
}

// Starts the slide along local x and returns at once; the sequences below wait out the time
// themselves.
void Crocodile::SnapTo(float x, float seconds) {
    if (!crocodile) return;
    Vec3 p = crocodile->transform().localPosition();
    SlideLocal(*crocodile, seconds, {x, p.y, p.z});
}

Sequence Crocodile::CrocodileSleep() {
    co_await Wait(3);
    SnapTo(0, 0.7f);
    // This wait matches the slide above, so the sleeping pose starts when the body is back at x 0.
    co_await Wait(0.7f);
    if (Animator* a = crocodileAnim.get()) {
        // The two flags are always written as a pair, here and in CrocodileWakeUp, so they are not
        // both left true.
        a->SetBool("isWakeUp", false);
        a->SetBool("isSleep", true);
    }
}

Sequence Crocodile::CrocodileWakeUp() {
    // A sleep still waiting must be stopped first. Otherwise it would pull the body back to 0 and
    // set the sleep flag in the middle of the lunge.
    StopSequence("CrocodileSleep");
    if (Animator* a = crocodileAnim.get()) {
        a->SetBool("isSleep", false);
        a->SetBool("isWakeUp", true);
    }
    // From here the mouth opens at 1 second, the body draws back to -2, passes 0 from 1.5 and
    // lunges to 2.3 from 2. The sleep sequence starts at 2.5 and is done 3.7 seconds later, at
    // 6.2.
    co_await Wait(1);
    PlayClip(clips::open_mouth.Pick());
    DriverScared(*this);
    SnapTo(-2, 0.2f);
    co_await Wait(0.5f);
    SnapTo(0, 0.5f);
    co_await Wait(0.5f);
    PlayClip(clips::move_up);
    SnapTo(2.3f, 0.5f);
    co_await Wait(0.5f);
    StartSequence("CrocodileSleep", CrocodileSleep());
    // This wait keeps the sequence running until 9 seconds, well after the crocodile sleeps again.
    // Only then is the zone switched back on, so it cannot be woken halfway through settling.
    co_await Wait(6.5f);
    if (m_Trigger) m_Trigger->SetActive(true);
}

// ------------------------------------------------------------------------------------------ mummy

void Mummy::Check(const Mummy& m, std::vector<DataFault>& out) {
    RequireObject(m.mummy, "mummy", out);
    RequireAnimator(m.mummy, "mummy", out);
    RequireComponent<Rigidbody2D>(m.mummy, "mummy", "Rigidbody2D", out);
    RequireComponent<Collider2D>(m.mummy, "mummy", "collider", out);
    if (!m.coffinAnim) out.push_back({"coffinAnim", "not set"});
    // The beat runs from LPX to LPX + walkRadius; without any width the mummy would only turn on
    // the spot.
    if (m.walkRadius <= 0) out.push_back({"walkRadius", "must be more than 0"});
}

void Mummy::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    mummyAnim.Reset(mummy->GetComponent<Animator>());
    // Both animators stand still until WakeUp enables them, so coffin and mummy hold their first
    // pose.
    coffinAnim->SetEnabled(false);
    mummyAnim->SetEnabled(false);
    // The start position becomes the left end of the beat and replaces any LPX from the data.
    LPX = mummy->transform().localPosition().x;
    OnZone(this, &gameObject(), ZoneEvent::Enter, [](Mummy& m, Collider2D& other) { m.WakeUp(other); });
}

void Mummy::WakeUp(Collider2D& other) {
    Car* car = VehicleOf(other);
    // The zone's own collider doubles as the "already opened" mark: it is switched off below, and
    // later calls see it disabled and return.
    Collider2D* zone = GetComponent<Collider2D>();
    if (!car || !zone || !zone->enabled()) return;  // the coffin opens once
    SetColliders(&gameObject(), false);
    // The mummy comes out next to the vehicle, so the two are made to pass through each other
    // before it moves.
    IgnoreCollision(*car);
    if (Animator* a = coffinAnim.get()) a->SetEnabled(true);
    if (Animator* a = mummyAnim.get()) a->SetEnabled(true);
    // OnUpdate does nothing while the state is Sleep, so the mummy is not walked about while the
    // coffin is opening.
    CallLater("ChangeState", 2, [this] { ChangeState(); });
    DriverScared(*this);
    PlayClip(clips::wood_crate_open);
    App::MgrTool()->YieldMethod(0.6f, *this, [] { PlayClip(clips::item_jump); });
}

void Mummy::IgnoreCollision(Car& car) {
    if (!mummy) return;
    // Each collider on the mummy is paired with everything below the vehicle's root, so wheels and
    // trailer parts are covered as well as the body that touched the zone.
    for (Collider2D* c : mummy->GetComponents<Collider2D>()) IgnoreAllBelow(VehicleRoot(car), *c);
}

void Mummy::OnUpdate() {
    if (!m_usable || _mummyState == MummyState::Sleep || !mummy) return;
    Transform& t = mummy->transform();
    float x = t.localPosition().x;
    // Past an end the mummy turns and is put exactly on that end. The tests are strict, so the
    // next update finds it inside and walks it back. With LPX 2 and walkRadius 3, a position of
    // 5.1 becomes 5 and the walk goes left.
    if (x < LPX) {
        t.SetLocalScale({1, 1, 1});
        _mummyState = MummyState::RightWalk;
        SetLocalX(*mummy, LPX);
    } else if (x > LPX + walkRadius) {
        t.SetLocalScale({-1, 1, 1});
        _mummyState = MummyState::LeftWalk;
        SetLocalX(*mummy, LPX + walkRadius);
    } else if (Rigidbody2D* body = BodyOf(*mummy)) {
        // Only the x speed is set, 1 either way. The y speed is kept so that gravity still acts.
        body->SetVelocity({_mummyState == MummyState::RightWalk ? 1.0f : -1.0f, body->velocity().y});
    }
}

// ------------------------------------------------------------------------------------------ stone face

void StoneFigure::Check(const StoneFigure& s, std::vector<DataFault>& out) {
    RequireObject(s.m_Trigger, "m_Trigger", out);
    if (!s.gameObject().GetComponent<Animator>()) out.push_back({"anim", "no Animator on the stone face"});
}

const char* StoneFigure::FaceBool(FaceSate face) {
    // The face's number is the index into this table, so the order here must follow the enum. A
    // value of 2 gives "isSleepy".
    static const char* const kBools[] = {"isLaugh", "isAnger", "isSleepy", "isSneeze"};
    return kBools[static_cast<int>(face)];
}

void StoneFigure::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    anim.Reset(GetComponent<Animator>());
    OnZone(this, m_Trigger.get(), ZoneEvent::Enter, [](StoneFigure& s, Collider2D& other) {
        Car* car = VehicleOf(other);
        // Later bodies of the same vehicle stop here, so the face is drawn once per visit. That
        // matters because the exit handler clears the flag of whatever _faceState holds then.
        if (!car || !s.m_inside.Enter(other, *car)) return;
        // The draw must stay within 0 to 3, the four entries of FaceBool's table.
        s._faceState = static_cast<FaceSate>(Random::Range(0, 4));
        s.CallLater("FaceShow", 0.01f, [&s] { s.FaceShow(); });
        MultPlay(clips::male_oh.Pick());
        DriverScared(s);
    });
    // the face goes when the whole vehicle has left, not when its first body does
    OnZone(this, m_Trigger.get(), ZoneEvent::Exit, [](StoneFigure& s, Collider2D& other) {
        Car* car = VehicleOf(other);
        if (!car || !s.m_inside.Exit(other, *car)) return;
        // A vehicle may leave before the delayed FaceShow has run. Without the cancel, that call
        // would set the flag after it was cleared here, and the face would stay on an empty zone.
        s.CancelCall("FaceShow");
        if (Animator* a = s.anim.get()) a->SetBool(FaceBool(s._faceState), false);
    });
}

void StoneFigure::FaceShow() {
    // The flag is read from _faceState when the call runs, not when it was scheduled.
    if (Animator* a = anim.get()) a->SetBool(FaceBool(_faceState), true);
}

// ------------------------------------------------------------------------------------------ hole eye

void HoleEye::Check(const HoleEye& h, std::vector<DataFault>& out) {
    RequireObject(h.m_Trigger, "m_Trigger", out);
    if (!h.gameObject().GetComponent<Animator>()) out.push_back({"anim", "no Animator on the eye"});
}

void HoleEye::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    anim.Reset(GetComponent<Animator>());
    OnZone(this, m_Trigger.get(), ZoneEvent::Enter, [](HoleEye& h, Collider2D& other) {
        Car* car = VehicleOf(other);
        if (!car || !h.m_inside.Enter(other, *car)) return;
        // The animator is enabled before Play, and the start time of 0 makes the clip begin again
        // from its first frame on each visit.
        h.anim->SetEnabled(true);
        h.anim->Play("HoleEye Animation", -1, 0);
        h.StartSequence(h.AudioPlay());
    });
    // The exit has no visible effect but keeps the count right; without it the next visit would
    // not count as a new one.
    OnZone(this, m_Trigger.get(), ZoneEvent::Exit, [](HoleEye& h, Collider2D& other) {
        if (Car* car = VehicleOf(other)) h.m_inside.Exit(other, *car);
    });
}

Sequence HoleEye::AudioPlay() {
    // The gaps add up, so the blinks sound at 0.3, 0.6, 0.85, 0.9 and 1.6 seconds after the
    // vehicle came in. They must be changed together with the animation if that is retimed.
    for (float gap : {0.3f, 0.3f, 0.25f, 0.05f, 0.7f}) {
        co_await Wait(gap);
        MultPlay(clips::eye_blink);
    }
}

// ------------------------------------------------------------------------------------------ saucer

void UFOSmoothFollow::Check(const UFOSmoothFollow& u, std::vector<DataFault>& out) {
    RequireObject(u.follow_Trrigger, "follow_Trrigger", out);
    RequireObject(u.UFOLight, "UFOLight", out);
    RequireComponent<TweenScale>(u.UFOLight, "UFOLight", "TweenScale", out);
    RequireComponent<TweenAlpha>(u.UFOLight, "UFOLight", "TweenAlpha", out);
}

void UFOSmoothFollow::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    OnZone(this, follow_Trrigger.get(), ZoneEvent::Enter, [](UFOSmoothFollow& u, Collider2D& other) {
        // Only a waiting saucer takes a target. The state changes below, so a second body entering
        // changes nothing.
        if (!VehicleOf(other) || u._uFOState != UFOState::Wait) return;
        // The target is the object whose collider touched the zone, which can be one part of a
        // truck and not its root.
        u.target.Reset(&other.gameObject());
        u._uFOState = UFOState::Follow;
        u.follow_Trrigger->SetActive(false);
        if (auto* open = u.UFOLight->GetComponent<TweenScale>()) open->PlayForward();
        // The departure is scheduled at the moment of arrival, so the saucer follows for a fixed
        // time however the vehicle drives.
        u.StartSequence("UFOLeave", u.UFOLeave());
        DriverHappy(u);
        PlayClip(clips::ufo_come, false, 1, 2);
        App::MgrTool()->YieldMethod(0.6f, u, [] { PlayClip(clips::ufo_loop, true); });
    });
}

void UFOSmoothFollow::OnFixedStep() {
    Transform& t = transform();
    Vec3 p = t.position();
    // If the target disappears, the saucer stays where it is until UFOLeave changes the state.
    if (_uFOState == UFOState::Follow && target) {
        Vec3 goal = target->transform().position();
        float dt = Time::fixedDeltaTime();
        // Each step covers a fraction of the remaining distance, so the saucer slows down as it
        // gets near. With smoothX 2 and a step of 0.02 the fraction is 0.04, and 10 units of
        // distance shrink by 0.4. The clamp keeps a large factor from overshooting.
        auto lerp = [](float a, float b, float f) { return a + (b - a) * Clamp(f, 0, 1); };
        t.SetPosition({lerp(p.x, goal.x, dt * smoothX), lerp(p.y, goal.y + kHover, dt * smoothY), p.z});
    } else if (_uFOState == UFOState::Leave) {
        // This is a distance per physics step, not per second. At UFOLeaveSpeed 1 and 50 steps a
        // second it makes 10 units to the right and 2.5 up each second.
        t.SetPosition({p.x + 0.2f * UFOLeaveSpeed, p.y + 0.05f * UFOLeaveSpeed, p.z});
    }
}

Sequence UFOSmoothFollow::UFOLeave() {
    // If the sequence is cut short, the guard stops the looping sound, which would otherwise have
    // nobody left to end it.
    StopGuard quiet([] { StopClip(clips::ufo_loop); });
    co_await Wait(3);
    // The light is looked up again after each wait, since it may have gone in the meantime.
    if (auto* fade = UFOLight ? UFOLight->GetComponent<TweenAlpha>() : nullptr) fade->PlayForward();
    co_await Wait(1);
    if (auto* open = UFOLight ? UFOLight->GetComponent<TweenScale>() : nullptr) open->PlayReverse();
    StopClip(clips::ufo_loop);
    PlayClip(clips::ufo_out);
    co_await Wait(0.6f);
    if (UFOLight) UFOLight->SetActive(false);
    // Following goes on until this point, 4.6 seconds after arrival, while the light fades from 3
    // and closes from 4. The saucer then flies off for 2 seconds before it is destroyed.
    _uFOState = UFOState::Leave;
    co_await Wait(2);
    // The loop was already stopped above, so the guard is released before the object goes.
    quiet.Dismiss();
    Destroy(&gameObject());
}

// ------------------------------------------------------------------------------------------ big fish

void BigFish::Check(const BigFish& f, std::vector<DataFault>& out) {
    // One roomy axis is enough: limits of 2 in x and 5 in y pass, because a move of 3 still fits
    // along y. Only when both spans are too short could RandomPos find no target at all.
    if (f.m_LimitMaxX - f.m_LimitMinX < kShortestMove && f.m_LimitMaxY - f.m_LimitMinY < kShortestMove)
        out.push_back({"m_LimitMinX", "the limits leave no room for a move of 3: make the x or y span 3 or more"});
    if (f.m_MinPos.x > f.m_MaxPos.x || f.m_MinPos.y > f.m_MaxPos.y)
        out.push_back({"m_MinPos", "is larger than m_MaxPos"});
    if (f.m_MoveTime <= 0) out.push_back({"m_MoveTime", "must be more than 0"});
}

void BigFish::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    // Must agree with the scale set below, where a negative x faces right. SetDir returns early
    // when the direction is unchanged and would never correct a mismatch.
    m_Dir = Direction::Right;
    // A draw of 9 gives a fish of scale 0.9. The size is kept because SetDir writes the whole
    // scale again at each turn.
    m_RandomValue = Random::Range(8, 12) * 0.1f;
    transform().SetLocalScale({-m_RandomValue, m_RandomValue, m_RandomValue});
    BigFishMove();
    Ref<BigFish> self(this);
    // Both bounds are m_MoveTime, which is also the length of one slide, so a new move is due as
    // the last one ends.
    App::MgrTool()->RandomMethod(&gameObject(), [self] { if (self) self->BigFishMove(); }, m_MoveTime, m_MoveTime);
    // Moves are skipped off screen, so the fish is set going as soon as it comes into view and
    // does not wait for the next timed call.
    VisibleEvent::Get(&gameObject())->Event_BecameVisible.push_back([self] { if (self) self->BigFishMove(); });
}

void BigFish::BigFishMove() {
    if (m_usable && OnScreen(gameObject())) RandomPos();
}

void BigFish::RandomPos() {
    Vec3 at = transform().localPosition();
    // The number of draws is bounded. If none gives a move that is long enough, the fish stays put
    // until the next call.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        // Zero is excluded, so each axis gets a sign of -1 or 1 and the drawn length is not wiped
        // out.
        X_Dir = MgrTool::RandomExcept(-1, 2, 0);
        Y_Dir = MgrTool::RandomExcept(-1, 2, 0);
        X = Random::Range(m_MinPos.x, m_MaxPos.x);
        Y = Random::Range(m_MinPos.y, m_MaxPos.y);
        m_v3 = {X * X_Dir, Y * Y_Dir, 0};
        _Target = {Clamp(at.x + m_v3.x, m_LimitMinX, m_LimitMaxX), Clamp(at.y + m_v3.y, m_LimitMinY, m_LimitMaxY), at.z};
        // The length is measured after clamping, because the limits may have cut it. From x 4 with
        // a draw of 5 and a limit of 7, the step is 3 and passes; with a limit of 6 and a y step
        // of 0.5 it is about 2.06 and is drawn again.
        if (std::hypot(_Target.x - at.x, _Target.y - at.y) < kShortestMove) continue;
        // A move straight up or down counts as Left, as the test is strict.
        SetDir(_Target.x > at.x ? Direction::Right : Direction::Left);
        SlideLocal(gameObject(), m_MoveTime, _Target);
        return;
    }
}

void BigFish::SetDir(Direction dir) {
    if (dir == m_Dir) return;
    // The direction is recorded at once but the picture flips 0.15 seconds later, when the slide
    // is under way. The lambda keeps its own copy of dir for that.
    m_Dir = dir;
    App::MgrTool()->YieldMethod(0.15f, *this, [this, dir] {
        float s = m_RandomValue;
        transform().SetLocalScale({dir == Direction::Right ? -s : s, s, s});
    });
}

// ------------------------------------------------------------------------------------------ water bird

void WaterBird::Check(const WaterBird& b, std::vector<DataFault>& out) {
    RequireObject(b.m_Trigger, "m_Trigger", out);
    if (!b.gameObject().GetComponent<Animator>()) out.push_back({"birdAnimator", "no Animator on the bird"});
    if (!b.gameObject().GetComponent<Rigidbody2D>()) out.push_back({"_birdState", "the bird has no Rigidbody2D"});
}

void WaterBird::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    birdAnimator.Reset(GetComponent<Animator>());
    // For the bird LPX is the middle of the beat, which reaches walkRadius to both sides; for the
    // mummy it is the left end.
    LPX = transform().localPosition().x;
    OnZone(this, m_Trigger.get(), ZoneEvent::Enter, [](WaterBird& b, Collider2D& other) { b.FlyAway(other); });
}

void WaterBird::OnUpdate() {
    Rigidbody2D* body = m_usable ? GetComponent<Rigidbody2D>() : nullptr;
    if (!body) return;
    if (_birdState == BirdState::Fly) {
        // In flight the x speed grows by 10 each second whatever the frame rate: half a second
        // adds 5. The y speed is left to gravity, which BirdFly turns round.
        body->SetVelocity(body->velocity() + Vec2{Time::deltaTime() * 10, 0});
        return;
    }
    float x = transform().localPosition().x;
    // The bird turns and is put back on the edge, so the next update finds it inside its beat.
    // With LPX 10 and walkRadius 2, a position of 7.9 becomes 8 and the walk goes right. Its
    // picture faces left unflipped, hence -1 for right.
    if (x < LPX - walkRadius) {
        _birdState = BirdState::RightWalk;
        transform().SetLocalScale({-1, 1, 1});
        SetLocalX(gameObject(), LPX - walkRadius);
    } else if (x > LPX + walkRadius) {
        _birdState = BirdState::LeftWalk;
        transform().SetLocalScale({1, 1, 1});
        SetLocalX(gameObject(), LPX + walkRadius);
    } else {
        body->SetVelocity({_birdState == BirdState::RightWalk ? 1.0f : -1.0f, body->velocity().y});
    }
}

void WaterBird::FlyAway(Collider2D& other) {
    Car* car = VehicleOf(other);
    // Once flying, the bird ignores further entries, so the take-off and the timed Destroy are set
    // up only once.
    if (!car || _birdState == BirdState::Fly) return;
    // a bird taking off in front of the truck must not stop it
    for (Collider2D* c : gameObject().GetComponents<Collider2D>()) IgnoreAllBelow(VehicleRoot(*car), *c);
    transform().SetLocalScale({-1, 1, 1});
    birdAnimator->SetBool("isFly", true);
    m_Trigger->SetActive(false);
    // From the next update on, the walking limits no longer apply and the bird speeds up to the
    // right.
    _birdState = BirdState::Fly;
    // For 1.2 seconds the bird only runs forward, then it rises. Destroy follows at 5 seconds,
    // which leaves 3.8 seconds to climb out of view.
    CallLater("BirdFly", 1.2f, [this] { BirdFly(); });
    Destroy(&gameObject(), 5);
    DriverHappy(*this);
    PlayClip(clips::wing_flaps, false, 1, 0.7f);
}

void WaterBird::BirdFly() {
    // A gravity scale of -1 pulls the body upward as strongly as normal gravity pulls it down.
    if (Rigidbody2D* body = GetComponent<Rigidbody2D>()) body->SetGravityScale(-1);
}

void WaterBird::IgnoreCollision() {
    // Called by name from an animation, so no vehicle is passed in. The parts are found by their
    // tags, where FlyAway starts from the vehicle that entered.
    Collider2D* own = GetComponent<Collider2D>();
    if (!own) return;
    if (GameObject* player = FindWithTag(kPlayerTag))
        for (Collider2D* c : player->GetComponents<Collider2D>()) Physics2D::IgnoreCollision(c, own);
    GameObject* tack = FindWithTag("tack");
    if (!tack) return;
    for (Collider2D* c : tack->GetComponents<Collider2D>()) Physics2D::IgnoreCollision(c, own);
    for (GameObject* wheel : FindGameObjectsWithTag(kWheelTag))
        for (Collider2D* c : wheel->GetComponents<Collider2D>()) Physics2D::IgnoreCollision(c, own);
}

// ------------------------------------------------------------------------------------------ octopus

void Octopus::Check(const Octopus& o, std::vector<DataFault>& out) {
    RequireObject(o.trigger, "trigger", out);
    // The zone handlers use the skeleton and the tween without testing them, so both must be
    // reported here if missing.
    if (!o.gameObject().GetComponent<SkeletonAnimation>()) out.push_back({"_SA", "no SkeletonAnimation on the octopus"});
    if (!o.gameObject().GetComponent<TweenPosition>()) out.push_back({"_TP", "no TweenPosition on the octopus"});
}

void Octopus::OnStart() {
    if (!(m_usable = DataIsUsable(*this))) return;
    _SA.Reset(GetComponent<SkeletonAnimation>());
    _TP.Reset(GetComponent<TweenPosition>());
    OnZone(this, trigger.get(), ZoneEvent::Enter, [](Octopus& o, Collider2D& other) {
        Car* car = VehicleOf(other);
        // Only the first body brings the octopus out; the others would restart the sound and the
        // driver's reaction.
        if (!car || !o.m_inside.Enter(other, *car)) return;
        o._SA->timeScale = 1.2f;
        o._TP->PlayForward();
        DriverScared(o);
        PlayClip(clips::cartoon_lobster_hiss);
    });
    OnZone(this, trigger.get(), ZoneEvent::Exit, [](Octopus& o, Collider2D& other) {
        Car* car = VehicleOf(other);
        // It goes back only after the last body has left. Reversing on the first exit would pull
        // it in while half the truck is still there.
        if (!car || !o.m_inside.Exit(other, *car)) return;
        o._SA->timeScale = 0.8f;
        o._TP->PlayReverse();
    });
}

// ------------------------------------------------------------------------------------------ submarine

void UBoat::Check(const UBoat& u, std::vector<DataFault>& out) {
    RequireObject(u.uBoat, "uBoat", out);
    RequireComponent<Collider2D>(u.uBoat, "uBoat", "trigger collider", out);
    // OnStart reads the position of every route point without a test, so an empty entry has to
    // fail the check as well as a route that is too short.
    if (u.paths.size() < 2) out.push_back({"paths", "a route needs at least two points"});
    for (const Ref<GameObject>& p : u.paths)
        if (!p) out.push_back({"paths", "a route point is not set"});
    if (u.speed <= 0) out.push_back({"speed", "must be more than 0"});
}

void UBoat::OnStart() {
    // The result is not kept in a member, because the boat has no update of its own that would
    // need it.
    if (!DataIsUsable(*this)) return;
    std::vector<Vec3> route;
    // The positions are copied once, in world space, so moving a marker later does not change the
    // route.
    for (const Ref<GameObject>& p : paths) route.push_back(p->transform().position());
    Tween::MoveAlongPath(*uBoat, route, {.speed = static_cast<float>(speed), .loopType = "loop"});
    // The zone is the boat's own collider and travels along the route with it.
    OnZone(this, uBoat.get(), ZoneEvent::Stay, [](UBoat&, Collider2D& other) {
        // the audio manager does not restart a sonar still sounding: it pings on while the truck is there
        if (VehicleOf(other)) PlayClip(clips::submarine_sonar);
    });
}

// ------------------------------------------------------------------------------------------ registry

TT_REGISTER_COMPONENT(Crocodile) {
    // The strings are the names used in the data and must survive a renamed member. crocodileAnim
    // is listed but OnStart fills it from the crocodile object.
    t.Field("crocodile", &Crocodile::crocodile);
    t.Field("crocodileAnim", &Crocodile::crocodileAnim);
    t.Field("m_Trigger", &Crocodile::m_Trigger);
    t.Check(&Crocodile::Check);
}

// LPX and mummyAnim are overwritten by OnStart, so values given for them in the data have no
// lasting effect.
TT_REGISTER_COMPONENT(Mummy) {
    t.Field("_mummyState", &Mummy::_mummyState);
    t.Field("coffinAnim", &Mummy::coffinAnim);
    t.Field("mummy", &Mummy::mummy);
    t.Field("mummyAnim", &Mummy::mummyAnim);
    t.Field("walkRadius", &Mummy::walkRadius);
    t.Field("LPX", &Mummy::LPX);
    t.Check(&Mummy::Check);
}

// _faceState is drawn anew on each visit, so a value from the data is replaced before a face is
// shown.
TT_REGISTER_COMPONENT(StoneFigure) {
    t.Field("_faceState", &StoneFigure::_faceState);
    t.Field("anim", &StoneFigure::anim);
    t.Field("m_Trigger", &StoneFigure::m_Trigger);
    t.Check(&StoneFigure::Check);
}

TT_REGISTER_COMPONENT(HoleEye) {
    t.Field("m_Trigger", &HoleEye::m_Trigger);
    t.Field("anim", &HoleEye::anim);
    t.Check(&HoleEye::Check);
}

// The data must leave _uFOState at Wait: the zone handler refuses a vehicle in any other state.
TT_REGISTER_COMPONENT(UFOSmoothFollow) {
    t.Field("_uFOState", &UFOSmoothFollow::_uFOState);
    t.Field("UFOLight", &UFOSmoothFollow::UFOLight);
    t.Field("target", &UFOSmoothFollow::target);
    t.Field("smoothX", &UFOSmoothFollow::smoothX);
    t.Field("smoothY", &UFOSmoothFollow::smoothY);
    t.Field("UFOLeaveSpeed", &UFOSmoothFollow::UFOLeaveSpeed);
    t.Field("follow_Trrigger", &UFOSmoothFollow::follow_Trrigger);
    t.Check(&UFOSmoothFollow::Check);
}

// A direction from the data is replaced in OnStart. The limits are in the fish's local space, like
// the position RandomPos starts from.
TT_REGISTER_COMPONENT(BigFish) {
    t.Field("m_Dir", &BigFish::m_Dir);
    t.Field("m_LimitMinX", &BigFish::m_LimitMinX);
    t.Field("m_LimitMaxX", &BigFish::m_LimitMaxX);
    t.Field("m_LimitMinY", &BigFish::m_LimitMinY);
    t.Field("m_LimitMaxY", &BigFish::m_LimitMaxY);
    t.Field("m_MoveTime", &BigFish::m_MoveTime);
    t.Field("m_MinPos", &BigFish::m_MinPos);
    t.Field("m_MaxPos", &BigFish::m_MaxPos);
    t.Check(&BigFish::Check);
}

// As with the mummy, LPX is taken from the starting position and not from the data.
TT_REGISTER_COMPONENT(WaterBird) {
    t.Field("_birdState", &WaterBird::_birdState);
    t.Field("birdAnimator", &WaterBird::birdAnimator);
    t.Field("walkRadius", &WaterBird::walkRadius);
    t.Field("LPX", &WaterBird::LPX);
    t.Field("m_Trigger", &WaterBird::m_Trigger);
    t.Check(&WaterBird::Check);
}

// OnStart replaces _SA and _TP with the components on the octopus itself.
TT_REGISTER_COMPONENT(Octopus) {
    t.Field("_SA", &Octopus::_SA);
    t.Field("_TP", &Octopus::_TP);
    t.Field("trigger", &Octopus::trigger);
    t.Check(&Octopus::Check);
}

// The order of the paths is the order in which the boat visits them.
TT_REGISTER_COMPONENT(UBoat) {
    t.Field("uBoat", &UBoat::uBoat);
    t.Field("speed", &UBoat::speed);
    t.Field("paths", &UBoat::paths);
    t.Check(&UBoat::Check);
}

// A map's animation may make the bird harmless by name.
static const bool kBirdEvents = AnimationEvents::Register<WaterBird>("IgnoreCollision", &WaterBird::IgnoreCollision);

}  // namespace tt
