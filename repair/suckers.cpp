/*
 * Lifts the roof off a wreck with a cup that slides on a bar hanging from a carriage. The roof is
 * taken by dragging the cup onto its site or by tapping it; both ways pass through Claim and play
 * SuckersWork. While the cup is held, OnLateUpdate feeds the finger's position to Point, which
 * turns the bar, and to RangeRule, which limits cup and carriage. _suckersState and m_lifting
 * together decide whether new work may start, and SuckersComeIn has to finish before the lifter is
 * ready.
 */
#include "repair/suckers.h"

#include <cmath>

#include "components/collider2d_event.h"
#include "components/drag_object.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"
#include "repair/reoair_shop_manage.h"

namespace tt {

// -------------------------------------------------------------------------------------------- start

void SuckersControl::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    if (dot) {
        _longPressRecognizer.Reset(dot->GetComponent<LongPressRecognizer>());
        // Listens only while the cup is held; OnCupPress switches it on and off.
        if (_longPressRecognizer) _longPressRecognizer->SetEnabled(false);
    }
    const ScrapCarName kind = _reoairShopManage ? _reoairShopManage->_scrapCarName : ScrapCarName::PickUp;
    // x is where the carriage stands over the roof, y how far down the bar the cup meets it. Other
    // kinds keep the declared default.
    if (kind == ScrapCarName::SportsCarC) m_workNum = {-0.55f, -3.25f};
    else if (kind == ScrapCarName::LuxuryCarB) m_workNum = {-0.61f, -2.94f};
    if (!suckers) {
        LogWarning("SuckersControl on '" + gameObject().Path() + "': field 'suckers' is empty; the roof stays on");
        return;
    }
    suckersAnim.Reset(suckers->GetComponent<Animator>());
    suckersSR.Reset(suckers->GetComponent<SpriteRenderer>());
    _dragObject.Reset(suckers->GetComponent<DragObject>());
    if (_dragObject) _dragObject->m_Transform = suckers;
    UIEventListener::Get(*suckers)->onPress.push_back([this](GameObject*, bool down) { OnCupPress(down); });
    Collider2DEvent* relay = Collider2DEvent::Get(suckers.get());
    relay->Event_TriggerStay2D.push_back([this](GameObject&, Collider2D& other) {
        // Stay instead of enter, so a site still under the cup is found again after targetPosition
        // was cleared. Once lifting, the target no longer changes.
        if (other.gameObject().name() == "RoofPosition" && !m_lifting) targetPosition.Reset(&other.gameObject());
    });
    relay->Event_TriggerExit2D.push_back([this](GameObject&, Collider2D& other) {
        // During the lift the cup leaves the site, and the target must survive that.
        if (other.gameObject().name() == "RoofPosition" && _suckersState != SuckersState::Work) targetPosition.Reset();
    });
    SetCupSensor(false);  // not touchable while it comes in
}

// Three seconds of pause and one of travel pass before the cup can be touched and the state
// becomes Free.
Sequence SuckersControl::SuckersComeIn() {
    co_await Wait(3);
    MoveCarriage({transform().localPosition().x, kCarriageTop}, 1);
    co_await Wait(1);
    _suckersState = SuckersState::Free;
    SetCupSensor(true);
}

// ------------------------------------------------------------------------------------------ helpers

void SuckersControl::SetCupSensor(bool on) {
    if (suckers)
        if (auto* collider = suckers->GetComponent<Collider2D>()) collider->SetEnabled(on);
}

void SuckersControl::ShowSprite(int i) {
    // Sprites are optional: for a missing entry the present picture stays.
    if (suckersSR && i < static_cast<int>(suckersSprite.size()) && suckersSprite[i]) suckersSR->sprite = suckersSprite[i];
}

void SuckersControl::MoveCup(float y, float seconds) {
    if (!suckers) return;
    const Vec3 at = suckers->transform().localPosition();
    TweenPosition::Begin(*suckers, seconds, {at.x, y, at.z});
}

void SuckersControl::MoveCarriage(Vec2 to, float seconds) {
    TweenPosition::Begin(gameObject(), seconds, {to.x, to.y, transform().localPosition().z});
}

void SuckersControl::TurnDot(float z, float seconds) {
    if (dot) TweenRotation::Begin(*dot, seconds, {0, 0, z});
}

// ------------------------------------------------------------------------------------------ fingers

void SuckersControl::OnLongPress(const LongPressGesture& gesture) {
    Camera* camera = Camera::main();
    if (!camera) return;
    worldPoint = camera->ScreenToWorldPoint({gesture.position.x, gesture.position.y, -camera->transform().position().z}).xy();
    // Marks worldPoint as belonging to the current hold; without it Point would turn the bar
    // towards an old finger position.
    m_pointing = true;
}

// In the plane: the bar hangs from the pivot towards the finger (straight down is 90).
void SuckersControl::Point() {
    if (!dot || !m_pointing) return;
    const Vec2 from = dot->transform().position().xy();
    const Vec2 d = worldPoint - from;
    // A finger exactly on the pivot gives no direction, so the bar keeps its angle.
    if (d.x == 0 && d.y == 0) return;
    // Straight below, atan2 gives -90 and the bar 90; below right, -45 gives 135.
    dot->transform().SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * kRad2Deg + 180});
}

