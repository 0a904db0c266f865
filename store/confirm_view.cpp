/*
 * Shows the question in the player's language, stops game time and waits for one of two buttons.
 * Both click handlers go through Close, which lets only the first answer count and starts time
 * again; then the dialog is destroyed, after starting the load of the title if that was chosen.
 * OnDestroy covers the way out without an answer.
 */
#include "store/confirm_view.h"
#include "core/clips.h"

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "platform/data/serialize.h"
#include "platform/host/system.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/data/registry.h"

namespace tt {

TT_REGISTER_COMPONENT(ConfirmView) {
    t.Field("_Chinese", &ConfirmView::_Chinese);
    t.Field("_English", &ConfirmView::_English);
    t.Field("_Japanese", &ConfirmView::_Japanese);
    t.Field("_Korean", &ConfirmView::_Korean);
    t.Field("closeButton", &ConfirmView::closeButton);
    t.Field("trueButton", &ConfirmView::trueButton);
}

void ConfirmView::OnStart() {
    // English stands for any language without a text of its own.
    Ref<GameObject> text = _English;
    switch (System::language()) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified: text = _Chinese; break;
        case SystemLanguage::Japanese: text = _Japanese; break;
        case SystemLanguage::Korean: text = _Korean; break;
        default: break;
    }
    if (text) text->SetActive(true);

    Time::SetTimeScale(0);
    // Set together with the time scale, so OnDestroy knows whether there is a stop to undo.
    m_paused = true;

    Ref<ConfirmView> self(this);
    if (closeButton)
        UIEventListener::Get(*closeButton)->onClick.push_back([self](GameObject*) {
            if (ConfirmView* view = self.get()) view->OnCloseClick();
        });
    if (trueButton)
        UIEventListener::Get(*trueButton)->onClick.push_back([self](GameObject*) {
            if (ConfirmView* view = self.get()) view->OnTrueClick();
        });
}

void ConfirmView::OnDestroy() {
    // a dialog taken away without an answer (its scene went) must not leave the game frozen
    if (m_paused) Time::SetTimeScale(1);
    m_paused = false;
}

bool ConfirmView::Close() {
    if (m_closed) return false;  // both buttons in one frame: the first answer stands
    m_closed = true;
    if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clips::button_press, 1, 1);
    Time::SetTimeScale(1);
    // Cleared so that OnDestroy, which follows an answer, does not set the time scale a second
    // time.
    m_paused = false;
    return true;
}

void ConfirmView::OnCloseClick() {
    if (!Close()) return;
    Destroy(&gameObject());
}

void ConfirmView::OnTrueClick() {
    if (!Close()) return;
    // Time runs again before the load starts, because Close came first. Without a level manager
    // the dialog just closes.
    if (MgrLevel* level = App::MgrLevel()) level->Load("title", 0, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
    Destroy(&gameObject());
}

}  // namespace tt
