#include "driving/dinosaur_control.h"
#include "core/clips.h"

#include <cmath>
#include <string>

#include "core/app.h"
#include "core/driver_reactions.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/core/random.h"
#include "platform/data/serialize.h"
#include "platform/core/time.h"
#include "platform/ui/ui_tween.h"
#include "platform/data/registry.h"

namespace tt {

namespace {
// Below this speed (units per second) the vehicle counts as standing.
constexpr float kStillSpeed = 1;
// Seconds of standing before the dinosaur dozes off.
constexpr float kDozeAfter = 5;

Vec2 VelocityOf(const Ref<Rigidbody2D>& body) { return body ? body->velocity() : Vec2{0, 0}; }
}  // namespace

void DinosaurControl::OnStart() {
    _instance = this;
    anim = GetComponent<Animator>();
    WaitStep();
}

void DinosaurControl::OnFixedStep() {
    if (isWork) return;
    if (std::fabs(VelocityOf(rig).x) <= kStillSpeed) WaitStep();
    else DriveStep();
}

void DinosaurControl::OnDisable() {
    // Going away ends the dozing sequences where they stand (their guards stop their sounds): a doze cut
    // short would keep its face up, even while driving, once back.
    if (anim) anim->SetInteger("Wait", 0);
}

void DinosaurControl::OnDestroy() {
    if (_instance == this) _instance.Reset();
}

void DinosaurControl::DriveStep() {
    if (anim) anim->SetBool("isDrive", true);
    t = 0;
}

void DinosaurControl::WaitStep() {
    if (anim) anim->SetBool("isDrive", false);
    // A lift carrying the standing vehicle holds the timer where it is.
    if (std::fabs(VelocityOf(rig).y) > kStillSpeed) return;
    if (t <= kDozeAfter) {
        t += Time::fixedDeltaTime();
    } else {
        t = 0;
        StartSequence(DinosaurWaitSleepy());
    }
}

Sequence DinosaurControl::DinosaurWaitSleepy() {
    int n = Random::Range(1, 4);
    if (anim) anim->SetInteger("Wait", n);
    switch (n) {
        case 1: StartSequence(Snore()); break;
        case 2: StartSequence(HitAudios()); break;
        default: App::MgrAudio()->Play(clips::er_2, false, 1, 1); break;
    }
    co_await Wait(1.0f);
    if (anim) anim->SetInteger("Wait", 0);
}

Sequence DinosaurControl::HitAudios() {
    co_await Wait(0.4f);
    const char* knock = Random::Range(0, 2) == 0 ? clips::hit_1 : clips::hit_2;
    App::MgrAudio()->Play(knock, true, 1, 4);
    // the knocking loops: it must not go on for the rest of the scene when the doze is cut short
    StopGuard quiet([knock] { App::MgrAudio()->Stop(knock); });
    co_await Wait(0.6f);
    App::MgrAudio()->Stop(knock);
}

Sequence DinosaurControl::Snore() {
    App::MgrAudio()->Play(clips::snoring_kids_loop, false, 1, 1.7f);
    StopGuard quiet([] { App::MgrAudio()->Stop(clips::snoring_kids_loop); });
    co_await Wait(2.0f);
    App::MgrAudio()->Stop(clips::snoring_kids_loop);
    App::MgrAudio()->Play(clips::er_2, false, 1, 1);
}

Sequence DinosaurControl::DinosaurDriveHappy() {
    // Runs on the caller's object: the dinosaur may be gone by the time the wait is over.
    Ref<DinosaurControl> self(this);
    if (anim) anim->SetBool(Random::Range(0, 2) == 0 ? "isExciting" : "isHappy", true);
    App::MgrAudio()->Play(clips::m_aha.Pick(), false, 1, 1);
    co_await Wait(1.0f);
    if (!self || !self->anim) co_return;
    self->anim->SetBool("isHappy", false);
    self->anim->SetBool("isExciting", false);
}

Sequence DinosaurControl::DinosaurDriveScare() {
    Ref<DinosaurControl> self(this);
    bool dizzy = Random::Range(0, 2) == 0;
    if (anim) anim->SetBool(dizzy ? "isDizziness" : "isNervy", true);
    App::MgrAudio()->Play(dizzy ? clips::a01 : clips::a02, false, 1, 1);
    co_await Wait(1.0f);
    if (!self || !self->anim) co_return;
    self->anim->SetBool("isDizziness", false);
    self->anim->SetBool("isNervy", false);
}

void DinosaurControl::DinosaurWork(bool work) {
    // The controller's own "isWork" keeps the working pose up through any reaction shown meanwhile and
    // lets it go when the work is over.
    if (anim) anim->SetBool("isWork", work);
    if (!work) {
        isWork = false;
        t = 2;  // rested a little already: the next doze comes sooner
        return;
    }
    isWork = true;
    if (anim) anim->Play("Work Animation");
    if (steering) {
        if (auto* bob = steering->GetComponent<TweenPosition>()) bob->SetEnabled(true);
    }
    App::MgrAudio()->Play(clips::aou.Pick(), false, 1, 1);
}

TT_REGISTER_COMPONENT(DinosaurControl) {
    t.Field("rig", &DinosaurControl::rig);
    t.Field("steering", &DinosaurControl::steering);
}

// The small effect components reach the driver through the core.
static const bool kReactionsInstalled = [] {
    DriverReactions::Happy() = [](Component& owner) {
        if (DinosaurControl* dino = DinosaurControl::_instance.get()) owner.StartSequence(dino->DinosaurDriveHappy());
    };
    DriverReactions::Scared() = [](Component& owner) {
        if (DinosaurControl* dino = DinosaurControl::_instance.get()) owner.StartSequence(dino->DinosaurDriveScare());
    };
    return true;
}();

}  // namespace tt
