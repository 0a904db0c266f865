#include "menus/gear.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace tt {

void Gear::OnUpdate() {
    float step = Time::deltaTime() * speed;
    for (Ref<GameObject>& piece : gears) {
        if (!piece) continue;
        Transform& t = piece->transform();
        Vec3 p = t.localPosition();
        // a piece that wraps this frame does not also move, so it comes in exactly at the end
        if (_moveDirection == MoveDirection::Right) {
            if (p.x >= rightPositionX) p.x = leftPositionX;
            else p.x += step;
        } else {
            if (p.x <= leftPositionX) p.x = rightPositionX;
            else p.x -= step;
        }
        t.SetLocalPosition(p);
    }
}

TT_REGISTER_COMPONENT(Gear) {
    t.Field("_moveDirection", &Gear::_moveDirection);
    t.Field("leftPositionX", &Gear::leftPositionX);
    t.Field("rightPositionX", &Gear::rightPositionX);
    t.Field("speed", &Gear::speed);
    t.Field("gears", &Gear::gears);
}

}  // namespace tt
