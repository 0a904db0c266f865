/*
 * Runs two prompts that lead to the store's rating page, each driven by a start counter kept in
 * Settings. OnStart raises the counter and decides whether to show; a tap on OK opens the number
 * gate, and only its passed callback reaches Rated, which picks the address for the export type
 * and tries to open it. The counter drops to a negative value only when that succeeds or, in
 * CenterRate, when Later is tapped, so an unanswered prompt keeps returning. Callbacks hold a Ref
 * and check it, since the prompt may be gone when they run.
 */
#include "store/rate.h"

#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_prefab.h"
#include "core/mgr_tool.h"
#include "platform/anim/skeleton.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/data/settings.h"
#include "platform/host/system.h"
#include "platform/host/web.h"
#include "platform/ui/ui.h"

namespace tt {

TT_REGISTER_COMPONENT(Rate) {
    t.Field("OK", &Rate::OK);
    t.Field("_Chinese", &Rate::_Chinese);
    t.Field("_English", &Rate::_English);
}

TT_REGISTER_COMPONENT(CenterRate) {
    t.Field("_All", &CenterRate::_All);
    t.Field("_OK", &CenterRate::_OK);
    t.Field("_Late", &CenterRate::_Late);
    t.Field("_Chinese", &CenterRate::_Chinese);
    t.Field("_English", &CenterRate::_English);
    t.Field("_Num", &CenterRate::_Num);
}

namespace {

bool SpeaksChinese() {
    SystemLanguage l = System::language();
    return l == SystemLanguage::Chinese || l == SystemLanguage::ChineseSimplified;
}

void PressSound() {
    if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clips::button_press, 1, 1);
}

template <class T>
void OnClickOf(const Ref<GameObject>& button, T* owner, void (T::*handler)()) {
    if (!button) return;
    Ref<T> self(owner);
    // The handler is appended to the listener's list, so wiring the same button twice would run it
    // twice per click.
    UIEventListener::Get(*button)->onClick.push_back([self, handler](GameObject*) {
        if (T* o = self.get()) (o->*handler)();
    });
}

// Opens the rating page; false (with a warning) when there is nothing that may be opened.
bool OpenRatingPage() {
    const std::string& url = RateUrlFor(*App::MgrConfig());
    if (url.empty()) {
        LogWarning("no rating address for this channel: the prompt stays");
        return false;
    }
    return Web::OpenAddress(url);
}

}  // namespace

const std::string& RateUrlFor(const App& app) {
    switch (app._ExportType) {
        case ExportType::GoogleFree: return app._RateUrlGoogleFree;
        case ExportType::GooglePaid: return app._RateUrlGooglePaid;
        case ExportType::AmazonFree: return app._RateUrlAmazonFree;
        case ExportType::AmazonPaid: return app._RateUrlAmazonPaid;
        case ExportType::HuaWeiFree: return app._RateUrlHuaWeiFree;
        case ExportType::HuaWeiPaid: return app._RateUrlHuaWeiPaid;
        case ExportType::ApplePay: return app._RateUrlApplePay;
    }
    // Static because the function returns a reference, which must outlive the call; OpenRatingPage
    // takes the empty string as no address.
    static const std::string none;
    return none;
}

// ------------------------------------------------------------------------------------------ Rate

void Rate::OnStart() {
    // Counted before the early return, so hidden starts count too: with nothing stored the values
    // run 1, 2, 3 and the third start shows the prompt.
    const int visits = Settings::GetInt(kKey, 0) + 1;
    Settings::SetInt(kKey, visits);
    if (_Chinese) _Chinese->SetActive(false);
    if (_English) _English->SetActive(false);
    if (visits < kShowFrom) return;

    if (OK) OK->SetActive(true);
    GameObject* shown = (SpeaksChinese() ? _Chinese : _English).get();
    if (shown) {
        shown->SetActive(true);
        m_SkeletonAni = shown->GetComponentInChildren<SkeletonAnimation>(true);
    }
    if (SkeletonAnimation* skeleton = m_SkeletonAni.get()) {
        skeleton->SetAnimation(0, kAppear, false);
        skeleton->AddAnimation(0, kHold, true, 0);
        Ref<Rate> self(this);
        App::MgrTool()->RandomMethod(&gameObject(), [self] {
            if (Rate* rate = self.get()) rate->Idle();
        }, 2, 5);
    }
    OnClickOf(OK, this, &Rate::OnClick);
}

void Rate::Idle() {
    SkeletonAnimation* skeleton = m_SkeletonAni.get();
    // Runs from a timer callback, so the skeleton may have gone since OnStart found it.
    if (!skeleton) return;
    skeleton->SetAnimation(0, kIdles[Random::Range(0, 3)], false);
    skeleton->AddAnimation(0, kHold, true, 0);
}

void Rate::OnClick() {
    PressSound();
    if (OK) App::MgrTool()->TweenShake(OK.get(), 0);
    Ref<Rate> self(this);
    App::MgrPrefab()->CreateNumLockView([self] {
        if (Rate* rate = self.get()) rate->Rated();
    });
}

void Rate::Rated() {
    if (!OpenRatingPage()) return;
    // The following starts store -2, -1, 0, 1, 2 and 3, so the sixth reaches kShowFrom again.
    Settings::SetInt(kKey, kAfterRating);
    Destroy(&gameObject());
}

// ------------------------------------------------------------------------------------ CenterRate

void CenterRate::OnStart() {
    if (_All) _All->SetActive(false);
    const int n = Settings::GetInt(kKey, 0);
    // Compares the count from before this start: with _Num at 2, fresh settings read 0, 1, 2 and
    // the fourth start, reading 3, shows the dialog.
    if (n > _Num && _All) {
        _All->SetActive(true);
        if (GameObject* text = (SpeaksChinese() ? _Chinese : _English).get()) text->SetActive(true);
        StartSequence(IE_Listen());
    }
    Settings::SetInt(kKey, n + 1);
}

Sequence CenterRate::IE_Listen() {
    co_await Wait(kListenAfter);
    OnClickOf(_OK, this, &CenterRate::OnOkClick);
    OnClickOf(_Late, this, &CenterRate::OnLateClick);
}

void CenterRate::OnOkClick() {
    const ExportType channel = App::MgrConfig()->_ExportType;
    // only the Google stores are asked from this dialog
    if (channel != ExportType::GoogleFree && channel != ExportType::GooglePaid) return;
    PressSound();
    Ref<CenterRate> self(this);
    App::MgrPrefab()->CreateNumLockView([self] {
        if (CenterRate* dialog = self.get()) dialog->Rated();
    });
}

void CenterRate::Rated() {
    if (!OpenRatingPage()) return;
    Close();
}

void CenterRate::OnLateClick() {
    PressSound();
    Close();
}

void CenterRate::Close() {
    // With _Num at 2, the next ten starts read -7 to 2 and stay quiet; the eleventh reads 3.
    Settings::SetInt(kKey, kAfterAnswer);
    if (_All) Destroy(_All.get());
}

}  // namespace tt
