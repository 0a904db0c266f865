#include "driving/orange_relief_car_work.h"

#include <algorithm>
#include <cmath>

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "driving/scrap_car.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

const OrangeReliefCarWork::Placement OrangeReliefCarWork::kPlacements[8] = {
    {12.5f, 124},  // ScrapJeep
    {12.5f, 127},  // ScrapLuxuryA
    {12.6f, 126},  // ScrapLuxuryB
    {12.7f, 124},  // ScrapPickup
    {12.6f, 122},  // ScrapSedan
    {12.5f, 128},  // ScrapSportsA
    {12.5f, 128},  // ScrapSportsB
    {12.5f, 125},  // ScrapSportsC
};

namespace {

// The deck of the rear body, in its own frame: where the wreck rides once the bed's support is away.
constexpr float kDeckTop = 0.72f;

// How far the wreck's wheels reach below its body's origin (its own frame).
float WheelDrop(const ScrapCar& scrap) {
    float drop = 0;
    for (const Ref<GameObject>& w : scrap.sWheel) {
        if (!w) continue;
        float radius = 0;
        if (auto* c = w->GetComponent<CircleCollider2D>()) radius = c->radius * std::fabs(w->transform().lossyScale().y);
        drop = std::max(drop, radius - w->transform().localPosition().y);
    }
    return drop;
}

}  // namespace

void OrangeReliefCarWork::OnStart() {
    ReliefCarWork::OnStart();
    if (bed) bed->SetActive(false);
    if (!pillar || !bigStrutBar || !smallStrutBar || !hook) Warn("the crane lacks a part; it cannot lift a wreck");
}

bool OrangeReliefCarWork::Place() {
    std::optional<ScrapCarStyle> kind = WreckStyle();
    if (!kind) return true;
    const Placement& p = kPlacements[static_cast<int>(*kind)];
    PlaceBeside(p.stopOffset, {4.5f, 1.5f});
    bigStrutBarRote = p.bigStrutBarRote;
    return true;
}

Sequence OrangeReliefCarWork::BlueReliefCarStartWork() {
    TakeScrapCar();
    co_await Wait(0.5f);
    MgrAudio* audio = App::MgrAudio();
    auto slide = [this](float seconds, float x) {
        if (pillar) MoveTo(pillar, seconds, {x, pillar->transform().localPosition().y});
    };
    // to the back of the bed, the arms up and over
    slide(2.0f, -1.65f);
    TurnTo(bigStrutBar, 1.0f, 75);
    TurnTo(hook, 0.2f, 132);
    audio->Play(clips::machine_move_loop, true, 1, 1);
    co_await Wait(1.0f);
    TurnTo(smallStrutBar, 1.0f, 60);
    TurnTo(hook, 1.0f, 160);
    co_await Wait(1.0f);
    audio->Stop(clips::machine_move_loop);
    slide(0.4f, -1.45f);
    TurnTo(hook, 0.2f, 105);
    co_await Wait(0.4f);
    TurnTo(hook, 0.2f, 125);
    co_await Wait(0.3f);
    // reach down over the wreck
    TurnTo(bigStrutBar, 1.5f, static_cast<float>(bigStrutBarRote));
    TurnTo(smallStrutBar, 1.5f, 30);
    TurnTo(hook, 1.5f, 110);
    co_await Wait(1.6f);
    TurnTo(smallStrutBar, 0.3f, 15);
    TurnTo(hook, 0.1f, 140);
    if (hookSprite) hookSprite->sortingOrder = 39;
    co_await Wait(0.3f);
    TurnTo(smallStrutBar, 0.3f, 20);
    TurnTo(hook, 0.3f, 85);
    audio->Play(clips::machine_move_end, false, 1, 1);
    co_await Wait(1.0f);
    // hooked: up it goes
    TurnTo(bigStrutBar, 1.5f, 80);
    TurnTo(smallStrutBar, 1.5f, 55);
    TurnTo(hook, 1.5f, 110);
    TakeOnHook();
    if (bed) bed->SetActive(true);
    co_await Wait(1.7f);
    // forward over the bed
    audio->Play(clips::machine_move_loop, true, 1, 1);
    slide(3.0f, 2.25f);
    TurnTo(bigStrutBar, 1.0f, 95);
    TurnTo(smallStrutBar, 1.0f, 20);
    TurnTo(hook, 1.0f, 130);
    co_await Wait(1.0f);
    TurnTo(bigStrutBar, 1.0f, 70);
    TurnTo(smallStrutBar, 1.0f, 45);
    TurnTo(hook, 1.0f, 110);
    co_await Wait(2.0f);
    audio->Stop(clips::machine_move_loop);
    TurnTo(bigStrutBar, 3.0f, 90);
    TurnTo(smallStrutBar, 3.0f, 95);
    TurnTo(hook, 2.4f, 75);
    co_await Wait(2.4f);
    // down onto the bed, and the hook lets go
    audio->Play(clips::machine_move_end, false, 1, 1);
    TurnTo(hook, 0.3f, 100);
    co_await Wait(0.1f);
    SetDown();
    co_await Wait(0.3f);
    TurnTo(hook, 0.3f, 80);
    co_await Wait(0.2f);
    if (bed) bed->SetActive(false);
    if (_scrapCar && _scrapCar->sCarBody && m_loaded) {
        Vec3 at = _scrapCar->sCarBody->transform().localPosition();
        MoveTo(_scrapCar->sCarBody, 0.3f, {at.x, kDeckTop + WheelDrop(*_scrapCar)});
    }
    if (hookSprite) hookSprite->sortingOrder = 26;
    co_await Wait(0.5f);
    HandBack();
}

