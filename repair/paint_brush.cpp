#include "repair/paint_brush.h"

#include <nlohmann/json.hpp>

#include "components/fill_sprite.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "components/hints.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tween.h"
#include "repair/reoair_shop_manage.h"

namespace tt {

void PaintBrushControl::OnStart() {
    _reoairShopManage.Reset(ReoairShopManage::Find(*this));
    _tweenPosition.Reset(GetComponent<TweenPosition>());
    if (rollerAbove) {
        rollerAboveAnim.Reset(rollerAbove->GetComponent<Animator>());
        rollerAboveSprite.Reset(rollerAbove->GetComponent<SpriteRenderer>());
    }
    if (rollerBelow) rollerBelowSprite.Reset(rollerBelow->GetComponent<SpriteRenderer>());
    SetColours();
    if (rollerPar) UIEventListener::Get(*rollerPar)->onPress.push_back([this](GameObject*, bool down) { OnRollerPress(down); });
    else LogWarning("PaintBrushControl on '" + gameObject().Path() + "': field 'rollerPar' is empty; painting never starts");
}

void PaintBrushControl::SetColours() {
    const int kind = _reoairShopManage ? static_cast<int>(_reoairShopManage->_scrapCarName) : 3;
    if (kind >= static_cast<int>(_brushColors.size())) {
        LogWarning("PaintBrushControl on '" + gameObject().Path() + "', field '_brushColors': no colours for entry " +
                   std::to_string(kind));
        return;
    }
    const BrushColors& colours = _brushColors[kind];
    if (rollerAboveSprite) rollerAboveSprite->color = colours.TopColor;
    if (rollerBelowSprite) rollerBelowSprite->color = colours.BottomColor;
    auto spray = [](const Ref<ParticleSystem>& particles, Color c) {
        if (particles) particles->startColor = {c.r, c.g, c.b, 0.7f};
    };
    spray(aboveParticle, rollerAboveSprite ? rollerAboveSprite->color : colours.TopColor);
    spray(belowParticle, rollerBelowSprite ? rollerBelowSprite->color : colours.BottomColor);
}

void PaintBrushControl::OnUpdate() {
    const bool held = onP;
    if (aboveParticle) {
        aboveParticle->rateOverTime = held ? 200 : 70;
        aboveParticle->startSpeed = held ? 5 : 1;
    }
    if (belowParticle) {
        belowParticle->rateOverTime = held ? 100 : 35;
        belowParticle->startSpeed = held ? 5 : 1;
    }
}

// The fuel cap shows once the paint front has passed it.
void PaintBrushControl::OnLateUpdate() {
    if (!_reoairShopManage || !posPoint) return;
    ScrapCarMessages* record = _reoairShopManage->_scrapCarMessages.get();
    GameObject* cap = record ? record->oilCap.get() : nullptr;
    if (cap && !cap->activeSelf() && posPoint->transform().position().x <= cap->transform().position().x)
        cap->SetActive(true);
}

Sequence PaintBrushControl::PaintBrushWork() {
    if (_reoairShopManage && _reoairShopManage->_scrapCarMessages)
        for (const Ref<FillSprite>& fill : _reoairShopManage->_scrapCarMessages->_fillSprite)
            if (fill) fill->_Pos = posPoint;
    co_await Wait(2);
    if (_tweenPosition) _tweenPosition->PlayForward();
    App::MgrAudio()->Play(clips::paiting_comein, false, 1, 1);
    co_await Wait(0.7f);
    if (_fingerTipClick) StartSequence("ClickTipShow", _fingerTipClick->ClickTipShow());
    co_await Wait(0.5f);
    m_canPress = true;
}

void PaintBrushControl::OnRollerPress(bool down) {
    if (!down) {
        onP = false;
        return;
    }
    if (m_canPress) {
        m_canPress = false;
        StartSequence("PaintBrushWorkGoing", PaintBrushWorkGoing());
        if (_fingerTipClick) _fingerTipClick->ClickTipDisapperar();
    }
    App::MgrAudio()->MultPlay(clips::touch_press, 1, 1);
    onP = true;
}

Sequence PaintBrushControl::PaintBrushWorkGoing() {
    co_await Wait(0.5f);
    App::MgrAudio()->Play(clips::paiting_loop, true, 1, 1);
    StopGuard quiet([] { App::MgrAudio()->Stop(clips::paiting_loop); });
    if (rollerAboveAnim) rollerAboveAnim->SetEnabled(true);
    if (aboveParticle) aboveParticle->Play();
    if (belowParticle) belowParticle->Play();
    const float y = transform().localPosition().y, z = transform().localPosition().z;
    TweenPosition::Begin(gameObject(), 5, {-9, y, z});
    co_await Wait(5);
    App::MgrAudio()->Stop(clips::paiting_loop);
    quiet.Dismiss();
    if (rollerAboveAnim) rollerAboveAnim->SetEnabled(false);
    if (aboveParticle) aboveParticle->Stop();
    if (belowParticle) belowParticle->Stop();
    co_await Wait(0.5f);
    TweenPosition::Begin(gameObject(), 1, {-17.5f, y, z});
    App::MgrAudio()->Play(clips::paiting_comein, false, 1, 1);
    ScrapCarMessages* record = _reoairShopManage ? _reoairShopManage->_scrapCarMessages.get() : nullptr;
    Ref<GameObject> glitter = record ? record->glitter : nullptr;
    if (glitter) glitter->SetActive(true);
    App::MgrAudio()->Play(clips::award_0.Pick(), false, 1, 1);
    co_await Wait(1.5f);
    if (glitter) glitter->SetActive(false);
    co_await Wait(0.5f);
    if (_reoairShopManage) _reoairShopManage->WheelDockCome();
    if (oil) oil->SetActive(true);
}

TT_REGISTER_COMPONENT(PaintBrushControl) {
    t.Field("rollerPar", &PaintBrushControl::rollerPar);
    t.Field("rollerAbove", &PaintBrushControl::rollerAbove);
    t.Field("rollerBelow", &PaintBrushControl::rollerBelow);
    t.Field("aboveParticle", &PaintBrushControl::aboveParticle);
    t.Field("belowParticle", &PaintBrushControl::belowParticle);
    t.Field("posPoint", &PaintBrushControl::posPoint);
    t.Field("_brushColors", &PaintBrushControl::_brushColors);
    t.Field("oil", &PaintBrushControl::oil);
    t.Field("_fingerTipClick", &PaintBrushControl::_fingerTipClick);
}

// ------------------------------------------------------------------ the colour pair in scene data

bool Codec<BrushColors>::Read(const nlohmann::json& in, BrushColors& out, ReadContext& ctx) {
    if (!in.is_object() || !in.contains("TopColor") || !in.contains("BottomColor") || in.size() != 2) {
        ctx.Fail("expected {\"TopColor\": colour, \"BottomColor\": colour}, got " + ReadContext::Describe(in));
        return false;
    }
    BrushColors c;
    if (!Codec<Color>::Read(in["TopColor"], c.TopColor, ctx) || !Codec<Color>::Read(in["BottomColor"], c.BottomColor, ctx))
        return false;
    out = c;
    return true;
}

void Codec<BrushColors>::Write(const BrushColors& value, WriteContext& ctx, nlohmann::json& out) {
    nlohmann::json top, bottom;
    Codec<Color>::Write(value.TopColor, ctx, top);
    Codec<Color>::Write(value.BottomColor, ctx, bottom);
    out = nlohmann::json::object();
    out["TopColor"] = std::move(top);
    out["BottomColor"] = std::move(bottom);
}

std::string Codec<BrushColors>::Text(const BrushColors& value) {
    return Codec<Color>::Text(value.TopColor) + " / " + Codec<Color>::Text(value.BottomColor);
}

}  // namespace tt
