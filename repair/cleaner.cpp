/*
 * Runs the jam cleaning as timed sequences steered by one state and two flags. Coming in and every
 * failed drag set Hide and end in StandUp, which turns Hide into Free; touching JamPosition sets
 * Work. A release in Work and a tap handled by ExpireJamOnPress both lead to Cleaning, the tap by
 * way of CleanerAutomation. m_cleaning is set before Cleaning begins and is not cleared again, so
 * one component cleans once. Cleaning also hands over to StandUp, where Work together with
 * m_cleaning sends the machine off upwards.
 */
#include "repair/cleaner.h"

#include "components/collider2d_event.h"
#include "components/drag_object.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"
#include "repair/hose.h"
#include "repair/reoair_shop_manage.h"

namespace tt {
namespace {

// Like the two helpers below, does nothing for an empty reference, so a scene without a mouth or
// an animator still plays the rest of the sequence.
void Turn(const Ref<GameObject>& object, float seconds, float angle) {
    if (object) TweenRotation::Begin(*object, seconds, {0, 0, angle});
}

void Squash(GameObject* object, float seconds, Vec2 to) {
    if (object) TweenScale::Begin(*object, seconds, {to.x, to.y, 1});
}

void SetAnimating(const Ref<Animator>& animator, bool on) {
    if (animator) animator->SetEnabled(on);
}

}  // namespace

// -------------------------------------------------------------------------------------------- start

void Cleaner::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    _uIDragObject.Reset(GetComponent<DragObject>());
    if (jam) jamAnim.Reset(jam->GetComponent<Animator>());
    if (_reoairShopManage) {
        const ScrapCarName kind = _reoairShopManage->_scrapCarName;
        // Other kinds of car keep the colours set in the scene, for the jam and the suction alike.
        if (kind == ScrapCarName::LuxuryCarA || kind == ScrapCarName::SportsCarB) {
            const Color colour = kind == ScrapCarName::LuxuryCarA ? green : red;
            if (jam)
                if (auto* sprite = jam->GetComponent<SpriteRenderer>()) sprite->color = colour;
            if (_particleSystem) _particleSystem->startColor = colour;
        }
    }
    UIEventListener::Get(gameObject())->onPress.push_back([this](GameObject*, bool down) { OnCleanerPress(down); });
    Collider2DEvent* relay = Collider2DEvent::Get(&gameObject());
    relay->Event_TriggerStay2D.push_back([this](GameObject&, Collider2D& other) { OnJamStay(other); });
    // Leaving the jam does not undo Work: a mouth that has touched it once still cleans when
    // released elsewhere, unless OnUpdate has sent it back first.
    relay->Event_TriggerExit2D.push_back([this](GameObject&, Collider2D& other) {
        if (other.gameObject().name() == "JamPosition" && _cleanerState != CleanerState::Work)
            _cleanerState = CleanerState::Free;
    });
}

void Cleaner::SetTouchable(bool on) {
    if (auto* collider = GetComponent<Collider2D>()) collider->SetEnabled(on);
    if (_uIDragObject) _uIDragObject->SetEnabled(on);
}

void Cleaner::CleanerCome() {
    _cleanerState = CleanerState::Hide;
    if (auto* collider = GetComponent<Collider2D>()) collider->SetEnabled(false);
    // The move takes as long as StandUp's lead time, so the wobble starts on arrival. The collider
    // comes back after the 0.53 s wobble, 1.33 s from now.
    TweenPosition::Begin(gameObject(), 0.8f, {waitPos.x, waitPos.y, transform().localPosition().z});
    StartSequence("StandUp", StandUp(0.8f));
}

// ------------------------------------------------------------------------------------------ fingers

void Cleaner::OnUpdate() {
    // Only a held cleaner is watched, and Return clears onPress, so one stray drag sends it back
    // once. With the default waitPos (7, 6.2) and kRange (8, 6) it turns back left of x = -1,
    // right of x = 15 or below y = 0.2.
    if (!onPress) return;
    const Vec3 at = transform().localPosition();
    // no upper bound: the child may lift it as high as the finger goes
    if (at.x > waitPos.x + kRange.x || at.x < waitPos.x - kRange.x || at.y < waitPos.y - kRange.y) Return();
}

