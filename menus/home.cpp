/*
 * Handles the taps of the home button with two flags. m_Lock tells which face shows and what the
 * next tap does, while m_PressLock swallows input for a moment after each accepted tap. The first
 * OnClick swaps the faces and starts Relock, which swaps them back; a click in between loads
 * _NextLevel.
 */
#include "menus/home.h"
#include "core/clips.h"

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "core/mgr_tool.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui_tween.h"
#include "platform/data/registry.h"

namespace tt {

void Home::OnStart() {
    // Starts at nothing, so that the first SetLock(false) makes it grow in.
    if (_UnlockSprite) _UnlockSprite->transform().SetLocalScale({0, 0, 0});
}

void Home::OnPress(bool pressed) {
    if (m_PressLock) return;
    if (UISprite* face = Shown()) {
        float s = pressed ? 1.2f : 1.0f;
        TweenScale::Begin(face->gameObject(), 0.2f, Vec3{s, s, 1});
    }
}

void Home::OnClick() {
    if (m_PressLock) return;
    m_PressLock = true;
    // Input returns after 0.5 s and Relock fires at 2 s, which leaves about 1.5 s for the second
    // tap.
    App::MgrTool()->YieldMethod(0.5f, *this, [this] { m_PressLock = false; });
    if (m_Lock) {
        SetLock(false);
        App::MgrAudio()->Play(clips::button_press, false, 1, 1);
        // runs on even if the second tap starts a scene switch
        StartSequence(Relock());
        return;
    }
    App::MgrAudio()->Play(clips::button_confirm, false, 1, 1);
    App::MgrLevel()->Load(_NextLevel, 0.3f, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
    // OnPress ignores the finger while m_PressLock is set, so the swollen face is brought back to
    // normal size here.
    if (_UnlockSprite) TweenScale::Begin(_UnlockSprite->gameObject(), 0.2f, Vec3{1, 1, 1});
}

Sequence Home::Relock() {
    co_await Wait(2.0f);
    SetLock(true);
}

void Home::SetLock(bool locked) {
    m_Lock = locked;
    UISprite* shown = locked ? _LockSprite.get() : _UnlockSprite.get();
    UISprite* hidden = locked ? _UnlockSprite.get() : _LockSprite.get();
    if (shown) {
        shown->gameObject().SetActive(true);
        TweenScale::Begin(shown->gameObject(), 0.3f, Vec3{1, 1, 1});
        TweenAlpha::Begin(shown->gameObject(), 0.3f, 1.0f);
        App::MgrTool()->TweenShake(&shown->gameObject(), 0.3f);
    }
    if (hidden) {
        // This face is shrunk and faded but left active, because its tweens need an active object
        // to run.
        TweenScale::Begin(hidden->gameObject(), 0.3f, Vec3{0, 0, 0});
        TweenAlpha::Begin(hidden->gameObject(), 0.3f, 0.0f);
    }
}

TT_REGISTER_COMPONENT(Home) {
    t.Field("_LockSprite", &Home::_LockSprite);
    t.Field("_UnlockSprite", &Home::_UnlockSprite);
    t.Field("_NextLevel", &Home::_NextLevel);
    t.Field("m_Lock", &Home::m_Lock);
    t.Field("m_PressLock", &Home::m_PressLock);
}

}  // namespace tt
