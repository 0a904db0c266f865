#include "driving/follow_target.h"
#include "platform/data/registry.h"

namespace tt {

void FollowTarget::OnLateUpdate() { Apply(); }

void FollowTarget::Apply() {
    Transform& camera = transform();
    Vec3 p = camera.position();
    if (isFollow && target) {
        Vec3 t = target->transform().position();
        p = {t.x + deviation.x, t.y + deviation.y, p.z};  // the depth stays where it is
    }
    // The borders hold even while the camera does not follow (the towing sequence moves it itself).
    // When a pair's limits cross, the second test of the pair has the last word.
    if (horizontal) {
        if (p.x <= horizontalBorderForScene.x) p.x = horizontalBorderForScene.x;
        if (p.x >= horizontalBorderForScene.y) p.x = horizontalBorderForScene.y;
    }
    if (vertical) {
        if (p.y >= verticalBorderForScene.x) p.y = verticalBorderForScene.x;
        if (p.y <= verticalBorderForScene.y) p.y = verticalBorderForScene.y;
    }
    if (!(p == camera.position())) camera.SetPosition(p);
}

TT_REGISTER_COMPONENT(FollowTarget) {
    t.Field("target", &FollowTarget::target);
    t.Field("isFollow", &FollowTarget::isFollow);
    t.Field("deviation", &FollowTarget::deviation);
    t.Field("horizontal", &FollowTarget::horizontal);
    t.Field("horizontalBorderForScene", &FollowTarget::horizontalBorderForScene);
    t.Field("vertical", &FollowTarget::vertical);
    t.Field("verticalBorderForScene", &FollowTarget::verticalBorderForScene);
}

}  // namespace tt