void Cleaner::OnCleanerPress(bool down) {
    if (down) {
        // Back to full size from the 0.95 that Return leaves.
        Squash(&gameObject(), 0.2f, {1, 1});
        onPress = true;
        return;
    }
    // a release while the one cleaning runs (started by a tap on the jam) changes nothing
    if (m_cleaning) return;
    if (_cleanerState == CleanerState::Work) {
        StartCleaning();
        return;
    }
    // If OnUpdate has already sent the cleaner back, onPress is false and the move is not started
    // a second time.
    if (onPress) Return();
    // Return switches off both collider and drag, but StandUp restores only the collider. The drag
    // has to come back here, on release; until the wobble is over the disabled collider still
    // keeps the finger off.
    if (_uIDragObject) _uIDragObject->SetEnabled(true);
}

void Cleaner::OnJamStay(Collider2D& other) {
    if (other.gameObject().name() != "JamPosition" || m_cleaning) return;
    _cleanerState = CleanerState::Work;
    // Both finds are kept for Cleaning, which starts the animator and removes the marker.
    if (GameObject* expire = other.gameObject().FindChild("ExpireJam")) expireJamAnim.Reset(expire->GetComponent<Animator>());
    point.Reset(other.gameObject().FindChild("Point"));
}

void Cleaner::Return() {
    _cleanerState = CleanerState::Hide;
    SetTouchable(false);
    onPress = false;
    Squash(&gameObject(), 0.5f, {0.95f, 0.95f});
    TweenPosition::Begin(gameObject(), 0.5f, {waitPos.x, waitPos.y, transform().localPosition().z});
    StartSequence("StandUp", StandUp(0.5f));
}

// ----------------------------------------------------------------------------------------- cleaning

Sequence Cleaner::CleanerAutomation(Ref<GameObject> j, Ref<GameObject> p) {
    if (m_cleaning) co_return;
    // StandUp lets the machine leave only in Work, and a tap gets here without the mouth touching
    // JamPosition, so the state is set by hand.
    _cleanerState = CleanerState::Work;
    // On this path the animator sits on the object passed in; OnJamStay takes it from the
    // ExpireJam child instead.
    if (j) expireJamAnim.Reset(j->GetComponent<Animator>());
    point = p;
    m_cleaning = true;  // taken now: the finger that may still hold the cleaner lets go for nothing
    onPress = false;
    SetTouchable(false);
    co_await Wait(0.2f);
    co_await Cleaning();
}

void Cleaner::StartCleaning() {
    m_cleaning = true;
    onPress = false;
    StartSequence("Cleaning", Cleaning());
}

// The suction starts after 0.1 + 0.6 + 0.1 = 0.8 s, and the way back 1.2 s later, 2 s from the
// start.
Sequence Cleaner::Cleaning() {
    SetTouchable(false);
    if (point) Destroy(point.get());
    co_await Wait(0.1f);
    const float z = transform().localPosition().z;
    TweenPosition::Begin(gameObject(), 0.6f, {workPos.x, workPos.y, z});
    co_await Wait(0.6f);
    Turn(suckerMouth, 0.1f, -100);
    App::MgrAudio()->Play(clips::machine_suck, false, 1, 1);
    co_await Wait(0.1f);

    if (_particleSystem) _particleSystem->Play();
    // Runs on the hose alongside this sequence and is not awaited, so the hose's own times do not
    // shift the steps below.
    if (_hose) _hose->StartSequence("ParasiticMove", _hose->ParasiticMove());
    SetAnimating(jamAnim, true);
    SetAnimating(expireJamAnim, true);
    TweenPosition::Begin(gameObject(), 0.8f, {workPos.x, workPos.y + 0.2f, z});
    Squash(suckerMouth.get(), 0.8f, {1.1f, 0.95f});
    // Covers the 0.8 s lift and squash, then holds the pose for 0.2 s.
    co_await Wait(1);
    Squash(suckerMouth.get(), 0.2f, {1, 1});
    Turn(suckerMouth, 0.2f, -85);
    co_await Wait(0.2f);
    Turn(suckerMouth, 0.2f, -90);
    Squash(&gameObject(), 0.5f, {0.95f, 0.95f});
    TweenPosition::Begin(gameObject(), 0.5f, {waitPos.x, waitPos.y, z});
    // The state is still Work, so this StandUp ends with the machine leaving instead of becoming
    // touchable.
    StartSequence("StandUp", StandUp(0.5f));
}

