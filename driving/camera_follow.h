#pragma once
// A simpler follower for cameras that are not the map's main one: it eases towards its target in the
// first moments of the run, then tracks it exactly, inside optional limits widened for wide screens.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class CameraFollow : public Component {
    TT_COMPONENT(CameraFollow)
 public:
    Vec2 _DefaultResolution{1024, 768};
    float _XSmooth = 1, _YSmooth = 1;
    Vec2 _MaxXAndY{0, 0}, _MinXAndY{0, 0};
    Ref<GameObject> _Target;
    float _XOffset = 0, _YOffset = 0;
    bool m_Limit = false;

    void OnCreate() override;
    void OnLateUpdate() override;
};

}  // namespace tt
