/*
 * Plays the end of the new-car run as a chain of timed sequences. OnEnter accepts the first Player
 * collider that leads to a car, then starts CarStop, a BalloonUp for each balloon present and the
 * dinosaur's own sequence side by side. CarStop hands over to UIShow, which awaits Star three
 * times and then loads the next scene. m_reached keeps this to a single run, and m_stopped tells
 * OnFixedStep to hold the car's control state.
 */
#include "driving/terminal_station.h"

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "driving/dinosaur_control.h"
#include "driving/scene_prepare_manage.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/ui/ui_tween.h"

namespace tt {

void TerminalStation::OnStart() {
    if (GameObject* go = Find("ScenePrepareManage")) m_scenePrepare.Reset(go->GetComponent<ScenePrepareManage>());
    if (!trigger) {
        Missing("trigger");
        return;
    }
    // The listener sits on the trigger object and may outlast this component, so it keeps a Ref
    // and tests it before the call.
    Ref<TerminalStation> self(this);
    Collider2DEvent::Get(trigger.get())->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& other) {
        if (self) self->OnEnter(other);
    });
}

// The car of the run (the collider that entered may sit on a child of the car's root).
Car* TerminalStation::CarOf(Collider2D& other) const {
    if (m_scenePrepare && m_scenePrepare->playerTarget)
        if (Car* car = m_scenePrepare->playerTarget->GetComponent<Car>()) return car;
    // Reached when the map's set-up was not found or its player vehicle has no Car.
    return other.gameObject().GetComponentInParent<Car>();
}

void TerminalStation::OnEnter(Collider2D& other) {
    if (m_reached || !other.gameObject().CompareTag("Player")) return;
    Car* car = CarOf(other);
    if (!car) return;
    // Set only once a car is found: a Player collider without one leaves the finish open for a
    // later entry. It also turns away further colliders of the same car.
    m_reached = true;
    if (Collider2D* zone = trigger->GetComponent<Collider2D>()) zone->SetEnabled(false);
    m_car.Reset(car);
    StartSequence("CarStop", CarStop(m_car));
    for (int i = 0; i < static_cast<int>(Balloon.size()); ++i) {
        if (Balloon[i]) StartSequence(BalloonUp(i));
        else LogWarning("TerminalStation '" + gameObject().Path() + "': Balloon " + std::to_string(i) + " is missing");
    }
    if (DinosaurControl* dino = DinosaurControl::_instance.get()) StartSequence(dino->DinosaurDriveHappy());
}

// Once braked the car is out of the child's hands for good: nothing (a map edge's hand-back, a board)
// gives it back before vehicle selection loads.
void TerminalStation::OnFixedStep() {
    if (m_stopped && m_car) m_car->_controlState = Car::ControlState::LoseControl;
}

// The car drives itself for 0.7 s, brakes, and 0.6 s later the engine falls silent, so the display
// starts about 1.3 s after the trigger. The car can vanish during a wait, which is why the Ref is
// tested again after each one.
Sequence TerminalStation::CarStop(Ref<Car> car) {
    if (!car) co_return;
    car->systemSpeed = 12;
    car->_controlState = Car::ControlState::SystemControl;
    co_await Wait(0.7f);
    if (!car) co_return;
    m_stopped = true;
    car->_controlState = Car::ControlState::LoseControl;
    car->OnBrake(true);
    co_await Wait(0.6f);
    // A car lost during the last wait skips only its engine loop; the stop sound and the display
    // still follow.
    if (car && car->engineLoop) car->engineLoop->Stop();
    App::MgrAudio()->Play(clips::engine_stop, false, 1, 1);
    StartSequence("UIShow", UIShow());
}

