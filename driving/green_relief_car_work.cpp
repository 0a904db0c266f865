/*
 * Runs a tow truck's fork through a timed job: lower it, creep forward until it touches a wreck,
 * lift, and hand the truck back. GreenReliefCarStartWork begins the creep, and then either OnFork
 * ends it on contact and starts the lifting, or OnFixedStep ends it after maxCreep and starts
 * GiveUp. Both endings go through StopCreep and finish in HandBack. The flags for fork down, wreck
 * met and creeping decide which events count at each stage.
 */
#include "driving/green_relief_car_work.h"

#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "driving/scrap_car.h"
#include "platform/data/registry.h"

namespace tt {

void GreenReliefCarWork::OnStart() {
    ReliefCarWork::OnStart();
    _reliefCar.Reset(GetComponent<Car>());
    if (!strutBar) {
        Warn("no strutBar; the fork cannot lift a wreck");
        return;
    }
    // The handler is stored with the fork's events and may outlast this component, so it holds a
    // Ref and does nothing once that is empty.
    Ref<GreenReliefCarWork> self(this);
    Collider2DEvent::Get(strutBar.get())->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& other) {
        if (self) self->OnFork(other);
    });
}

bool GreenReliefCarWork::Place() {
    // a wreck of any kind: the fork meets it from the left
    PlaceBeside(-7, {-4, 1.5f});
    return true;
}

Sequence GreenReliefCarWork::GreenReliefCarStartWork() {
    co_await Wait(0.5f);
    if (strutBar) MoveTo(strutBar, 1.0f, {strutBar->transform().localPosition().x, strutBarMove.x});
    App::MgrAudio()->Play(clips::machine_move_loop, false, 1, 1);
    co_await Wait(1.0f);
    // Set only after the one-second move is over, so a touch on the way down is ignored.
    m_forkDown = true;
    if (!_reliefCar) co_return;
    // creep up to the wreck with the fork low
    _reliefCar->OnFree();
    _reliefCar->systemSpeed = 2;
    _reliefCar->_controlState = Car::ControlState::SystemControl;
    // The creep is measured from here: starting at x 10 with a maxCreep of 12, it would end at x
    // 22.
    if (Rigidbody2D* body = _reliefCar->chassis()) m_creepFrom = body->position().x;
    m_creeping = true;
}

// The creep ends within reach: past maxCreep the fork has missed the wreck.
void GreenReliefCarWork::OnFixedStep() {
    if (!m_creeping || !_reliefCar) return;
    Rigidbody2D* body = _reliefCar->chassis();
    if (!body || body->position().x - m_creepFrom < maxCreep) return;
    StopCreep();
    Warn("the fork met no wreck within " + std::to_string(static_cast<int>(maxCreep)) +
         " units; the truck goes back to the child without it");
    StartSequence("GiveUp", GiveUp());
}

void GreenReliefCarWork::OnFork(Collider2D& other) {
    // Only the first touch counts; a second collider of the wreck would otherwise start the
    // lifting again.
    if (!m_forkDown || m_met || !other.gameObject().CompareTag("ScrapCar")) return;
    m_met = true;
    StopCreep();
    if (Collider2D* fork = ForkTrigger()) fork->SetEnabled(false);
    StartSequence("Continue", GreenReliefCarWorkContinue());
}

void GreenReliefCarWork::StopCreep() {
    m_creeping = false;
    if (!_reliefCar) return;
    _reliefCar->_controlState = Car::ControlState::LoseControl;
    _reliefCar->OnBrake(true);
}

Sequence GreenReliefCarWork::GreenReliefCarWorkContinue() {
    // May be null; the fork then still rises and the truck is handed back, but m_loaded is not set
    // here.
    ScrapCar* scrap = TakeScrapCar();
    co_await Wait(0.05f);
    if (scrap && strutBar) {
        // the wreck rides the fork: all of it still, kinematic, under the fork
        scrap->Hold(strutBar.get());
        m_loaded = true;
    }
    if (strutBarCollision) strutBarCollision->SetActive(false);
    co_await Wait(0.5f);
    MgrAudio* audio = App::MgrAudio();
    // The lift takes 2.5 seconds and the waits below add up to 3, so the fork has half a second at
    // the top before HandBack.
    if (strutBar) MoveTo(strutBar, 2.5f, {strutBar->transform().localPosition().x, strutBarMove.y});
    audio->Play(clips::machine_move_loop, true, 1, 1);
    co_await Wait(2.2f);
    audio->Stop(clips::machine_move_loop);
    audio->Play(clips::machine_move_end, false, 1, 1);
    co_await Wait(0.8f);
    HandBack();
}

Sequence GreenReliefCarWork::GiveUp() {
    // Raises the empty fork; the wait below matches the one-second move, so the truck is not
    // handed back with the fork still low.
    if (strutBar) MoveTo(strutBar, 1.0f, {strutBar->transform().localPosition().x, strutBarMove.y});
    App::MgrAudio()->Play(clips::machine_move_end, false, 1, 1);
    co_await Wait(1.0f);
    HandBack();
}

// The first trigger collider on the fork, or null. Solid colliders are passed over, so OnFork
// switches off only the sensing one.
Collider2D* GreenReliefCarWork::ForkTrigger() const {
    if (!strutBar) return nullptr;
    for (Collider2D* c : strutBar->GetComponents<Collider2D>())
        if (c->isTrigger) return c;
    return nullptr;
}

TT_REGISTER_COMPONENT(GreenReliefCarWork) {
    t.Field("strutBar", &GreenReliefCarWork::strutBar);
    t.Field("strutBarCollision", &GreenReliefCarWork::strutBarCollision);
    t.Field("strutBarMove", &GreenReliefCarWork::strutBarMove);
    t.Field("maxCreep", &GreenReliefCarWork::maxCreep);
    // Declared in the base class but registered here, so that this component's data can set it.
    t.Field("stopShift", &ReliefCarWork::stopShift);
}

}  // namespace tt
