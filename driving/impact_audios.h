#pragma once
// A sound when the player's vehicle hits an object: bumping into it sideways, or falling onto it.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"

namespace tt {

class ImpactAudios : public Component {
    TT_COMPONENT(ImpactAudios)
 public:
    Ref<GameObject> impactObj;  // whose contacts are listened to (this object when unset)
    ClipName audiosName;

    void OnStart() override;

 private:
    void OnHit(const Collision2D& collision);
    void OnFallOnto(Collider2D& other);
};

}  // namespace tt
