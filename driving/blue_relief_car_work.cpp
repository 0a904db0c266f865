#include "driving/blue_relief_car_work.h"

#include <algorithm>
#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "driving/pull_car_process.h"
#include "driving/scrap_car.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

const BlueReliefCarWork::Placement BlueReliefCarWork::kPlacements[8] = {
    {11.5f, 5},   // ScrapJeep
    {12.0f, -2},  // ScrapLuxuryA
    {12.0f, -2},  // ScrapLuxuryB
    {12.15f, 5},  // ScrapPickup
    {11.8f, 4},   // ScrapSedan
    {12.0f, -1},  // ScrapSportsA
    {11.9f, -1},  // ScrapSportsB
    {12.0f, -3},  // ScrapSportsC
};

void BlueReliefCarWork::OnStart() {
    ReliefCarWork::OnStart();
    if (Collider2D* c = MagnetCollider()) c->SetEnabled(false);
    if (!magnet) {
        Warn("no magnet; the crane cannot lift a wreck");
        return;
    }
    Ref<BlueReliefCarWork> self(this);
    Collider2DEvent::Get(magnet.get())->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& other) {
        if (self) self->OnMagnet(other);
    });
}

bool BlueReliefCarWork::Place() {
    std::optional<ScrapCarStyle> kind = WreckStyle();
    if (!kind) return true;
    const Placement& p = kPlacements[static_cast<int>(*kind)];
    PlaceBeside(p.stopOffset, {4.5f, 1.5f});
    deviationAngle = p.deviationAngle;
    return true;
}

// The telescope follows the shaft and the rope the magnet, after the frame's tweens have moved them.
void BlueReliefCarWork::Telescope() {
    if (shaft) {
        float s = shaft->transform().localPosition().x;
        if (bigStretchBar) bigStretchBar->transform().SetLocalScale({(s + 3.95f) * -9.5f + 10, 1, 1});
        if (smallStretchBar) smallStretchBar->transform().SetLocalScale({(s + 3.95f) * -9.1f + 30, 1, 1});
    }
    if (magnet && rope) {
        float m = magnet->transform().localPosition().y;
        rope->transform().SetLocalScale({1, (m + 0.81f) * -5 + 1, 1});
    }
}

// The pull grows each physics step while the magnet waits, up to a cap: a wreck that slips past the
// magnet is not flung off the map, and one still not caught is taken onto the magnet after giveUpTime.
void BlueReliefCarWork::OnFixedStep() {
    if (!m_rising || m_caught || !_scrapCar) return;
    Rigidbody2D* body = _scrapCar->body();
    if (!body) return;
    m_pullTime += Time::fixedDeltaTime();
    if (m_pullTime > giveUpTime) {
        Warn("the magnet has not caught the wreck after " + std::to_string(static_cast<int>(giveUpTime)) +
             " s of pulling; it takes it all the same");
        Catch();
        return;
    }
    float weight = 0;
    for (Rigidbody2D* b : _scrapCar->bodies()) weight += b->GetMass() * std::fabs(Physics2D::gravity().y);
    int cap = static_cast<int>(std::ceil(kMaxPullPerWeight * weight));
    magnetPower = std::min(magnetPower + 1, std::max(cap, 1));
    body->AddRelativeForce({0, static_cast<float>(magnetPower)});
}

Sequence BlueReliefCarWork::BlueReliefCarStartWork() {
    TakeScrapCar();
    co_await Wait(0.5f);
    // the motor runs through the whole move: one loop from the boom's turn to the shaft's stop
    MgrAudio* audio = App::MgrAudio();
    TurnTo(strutBar, 1.0f, -deviationAngle - 15.0f);
    TurnTo(jointPoint, 1.0f, deviationAngle + 105.0f);
    audio->Play(clips::machine_move_loop, true, 1, 1);
    co_await Wait(1.0f);
    MoveTo(shaft, 1.5f, {-7.6f, 0.384f});
    TurnTo(jointPoint, 0.1f, deviationAngle + 115.0f);
    co_await Wait(0.1f);
    TurnTo(jointPoint, 0.2f, deviationAngle + 105.0f);
    co_await Wait(1.3f);
    audio->Play(clips::magnet_move, false, 0.7f, 0.9f);
    audio->Stop(clips::machine_move_loop);
    co_await Wait(0.2f);
    if (magnet) MoveTo(magnet, 1.1f, {magnet->transform().localPosition().x, -2.0f});
    if (Collider2D* c = MagnetCollider()) c->SetEnabled(true);
    co_await Wait(1.1f);
    if (!m_caught) m_rising = true;
}

