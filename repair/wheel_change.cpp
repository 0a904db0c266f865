/*
 * Lets a wheel be dragged from its dock onto a car, then fits it there or sends it back. Trigger
 * events record the site under the wheel and switch the state between OnCar and OnFinger; the
 * release handler reads that state to start either the fitting or the return sequence. Both
 * sequences are timed by waits that overlap their tweens, and the wheel's collider is off until
 * they end. The front wheel also tells its dock when it leaves and returns, and the dock frees or
 * locks the back wheel accordingly.
 */
#include "repair/wheel_change.h"

#include "components/collider2d_event.h"
#include "components/drag_object.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"
#include "repair/reoair_shop_manage.h"

namespace tt {

// ------------------------------------------------------------------------------------- NewWheelManage

void NewWheelManage::OnStart() {
    // Taken before any tween changes it: this is the size the wheel gets back on the dock, while
    // m_Scale is its size in the hand.
    m_scale = transform().localScale();
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    // The wheel must sit two levels below the dock: its parent is the spawn point it returns to,
    // and that object's parent carries the WheelDock. Without a WheelDock the wheel still drags,
    // but its coming and going no longer affects the back wheel.
    spawn.Reset(gameObject().parent());
    GameObject* dock = spawn ? spawn->parent() : nullptr;
    _wheelDock.Reset(dock ? dock->GetComponent<WheelDock>() : nullptr);
    const bool front = _wheelAround == WheelAround::Front;
    // The front wheel is drawn over the back one, 65 against 63, and they rest 0.1 to either side
    // of the spawn point.
    onDockOrder = front ? 65 : 63;
    onDockPosition = front ? Vec2{0.1f, 0} : Vec2{-0.1f, 0};
    Collider2DEvent* relay = Collider2DEvent::Get(&gameObject());
    // Entering a site only notes it and its parts; nothing is fitted before the release.
    relay->Event_TriggerEnter2D.push_back([this](GameObject&, Collider2D& other) {
        if (other.gameObject().name() != "WheelPosition") return;
        _newWheelState = NewWheelState::OnCar;
        targetPosition.Reset(&other.gameObject());
        oldWheel.Reset(other.gameObject().FindChild("OldWheel"));
        spark.Reset(other.gameObject().FindChild("Spark"));
    });
    // Leaving forgets the site, so a release after this takes the return path.
    relay->Event_TriggerExit2D.push_back([this](GameObject&, Collider2D& other) {
        if (other.gameObject().name() != "WheelPosition") return;
        targetPosition.Reset();
        _newWheelState = NewWheelState::OnFinger;
        oldWheel.Reset();
    });
    UIEventListener::Get(gameObject())->onPress.push_back([this](GameObject*, bool down) { OnWheelPress(down); });
}

void NewWheelManage::OnWheelPress(bool down) {
    if (down) {
        _newWheelState = NewWheelState::OnFinger;
        TweenScale::Begin(gameObject(), 0.2f, {m_Scale, m_Scale, 1});
        // Above both dock orders, so the held wheel covers the one still waiting.
        SetOrder(100);
        gameObject().SetParent(nullptr, true);
        App::MgrAudio()->Play(clips::item_click_1, false, 1, 1);
        if (_wheelAround == WheelAround::Front && _wheelDock)
            _wheelDock->StartSequence("FrontWheelGo", _wheelDock->FrontWheelGo());
        return;
    }
    if (_newWheelState == NewWheelState::OnCar) {
        // A site takes one wheel: one already fitted there (or being fitted by another finger) leaves
        // this wheel nothing to replace, and it goes back to the dock instead of hanging in the air.
        const bool siteFree = targetPosition && oldWheel && !targetPosition->FindChild("NewWheel");
        if (siteFree) StartSequence("NewWheelOnCar", NewWheelOnCar());
        else StartSequence("NewWheelReturn", NewWheelReturn());
    } else if (_newWheelState == NewWheelState::OnFinger) {
        StartSequence("NewWheelReturn", NewWheelReturn());
    }
    // Off for both outcomes, so the wheel cannot be caught in flight. The return turns it on again
    // after 0.6 s (0.1 + 0.4 + 0.1), the fitting after 1.1 s.
    SetCollider(false);
}

// Counted from the start, the move runs from 0.1 to 0.6 s and the scaling from 0.5 to 1.0 s; the
// draw order drops at 0.9 s, and the spark comes at 1.1 s, once both tweens are over. Changing one
// wait shifts every step after it.
Sequence NewWheelManage::NewWheelOnCar() {
    GameObject& self = gameObject();
    if (oldWheel) {
        TweenAlpha::Begin(*oldWheel, 0.3f, 0);
        Destroy(oldWheel.get(), 0.3f);
        // The marker is a sibling of the old wheel, so it is reached through their common parent.
        if (GameObject* site = oldWheel->parent())
            if (GameObject* point = site->FindChild("Point")) Destroy(point);
    }
    // from now on the wheel belongs to the car and takes no more touches
    if (auto* drag = GetComponent<DragObject>()) Destroy(drag);
    if (auto* listener = GetComponent<UIEventListener>()) Destroy(listener);
    if (auto* relay = GetComponent<Collider2DEvent>()) Destroy(relay);
    self.SetParent(targetPosition.get(), true);
    if (targetPosition)
        if (auto* siteCollider = targetPosition->GetComponent<Collider2D>()) siteCollider->SetEnabled(false);
    SetCollider(false);
    co_await Wait(0.1f);
    // Zero is the site's own origin, because the wheel was parented to the site above; z is kept.
    TweenPosition::Begin(self, 0.5f, {0, 0, transform().localPosition().z});
    co_await Wait(0.4f);
    NewWheelOnCarScale();
    co_await Wait(0.4f);
    SetOrder(48);
    co_await Wait(0.2f);
    if (spark) spark->SetActive(true);
    App::MgrAudio()->MultPlay(clips::logo_changetire_1, 1, 1);
    // Removed at once rather than later, so the collider is rebuilt with no body left on this
    // object.
    if (auto* body = GetComponent<Rigidbody2D>()) DestroyImmediate(body);
    if (auto* collider = GetComponent<Collider2D>()) {
        collider->isTrigger = false;
        collider->SetEnabled(true);
        collider->Rebuild();
    }
}

Sequence NewWheelManage::NewWheelReturn() {
    GameObject& self = gameObject();
    if (_wheelAround == WheelAround::Front && _wheelDock)
        _wheelDock->StartSequence("FrontWheelReturn", _wheelDock->FrontWheelReturn());
    SetCollider(false);
    // Reparented before the tween starts, since onDockPosition is relative to the spawn point.
    self.SetParent(spawn.get(), true);
    _newWheelState = NewWheelState::OnDock;
    co_await Wait(0.1f);
    TweenScale::Begin(self, 0.5f, m_scale);
    TweenPosition::Begin(self, 0.5f, {onDockPosition.x, onDockPosition.y, transform().localPosition().z});
    co_await Wait(0.4f);
    // The wheel keeps its high order for most of the flight and drops to its dock layer 0.1 s
    // before landing.
    SetOrder(onDockOrder);
    co_await Wait(0.1f);
    SetCollider(true);
}

// Without a shop manager the pick-up's scale is used; a kind with no case of its own gets LCnum.
float NewWheelManage::FittedScale() const {
    const ScrapCarName kind = _reoairShopManage ? _reoairShopManage->_scrapCarName : ScrapCarName::PickUp;
    switch (kind) {
        case ScrapCarName::Jeep: return JPnum;
        case ScrapCarName::PickUp: return PUnum;
        case ScrapCarName::SedanCar: return SEnum;
        case ScrapCarName::SportsCarA: return SPAnum;
        case ScrapCarName::SportsCarB: return SPBnum;
        default: return LCnum;
    }
}

void NewWheelManage::NewWheelOnCarScale() {
    const float s = FittedScale();
    TweenScale::Begin(gameObject(), 0.5f, {s, s, 1});
}

void NewWheelManage::SetOrder(int order) {
    if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->sortingOrder = order;
}

void NewWheelManage::SetCollider(bool on) {
    if (auto* collider = GetComponent<Collider2D>()) collider->SetEnabled(on);
}

// ------------------------------------------------------------------------------------------ WheelDock

void WheelDock::OnStart() { SetBackWheelTouchable(false); }

void WheelDock::SetBackWheelTouchable(bool on) {
    if (backWheel)
        if (auto* collider = backWheel->GetComponent<Collider2D>()) collider->SetEnabled(on);
}

// Runs from the moment the front wheel is picked up, not from its fitting: the back wheel becomes
// touchable 0.8 s later even if the front one is still held.
Sequence WheelDock::FrontWheelGo() {
    if (wheelShadow) TweenAlpha::Begin(*wheelShadow, 0.2f, 0);
    co_await Wait(0.8f);
    SetBackWheelTouchable(true);
}

Sequence WheelDock::FrontWheelReturn() {
    // a quick tap puts the front wheel back before the back one was freed: it stays where it is
    StopSequence("FrontWheelGo");
    SetBackWheelTouchable(false);
    // The shadow is back at about 0.6 s (0.4 wait plus 0.2 fade), just as the front wheel becomes
    // touchable again, so the next FrontWheelGo does not cut into this fade.
    co_await Wait(0.4f);
    if (wheelShadow) TweenAlpha::Begin(*wheelShadow, 0.2f, 0.45f);
}

// ---------------------------------------------------------------------------------------- scene data

TT_REGISTER_COMPONENT(NewWheelManage) {
    t.Field("wheelName", &NewWheelManage::wheelName);
    // Differs only in case from m_scale, which is not scene data but read from the transform in
    // OnStart.
    t.Field("m_Scale", &NewWheelManage::m_Scale);
    t.Field("_wheelAround", &NewWheelManage::_wheelAround);
    t.Field("JPnum", &NewWheelManage::JPnum);
    t.Field("LCnum", &NewWheelManage::LCnum);
    t.Field("PUnum", &NewWheelManage::PUnum);
    t.Field("SEnum", &NewWheelManage::SEnum);
    t.Field("SPAnum", &NewWheelManage::SPAnum);
    t.Field("SPBnum", &NewWheelManage::SPBnum);
}

TT_REGISTER_COMPONENT(WheelDock) {
    t.Field("spawn", &WheelDock::spawn);
    t.Field("frontWheel", &WheelDock::frontWheel);
    t.Field("backWheel", &WheelDock::backWheel);
    t.Field("wheelShadow", &WheelDock::wheelShadow);
}

}  // namespace tt
