/*
 * Drives the fuelling through a chain of timed sequences. GasolineCome brings the pump in and
 * unlocks the nozzle, contact with FillerPortPosition starts GripFillOil, and that one ends by
 * starting the shop's NewCarGo. _gripState separates the finger's part from the automatic one: in
 * Free a release or too low a drag leads to GripReturn, in Work a release is ignored. Only
 * GasolineCome sets Free again, so the pump fills once each time it comes.
 */
#include "repair/gasoline.h"

#include "components/collider2d_event.h"
#include "components/drag_object.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "components/hints.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"
#include "repair/hose.h"
#include "repair/reoair_shop_manage.h"

namespace tt {
namespace {

constexpr int kCounterSpeeds[] = {2, 4, 6, 8};
// Local to the nozzle's parent. Only x and y are used; the moves to it keep the nozzle's own z.
constexpr Vec3 kGripRest{1.5f, 0.5f, 0};

// Switches only the renderer, so the object stays as it is and its animator or body can still be
// started later.
void SetShown(const Ref<GameObject>& object, bool on) {
    if (object)
        if (auto* sprite = object->GetComponent<SpriteRenderer>()) sprite->SetEnabled(on);
}

}  // namespace

void GasolineControl::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    _tweenPosition.Reset(GetComponent<TweenPosition>());
    if (!grip) {
        LogWarning("GasolineControl on '" + gameObject().Path() + "': field 'grip' is empty; the car is never fuelled");
        return;
    }
    // The nozzle cannot be taken until GasolineCome has finished bringing the pump in.
    SetGripTouchable(false);
    TweenPosition::Begin(*grip, 1, {kGripRest.x, kGripRest.y, grip->transform().localPosition().z});
    UIEventListener::Get(*grip)->onPress.push_back([this](GameObject*, bool down) { OnGripPress(down); });
    Collider2DEvent::Get(grip.get())->Event_TriggerStay2D.push_back([this](GameObject&, Collider2D& other) {
        // only a free nozzle locks in, once
        if (other.gameObject().name() == "FillerPortPosition" && _gripState == GripState::Free)
            StartSequence("GripFillOil", GripFillOil(&other.gameObject()));
    });
}

void GasolineControl::SetGripTouchable(bool on) {
    if (!grip) return;
    if (auto* collider = grip->GetComponent<Collider2D>()) collider->SetEnabled(on);
    if (auto* drag = grip->GetComponent<DragObject>()) drag->SetEnabled(on);
}

void GasolineControl::OnUpdate() {
    // A world height, unlike the local rest position. GripReturn clears onPressGrip first, which
    // ends this check until the next press.
    if (onPressGrip && grip && grip->transform().position().y < -3.5f) StartSequence("GripReturn", GripReturn());
}

Sequence GasolineControl::GasolineCome() {
    _gripState = GripState::Free;
    // The pump's own tween brings it in; GripFillOil plays the same tween backwards to send it
    // away.
    if (_tweenPosition) _tweenPosition->PlayForward();
    co_await Wait(0.3f);
    App::MgrAudio()->Play(clips::machine_come, false, 1, 1);
    co_await Wait(0.7f);
    ScrapCarMessages* record = _reoairShopManage ? _reoairShopManage->_scrapCarMessages.get() : nullptr;
    if (record && record->oilCap)
        if (auto* cap = record->oilCap->GetComponent<Animator>()) cap->SetEnabled(true);
    // Comes after 0.3 + 0.7 = 1 s, together with the opening of the cap.
    SetGripTouchable(true);
    if (_fingerTipSlide) StartSequence("SlideTipShow", _fingerTipSlide->SlideTipShow());
}