// A press only wakes the recogniser. The release chooses: a touched roof is lifted, a cup pulled
// far down springs back through SuckersRecover, and otherwise it just slides up.
void SuckersControl::OnCupPress(bool down) {
    if (down) {
        // only a ready lifter takes a finger: coming in, springing back or lifting it ignores it
        m_pressedWhileFree = _suckersState == SuckersState::Free && !m_lifting;
        if (m_pressedWhileFree && _longPressRecognizer) _longPressRecognizer->SetEnabled(true);
        return;
    }
    if (_longPressRecognizer) _longPressRecognizer->SetEnabled(false);
    m_pointing = false;
    // RangeRule may have handed the drag to the carriage; the next press starts with the cup
    // again.
    if (_dragObject) _dragObject->m_Transform = suckers;
    const bool ours = m_pressedWhileFree;
    m_pressedWhileFree = false;
    // a tap on the roof during the hold has already sent the lifter to work
    if (!ours || _suckersState != SuckersState::Free || m_lifting) return;
    if (targetPosition) {
        // Comes before the site's collider goes off: in Work, an exit event can no longer clear
        // targetPosition.
        Claim();
        if (auto* site = targetPosition->GetComponent<Collider2D>()) site->SetEnabled(false);
        StartSequence("SuckersWork", SuckersWork());
        return;
    }
    if (suckers && suckers->transform().localPosition().y < kSpringBelow) {
        StartSequence("SuckersRecover", SuckersRecover());
        return;
    }
    MoveCup(kCupTop, 0.1f);
    TurnDot(90, 0.3f);
    ShowSprite(3);
}

// Taken before the first wait of either way in, so whichever of drag and tap comes second finds
// the lifter busy. These methods do not clear m_lifting again, so a lifter does one roof.
void SuckersControl::Claim() {
    m_lifting = true;
    _suckersState = SuckersState::Work;
    if (_longPressRecognizer) _longPressRecognizer->SetEnabled(false);
}

// ------------------------------------------------------------------------------------- every frame

void SuckersControl::OnLateUpdate() {
    // The gesture is polled every frame while the recogniser is on, so the aim follows a moving
    // finger.
    if (_longPressRecognizer && _longPressRecognizer->enabled()) {
        const GestureState state = _longPressRecognizer->state();
        if (state == GestureState::Started || state == GestureState::InProgress) OnLongPress(_longPressRecognizer->gesture());
    }
    Point();
    // Needs a fresh finger position and a ready lifter: RangeRule can switch the sensor on, which
    // would disturb a running sequence.
    if (_suckersState == SuckersState::Free && m_pointing) RangeRule();
    // The bar lengthens as the cup goes down: y = -1.2 gives a scale of 8, y = -2.2 gives 14.
    if (extensionBar && suckers)
        extensionBar->transform().SetLocalScale({1, (suckers->transform().localPosition().y + 1.2f) * -6 + 8, 1});
}

// The cup slides along the bar; a finger far from the pivot moves the carriage, up and down only.
void SuckersControl::RangeRule() {
    if (!suckers || !dot) return;
    const float d = (worldPoint - dot->transform().position().xy()).Length();
    if (d < kCarriageReach) {
        if (_dragObject) {
            _dragObject->m_Transform = suckers;
            _dragObject->_DragScale = {0, 1};
        }
        Vec3 cup = suckers->transform().localPosition();
        // Past either end the cup is set back to the limit and its sensor goes off; a later call
        // with the cup in range switches it on again.
        if (cup.y > kCupTop) {
            SetCupSensor(false);
            suckers->transform().SetLocalPosition({cup.x, kCupTop, cup.z});
        } else if (cup.y < kCupBottom) {
            SetCupSensor(false);
            suckers->transform().SetLocalPosition({cup.x, kCupBottom, cup.z});
            ShowSprite(0);
        } else {
            SetCupSensor(true);
        }
        return;
    }
    if (_dragObject) {
        // The drag changes hands under the same finger, so one hold can slide the cup and then
        // move the whole carriage.
        _dragObject->m_Transform.Reset(&gameObject());
        _dragObject->_DragScale = {0, 1};
    }
    Vec3 at = transform().localPosition();
    if (at.y > kCarriageTop) {
        SetCupSensor(false);
        transform().SetLocalPosition({at.x, kCarriageTop, at.z});
    } else if (at.y < kCarriageBottom) {
        SetCupSensor(false);
        transform().SetLocalPosition({at.x, kCarriageBottom, at.z});
    } else {
        SetCupSensor(true);
    }
}

// ---------------------------------------------------------------------------------------- sequences

