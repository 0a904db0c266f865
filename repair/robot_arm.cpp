/*
 * Takes an arm through Hide, Free and Work. The tables give each arm its job at start,
 * RobotArmRefresh brings it down ready, and then either a dragged hand or a tap on the old part
 * ends in GoBack. A drag gets there through OnHandPress, a tap through RobotArmAutomation; both
 * leave the site in targetPosition and the outcome in the state, and the return sequences read
 * them after their first waits. Movement is paced by waits set against the lengths of the tweens,
 * so a changed tween length needs its wait looked at too.
 */
#include "repair/robot_arm.h"

#include <cmath>

#include "components/collider2d_event.h"
#include "components/drag_object.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "repair/new_object.h"
#include "repair/reoair_shop_manage.h"
#include "world/flowerpot.h"

namespace tt {
namespace {

using Job = RobotArmControl::CatchObject;

// SetUpJob indexes the table with the CatchObject value, so the rows must keep the order of the
// enum.
struct JobSetUp {
    const char* site;      // the job site's trigger name
    Vec2 spawnPosition;    // where the part sits in the hand
    float spawnAngle;
    float fingerAngle;     // finger 0 while holding the part
    Vec2 sensorOffset;     // the hand's sensor
    float sensorRadius;
};
// by CatchObject
constexpr JobSetUp kJobs[] = {
    {"LightPosition", {-1.08f, -0.02f}, -15.7f, 129, {0, -0.9f}, 1},          // PU_FrontLight
    {"GlassPosition", {-1.25f, 0}, -95, 149, {-0.1f, -1.1f}, 1.2f},           // PU_Glass
    {"GlassPosition", {-1.11f, -0.13f}, -77.8f, 149, {0.1f, -1}, 1.1f},       // JP_Glass
    {"DoorPosition", {-1.81f, 0.45f}, -15.7f, 145, {-0.4f, -1.8f}, 1.7f},     // JP_Door
    {"EngineHoodPosition", {-1.3f, -0.78f}, -55, 147, {-0.2f, -0.9f}, 1},     // LCA_BackCover
    {"FlowerpotPosition", {0, 0}, 0, 140, {0, -0.7f}, 1},                     // LCB_Flowerpot
    {"EngineHoodPosition", {-1.53f, 1.73f}, -100, 147, {0, -0.7f}, 1},        // LCB_FrontCover
    {"EngineHoodPosition", {-1.4f, -0.68f}, -55, 147, {-0.2f, -0.8f}, 1},     // SEC_BackCover
    {"LightPosition", {-0.99f, -0.04f}, -10, 129, {0, -0.9f}, 1},             // SEC_FrontLight
    {"LightPosition", {-1.23f, -0.01f}, -4, 136, {0, -0.9f}, 1},              // SPA_BackLight
    {"EngineHoodPosition", {-1.58f, 1.5f}, -100, 147, {0.15f, -0.7f}, 1},     // SPA_FrontCover
    {"LightPosition", {-1.2f, -0.01f}, -81, 133, {0, -0.9f}, 1},              // SPB_BackLight
    {"FlowerpotPosition", {0, 0}, 0, 140, {0, -0.7f}, 1},                     // SPC_Flowerpot
    {"DoorPosition", {-1.55f, 0.3f}, -48, 145, {-0.3f, -1.6f}, 1.7f},         // SPC_Door
};

// What one arm does for one kind of wreck. The flowerpot jobs are real jobs with part -1, because
// their arm takes something away instead of bringing it; FlowerpotJob tells them from an idle arm.
struct ArmJob {
    Job job;
    int part;  // entry of `tools`, -1 for none
};
// An idle arm still names a valid job, so kJobs can be indexed without a special case; part -1
// leaves its hand empty.
constexpr ArmJob kNone{Job::PU_FrontLight, -1};
// by ScrapCarName, then left, right and flowerpot arm
constexpr ArmJob kArmJobs[kScrapCarKinds][3] = {
    {{Job::JP_Glass, 0}, {Job::JP_Door, 1}, kNone},                            // Jeep
    {{Job::LCA_BackCover, 2}, kNone, kNone},                                   // LuxuryCarA
    {kNone, {Job::LCB_FrontCover, 3}, {Job::LCB_Flowerpot, -1}},               // LuxuryCarB
    {{Job::PU_Glass, 4}, {Job::PU_FrontLight, 5}, kNone},                      // PickUp
    {{Job::SEC_BackCover, 6}, {Job::SEC_FrontLight, 7}, kNone},                // SedanCar
    {{Job::SPA_BackLight, 8}, {Job::SPA_FrontCover, 9}, kNone},                // SportsCarA
    {{Job::SPB_BackLight, 10}, kNone, kNone},                                  // SportsCarB
    {kNone, {Job::SPC_Door, 11}, {Job::SPC_Flowerpot, -1}},                    // SportsCarC
};

// The unsigned angle (0..180) between the way from `from` to `to` and +x.
float AngleToX(Vec2 from, Vec2 to) {
    // Dropping the sign folds the half planes together: (1, 1) and (1, -1) both give 45. Callers
    // pass the finger or the aim as `from` and the pivot as `to`, so a point straight below the
    // pivot gives 90 and one below and to its left gives less.
    Vec2 d = to - from;
    return std::fabs(std::atan2(d.y, d.x) * kRad2Deg);
}

float AngleZ(const GameObject& o) { return o.transform().localEulerAngles().z; }
void SetAngleZ(GameObject& o, float degrees) {
    Vec3 e = o.transform().localEulerAngles();
    o.transform().SetLocalEulerAngles({e.x, e.y, degrees});
}

}  // namespace

// --------------------------------------------------------------------------------------------- start

void RobotArmControl::OnStart() {
    // The director must have chosen the kind by now: SetUpJob reads it once and the job is not
    // looked up again.
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    if (!handPoint) {
        LogWarning("RobotArmControl on '" + gameObject().Path() + "': field 'handPoint' is empty; the arm cannot work");
        return;
    }
    // Fetched before SetUpJob, which writes the job's offset and radius into it.
    m_handCollider.Reset(handPoint->GetComponent<CircleCollider2D>());
    SetUpJob();
    // Off until Ready, so a hand on its way down cannot pick up a site.
    SetHandCollider(false);
    UIEventListener::Get(*handPoint)->onPress.push_back([this](GameObject*, bool down) { OnHandPress(down); });
    Collider2DEvent* relay = Collider2DEvent::Get(handPoint.get());
    relay->Event_TriggerEnter2D.push_back([this](GameObject&, Collider2D& other) {
        // Only sites with this job's name count. If several carry it, the one entered last wins.
        if (other.gameObject().name() == eventTriggerName) targetPosition.Reset(&other.gameObject());
    });
    relay->Event_TriggerExit2D.push_back([this](GameObject&, Collider2D& other) {
        // In Work the site stays remembered even when the hand leaves it, because the return
        // sequence still has to use it.
        if (other.gameObject().name() == eventTriggerName && _robotArmState != RobotArmState::Work)
            targetPosition.Reset();
    });
    _dragObject.Reset(handPoint->GetComponent<DragObject>());
    if (_dragObject) _dragObject->m_Transform = handPoint;
}

// Turns wreck kind and arm kind into all the job needs: part template, site name, pose of the
// holder, finger angle, sensor circle and, for a pot, the gripping pose. For a PickUp the right
// arm gets PU_FrontLight: tools entry 5, site LightPosition, fingers at 129.
void RobotArmControl::SetUpJob() {
    // Without a director the arm works as for a PickUp (3), which is also the default of the
    // director's own field.
    const int kind = _reoairShopManage ? static_cast<int>(_reoairShopManage->_scrapCarName) : 3;
    const ArmJob& armJob = kArmJobs[kind][static_cast<int>(_robotArmKind)];
    _catchObject = armJob.job;
    clonObject = nullptr;
    if (armJob.part >= 0) {
        // A missing template only gives a warning: clonObject stays null, the hand comes down
        // empty and a release over the site counts as a miss.
        if (armJob.part < static_cast<int>(tools.size()) && tools[armJob.part]) clonObject = tools[armJob.part];
        else LogWarning("RobotArmControl on '" + gameObject().Path() + "', field 'tools': no part " +
                        std::to_string(armJob.part) + " for the job " + Codec<CatchObject>::Text(_catchObject));
    }
    const JobSetUp& job = kJobs[static_cast<int>(_catchObject)];
    eventTriggerName = job.site;
    if (spawn) {
        spawn->transform().SetLocalPosition({job.spawnPosition.x, job.spawnPosition.y, 0});
        spawn->transform().SetLocalEulerAngles({0, 0, job.spawnAngle});
    }
    handCatchAngle = job.fingerAngle;
    if (CircleCollider2D* sensor = handCollider()) {
        sensor->offset = job.sensorOffset;
        sensor->radius = job.sensorRadius;
    }
    // Not a rotation: x, y and z are the separate angles of big arm, middle arm and whole hand
    // that RobotArmRecovery uses at the pot.
    if (_catchObject == Job::LCB_Flowerpot) flowerAngle = {85, 40, 78};
    else if (_catchObject == Job::SPC_Flowerpot) flowerAngle = {78, 55, 74};
    else flowerAngle = {};
}

// --------------------------------------------------------------------------------------------- touch

void RobotArmControl::OnLongPress(const LongPressGesture& gesture) {
    Camera* camera = Camera::main();
    if (!camera) return;
    // The z passed in is the distance from the camera to the plane z = 0, so the finger is
    // projected into that plane; a camera at z = -10 passes 10.
    Vec3 world = camera->ScreenToWorldPoint({gesture.position.x, gesture.position.y, -camera->transform().position().z});
    worldPoint = world.xy();
}

// The press only notes how it began; the release decides between hit and miss and sends the arm
// back.
void RobotArmControl::OnHandPress(bool down) {
    if (down) {
        App::MgrAudio()->Play(clips::touch_robot_arm, false, 1, 1);
        onPress = true;
        // Noted at press time, since the arm can become Free under a finger that is already down,
        // and letting go of that press must not count as a try.
        m_pressedWhileFree = _robotArmState == RobotArmState::Free;
        return;
    }
    onPress = false;
    // Only the release of a press that found the arm ready acts, and only while it still is: a tap on
    // the old part during the hold has already sent the arm to work.
    if (!m_pressedWhileFree || _robotArmState != RobotArmState::Free) return;
    m_pressedWhileFree = false;
    // A flowerpot arm has nothing in its hand by design, so the site alone is enough for it.
    if (targetPosition && (newObject || FlowerpotJob())) {
        // The site is used up: with its tap handler and trigger off it cannot start the job again.
        if (auto* onSite = targetPosition->GetComponent<OldObjectOnPress>()) onSite->SetEnabled(false);
        if (auto* siteCollider = targetPosition->GetComponent<Collider2D>()) siteCollider->SetEnabled(false);
        _robotArmState = RobotArmState::Work;
    } else {
        // no site touched, or nothing in the hand to fit there: a miss
        _robotArmState = RobotArmState::Hide;
    }
    // Hit and miss take the same call; the return sequence tells them apart by the state just set.
    GoBack();
}

void RobotArmControl::GoBack() {
    if (FlowerpotJob()) StartSequence("RobotArmRecovery", RobotArmRecovery());
    else StartSequence("RobotArmReturn", RobotArmReturn());
}

// ------------------------------------------------------------------------------------- every frame

void RobotArmControl::OnLateUpdate() {
    if (onPress) {
        // Only a ready arm is held to its range: RangeRule switches the sensor on in mid-range,
        // which must not happen while a sequence keeps it off.
        if (_robotArmState == RobotArmState::Free) RangeRule();
        Steer();
    }
    // The bar grows with the slider: at 1.9 its y scale is 0.8, at 4.9 it is 3 * 1.5 + 0.8 = 5.3.
    if (extensionBar && handPoint) {
        float along = handPoint->transform().localPosition().y;
        extensionBar->transform().SetLocalScale({0.95f, (along - kHandNear) * 1.5f + 0.8f, 1});
    }
    // HandCatchObject turns finger 0 alone; its partner gets the mirrored angle here, so 129 on
    // one side becomes 51 on the other.
    if (hand.size() >= 2 && hand[0] && hand[1]) SetAngleZ(*hand[1], 180 - AngleZ(*hand[0]));
    // This pair mirrors about 0 instead of 90: 20 becomes -20.
    if (hand.size() >= 4 && hand[2] && hand[3]) SetAngleZ(*hand[3], -AngleZ(*hand[2]));
}

// Holds the slider between kHandNear and kHandFar and leaves the sensor on only strictly between
// them. At either end the site is forgotten, so letting go there is a miss.
void RobotArmControl::RangeRule() {
    if (!handPoint || !middleArm) return;
    Transform& slider = handPoint->transform();
    const float along = slider.localPosition().y;
    if (along <= kHandNear) {
        // Writing x as well puts the slider back on the arm's axis.
        slider.SetLocalPosition({kHandX, kHandNear, slider.localPosition().z});
        SetHandCollider(false);
    } else if (along >= kHandFar) {
        slider.SetLocalPosition({kHandX, kHandFar, slider.localPosition().z});
        SetHandCollider(false);
    } else {
        SetHandCollider(true);
    }
    // Within 7 units of the pivot the drag works along y alone; farther out its scale is zero, so
    // a distant finger steers the joints without pulling the hand along.
    const float d = (worldPoint - middleArm->transform().position().xy()).Length();
    if (_dragObject) _dragObject->_DragScale = d < 7 ? Vec2{0, 1} : Vec2{0, 0};
}

// Shares the finger's direction between two joints. The middle arm covers 45 to 135 degrees; past
// that it goes to its limit and the big arm takes the rest, counted from its ready angle of 90. A
// finger at 30 asks for 45 and 90 - 15 = 75, one at 150 for 135 and 105.
void RobotArmControl::Steer() {
    if (!middleArm || !bigArm) return;
    const Vec2 pivot = middleArm->transform().position().xy();
    // Only a finger more than 1 unit below the pivot steers; above it the folded angle could not
    // tell up from down.
    if (!(worldPoint.y < pivot.y - 1)) return;
    const float a = AngleToX(worldPoint, pivot);
    // The share of the remaining way covered in this frame: 0.25 at 60 frames a second, so the
    // joints ease towards the finger.
    const float f = Time::deltaTime() * 15;
    // the engine's plain angle values, without wrapping
    auto toward = [f](GameObject& joint, float target) { SetAngleZ(joint, Lerp(AngleZ(joint), target, f)); };
    if (a > 45 && a < 135) {
        toward(*middleArm, a);
    } else if (a > 5 && a <= 45) {
        toward(*middleArm, 45);
        toward(*bigArm, 90 - (45 - a));
    } else if (a >= 135 && a < 175) {
        // Angles up to 5 and from 175 match no branch, so the joints hold still for a finger
        // almost level with the pivot.
        toward(*middleArm, 135);
        toward(*bigArm, a - 135 + 90);
    }
}

// Keeps switching the sensor off and forgetting the site together. In Work the site is kept,
// because the sequences switch the sensor off first and use the site later.
void RobotArmControl::SetHandCollider(bool on) {
    CircleCollider2D* c = handCollider();
    if (!c) return;
    // A sensor switched off hears no exit from the site it was touching: it touches nothing now, or a
    // hand pulled past its end over one site and let go over another would fit the part on the first.
    if (!on && c->enabled() && _robotArmState != RobotArmState::Work) targetPosition.Reset();
    c->SetEnabled(on);
}

// ----------------------------------------------------------------------------------------- sequences

void RobotArmControl::Turn(const Ref<GameObject>& joint, float angle, float seconds) {
    // A joint left unset is skipped while the caller's waits still run, so the rest of the
    // sequence keeps its timing.
    if (joint) TweenRotation::Begin(*joint, seconds, {0, 0, angle});
}

// Smaller angles open the hand: 120 lies below the smallest holding angle in kJobs, 129.
void RobotArmControl::HandFullOpen() { HandCatchObject(120); }
void RobotArmControl::HandClench() { HandCatchObject(147); }
void RobotArmControl::HandCatchObject(float leftAngle) {
    if (!hand.empty() && hand[0]) TweenRotation::Begin(*hand[0], 0.5f, {0, 0, leftAngle});
}

// From here on, releases of the hand and taps on the old part are accepted, as both ask for Free.
void RobotArmControl::Ready() {
    _robotArmState = RobotArmState::Free;
    SetHandCollider(true);
    if (_dragObject && handPoint) _dragObject->m_Transform = handPoint;
}

// Leaves the state alone until Ready at the end, so touches during the 2.4 seconds of coming down
// start nothing.
Sequence RobotArmControl::RobotArmRefresh() {
    HandCatchObject(handCatchAngle);
    // The check of newObject keeps a part already in the hand from being doubled.
    if (clonObject && spawn && !newObject) newObject.Reset(Instantiate(*clonObject, spawn.get()));
    TweenPosition::Begin(gameObject(), 1, {transform().localPosition().x, 8.9f, transform().localPosition().z});
    // Shorter than the one-second descent, so the big arm starts to unfold while the arm is still
    // coming down.
    co_await Wait(0.6f);
    App::MgrAudio()->MultPlay(clips::robot_hand_move_1, 1, 0.6f);
    Turn(bigArm, 90, 0.8f);
    co_await Wait(0.8f);
    Turn(middleArm, 70, 0.8f);
    co_await Wait(0.8f);
    Turn(wholeHand, 90, 0.2f);
    co_await Wait(0.2f);
    Ready();
}

// Way back of an arm that brings parts. In Work, with both part and site present, the part goes to
// the site; otherwise a held part is dropped. Then the arm folds and rises, and only a miss starts
// another fetch.
Sequence RobotArmControl::RobotArmReturn() {
    SetHandCollider(false);
    HandFullOpen();
    co_await Wait(0.1f);
    if (_robotArmState == RobotArmState::Work && newObject && targetPosition) {
        newObject->SetParent(targetPosition.get(), true);
        // Installation runs on the part itself and is not awaited, so the arm folds away
        // meanwhile.
        if (auto* part = newObject->GetComponent<NewObjectManage>())
            part->StartSequence("InstallNewObject", part->InstallNewObject());
        newObject.Reset();
    } else if (GameObject* dropped = newObject.get()) {
        // let go in the air: the part falls, lands and is gone
        dropped->SetParent(nullptr, true);
        // The body makes the part fall and the colliders let it land; a template that brings its
        // own body keeps it.
        if (!dropped->GetComponent<Rigidbody2D>()) dropped->AddComponent<Rigidbody2D>();
        for (Collider2D* c : dropped->GetComponents<Collider2D>()) c->SetEnabled(true);
        App::MgrAudio()->Play(clips::close_1, false, 1, 1);
        Destroy(dropped, 2);
        // Cleared at once although the dropped part lives on for 2 seconds, so heldPart already
        // reports an empty hand.
        newObject.Reset();
    }
    co_await Wait(0.4f);
    if (handPoint) TweenPosition::Begin(*handPoint, 0.7f, {kHandX, kHandNear, handPoint->transform().localPosition().z});
    co_await Wait(0.7f);
    App::MgrAudio()->MultPlay(clips::robot_arm_move_2, 1, 1);
    // Folds from the hand inwards: whole hand, middle arm, big arm. The rise then begins halfway
    // through the big arm's turn.
    Turn(wholeHand, 60, 0.2f);
    co_await Wait(0.2f);
    Turn(middleArm, 0, 0.8f);
    co_await Wait(0.4f);
    HandClench();
    co_await Wait(0.4f);
    Turn(bigArm, 30, 0.8f);
    co_await Wait(0.4f);
    TweenPosition::Begin(gameObject(), 1, {transform().localPosition().x, 13, transform().localPosition().z});
    co_await Wait(1);
    // After a hit the state is still Work, so the arm stays up and takes no more touches.
    if (_robotArmState == RobotArmState::Hide) StartSequence("RobotArmRefresh", RobotArmRefresh());
}

// Does the child's work after a tap: points the arm at targetP, slides the hand out to `dis` and
// goes back as a hit. It expects the ready pose, because its turning times are reckoned from
// there.
Sequence RobotArmControl::RobotArmAutomation(Ref<GameObject> targetT, Vec2 targetP, float dis) {
    SetHandCollider(false);
    // Must come after the sensor is switched off, which in Free clears targetPosition. Work then
    // protects the site and makes a release of the hand during the run do nothing.
    targetPosition = targetT;
    _robotArmState = RobotArmState::Work;
    co_await Wait(0.2f);
    App::MgrAudio()->MultPlay(clips::robot_hand_move_1, 1, 0.6f);
    if (middleArm && bigArm) {
        const float m = AngleToX(targetP, middleArm->transform().position().xy());
        if (m > 45 && m < 135) {
            // The joint starts from its ready angle of 70 and turns 45 degrees a second: an aim of
            // 115 takes one second.
            const float t = std::fabs(m - 70) / 45;
            Turn(middleArm, m, t);
            co_await Wait(t);
        } else if (m > 5 && m <= 45) {
            // From 70 to 45 is 25 degrees, about 0.56 seconds at the same speed.
            Turn(middleArm, 45, 0.56f);
            co_await Wait(0.56f);
            // The big arm takes what is left: for m = 30 that is 15 degrees, a third of a second,
            // ending at 75.
            const float t = std::fabs(m - 45) / 45;
            Turn(bigArm, 90 - (45 - m), t);
            co_await Wait(t);
        } else if (m >= 135 && m < 175) {
            // From 70 to 135 is 65 degrees, about 1.4 seconds.
            Turn(middleArm, 135, 1.4f);
            co_await Wait(1.4f);
            const float t = std::fabs(m - 135) / 45;
            Turn(bigArm, m - 135 + 90, t);
            co_await Wait(t);
        }
    }
    co_await Wait(0.1f);
    // Half a second per unit: reaching 3 from 1.9 takes 0.55 seconds. `dis` has to be at least
    // kHandNear for the time not to be negative.
    const float reach = (dis - kHandNear) * 0.5f;
    if (handPoint) TweenPosition::Begin(*handPoint, reach, {kHandX, dis, handPoint->transform().localPosition().z});
    co_await Wait(reach + 0.1f);
    GoBack();
}

// Way back of a flowerpot arm. With no part to fetch, a miss does not raise it: the hand is pulled
// in and the joints return to the ready angles 90, 70 and 90.
Sequence RobotArmControl::RobotArmRecovery() {
    SetHandCollider(false);
    const float z = handPoint ? handPoint->transform().localPosition().z : 0;
    if (_robotArmState == RobotArmState::Hide) {
        // let go in the air: the hand closes on nothing and comes back ready
        HandCatchObject(handCatchAngle);
        co_await Wait(0.1f);
        if (handPoint) TweenPosition::Begin(*handPoint, 0.6f, {kHandX, kHandNear, z});
        Turn(bigArm, 90, 0.6f);
        co_await Wait(0.4f);
        App::MgrAudio()->MultPlay(clips::robot_hand_move_1, 1, 0.6f);
        co_await Wait(0.2f);
        Turn(middleArm, 70, 0.8f);
        co_await Wait(0.8f);
        Turn(wholeHand, 90, 0.2f);
        co_await Wait(0.2f);
        _robotArmState = RobotArmState::Free;
        SetHandCollider(true);
        if (_dragObject) _dragObject->m_Transform = handPoint;
        co_return;
    }
    if (_robotArmState != RobotArmState::Work) co_return;
    HandFullOpen();
    // A copy of its own, so the steps after the waits keep to this site whatever targetPosition
    // becomes.
    Ref<GameObject> site = targetPosition;
    // The marker's absence is what counts as the job being done, and it goes before the pot has
    // left the car.
    if (site)
        if (GameObject* marker = site->FindChild("Point")) Destroy(marker);
    co_await Wait(0.1f);
    // The gripping pose from SetUpJob; on a LuxuryCarB the joints go to 85, 40 and 78 while the
    // hand slides out.
    Turn(bigArm, flowerAngle.x, 0.6f);
    Turn(middleArm, flowerAngle.y, 0.6f);
    if (handPoint) TweenPosition::Begin(*handPoint, 0.6f, {kHandX, 3.66f, z});
    Turn(wholeHand, flowerAngle.z, 0.2f);
    co_await Wait(0.6f);
    if (hand.size() > 2 && hand[2])
        if (auto* finger = hand[2]->GetComponent<SpriteRenderer>()) finger->sortingOrder = 46;
    HandCatchObject(136);
    App::MgrAudio()->MultPlay(clips::robot_arm_move_2, 1, 1);
    co_await Wait(0.4f);
    Ref<GameObject> pot = site ? site->FindChild("Flowerpot") : nullptr;
    if (pot)
        if (auto* flowerpot = pot->GetComponent<Flowerpot>()) flowerpot->FlowerpotChange();
    co_await Wait(0.1f);
    // Must precede the moves below, which take the pot along only as a child of the holder.
    if (pot) pot->SetParent(spawn.get(), true);  // the arm carries it away
    co_await Wait(0.1f);
    if (handPoint) TweenPosition::Begin(*handPoint, 0.7f, {kHandX, kHandNear, z});
    co_await Wait(0.7f);
    Turn(wholeHand, 60, 0.2f);
    co_await Wait(0.2f);
    Turn(middleArm, 0, 0.8f);
    co_await Wait(0.8f);
    Turn(bigArm, 30, 0.8f);
    co_await Wait(0.4f);
    // The state remains Work, so this arm is finished for good.
    TweenPosition::Begin(gameObject(), 1, {transform().localPosition().x, 13, transform().localPosition().z});
}

// ------------------------------------------------------------------------------------- the old part

void OldObjectOnPress::OnStart() {
    // Where the site's circle sits off its origin, the hand aims at the circle instead of the
    // origin.
    if (auto* own = GetComponent<CircleCollider2D>()) deviation = own->offset;
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    if (_reoairShopManage) {
        switch (_armSelect) {
            case ArmSelect::Left: _robotArmControl = _reoairShopManage->leftArm; break;
            case ArmSelect::Right: _robotArmControl = _reoairShopManage->rightArm; break;
            case ArmSelect::FlowerPot: _robotArmControl = _reoairShopManage->flowerPotArm; break;
        }
    }
    if (!oldObject) {
        LogWarning("OldObjectOnPress on '" + gameObject().Path() + "': field 'oldObject' is empty; a tap does nothing");
        return;
    }
    // The tap is heard on the old part, while this component sits on the job site.
    UIEventListener::Get(*oldObject)->onClick.push_back([this](GameObject*) { OnOldObjectClick(); });
}

// Shares the gate with the drag: unless the arm is Free, the tap is dropped.
void OldObjectOnPress::OnOldObjectClick() {
    RobotArmControl* arm = _robotArmControl.get();
    if (!isActiveAndEnabled() || !arm || arm->_robotArmState != RobotArmControl::RobotArmState::Free) return;
    // nothing to fit: the arm has to fetch a part first (the flowerpot arm takes the pot itself)
    if (!arm->heldPart() && !arm->FlowerpotJob()) return;
    App::MgrTool()->TweenPress(oldObject.get(), 0.2f, 1.2f);
    // With both colliders off, neither another tap nor the hand's sensor can claim this site
    // again.
    if (auto* own = GetComponent<Collider2D>()) own->SetEnabled(false);
    if (auto* part = oldObject->GetComponent<Collider2D>()) part->SetEnabled(false);
    Vec2 aim = transform().position().xy() + deviation;
    // Runs on the arm, with this object as the site and `length` as the reach.
    arm->StartSequence("RobotArmAutomation", arm->RobotArmAutomation(&gameObject(), aim, length));
}

// ------------------------------------------------------------------------------------------ scene data

TT_REGISTER_COMPONENT(RobotArmControl) {
    // Job, part template and site name are left out, because SetUpJob works them out at start.
    t.Field("_robotArmKind", &RobotArmControl::_robotArmKind);
    t.Field("_robotArmState", &RobotArmControl::_robotArmState);
    t.Field("bigArm", &RobotArmControl::bigArm);
    t.Field("middleArm", &RobotArmControl::middleArm);
    t.Field("handPoint", &RobotArmControl::handPoint);
    t.Field("extensionBar", &RobotArmControl::extensionBar);
    t.Field("wholeHand", &RobotArmControl::wholeHand);
    t.Field("hand", &RobotArmControl::hand);
    t.Field("tools", &RobotArmControl::tools);
    t.Field("spawn", &RobotArmControl::spawn);
}

// The aim offset and the arm are not listed; OnStart derives them.
TT_REGISTER_COMPONENT(OldObjectOnPress) {
    t.Field("_armSelect", &OldObjectOnPress::_armSelect);
    t.Field("oldObject", &OldObjectOnPress::oldObject);
    t.Field("length", &OldObjectOnPress::length);
}

}  // namespace tt
