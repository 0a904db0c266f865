#pragma once
// Keeps the main camera at a fixed offset from what it follows, and always inside the map's borders.
// It runs after every other update of the frame, so it has the last word on the camera's x and y (a
// depth tween of a CameraStretch zone still shows: the depth is left alone).
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class FollowTarget : public Component {
    TT_COMPONENT(FollowTarget)
 public:
    Ref<GameObject> target;              // the bridges read it as the player's position
    bool isFollow = true;                // the towing sequence takes the camera over by clearing it
    Vec2 deviation{0, 0};                // the camera's offset from the target
    bool horizontal = true;
    Vec2 horizontalBorderForScene{0, 0};  // (left, right) limits of the camera's x
    bool vertical = true;
    Vec2 verticalBorderForScene{0, 0};    // (upper, lower) limits of the camera's y: upper first

    void OnLateUpdate() override;
    // The follow and the borders, as each late update applies them.
    void Apply();
};

}  // namespace tt
