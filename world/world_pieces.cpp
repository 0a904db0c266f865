/*
 * Shared helpers for tweens, collision exceptions and scene lookups, which keep no state apart
 * from the scene name last warned about. The tween wrappers pass each new tween through
 * OnGameTime.
 */
#include "world/world_pieces.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "world/world_contact.h"

namespace tt {

namespace {
template <class T>
T* OnGameTime(T* tween) {
    if (tween) tween->ignoreTimeScale = false;
    return tween;
}
}  // namespace

TweenPosition* SlideLocal(GameObject& o, float seconds, Vec3 to) { return OnGameTime(TweenPosition::Begin(o, seconds, to)); }
TweenScale* ScaleLocal(GameObject& o, float seconds, Vec3 to) { return OnGameTime(TweenScale::Begin(o, seconds, to)); }
TweenAlpha* FadeTo(GameObject& o, float seconds, float alpha) { return OnGameTime(TweenAlpha::Begin(o, seconds, alpha)); }
TweenRotation* TurnLocalTo(GameObject& o, float seconds, Vec3 to) { return OnGameTime(TweenRotation::Begin(o, seconds, to)); }

void SetColliders(GameObject* o, bool on) {
    if (!o) return;
    for (Collider2D* c : o->GetComponents<Collider2D>()) c->SetEnabled(on);
}

void IgnoreAllBelow(GameObject& root, Collider2D& collider) {
    // `collider` may itself sit below `root`, so it is kept from being paired with itself.
    for (Collider2D* c : root.GetComponentsInChildren<Collider2D>(true))
        if (c != &collider) Physics2D::IgnoreCollision(c, &collider);
}

void IgnoreVehicles(Collider2D& collider) {
    // Covers only colliders on the tagged objects themselves, as found at this moment; a vehicle
    // part that appears later needs another call.
    for (const char* tag : {kPlayerTag, kWheelTag})
        for (GameObject* part : FindGameObjectsWithTag(tag))
            for (Collider2D* c : part->GetComponents<Collider2D>()) Physics2D::IgnoreCollision(c, &collider);
}

GameObject* GoodsPosition() {
    if (GameObject* goods = Find("GoodsPosition")) return goods;
    // Remembers one name only: missing baskets in scenes A, B and A again give three warnings,
    // repeated calls within A just one.
    static std::string warnedFor;
    std::string name = SceneManager::GetActiveScene().name();
    if (warnedFor != name) {
        warnedFor = name;
        LogWarning("scene '" + name + "' has no object 'GoodsPosition': collected things vanish where they are");
    }
    return nullptr;
}

bool OnScreen(const GameObject& o) {
    // One visible renderer is enough; an object without renderers counts as off screen.
    for (Renderer* r : o.GetComponentsInChildren<Renderer>())
        if (r->isVisible()) return true;
    return false;
}

}  // namespace tt
