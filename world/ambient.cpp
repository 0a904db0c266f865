/*
 * Moves the drifting clouds frame by frame or in physics steps, and plays out a tapped item as a
 * set of tweens and timed calls. Cloud steps in world x between two ends, while the two belt
 * movers draw a random speed at start and again at each wrap, stepping along their own x axis. The
 * camera-bound cloud depends on its start method having found a camera and stretched the band. The
 * item has no per-frame code: one click latches it, and the delays are matched to the tween
 * lengths.
 */
#include "world/ambient.h"

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/anim/tween.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "world/world_contact.h"
#include "world/world_pieces.h"

namespace tt {

namespace {
void MoveAlongOwnX(Transform& t, float distance) {
    t.SetLocalPosition(t.localPosition() + t.localRotation() * Vec3{distance, 0, 0});
}
}  // namespace

// ------------------------------------------------------------------------------------------ cloud

void Cloud::OnPress(bool pressed) {
    if (pressed) PlayClip(clips::touch_blinking);
}

// An end is noticed on the frame after it is passed, so a cloud can overshoot by up to one step
// before it jumps. Going left from -19.9 with a step of 0.2 it reaches -20.1, and the next frame
// puts it at 20.
void Cloud::OnUpdate() {
    Transform& t = transform();
    Vec3 p = t.position();
    float step = Time::deltaTime() * speed;
    if (_moveDirection == MoveDirection::Left)
        t.SetPosition({p.x > leftPositionX ? p.x - step : static_cast<float>(rightPositionX), p.y, p.z});
    else
        t.SetPosition({p.x < rightPositionX ? p.x + step : static_cast<float>(leftPositionX), p.y, p.z});
}

// ------------------------------------------------------------------------------------------ belt

void CloudMove::OnStart() { m_Speed = Random::Range(_MinSpeed, _MaxSpeed); }

void CloudMove::OnUpdate() {
    Transform& t = transform();
    MoveAlongOwnX(t, Time::deltaTime() * m_Speed);
    Vec3 p = t.localPosition();
    // Only the right end is tested, so the belt relies on clouds heading towards +x. With a width
    // of 4096 a cloud passing 2048 restarts at -2048, with local z set to 0.
    if (p.x > _MoveWidth / 2.0f) {
        t.SetLocalPosition({-_MoveWidth / 2.0f, p.y, 0});
        m_Speed = Random::Range(_MinSpeed, _MaxSpeed);
    }
}

// ------------------------------------------------------------------------------------------ camera sky

void CloudSmartMove::OnStart() {
    m_Sprite.Reset(GetComponent<SpriteRenderer>());
    m_Speed = Random::Range(_MinSpeed, _MaxSpeed);
    Camera* cam = Camera::main();
    m_Camera.Reset(cam ? &cam->gameObject() : nullptr);
    m_Y = Random::Range(-6.0f, 11.0f);
    m_usable = cam != nullptr;
    // Scales the authored width by the real aspect: 80 on a 16:9 screen becomes about 106.7. The
    // field itself is overwritten, so later code reads the widened band.
    if (cam) _MoveWidth = _MoveWidth / kReferenceAspect * cam->aspect();
}

// Needs a live m_Camera. The height follows the camera only here, so between wraps the cloud keeps
// its world y while the camera climbs or falls.
void CloudSmartMove::Reroll(float x) {
    Vec3 cam = m_Camera->transform().position();
    transform().SetPosition({x, m_Y + cam.y, transform().position().z});
    m_Speed = Random::Range(_MinSpeed, _MaxSpeed);
    float s = Random::Range(0.8f, 1.2f);
    transform().SetLocalScale({s, s, s});
}

void CloudSmartMove::OnFixedStep() {
    if (!m_usable || m_HideFlag || !m_Camera) return;
    MoveAlongOwnX(transform(), Time::fixedDeltaTime() * m_Speed);
    // Both sides are tested because the camera moves too and can leave a cloud behind on the left.
    // With a width of 80 and the camera at x 100, a cloud at 141 returns at 60, and one at 59 at
    // 140.
    float camX = m_Camera->transform().position().x, x = transform().position().x;
    float side = 0;
    if (x - camX > _MoveWidth / 2) side = -0.5f;
    else if (camX - x > _MoveWidth / 2) side = 0.5f;
    else return;
    Reroll(camX + side * _MoveWidth);
    if (Random::value() <= 0.7f) return;
    // three wraps in ten the cloud waits a while out of sight, then comes in from the left
    m_HideFlag = true;
    if (SpriteRenderer* s = m_Sprite.get()) s->SetEnabled(false);
    App::MgrTool()->YieldMethod(3, *this, [this] {
        m_HideFlag = false;
        if (SpriteRenderer* s = m_Sprite.get()) s->SetEnabled(true);
        // The camera may have moved on or gone during the wait, so its position is read afresh.
        if (m_Camera) Reroll(m_Camera->transform().position().x - _MoveWidth / 2);
    });
}

// ------------------------------------------------------------------------------------------ tapped item

void ParabolaMove::OnClick() {
    if (m_taken) return;
    // Latched before anything else, so a second tap cannot start the tweens and timers again.
    m_taken = true;
    SetColliders(&gameObject(), false);
    // The pulse also drives the scale, so it has to stop before ScaleLocal starts.
    if (auto* pulse = GetComponent<TweenScale>()) pulse->SetEnabled(false);
    PlayClip(clips::item_click.Pick());
    targetObject.Reset(GoodsPosition());
    if (targetObject) {
        // Parented first, so that local zero means the basket's origin. Without a basket the item
        // stays put but still hops and disappears.
        gameObject().SetParent(targetObject.get(), true);
        SlideLocal(gameObject(), 1.2f, {0, 0, 0});
        ScaleLocal(gameObject(), 1.2f, {afterScale, afterScale, 1});
    }
    if (GameObject* sprite = spriteObject.get()) {
        // Up 6 for 0.6 s, then down 5 for 0.6 s, which leaves the sprite 1 above its start at 1.2
        // s, just as HideSprite runs.
        Tween::MoveBy(*sprite, {0, 6, 0}, {.time = 0.6f, .easeType = "easeOutQuad"});
        Tween::MoveBy(*sprite, {0, -5, 0}, {.time = 0.6f, .delay = 0.6f, .easeType = "easeInCubic"});
        if (auto* r = sprite->GetComponent<SpriteRenderer>()) r->SetEnabled(true);
    }
    // Clip names run from the prefix plus 1 up to the count. If one is already sounding, the
    // driver's cheer is left out.
    bool cheering = false;
    if (MgrAudio* audio = App::MgrAudio())
        for (int i = 1; i <= clips::m_aha.count; ++i) cheering = cheering || audio->IsPlaying(clips::m_aha.prefix + std::to_string(i));
    if (!cheering) DriverHappy(*this);
    CallLater("Collect", 1, [] {
        if (MgrAudio* audio = App::MgrAudio()) audio->MultPlay(clips::item_collect_1, 1, 1);
    });
    CallLater("HideSprite", 1.2f, [this] { if (spriteObject) spriteObject->SetActive(false); });
    CallLater("HideItem", 2, [this] { gameObject().SetActive(false); });
}

// ------------------------------------------------------------------------------------------ registry

TT_REGISTER_COMPONENT(Cloud) {
    t.Field("_moveDirection", &Cloud::_moveDirection);
    t.Field("leftPositionX", &Cloud::leftPositionX);
    t.Field("rightPositionX", &Cloud::rightPositionX);
    t.Field("speed", &Cloud::speed);
}

TT_REGISTER_COMPONENT(CloudMove) {
    t.Field("_MoveWidth", &CloudMove::_MoveWidth);
    t.Field("_MinSpeed", &CloudMove::_MinSpeed);
    t.Field("_MaxSpeed", &CloudMove::_MaxSpeed);
}

TT_REGISTER_COMPONENT(CloudSmartMove) {
    t.Field("_MoveWidth", &CloudSmartMove::_MoveWidth);
    t.Field("_MinSpeed", &CloudSmartMove::_MinSpeed);
    t.Field("_MaxSpeed", &CloudSmartMove::_MaxSpeed);
}

// A stored targetObject is replaced by GoodsPosition() on the click.
TT_REGISTER_COMPONENT(ParabolaMove) {
    t.Field("spriteObject", &ParabolaMove::spriteObject);
    t.Field("targetObject", &ParabolaMove::targetObject);
    t.Field("afterScale", &ParabolaMove::afterScale);
}

}  // namespace tt
