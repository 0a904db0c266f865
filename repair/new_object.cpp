#include "repair/new_object.h"

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/ui/ui_tween.h"
#include "repair/paint_brush.h"
#include "repair/reoair_shop_manage.h"

namespace tt {

// ------------------------------------------------------------------------------------ NewObjectManage

void NewObjectManage::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    if (_newObjectKind == NewObjectKind::Cover && CoverSmoke) CoverSmoke->SetActive(false);
    if (_newObjectKind == NewObjectKind::Light) {
        anim.Reset(GetComponent<Animator>());
        if (anim) anim->SetEnabled(false);
        if (_reoairShopManage && _reoairShopManage->brush) posPoint = _reoairShopManage->brush->posPoint;
        if (!posPoint)
            LogWarning("NewObjectManage on '" + gameObject().Path() +
                       "': no paint front (the director's brush and its 'posPoint'): the lamp cleans at once");
    }
    spriteRenderer.Reset(GetComponent<SpriteRenderer>());
}

Sequence NewObjectManage::InstallNewObject() {
    GameObject* site = gameObject().parent();
    Ref<GameObject> old = site ? site->FindChild("OldObject") : nullptr;
    Ref<GameObject> point = site ? site->FindChild("Point") : nullptr;
    GameObject& self = gameObject();
    TweenScale::Begin(self, 0.5f, {1.2f, 1.2f, 1});
    TweenPosition::Begin(self, 0.5f, {forwardPosition.x, forwardPosition.y, transform().localPosition().z});
    // upright by the shorter way
    const float angle = transform().localEulerAngles().z;
    TweenRotation::Begin(self, 0.5f, {0, 0, angle < 180 ? 0.1f : 359.9f});
    SetOrder(80);
    co_await Wait(0.5f);

    TweenScale::Begin(self, 0.6f, {1, 1, 1});
    TweenPosition::Begin(self, 0.6f, {0, 0, transform().localPosition().z});
    if (old) {
        TweenAlpha::Begin(*old, 0.4f, 0);
        Destroy(old.get(), 0.4f);
    }
    if (point) Destroy(point.get());
    co_await Wait(0.2f);

    SetOrder(onCarOrder);
    co_await Wait(0.5f);

    bool welded = false;
    for (const Ref<GameObject>& s : spark)
        if (s) {
            s->SetActive(true);
            welded = true;
        }
    if (welded) App::MgrAudio()->Play(clips::welding_short, false, 1, 1);
    co_await Wait(1.5f);

    if (_newObjectKind == NewObjectKind::Light) {
        if (anim) anim->SetEnabled(true);
        CallRepeating("LightClean", 1, 0.1f, [this] { LightClean(); });
    } else if (_newObjectKind == NewObjectKind::Cover) {
        TweenRotation::Begin(self, 0.3f, {0, 0, angleZ});
        co_await Wait(0.3f);
        App::MgrAudio()->Play(clips::rock_hit, false, 1, 1);
        if (CoverSmoke) CoverSmoke->SetActive(true);
    }
}

void NewObjectManage::LightClean() {
    if (posPoint && posPoint->transform().position().x > transform().position().x) return;
    CancelCall("LightClean");
    ChangeClean();
}

void NewObjectManage::ChangeClean() {
    if (anim) anim->SetBool("isClean", true);
}

void NewObjectManage::SetOrder(int order) {
    if (spriteRenderer) spriteRenderer->sortingOrder = order;
}

// --------------------------------------------------------------------------------------- WeldingSpark

void WeldingSpark::OnEnable() {
    if (m_shown) return;
    m_shown = true;
    StartSequence("Show", Show());
}

Sequence WeldingSpark::Show() {
    if (_particleSystem) _particleSystem->Play();
    co_await Wait(showTime);
    if (spark) spark->SetActive(false);
    if (_particleSystem) _particleSystem->Stop();
    co_await Wait(1);
    Destroy(&gameObject());
}

// ---------------------------------------------------------------------------------------- scene data

TT_REGISTER_COMPONENT(NewObjectManage) {
    t.Field("_newObjectKind", &NewObjectManage::_newObjectKind);
    t.Field("forwardPosition", &NewObjectManage::forwardPosition);
    t.Field("onCarOrder", &NewObjectManage::onCarOrder);
    t.Field("angleZ", &NewObjectManage::angleZ);
    t.Field("spark", &NewObjectManage::spark);
    t.Field("CoverSmoke", &NewObjectManage::CoverSmoke);
}

TT_REGISTER_COMPONENT(WeldingSpark) {
    t.Field("showTime", &WeldingSpark::showTime);
    t.Field("spark", &WeldingSpark::spark);
    t.Field("_particleSystem", &WeldingSpark::_particleSystem);
}

}  // namespace tt
