/*
 * Plays a one-time reaction to being grabbed: a delayed call releases the soil while a sequence
 * frees the petal and times its sway. The sequence and OnUpdate share isDrop and isRight: the
 * sequence only sets these flags, and OnUpdate turns them into sideways movement, leaving the fall
 * to the petal's own body.
 */
#include "world/flowerpot.h"

#include "platform/anim/animation.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "platform/ui/ui_tween.h"

namespace tt {

void Flowerpot::OnStart() {
    if (petal) petalAnim.Reset(petal->GetComponent<Animator>());
}

void Flowerpot::FlowerpotChange() {
    if (m_changed) return;
    m_changed = true;
    if (flower) TweenScale::Begin(*flower, 0.1f, {1.05f, 1.02f, 1});
    CallLater("SoilDropOut", 0.3f, [this] { SoilDropOut(); });
    StartSequence("PetalDropOut", PetalDropOut());
}

void Flowerpot::SoilDropOut() {
    if (!soilAnim) return;
    soilAnim->SetEnabled(true);
    Destroy(&soilAnim->gameObject(), 1);
}

// Counted from the grab, the petal comes loose at 1 s, drifts right from 1.4 s, left from 1.8 s,
// right from 2.5 s and left from 3.5 s, until it is destroyed about a second later.
Sequence Flowerpot::PetalDropOut() {
    co_await Wait(1);
    if (GameObject* leaf = petal.get()) {
        if (auto* sprite = leaf->GetComponent<SpriteRenderer>()) sprite->sortingOrder = 50;
        leaf->SetParent(nullptr, true);
        if (petalAnim) petalAnim->SetEnabled(true);
        if (auto* body = leaf->GetComponent<Rigidbody2D>()) body->SetBodyType(RigidbodyType2D::Dynamic);
    }
    co_await Wait(0.4f);
    isDrop = true;
    isRight = true;
    co_await Wait(0.4f);
    isRight = false;
    co_await Wait(0.7f);
    isRight = true;
    co_await Wait(1);
    isRight = false;
    if (petal) Destroy(petal.get(), 1);
}

void Flowerpot::OnUpdate() {
    GameObject* leaf = petal.get();
    if (!leaf || !isDrop) return;
    Vec3 at = leaf->transform().position();
    at.x += (isRight ? kSway : -kSway) * Time::deltaTime();
    leaf->transform().SetPosition(at);
}

TT_REGISTER_COMPONENT(Flowerpot) {
    t.Field("flower", &Flowerpot::flower);
    t.Field("petal", &Flowerpot::petal);
    t.Field("soilAnim", &Flowerpot::soilAnim);
    t.Field("isDrop", &Flowerpot::isDrop);
    t.Field("isRight", &Flowerpot::isRight);
}

}  // namespace tt
