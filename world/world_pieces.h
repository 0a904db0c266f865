#pragma once
// Small pieces the creatures, props and ambient objects share: hearing a zone through its relay for as
// long as the listener lives, tweens on game time (so the back key's pause holds them), colliders on
// and off, keeping loose pieces out of the vehicle's way, and the goods basket.
#include <functional>
#include <string>

#include "components/collider2d_event.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui_tween.h"

namespace tt {

enum class ZoneEvent { Enter, Stay, Exit };

// Appends `fn(self, other)` to a zone's trigger list; it stops once `self` is gone.
template <class Self, class Fn>
void OnZone(Self* self, GameObject* zone, ZoneEvent when, Fn fn) {
    if (!zone) return;
    Collider2DEvent* relay = Collider2DEvent::Get(zone);
    auto& list = when == ZoneEvent::Enter ? relay->Event_TriggerEnter2D
                 : when == ZoneEvent::Stay ? relay->Event_TriggerStay2D
                                           : relay->Event_TriggerExit2D;
    list.push_back([ref = Ref<Self>(self), fn](GameObject&, Collider2D& other) {
        if (Self* s = ref.get()) fn(*s, other);
    });
}

// Tweens of the UI toolkit's kind, from where the object stands, on game time.
TweenPosition* SlideLocal(GameObject& o, float seconds, Vec3 to);
TweenScale* ScaleLocal(GameObject& o, float seconds, Vec3 to);
TweenAlpha* FadeTo(GameObject& o, float seconds, float alpha);
TweenRotation* TurnLocalTo(GameObject& o, float seconds, Vec3 to);

// Every collider on the object.
void SetColliders(GameObject* o, bool on);
// Loose pieces (shards, candies, stones) never touch the vehicles of the scene: their bodies and wheels.
void IgnoreVehicles(Collider2D& collider);
// Every collider below `root` ignores `collider`.
void IgnoreAllBelow(GameObject& root, Collider2D& collider);

// Where props fly to when collected: the scene object "GoodsPosition". Warns once per scene when it is
// missing (the item then hops and vanishes where it is).
GameObject* GoodsPosition();

// A renderer of the object or below it is on screen.
bool OnScreen(const GameObject& o);

}  // namespace tt