Sequence TerminalStation::BalloonUp(int num) {
    // A small random delay, so that the balloons do not all leave at the same moment.
    co_await Wait(Random::Range(0, 3) * 0.1f);
    if (num >= static_cast<int>(Balloon.size()) || !Balloon[num]) co_return;
    // A negative scale turns gravity round and the balloon rises. A sleeping body is not
    // simulated, so it has to be woken for the change to show.
    Balloon[num]->SetGravityScale(-0.8f);
    Balloon[num]->WakeUp();
    co_await Wait(0.5f);
    App::MgrAudio()->MultPlay(clips::balloon_fly, 1, 1);
}

// The pauses before the first star add up to 2.1 s and the stars take 0.6, 0.6 and 0.3 s, so the
// load is asked for about 3.6 s after the start.
Sequence TerminalStation::UIShow() {
    MgrAudio* audio = App::MgrAudio();
    co_await Wait(0.2f);
    audio->Play(clips::end_cheers, false, 1, 1);
    if (shadow) {
        // With ignoreTimeScale off the tween follows the game's time scale.
        if (auto* t = TweenAlpha::Begin(*shadow, 0.2f, 0.4f)) t->ignoreTimeScale = false;
    } else {
        Missing("shadow");
    }
    co_await Wait(0.2f);
    if (victoryUI) {
        if (auto* t = TweenScale::Begin(*victoryUI, 0.5f, {1, 1, 1})) t->ignoreTimeScale = false;
    } else {
        Missing("victoryUI");
    }
    co_await Wait(0.5f);
    if (dinosaurAnim) dinosaurAnim->SetEnabled(true);
    else Missing("dinosaurAnim");
    co_await Wait(0.5f);
    audio->Play(clips::heheng_2, false, 1, 1);
    co_await Wait(0.7f);
    // Each star is awaited, so they land one after another and the load waits for the last flash.
    // The last one passes 0 because no star follows it.
    co_await Star(leftStar, 0.8f, leftStarClear, 0.3f);
    co_await Star(middleStar, 1.0f, middleStarClear, 0.3f);
    co_await Star(rightStar, 0.8f, rightStarClear, 0);
    App::MgrLevel()->Load("selectcar", 0.6f, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
}

// A star grows in and twinkles with a chime; 0.2 s later its flash shows for a tenth of a second.
Sequence TerminalStation::Star(Ref<GameObject> star, float scale, Ref<GameObject> flash, float after) {
    if (star) {
        if (auto* t = TweenScale::Begin(*star, 0.2f, {scale, scale, scale})) t->ignoreTimeScale = false;
        if (auto* twinkle = star->GetComponent<Animator>()) twinkle->SetEnabled(true);
    } else {
        LogWarning("TerminalStation '" + gameObject().Path() + "': a star is missing");
    }
    App::MgrAudio()->MultPlay(clips::coin_magic, 1, 1);
    // A missing star is still chimed and counted, so starsShown goes up by three in every full
    // display.
    ++starsShown;
    co_await Wait(0.2f);
    if (flash) flash->SetActive(true);
    co_await Wait(0.1f);
    if (flash) flash->SetActive(false);
    if (after > 0) co_await Wait(after);
}

void TerminalStation::Missing(const char* field) const {
    LogWarning("TerminalStation '" + gameObject().Path() + "': no " + field + "; the rest of the finish plays");
}

TT_REGISTER_COMPONENT(TerminalStation) {
    t.Field("trigger", &TerminalStation::trigger);
    t.Field("Balloon", &TerminalStation::Balloon);
    t.Field("victoryUI", &TerminalStation::victoryUI);
    t.Field("shadow", &TerminalStation::shadow);
    t.Field("leftStar", &TerminalStation::leftStar);
    t.Field("middleStar", &TerminalStation::middleStar);
    t.Field("rightStar", &TerminalStation::rightStar);
    t.Field("leftStarClear", &TerminalStation::leftStarClear);
    t.Field("middleStarClear", &TerminalStation::middleStarClear);
    t.Field("rightStarClear", &TerminalStation::rightStarClear);
    t.Field("dinosaurAnim", &TerminalStation::dinosaurAnim);
    t.Field("starsShown", &TerminalStation::starsShown);
}

}  // namespace tt
