/*
 * Prepares the spot beside a wreck, starts a derived machine's sequence once and passes the truck
 * back afterwards. OnStart sets up a repeating call that waits for the wreck and then runs the
 * subclass's Place, which comes back here for the wreck's kind and for PlaceBeside. BeginWork is
 * the separate entry for the work itself. The free functions at the end wrap the tweens that move
 * the machine's parts.
 */
#include "driving/relief_car_work.h"

#include <cmath>

#include "driving/pull_car_process.h"
#include "driving/scrap_car.h"
#include "platform/core/log.h"

namespace tt {

void ReliefCarWork::OnStart() {
    if (GameObject* go = Find("ScenePrepareManage")) _scenePrepareManage.Reset(go->GetComponent<ScenePrepareManage>());
    if (GameObject* go = Find("PullCarProcess")) _pullCarProcess.Reset(go->GetComponent<PullCarProcess>());
    // the wreck lands first; then, once a second until it is there, the machine places the zones beside it
    CallRepeating(PlacementCall(), 2.0f, 1.0f, [this] {
        if (!WreckPosition()) return;
        if (!Place()) return;
        m_placed = true;
        // The call is cancelled by name, so an override of PlacementCall must return the same name
        // every time.
        CancelCall(PlacementCall());
    });
}

bool ReliefCarWork::BeginWork() {
    if (m_workStarted) return false;
    // Set before the sequence starts and never cleared, so a further press cannot start a second
    // run.
    m_workStarted = true;
    StartSequence("StartWork", StartWork());
    return true;
}

std::optional<ReliefCarWork::ScrapCarStyle> ReliefCarWork::WreckStyle() const {
    if (!_scenePrepareManage) return std::nullopt;
    int style = static_cast<int>(_scenePrepareManage->_scrapCarStyle);
    if (style < 0 || style > 7) {
        Warn("the wreck kind " + std::to_string(style) + " is none of the eight; nothing is placed");
        return std::nullopt;
    }
    return _scenePrepareManage->_scrapCarStyle;
}

std::optional<Vec2> ReliefCarWork::WreckPosition() const {
    if (!_scenePrepareManage || !_scenePrepareManage->scrapTarget) return std::nullopt;
    GameObject* wreck = _scenePrepareManage->scrapTarget.get();
    Vec3 p = wreck->transform().position();
    if (ScrapCar* scrap = wreck->GetComponent<ScrapCar>(); scrap && scrap->sCarBody)
        p = scrap->sCarBody->transform().position();
    return Vec2{p.x, p.y};
}

void ReliefCarWork::PlaceBeside(float stopDx, Vec2 cameraOffset) {
    std::optional<Vec2> wreck = WreckPosition();
    if (!wreck || !_pullCarProcess) {
        if (!_pullCarProcess) Warn("no PullCarProcess in the scene; the stop zone stays where it is");
        return;
    }
    if (GameObject* zone = _pullCarProcess->pullCarTrigger.get()) {
        Transform& t = zone->transform();
        // stopShift moves the zone but not the camera goal. With the wreck at (60, 2), stopDx -4.5
        // and stopShift -0.5, the zone goes to (55, 2).
        t.SetPosition({wreck->x + stopDx + stopShift, wreck->y, t.position().z});
    }
    if (GameObject* goal = _pullCarProcess->cameraTargetPosition.get()) {
        Transform& t = goal->transform();
        t.SetPosition({wreck->x + cameraOffset.x, wreck->y + cameraOffset.y, t.position().z});
    }
}

ScrapCar* ReliefCarWork::TakeScrapCar() {
    if (_scenePrepareManage && _scenePrepareManage->scrapTarget)
        _scrapCar.Reset(_scenePrepareManage->scrapTarget->GetComponent<ScrapCar>());
    return _scrapCar.get();
}

void ReliefCarWork::HandBack() {
    if (_pullCarProcess) _pullCarProcess->HandBack();
    else Warn("no PullCarProcess to hand the truck back");
}

void ReliefCarWork::Warn(const std::string& what) const {
    LogWarning(std::string(TypeName()) + " on '" + gameObject().Path() + "': " + what);
}

float ShortTurn(float from, float to) {
    // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
    // -340, then 20. An exact half turn comes out as 180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

TweenPosition* MoveTo(const Ref<GameObject>& part, float seconds, Vec2 local) {
    if (!part) return nullptr;
    TweenPosition* t = TweenPosition::Begin(*part, seconds, {local.x, local.y, 0});
    if (t) t->ignoreTimeScale = false;
    return t;
}

TweenRotation* TurnTo(const Ref<GameObject>& part, float seconds, float degrees) {
    if (!part) return nullptr;
    Vec3 now = part->transform().localEulerAngles();
    TweenRotation* t = TweenRotation::Begin(*part, seconds, now);
    if (!t) return nullptr;
    // the tween interpolates the numbers as given: from the angle read back to the nearest equal of the goal
    t->from = now;
    // The goal may pass 360: a part read back as 347 and sent to 15 tweens to 375, a turn of 28.
    t->to = {now.x, now.y, now.z + ShortTurn(now.z, degrees)};
    t->ignoreTimeScale = false;
    return t;
}

}  // namespace tt