void BlueReliefCarWork::OnMagnet(Collider2D& other) {
    if (m_caught || !workStarted() || !other.gameObject().CompareTag("ScrapCar")) return;
    Catch();
}

void BlueReliefCarWork::Catch() {
    if (m_caught) return;
    m_caught = true;
    m_rising = false;
    if (Collider2D* c = MagnetCollider()) c->SetEnabled(false);
    if (!_scrapCar) TakeScrapCar();
    if (_scrapCar && magnet) {
        // one that never came up (given up on) is set under the magnet, upright
        if (m_pullTime > giveUpTime && _scrapCar->sCarBody) {
            Transform& b = _scrapCar->sCarBody->transform();
            b.SetEulerAngles({0, 0, 0});
            Vec3 m = magnet->transform().position();
            b.SetPosition({m.x, m.y - 1.9f, b.position().z});
        }
        _scrapCar->Hold(magnet.get());
    }
    App::MgrAudio()->Play(clips::car_falldown_hit, false, 1, 1);
    StartSequence("Continue", BlueReliefCarWorkContinue());
}

Sequence BlueReliefCarWork::BlueReliefCarWorkContinue() {
    MgrAudio* audio = App::MgrAudio();
    audio->Play(clips::magnet_move, false, 0.7f, 0.9f);
    co_await Wait(0.2f);
    if (magnet) MoveTo(magnet, 1.2f, {magnet->transform().localPosition().x, -0.81f});
    co_await Wait(1.2f);
    // Folded back only part way and with the boom raised higher, the wreck rides behind the deck, clear
    // of the road: fully in, at the reaching angle, it would hang on the ground and into the deck.
    audio->Play(clips::machine_move_loop, true, 1, 1);
    MoveTo(shaft, 1.3f, {kTowShaft, 0.384f});
    TurnTo(strutBar, 1.3f, -deviationAngle - kTowBoom);
    TurnTo(jointPoint, 0.2f, deviationAngle + kTowBoom + 85.0f);
    co_await Wait(0.2f);
    // boom and joint add up to 90 again: the magnet hangs straight down
    TurnTo(jointPoint, 1.1f, deviationAngle + kTowBoom + 90.0f);
    co_await Wait(1.1f);
    audio->Stop(clips::machine_move_loop);
    audio->Play(clips::machine_move_end, false, 1, 1);
    co_await Wait(1.0f);
    HandBack();
}

Collider2D* BlueReliefCarWork::MagnetCollider() const { return magnet ? magnet->GetComponent<Collider2D>() : nullptr; }

TT_REGISTER_COMPONENT(BlueReliefCarWork) {
    t.Field("strutBar", &BlueReliefCarWork::strutBar);
    t.Field("bigStretchBar", &BlueReliefCarWork::bigStretchBar);
    t.Field("smallStretchBar", &BlueReliefCarWork::smallStretchBar);
    t.Field("shaft", &BlueReliefCarWork::shaft);
    t.Field("jointPoint", &BlueReliefCarWork::jointPoint);
    t.Field("magnet", &BlueReliefCarWork::magnet);
    t.Field("rope", &BlueReliefCarWork::rope);
    t.Field("giveUpTime", &BlueReliefCarWork::giveUpTime);
    t.Field("stopShift", &ReliefCarWork::stopShift);
}

}  // namespace tt
