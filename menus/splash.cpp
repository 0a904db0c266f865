#include "menus/splash.h"
#include "core/clips.h"

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "platform/ui/input.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui_tween.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

void PlayOnce(const char* clip) { App::MgrAudio()->Play(clip, false, 1, 1); }

}  // namespace

// ------------------------------------------------------------------------------------ studio's mark

void SplashScreen::OnStart() { StartSequence("Intro", Intro()); }

Sequence SplashScreen::Intro() {
    PlayOnce(clips::brambly_idea);
    co_await Wait(0.7f);
    PlayOnce(clips::brambly_aha);
    co_await Wait(0.6f);
    PlayOnce(clips::brambly_water);
    co_await Wait(0.5f);
    PlayOnce(clips::brambly_new_brand);
    co_await Wait(1.5f);
    PlayOnce(clips::brambly_end);
    co_await Wait(0.3f);
    // the mark settles a little before the logo comes
    if (_Brambly) {
        Vec3 p = _Brambly->transform().localPosition();
        TweenPosition::Begin(*_Brambly, 0.5f, Vec3{p.x, p.y - 15, p.z});
    }
    co_await Wait(0.5f);
    App::MgrLevel()->Load("logo", 0.1f, MgrLevel::LoadType::StreamAsync);
}

// --------------------------------------------------------------------------------------- the logo

void Logo::OnStart() { StartSequence("AudiosPlay", AudiosPlay()); }

Sequence Logo::AudiosPlay() {
    PlayOnce(clips::brambly_idea);
    co_await Wait(0.7f);
    PlayOnce(clips::brambly_aha);
    co_await Wait(0.4f);
    PlayOnce(clips::brambly_water);
    co_await Wait(0.5f);
    PlayOnce(clips::brambly_new_brand);
    co_await Wait(1.3f);
    PlayOnce(clips::brambly_end);
    co_await Wait(0.2f);
    // the logo waits above the screen and falls into place, landing with a little bounce
    if (m_Logo_1)
        if (TweenPosition* drop = TweenPosition::Begin(*m_Logo_1, 0.5f, Vec3{0, -12, 0}))
            drop->method = UITweener::Method::BounceOut;
    co_await Wait(0.5f);
    if (m_Logo_2) m_Logo_2->SetActive(true);  // the truck drives in
    PlayOnce(clips::logo_car_in);
    co_await Wait(0.5f);
    canClick = true;
    co_await Wait(0.1f);
    PlayOnce(clips::release_air);
    co_await Wait(0.65f);
    PlayOnce(clips::machine_up);
    co_await Wait(0.4f);
    PlayOnce(clips::truck_off);
    co_await Wait(1.6f);
    App::MgrLevel()->Load("title", 0, MgrLevel::LoadType::StreamAsync);
}

void Logo::OnOverlay() {
    // once the truck is in, any tap goes straight on to the title; the loader refuses the repeats
    if (!canClick || !Input::anyKeyDown()) return;
    App::MgrLevel()->Load("title", 0, MgrLevel::LoadType::StreamFadeAsync);
    StopSequence("AudiosPlay");
}

TT_REGISTER_COMPONENT(SplashScreen) { t.Field("_Brambly", &SplashScreen::_Brambly); }
TT_REGISTER_COMPONENT(Logo) {
    t.Field("m_Logo_1", &Logo::m_Logo_1);
    t.Field("m_Logo_2", &Logo::m_Logo_2);
    t.Field("canClick", &Logo::canClick);
}

}  // namespace tt
