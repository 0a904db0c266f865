/*
 * Moves a wreck's body and wheels between free physics, a kinematic rest and being carried.
 * OnStart queues the freeze through StartBreathing, a later call with breath false undoes it, and
 * Hold cancels both and takes the pieces over. The flags m_woken and m_held settle who wins: both
 * are only ever set here, so a late freeze gives way to a wake or a hold.
 */
#include "driving/scrap_car.h"

#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/ui/ui_tween.h"

namespace tt {

namespace {
Rigidbody2D* BodyOf(const Ref<GameObject>& go) { return go ? go->GetComponent<Rigidbody2D>() : nullptr; }
}  // namespace

void ScrapCar::OnStart() {
    if (sPoint) sPoint->SetActive(false);
    Rigidbody2D* b = body();
    if (!b) LogWarning("ScrapCar '" + gameObject().Path() + "': sCarBody has no Rigidbody2D; no machine can lift it");
    if (b && cOM) {
        Vec3 c = cOM->transform().localPosition();
        b->SetCenterOfMass({c.x, c.y});
    }
    // it lands, comes to rest and is frozen where it lies, so the tow truck finds it there
    StartBreathing(2, true);
}

void ScrapCar::OnFixedStep() {
    // Once held the wreck rides its carrier, so the lift stops even with isRise still set.
    if (!isRise || m_held) return;
    if (Rigidbody2D* b = body()) b->AddRelativeForce({0, kRiseForce});
}

void ScrapCar::StartBreathing(float time, bool breath) {
    // Set before the wait, not after it. A wake of 0.5 s asked for at 1.9 s is already known when
    // the landing freeze falls due at 2 s, so that freeze does nothing.
    if (!breath) m_woken = true;
    StartSequence(breath ? "Breathing" : "Waking", Breathing(time, breath));
}

Sequence ScrapCar::Breathing(float time, bool breath) {
    co_await Wait(time);
    // a press may come before the freeze after landing: once woken (or held) the wreck is not frozen again
    if (m_held || (breath && m_woken)) co_return;
    for (Rigidbody2D* b : bodies()) {
        b->SetIsKinematic(breath);
        if (breath) {
            // A kinematic body still moves by its velocity, so the rest of the landing speed must
            // go or the wreck would drift.
            b->SetVelocity({0, 0});
            b->SetAngularVelocity(0);
        }
    }
    // the centre of mass is lost when the type changes
    if (Rigidbody2D* b = body(); b && cOM) {
        Vec3 c = cOM->transform().localPosition();
        b->SetCenterOfMass({c.x, c.y});
    }
    if (breath) co_return;
    if (parts) {
        if (auto* swing = parts->GetComponent<TweenRotation>()) swing->PlayForward();
    }
    if (smoke) {
        if (auto* grow = smoke->GetComponent<TweenScale>()) grow->PlayForward();
        if (auto* fade = smoke->GetComponent<TweenAlpha>()) fade->PlayForward();
        // The delay leaves the two tweens time to run; one longer than 3 s would be cut off.
        Destroy(smoke.get(), 3);
    }
}

void ScrapCar::Hold(GameObject* carrier, GameObject* wheelCarrier) {
    // Comes first, so that a Breathing which still reaches its check ends without touching the
    // bodies.
    m_held = true;
    StopSequence("Breathing");
    StopSequence("Waking");
    for (Rigidbody2D* b : bodies()) {
        b->SetVelocity({0, 0});
        b->SetAngularVelocity(0);
        b->SetIsKinematic(true);
        b->SetConstraints(RigidbodyConstraints2D::FreezeAll);
    }
    if (carrier && sCarBody) sCarBody->SetParent(carrier, true);
    // Without a wheel carrier the wheels go under the body, which has just moved under the
    // carrier, so the whole wreck still travels together.
    GameObject* wheels = wheelCarrier ? wheelCarrier : sCarBody.get();
    for (const Ref<GameObject>& w : sWheel)
        if (w && wheels) w->SetParent(wheels, true);
}

Rigidbody2D* ScrapCar::body() const { return BodyOf(sCarBody); }

std::vector<Rigidbody2D*> ScrapCar::bodies() const {
    std::vector<Rigidbody2D*> out;
    if (Rigidbody2D* b = body()) out.push_back(b);
    for (const Ref<GameObject>& w : sWheel)
        if (Rigidbody2D* wb = BodyOf(w)) out.push_back(wb);
    return out;
}

void ScrapCar::SetLayer(int layer) {
    if (sCarBody) sCarBody->SetLayer(layer);
    for (const Ref<GameObject>& w : sWheel)
        if (w) w->SetLayer(layer);
}

// Goes by the objects and not by bodies(), so a wheel without a Rigidbody2D is listed too.
std::vector<GameObject*> ScrapCar::pressableObjects() const {
    std::vector<GameObject*> out;
    if (sCarBody) out.push_back(sCarBody.get());
    for (const Ref<GameObject>& w : sWheel)
        if (w) out.push_back(w.get());
    return out;
}

TT_REGISTER_COMPONENT(ScrapCar) {
    t.Field("sCarBody", &ScrapCar::sCarBody);
    t.Field("sPoint", &ScrapCar::sPoint);
    t.Field("sWheel", &ScrapCar::sWheel);
    t.Field("cOM", &ScrapCar::cOM);
    t.Field("isRise", &ScrapCar::isRise);
    t.Field("parts", &ScrapCar::parts);
    t.Field("smoke", &ScrapCar::smoke);
}

}  // namespace tt