void GasolineControl::OnGripPress(bool down) {
    if (!grip) return;
    if (down) {
        TweenScale::Begin(*grip, 0.1f, {1.1f, 1.1f, 1});
        onPressGrip = true;
        // The swiping finger is dismissed by the first press only; tipShow is not cleared again.
        if (!tipShow) {
            tipShow = true;
            if (_fingerTipSlide) _fingerTipSlide->SlidTipDisapperar();
        }
        App::MgrAudio()->Play(clips::item_click_4, false, 1, 1);
        return;
    }
    // Once locked in, GripFillOil moves the nozzle, and a return started here would pull against
    // it. The pressed size of 1.1 then lasts until the GripReturn at the end of the fill.
    if (_gripState != GripState::Free) return;
    StartSequence("GripReturn", GripReturn());
    // GripReturn switches collider and drag off but brings back only the collider, so the drag is
    // restored on release.
    if (auto* drag = grip->GetComponent<DragObject>()) drag->SetEnabled(true);
}

// Takes 1 s in all, with the click at 0.8 s, just before the nozzle arrives. It serves a failed
// drag and the end of a fill alike.
Sequence GasolineControl::GripReturn() {
    onPressGrip = false;
    SetGripTouchable(false);
    if (!grip) co_return;
    TweenPosition::Begin(*grip, 1, {kGripRest.x, kGripRest.y, grip->transform().localPosition().z});
    TweenScale::Begin(*grip, 1, {1, 1, 1});
    co_await Wait(0.8f);
    App::MgrAudio()->Play(clips::item_click_2, false, 1, 1);
    co_await Wait(0.2f);
    // After a fill the state is Work, so the nozzle stays untouchable while the pump leaves.
    if (_gripState == GripState::Free)
        if (auto* collider = grip->GetComponent<Collider2D>()) collider->SetEnabled(true);
}

Sequence GasolineControl::CountersRun(float speed) {
    Ref<Animator> counters[] = {scoreIndicator_1, scoreIndicator_2, scoreIndicator_3};
    // Each counter runs at a tenth of the speed of the one before, like the digits of a meter: a
    // speed of 6 gives 6, 0.6 and 0.06.
    const float speeds[] = {speed, speed * 0.1f, speed * 0.01f};
    for (int i = 0; i < 3; ++i)
        if (counters[i]) {
            counters[i]->speed = speeds[i];
            counters[i]->SetEnabled(true);
        }
    co_await Wait(4);
    for (const Ref<Animator>& counter : counters)
        if (counter) counter->SetEnabled(false);
}

