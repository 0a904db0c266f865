/*
 * Runs the stop at a wreck, from the truck's arrival until the child drives again. The first zone
 * slows the truck under system control; the second brakes it and starts CameraEnter, which frames
 * the scene, shows the hint and only then allows a press. A press on the wreck starts the truck's
 * ReliefCarWork, and HandBack starts CameraOut, which returns the camera and then the controls.
 * One-way flags make each stage run once, whatever repeats a trigger or a touch.
 */
#include "driving/pull_car_process.h"

#include <algorithm>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/layers.h"
#include "core/mgr_audio.h"
#include "driving/dinosaur_control.h"
#include "driving/relief_car_work.h"
#include "driving/scrap_car.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"

namespace tt {

namespace {

// Fast start, soft landing: halfway through the time, 0.75 of the way is covered.
float EaseOut(float f) { return 1 - (1 - f) * (1 - f); }
// Soft at both ends: 0.5 gives 0.5, while 0.25 gives only about 0.16.
float EaseInOut(float f) { return f * f * (3 - 2 * f); }

// Subscribes `handle` to the trigger-enter list of `zone`'s relay, for as long as `self` lives.
template <class F>
void OnZoneEnter(const Ref<GameObject>& zone, Ref<PullCarProcess> self, F handle, const char* field) {
    if (!zone) {
        if (self) LogWarning("PullCarProcess '" + self->gameObject().Path() + "': no " + field + "; that zone does nothing");
        return;
    }
    // The relay belongs to the zone's object, so the Ref is tested on each call in case this
    // component is gone by then.
    Collider2DEvent::Get(zone.get())->Event_TriggerEnter2D.push_back([self, handle](GameObject&, Collider2D& other) {
        if (self) handle(*self, other);
    });
}

}  // namespace

// ------------------------------------------------------------------------------------------ start

void PullCarProcess::OnStart() {
    if (GameObject* go = Find("ScenePrepareManage")) _scenePrepare.Reset(go->GetComponent<ScenePrepareManage>());
    if (!_scenePrepare) LogWarning("PullCarProcess '" + gameObject().Path() + "': no ScenePrepareManage in the scene");
    // The truck and the wreck may not exist yet at start, so CarShow is called repeatedly until it
    // finds both and cancels itself.
    CallRepeating("CarShow", 2.0f, 0.1f, [this] { CarShow(); });

    m_Camera.Reset(FindWithTag("MainCamera"));
    if (m_Camera) _followTarget.Reset(m_Camera->GetComponent<FollowTarget>());
    if (!_followTarget) LogWarning("PullCarProcess '" + gameObject().Path() + "': the main camera has no FollowTarget");

    Ref<PullCarProcess> self(this);
    OnZoneEnter(prepareTrigger, self, [](PullCarProcess& p, Collider2D& o) { p.OnApproach(o); }, "prepareTrigger");
    OnZoneEnter(pullCarTrigger, self, [](PullCarProcess& p, Collider2D& o) { p.OnStop(o); }, "pullCarTrigger");
    if (!_fingerTipClick) LogWarning("PullCarProcess '" + gameObject().Path() + "': no _fingerTipClick; the wreck is pressable without a hint");
}

// Both the truck and the wreck are there: the wreck can be pressed from now on (once the hint is up).
void PullCarProcess::CarShow() {
    if (!_scenePrepare || !_scenePrepare->playerTarget || !_scenePrepare->scrapTarget) return;
    // Cancelled before anything else, so the press listeners below are added once, even when the
    // wreck turns out to have no ScrapCar.
    CancelCall("CarShow");
    m_shown = true;
    _reliefCar.Reset(_scenePrepare->playerTarget->GetComponent<Car>());
    m_ScrapCar = _scenePrepare->scrapTarget;
    ScrapCar* scrap = m_ScrapCar->GetComponent<ScrapCar>();
    if (!scrap) {
        LogWarning("PullCarProcess: the wreck '" + m_ScrapCar->name() + "' has no ScrapCar; it cannot be pressed");
        return;
    }
    // a touch reaches the collider's own object: the body and each wheel, not the root
    Ref<PullCarProcess> self(this);
    for (GameObject* part : scrap->pressableObjects()) {
        // Only the press down counts; the release is ignored.
        UIEventListener::Get(*part)->onPress.push_back([self](GameObject*, bool down) {
            if (self && down) self->OnPressWreck();
        });
    }
}

// ------------------------------------------------------------------------------------------ zones

void PullCarProcess::OnApproach(Collider2D& other) {
    // an articulated truck brings two "Player" bodies: the first one counts
    if (m_approached || !other.gameObject().CompareTag("Player")) return;
    // The truck can reach the zone before CarShow has found it, so it is looked up here too. If
    // there is still no Car, the flag stays unset and a later entry can try again.
    if (!_reliefCar && _scenePrepare && _scenePrepare->playerTarget)
        _reliefCar.Reset(_scenePrepare->playerTarget->GetComponent<Car>());
    if (!_reliefCar) return;
    m_approached = true;
    _reliefCar->systemSpeed = 3;
    _reliefCar->_controlState = Car::ControlState::SystemControl;
    if (prepareTrigger) prepareTrigger->SetActive(false);
    if (DinosaurControl* dino = DinosaurControl::_instance.get()) StartSequence(dino->DinosaurDriveHappy());
}

// Does not depend on OnApproach: a truck that missed the first zone is still stopped here. Control
// is taken away before the brake goes on, and it stays away until CameraOut ends.
void PullCarProcess::OnStop(Collider2D& other) {
    if (m_stopped || !other.gameObject().CompareTag("Player")) return;
    if (!_reliefCar && _scenePrepare && _scenePrepare->playerTarget)
        _reliefCar.Reset(_scenePrepare->playerTarget->GetComponent<Car>());
    if (!_reliefCar) return;
    m_stopped = true;
    _reliefCar->_controlState = Car::ControlState::LoseControl;
    _reliefCar->OnBrake(true);
    StartSequence("CameraEnter", CameraEnter());
    if (pullCarTrigger) pullCarTrigger->SetActive(false);
}

// ----------------------------------------------------------------------------------------- camera

Sequence PullCarProcess::CameraEnter() {
    co_await Wait(1.0f);
    // Following is switched off before Glide moves the camera, and CameraOut switches it on again
    // only after its own glide.
    if (_followTarget) _followTarget->isFollow = false;
    // a depth zone's glide still running would fight this one: let it finish first
    if (m_Camera) {
        if (auto* depth = m_Camera->GetComponent<TweenPosition>(); depth && depth->enabled()) {
            Ref<TweenPosition> tween(depth);
            // The wait also ends if the tween is destroyed meanwhile, so the sequence cannot hang
            // on it.
            co_await Until([tween] { return !tween || !tween->enabled(); });
        }
    }
    // The truck's own framing is the fallback when the scene sets no camera target.
    Vec2 goal = TruckView();
    if (cameraTargetPosition) {
        Vec3 g = cameraTargetPosition->transform().position();
        goal = {g.x, g.y};
    }
    co_await Glide(goal, false);
    // Glide and wait together last about 1.7 seconds: a move time of 1.2 leaves 0.5 to wait. A
    // move longer than 1.7 adds no wait.
    co_await Wait(std::max(0.0f, 1.7f - cameraMoveTime));
    if (_fingerTipClick && m_ScrapCar) {
        Vec2 at = goal;
        if (ScrapCar* scrap = m_ScrapCar->GetComponent<ScrapCar>(); scrap && scrap->sCarBody) {
            Vec3 b = scrap->sCarBody->transform().position();
            // The hint sits half a unit above the wreck's body, or at the camera's goal when there
            // is no body to point at. It keeps its own z so its draw depth does not change.
            at = {b.x, b.y + 0.5f};
        }
        Transform& hint = _fingerTipClick->transform();
        hint.SetPosition({at.x, at.y, hint.position().z});
        _fingerTipClick->StartSequence(_fingerTipClick->ClickTipShow());
    }
    co_await Wait(0.5f);
    // Set last, and also when there is no hint object, so a wreck without a hint can still be
    // pressed.
    m_pressable = true;
}

// The way back: the camera returns to the truck, following resumes, and control comes last, about
// 2 seconds in when cameraMoveTime is at most 1.9.
Sequence PullCarProcess::CameraOut() {
    if (DinosaurControl* dino = DinosaurControl::_instance.get()) dino->DinosaurWork(false);
    co_await Glide({}, true);
    co_await Wait(std::max(0.0f, 1.9f - cameraMoveTime));
    if (_followTarget) _followTarget->isFollow = true;
    co_await Wait(0.1f);
    if (_reliefCar) {
        // braked: a finger still held from the work drives nothing until it touches again
        _reliefCar->_controlState = Car::ControlState::PlayerControl;
        _reliefCar->_carState = Car::CarState::Brake;
    }
}

// From where the camera stands, at its depth. Going back it aims at the truck as it is in each frame.
Sequence PullCarProcess::Glide(Vec2 to, bool toTruck) {
    if (!m_Camera) co_return;
    Vec3 start = m_Camera->transform().position();
    float t = 0;
    // The start point is fixed and the blend is applied to the whole distance, so the last step,
    // with f clamped to 1, lands exactly on the end point even after a long frame. A
    // cameraMoveTime of zero skips the loop and leaves the camera where it is.
    while (t < cameraMoveTime) {
        co_await NextFrame();
        // The camera may be destroyed between frames, so it is checked again after each wait.
        if (!m_Camera) co_return;
        t += Time::deltaTime();
        float f = cameraMoveTime > 0 ? std::clamp(t / cameraMoveTime, 0.0f, 1.0f) : 1.0f;
        float e = toTruck ? EaseInOut(f) : EaseOut(f);
        Vec2 end = toTruck ? TruckView() : to;
        Transform& cam = m_Camera->transform();
        cam.SetPosition({start.x + (end.x - start.x) * e, start.y + (end.y - start.y) * e, cam.position().z});
    }
}

// Where the camera belongs when it follows: the target's position plus the follower's deviation,
// so a target at (10, 2) with deviation (3, 1) gives (13, 3). Without a target it returns the
// camera's own position, which makes a glide there stand still.
Vec2 PullCarProcess::TruckView() const {
    if (!m_Camera) return {};
    Vec3 p = m_Camera->transform().position();
    if (!_followTarget || !_followTarget->target) return {p.x, p.y};
    Vec3 t = _followTarget->target->transform().position();
    return {t.x + _followTarget->deviation.x, t.y + _followTarget->deviation.y};
}

// ------------------------------------------------------------------------------------------ press

void PullCarProcess::OnPressWreck() {
    // before the hint is up, a second time, or during the work: nothing
    if (!m_pressable || onPress) return;
    // Set before any work starts, so a second touch in the blink or the lift returns above.
    onPress = true;
    GameObject* truck = _scenePrepare ? _scenePrepare->playerTarget.get() : nullptr;
    ScrapCar* scrap = m_ScrapCar ? m_ScrapCar->GetComponent<ScrapCar>() : nullptr;
    if (_fingerTipClick) _fingerTipClick->ClickTipDisapperar();

    ReliefCarWork* work = truck ? truck->GetComponent<ReliefCarWork>() : nullptr;
    if (!truck) return;
    // The machine must match the style the scene was prepared with, not merely exist. Otherwise
    // the truck is handed back at once, so the child is not left without control.
    if (!work || work->style() != _scenePrepare->_reliefCarStyle) {
        LogError("PullCarProcess: the truck '" + (truck ? truck->name() : std::string("?")) +
                 "' carries no machine of its style (" +
                 Codec<ScenePrepareManage::ReliefCarStyle>::Text(_scenePrepare->_reliefCarStyle) +
                 "); the truck goes back to the child without the wreck");
        HandBack();
        return;
    }
    if (scrap) {
        // pressed: the wreck blinks (scaling it would jolt its bodies and joints)
        std::vector<Ref<SpriteRenderer>> pictures;
        for (SpriteRenderer* r : m_ScrapCar->GetComponentsInChildren<SpriteRenderer>(true)) pictures.emplace_back(r);
        StartSequence(Blink(std::move(pictures)));
        // The wreck changes layer before BeginWork, so the machine meets it already as a carried
        // wreck.
        scrap->SetLayer(layers::CarriedWreck);
        scrap->StartBreathing(0.3f, false);
    }
    work->BeginWork();
    if (DinosaurControl* dino = DinosaurControl::_instance.get()) dino->DinosaurWork(true);
    App::MgrAudio()->Play(clips::touch_blinking, false, 1, 1);
}

// Two flashes of 0.1 seconds lit and 0.1 seconds normal, 0.4 in all. The list is taken by value
// because the sequence outlives the press that started it, and each Ref is tested again after a
// wait because a picture may be gone.
Sequence PullCarProcess::Blink(std::vector<Ref<SpriteRenderer>> pictures) {
    const Color lit{1.0f, 0.93f, 0.55f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        // Colours are saved anew each round, with a placeholder for a missing picture so that
        // index k still matches in both lists.
        std::vector<Color> was;
        for (auto& p : pictures) was.push_back(p ? p->color : Color{});
        // Only the tint changes; each picture keeps its alpha, so a transparent one does not
        // appear.
        for (auto& p : pictures)
            if (p) p->color = {lit.r, lit.g, lit.b, p->color.a};
        co_await Wait(0.1f);
        for (size_t k = 0; k < pictures.size(); ++k)
            if (pictures[k]) pictures[k]->color = was[k];
        co_await Wait(0.1f);
    }
}

// The single way into CameraOut; repeated calls do nothing, so the camera cannot be sent back
// twice.
void PullCarProcess::HandBack() {
    if (m_handedBack) return;
    m_handedBack = true;
    StartSequence("CameraOut", CameraOut());
}

TT_REGISTER_COMPONENT(PullCarProcess) {
    t.Field("prepareTrigger", &PullCarProcess::prepareTrigger);
    t.Field("pullCarTrigger", &PullCarProcess::pullCarTrigger);
    t.Field("cameraTargetPosition", &PullCarProcess::cameraTargetPosition);
    t.Field("_fingerTipClick", &PullCarProcess::_fingerTipClick);
    t.Field("cameraMoveTime", &PullCarProcess::cameraMoveTime);
    // onPress is scene data as well as state: a scene that stores it as true makes OnPressWreck
    // ignore every touch.
    t.Field("onPress", &PullCarProcess::onPress);
}

}  // namespace tt