Sequence SuckersControl::SuckersRecover() {
    // Hide shuts out presses and taps for the 0.4 seconds of springing back.
    _suckersState = SuckersState::Hide;
    SetCupSensor(false);
    ShowSprite(1);
    MoveCarriage({transform().localPosition().x, kCarriageTop}, 0.3f);
    // The bar swings 5 degrees past upright and settles at 90 in the next step.
    TurnDot(95, 0.3f);
    MoveCup(-1.1f, 0.3f);
    co_await Wait(0.3f);
    TurnDot(90, 0.1f);
    MoveCup(kCupTop, 0.1f);
    ShowSprite(2);
    co_await Wait(0.1f);
    SetCupSensor(true);
    ShowSprite(3);
    _suckersState = SuckersState::Free;
    if (_dragObject) _dragObject->m_Transform = suckers;
}

Sequence SuckersControl::SuckersWork() {
    // A copy of its own, so the later steps keep to the same site.
    Ref<GameObject> site = targetPosition;
    if (site)
        if (GameObject* marker = site->FindChild("Point")) Destroy(marker);
    SetCupSensor(false);
    MoveCup(-1.6f, 0.3f);
    // The carriage stops over the roof with the bar upright, so the cup can drop straight down.
    // The wait of 0.5 outlasts these moves of 0.3.
    MoveCarriage({m_workNum.x, kCarriageTop}, 0.3f);
    TurnDot(90, 0.3f);
    co_await Wait(0.5f);
    MoveCup(m_workNum.y, 0.2f);
    if (suckersAnim) suckersAnim->SetEnabled(true);
    if (site)
        if (GameObject* roof = site->FindChild("Roof"))
            if (auto* lift = roof->GetComponent<Animator>()) lift->SetEnabled(true);
    // As long as the drop, so the sound and the dust come when the cup lands.
    co_await Wait(0.2f);
    App::MgrAudio()->Play(clips::rock_hit, false, 1, 2);
    for (const Ref<Animator>& dust : suckersDust)
        if (dust) dust->SetEnabled(true);
    co_await Wait(0.25f);
    App::MgrAudio()->Play(clips::sucker_.Pick(), false, 1, 1);
    // The first pull is 0.55 upwards: on a SportsCarC from -3.25 to -2.7.
    MoveCup(m_workNum.y + 0.55f, 0.2f);
    co_await Wait(0.35f);
    MoveCup(-1.1f, 0.25f);
    co_await Wait(0.25f);
    MoveCup(kCupTop, 0.1f);
    co_await Wait(0.5f);
    MoveCarriage({transform().localPosition().x, 11}, 1);
    // Set without waiting for the carriage to leave; m_lifting still keeps new work out.
    _suckersState = SuckersState::Hide;
}

Sequence SuckersControl::SuckerAutomation(Ref<GameObject> t) {
    // A drag may have claimed the lifter already; the tap then changes nothing.
    if (m_lifting) co_return;
    targetPosition = t;
    Claim();
    co_await Wait(0.2f);
    // Awaited here, so tap and drag share one set of lifting steps.
    co_await SuckersWork();
}

// ----------------------------------------------------------------------------------------- the roof

void RoofOnPress::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    // Without a lifter the reference stays null and OnRoofClick returns at once.
    if (_reoairShopManage && _reoairShopManage->suckers)
        _suckersControl.Reset(_reoairShopManage->suckers->GetComponent<SuckersControl>());
    if (!_suckersControl) LogWarning("RoofOnPress on '" + gameObject().Path() + "': the shop has no lifter; a tap does nothing");
    UIEventListener::Get(gameObject())->onClick.push_back([this](GameObject*) { OnRoofClick(); });
}

// Asks for the same readiness as the drag, so a tap while the lifter comes in, springs back or
// lifts is dropped.
void RoofOnPress::OnRoofClick() {
    SuckersControl* lifter = _suckersControl.get();
    if (!isActiveAndEnabled() || !lifter || lifter->_suckersState != SuckersControl::SuckersState::Free || lifter->lifting())
        return;
    if (car) App::MgrTool()->TweenPress(car.get(), 0.2f, 1.2f);
    // Stops further taps and takes the site away from the cup's sensor.
    if (auto* own = GetComponent<Collider2D>()) own->SetEnabled(false);
    // This object becomes the site, so SuckersWork looks for "Point" and "Roof" among its children
    // and skips whichever is missing.
    lifter->StartSequence("SuckerAutomation", lifter->SuckerAutomation(&gameObject()));
}

// ---------------------------------------------------------------------------------------- scene data

TT_REGISTER_COMPONENT(SuckersControl) {
    // The working position is not listed, because OnStart picks it by kind.
    t.Field("_suckersState", &SuckersControl::_suckersState);
    t.Field("suckers", &SuckersControl::suckers);
    t.Field("extensionBar", &SuckersControl::extensionBar);
    t.Field("dot", &SuckersControl::dot);
    t.Field("suckersDust", &SuckersControl::suckersDust);
    t.Field("suckersSprite", &SuckersControl::suckersSprite);
}

TT_REGISTER_COMPONENT(RoofOnPress) { t.Field("car", &RoofOnPress::car); }

}  // namespace tt