// The hook takes the wreck by its hook point: all of it still and kinematic, riding the truck's rear
// body, hung from the hook's tip each frame.
void OrangeReliefCarWork::TakeOnHook() {
    if (!_scrapCar) TakeScrapCar();
    GameObject* carrier = pillar ? pillar->parent() : nullptr;
    if (!_scrapCar || !_scrapCar->sCarBody || !carrier || !hook) {
        Warn("no wreck to hook; the truck goes back to the child without it");
        return;
    }
    m_hookedFrom = _scrapCar->sCarBody->transform().position();
    // where the hook takes hold, in the body's frame (a wreck without a hook point: its roof)
    m_pointOnBody = _scrapCar->sPoint ? _scrapCar->sPoint->transform().localPosition() : Vec3{0, 1, 0};
    _scrapCar->Hold(carrier);
    if (GameObject* point = _scrapCar->sPoint.get()) {
        point->SetParent(hook.get(), false);
        point->transform().SetLocalPosition({hookLength, 0, 0});
        point->SetActive(true);
    }
    m_hooked = true;
    m_hangTime = 0;
}

void OrangeReliefCarWork::SetDown() {
    if (!m_hooked) return;
    m_hooked = false;
    if (_scrapCar && _scrapCar->sPoint) _scrapCar->sPoint->SetActive(false);
    if (!_scrapCar || !_scrapCar->sCarBody) return;
    float bedX = bed ? bed->transform().localPosition().x : 0;
    MoveTo(_scrapCar->sCarBody, 0.3f, {bedX, bedTop + WheelDrop(*_scrapCar)});
    TurnTo(_scrapCar->sCarBody, 0.3f, 0);
    m_loaded = true;
}

Vec3 OrangeReliefCarWork::HookTip() const {
    return hook ? hook->transform().TransformPoint({hookLength, 0, 0}) : Vec3{};
}

// Level with the truck, its hook point under the hook's tip; the slack goes in the first second.
void OrangeReliefCarWork::Hang() {
    if (!m_hooked || !_scrapCar || !_scrapCar->sCarBody) return;
    Transform& body = _scrapCar->sCarBody->transform();
    GameObject* carrier = pillar ? pillar->parent() : nullptr;
    float level = carrier ? carrier->transform().eulerAngles().z : 0;
    Vec3 point = m_pointOnBody;
    float a = level * 3.14159265f / 180;
    Vec3 lift{point.x * std::cos(a) - point.y * std::sin(a), point.x * std::sin(a) + point.y * std::cos(a), 0};
    Vec3 tip = HookTip();
    Vec3 hanging{tip.x - lift.x, tip.y - lift.y, body.position().z};
    m_hangTime += Time::deltaTime();
    float f = std::min(1.0f, m_hangTime);
    body.SetPosition({m_hookedFrom.x + (hanging.x - m_hookedFrom.x) * f, m_hookedFrom.y + (hanging.y - m_hookedFrom.y) * f,
                      hanging.z});
    body.SetEulerAngles({0, 0, level});
}

TT_REGISTER_COMPONENT(OrangeReliefCarWork) {
    t.Field("pillar", &OrangeReliefCarWork::pillar);
    t.Field("bigStrutBar", &OrangeReliefCarWork::bigStrutBar);
    t.Field("smallStrutBar", &OrangeReliefCarWork::smallStrutBar);
    t.Field("hook", &OrangeReliefCarWork::hook);
    t.Field("hookSprite", &OrangeReliefCarWork::hookSprite);
    t.Field("bed", &OrangeReliefCarWork::bed);
    t.Field("hookLength", &OrangeReliefCarWork::hookLength);
    t.Field("bedTop", &OrangeReliefCarWork::bedTop);
    t.Field("stopShift", &ReliefCarWork::stopShift);
}

}  // namespace tt
