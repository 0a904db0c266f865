#pragma once
// A zone where the view widens: while the player's vehicle is inside, the main camera backs away to
// `targetPosZ`; leaving turns the same tween round from wherever it stands, back to the starting depth.
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui_tween.h"

namespace tt {

class CameraStretch : public Component {
    TT_COMPONENT(CameraStretch)
 public:
    float targetPosZ = 0;
    float stretchTime = 1;
    float startPosZ = 0;  // the camera's depth at start

    void OnStart() override;

 private:
    void OnEnter(Collider2D& other);
    void OnExit(Collider2D& other);
    bool PrepareTween(Collider2D& other);  // false unless the vehicle's body entered or left
    void SetUpTween();
    Ref<GameObject> m_camera;       // the object tagged "MainCamera"
    Ref<TweenPosition> m_tween;     // its position tween
};

}  // namespace tt