// The whole run, from contact to the car driving off, takes about 10.6 s; the needle starts after
// 1.65 s and the nozzle goes back after about 7.6 s.
Sequence GasolineControl::GripFillOil(Ref<GameObject> other) {
    // locked in: the finger no longer holds it, wherever it is lifted
    _gripState = GripState::Work;
    // Ends the height check in OnUpdate, which could otherwise call the nozzle back during the
    // fill.
    onPressGrip = false;
    SetGripTouchable(false);
    co_await Wait(0.01f);
    if (!grip || !other) co_return;
    // Used across all the waits below, so the grip must outlive this sequence.
    GameObject& nozzle = *grip;
    const float z = nozzle.transform().localPosition().z;
    if (GameObject* point = other->FindChild("Point")) Destroy(point);
    nozzle.SetParent(other.get(), true);
    TweenRotation::Begin(nozzle, 0.4f, {0, 0, 359.9f});
    // Local to the filler port from here on: first just outside it, then pushed in to (1.177,
    // -1.006). Pulling out later goes back to this same spot.
    TweenPosition::Begin(nozzle, 0.4f, {1.5f, -0.8f, z});
    co_await Wait(0.4f);
    App::MgrAudio()->Play(clips::item_click_2, false, 1, 1);
    TweenPosition::Begin(nozzle, 0.24f, {1.177f, -1.006f, z});
    // Half of the 0.24 s push, so the mouth changes its picture while still moving; pulling out
    // does the same.
    co_await Wait(0.12f);
    if (mouth && mouthT) mouth->sprite = mouthT;
    co_await Wait(1.12f);

    if (pointerTween) pointerTween->PlayForward();
    const int speed = kCounterSpeeds[Random::Range(0, 4)];
    // Counters and hose run beside this sequence. The counters stop after 4 s, shortly before the
    // bubbling ends at 0.9 + 3.5 = 4.4 s.
    StartSequence("CountersRun", CountersRun(static_cast<float>(speed)));
    if (_hose) _hose->StartSequence("ParasiticMove", _hose->ParasiticMove());
    co_await Wait(0.9f);

    const std::string bubble = clips::oil_water_bubble_.Pick();  // one sound for the whole fill
    for (int i = 0; i < 6; ++i) {
        App::MgrAudio()->MultPlay(bubble, 1, 1);
        // Five gaps of 0.5 s and a last one of 1 s make 3.5 s of bubbling.
        co_await Wait(i < 5 ? 0.5f : 1);
    }
    // Stops every numbered sound of the set, from 1 to count, whichever was picked.
    for (int i = 1; i <= clips::oil_water_bubble_.count; ++i)
        App::MgrAudio()->Stop(clips::oil_water_bubble_.prefix + std::to_string(i));
    TweenPosition::Begin(nozzle, 0.24f, {1.5f, -0.8f, z});
    co_await Wait(0.12f);
    App::MgrAudio()->Play(clips::item_click_3, false, 1, 1);
    if (mouth && mouthO) mouth->sprite = mouthO;
    SetShown(oil, true);
    co_await Wait(0.12f);
    TweenRotation::Begin(nozzle, 0.3f, {0, 0, -16.7f});
    co_await Wait(0.3f);
    // The rest position is meant in the pump's space, so the nozzle must be its child again before
    // GripReturn runs.
    nozzle.SetParent(&gameObject(), true);
    co_await Wait(0.3f);
    if (oil)
        if (auto* spill = oil->GetComponent<Animator>()) spill->SetEnabled(true);
    co_await Wait(0.3f);
    if (GameObject* drop = dropOil.get()) {
        SetShown(dropOil, true);
        // Taken off its parent, the drop falls by itself and does not follow the nozzle back to
        // the pump.
        drop->SetParent(nullptr, true);
        if (auto* body = drop->GetComponent<Rigidbody2D>()) body->SetBodyType(RigidbodyType2D::Dynamic);
        Destroy(drop, 1);
    }
    co_await Wait(0.4f);
    StartSequence("GripReturn", GripReturn());
    // Matches the length of GripReturn, so the cap closes once the nozzle is home.
    co_await Wait(1);
    ScrapCarMessages* record = _reoairShopManage ? _reoairShopManage->_scrapCarMessages.get() : nullptr;
    if (record && record->oilCap)
        if (auto* cap = record->oilCap->GetComponent<Animator>()) cap->SetBool("isClosed", true);
    App::MgrAudio()->Play(clips::metal_close, false, 1, 1);
    co_await Wait(1);
    if (_tweenPosition) _tweenPosition->PlayReverse();
    App::MgrAudio()->Play(clips::machine_come, false, 1, 1);
    co_await Wait(1);
    if (_reoairShopManage) _reoairShopManage->StartSequence("NewCarGo", _reoairShopManage->NewCarGo());
}

TT_REGISTER_COMPONENT(GasolineControl) {
    // The grip state and the two flags are not listed: they start from the values in the class.
    t.Field("grip", &GasolineControl::grip);
    t.Field("mouth", &GasolineControl::mouth);
    t.Field("mouthO", &GasolineControl::mouthO);
    t.Field("mouthT", &GasolineControl::mouthT);
    t.Field("pointerTween", &GasolineControl::pointerTween);
    t.Field("scoreIndicator_1", &GasolineControl::scoreIndicator_1);
    t.Field("scoreIndicator_2", &GasolineControl::scoreIndicator_2);
    t.Field("scoreIndicator_3", &GasolineControl::scoreIndicator_3);
    t.Field("oil", &GasolineControl::oil);
    t.Field("dropOil", &GasolineControl::dropOil);
    t.Field("_hose", &GasolineControl::_hose);
    t.Field("_fingerTipSlide", &GasolineControl::_fingerTipSlide);
}

}  // namespace tt
