#pragma once
// Background motion and one collectable: clouds that drift and wrap round (a fixed belt, a belt in local
// space, and a sky kept around the camera that re-rolls each cloud when it wraps), and an item that a
// tap sends hopping into the goods basket.
#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace tt {

class Cloud : public Component, public UIHandler {
    TT_COMPONENT(Cloud)
 public:
    enum class MoveDirection { Left, Right };

    MoveDirection _moveDirection = MoveDirection::Left;
    int leftPositionX = -20, rightPositionX = 20;  // wrap ends, world x
    float speed = 0.3f;

    void OnUpdate() override;
    void OnPress(bool pressed) override;
};

class CloudMove : public Component {
    TT_COMPONENT(CloudMove)
 public:
    int _MoveWidth = 4096;  // the belt, centred on local x 0
    float _MinSpeed = 0.01f, _MaxSpeed = 0.05f;
    float m_Speed = 0;

    void OnStart() override;
    void OnUpdate() override;
};

class CloudSmartMove : public Component {
    TT_COMPONENT(CloudSmartMove)
 public:
    float _MoveWidth = 80;  // the sky band around the camera on a 4:3 screen; wider screens widen it
    float _MinSpeed = 0.1f, _MaxSpeed = 0.5f;
    float m_Speed = 0;
    float m_Y = 0;          // height above the camera, drawn once
    bool m_HideFlag = false;
    Ref<SpriteRenderer> m_Sprite;
    Ref<GameObject> m_Camera;

    void OnStart() override;
    void OnFixedStep() override;

    static constexpr float kReferenceAspect = 1.3333334f;

 private:
    void Reroll(float x);
    bool m_usable = false;
};

class ParabolaMove : public Component, public UIHandler {
    TT_COMPONENT(ParabolaMove)
 public:
    Ref<GameObject> spriteObject;  // the drawn child that hops
    Ref<GameObject> targetObject;
    float afterScale = 0;

    void OnClick() override;

 private:
    bool m_taken = false;
};

TT_ENUM(Cloud::MoveDirection, Left, Right)

}  // namespace tt
