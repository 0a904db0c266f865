/*
 * Plays one clip when a body tagged "Player" hits an object. OnStart puts two handlers on the
 * collider relay of that object: solid contacts are judged by sideways speed, trigger entries by
 * falling speed, and both play audiosName.
 */
#include "driving/impact_audios.h"

#include <cmath>

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/mgr_audio.h"
#include "platform/data/registry.h"

namespace tt {

void ImpactAudios::OnStart() {
    GameObject* target = impactObj ? impactObj.get() : &gameObject();
    Collider2DEvent* relay = Collider2DEvent::Get(target);
    // The relay may sit on another object, so each handler checks this Ref before calling in.
    Ref<ImpactAudios> self(this);
    relay->Event_ColliderEnter2D.push_back([self](GameObject&, const Collision2D& c) {
        if (self) self->OnHit(c);
    });
    relay->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& other) {
        if (self) self->OnFallOnto(other);
    });
}

// Driving into the object: a resting touch (the vehicle parked against it) stays silent.
void ImpactAudios::OnHit(const Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    Rigidbody2D* body = collision.rigidbody.get();
    // Either direction counts: -0.3 sounds, 0.04 does not.
    if (body && std::fabs(body->velocity().x) >= 0.05f) App::MgrAudio()->Play(audiosName, false, 1, 1);
}

// Falling onto the object from above.
void ImpactAudios::OnFallOnto(Collider2D& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    Rigidbody2D* body = other.attachedRigidbody();
    // Falling is negative y: -6 sounds, -4 stays silent.
    if (body && body->velocity().y <= -5) App::MgrAudio()->Play(audiosName, false, 1, 1);
}

TT_REGISTER_COMPONENT(ImpactAudios) {
    t.Field("impactObj", &ImpactAudios::impactObj);
    t.Field("audiosName", &ImpactAudios::audiosName);
}

}  // namespace tt