// The wobble after every move: a free cleaner is touchable again, a cleaner that has worked goes.
Sequence Cleaner::StandUp(float leadTime) {
    co_await Wait(leadTime);
    // Swings around the rest angle of -90 and ends on it, after 0.08 + 3 * 0.15 = 0.53 s.
    constexpr struct { float angle, seconds; } kWobble[] = {{-82, 0.08f}, {-95, 0.15f}, {-88, 0.15f}, {-90, 0.15f}};
    for (const auto& step : kWobble) {
        Turn(suckerMouth, step.seconds, step.angle);
        co_await Wait(step.seconds);
    }
    switch (_cleanerState) {
        case CleanerState::Hide:
            if (auto* collider = GetComponent<Collider2D>()) collider->SetEnabled(true);
            _cleanerState = CleanerState::Free;
            break;
        case CleanerState::Work:
            if (!m_cleaning) break;  // met the jam while coming back: the release will clean
            // The jam in the machine has now moved for about 2.2 s: 1.2 s in Cleaning, 0.5 s on
            // the way back and 0.53 s of wobble.
            SetAnimating(jamAnim, false);
            co_await Wait(0.2f);
            // Only y changes. The state stays Work and m_cleaning stays set, so later taps are
            // turned down.
            TweenPosition::Begin(gameObject(), 0.8f, {transform().localPosition().x, 11, transform().localPosition().z});
            break;
        case CleanerState::Free: break;
    }
}

// ------------------------------------------------------------------------------------------ the jam

void ExpireJamOnPress::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    // Looked up once, at the start: a cleaner given to the shop later would not be found by a tap.
    if (_reoairShopManage && _reoairShopManage->cleaner)
        _cleaner.Reset(_reoairShopManage->cleaner->GetComponent<Cleaner>());
    if (!_cleaner) LogWarning("ExpireJamOnPress on '" + gameObject().Path() + "': the shop has no cleaner; a tap does nothing");
    if (!jam) {
        LogWarning("ExpireJamOnPress on '" + gameObject().Path() + "': field 'jam' is empty; a tap does nothing");
        return;
    }
    UIEventListener::Get(*jam)->onClick.push_back([this](GameObject*) { OnJamClick(); });
}

void ExpireJamOnPress::OnJamClick() {
    Cleaner* cleaner = _cleaner.get();
    // still coming in, or already at work: the jam stays as it is
    if (!isActiveAndEnabled() || !cleaner || cleaner->_cleanerState != Cleaner::CleanerState::Free || cleaner->cleaning())
        return;
    App::MgrTool()->TweenPress(jam.get(), 0.2f, 1.2f);
    // Both colliders go off, so the same jam cannot be tapped again while the machine works on it.
    if (auto* own = GetComponent<Collider2D>()) own->SetEnabled(false);
    if (auto* collider = jam->GetComponent<Collider2D>()) collider->SetEnabled(false);
    // Started on the cleaner, not on the jam site. The references go in by value, so the sequence
    // keeps its own copies across its waits.
    cleaner->StartSequence("CleanerAutomation", cleaner->CleanerAutomation(jam, point));
}

// ---------------------------------------------------------------------------------------- scene data

TT_REGISTER_COMPONENT(Cleaner) {
    // Only what the scene sets is listed; the animators, the marker, the drag and the shop are
    // found at run time.
    t.Field("_cleanerState", &Cleaner::_cleanerState);
    t.Field("suckerMouth", &Cleaner::suckerMouth);
    t.Field("jam", &Cleaner::jam);
    t.Field("_particleSystem", &Cleaner::_particleSystem);
    t.Field("green", &Cleaner::green);
    t.Field("red", &Cleaner::red);
    t.Field("waitPos", &Cleaner::waitPos);
    t.Field("workPos", &Cleaner::workPos);
    t.Field("_hose", &Cleaner::_hose);
}

TT_REGISTER_COMPONENT(ExpireJamOnPress) {
    t.Field("jam", &ExpireJamOnPress::jam);
    t.Field("point", &ExpireJamOnPress::point);
}

}  // namespace tt
