#pragma once
// Moving things with one finger. DragObject moves a transform (its own, or one another script points it
// at: a robot hand, a sucker cup) by the finger's movement on a plane facing the camera, scaled along
// that transform's own axes. DragRangeObject keeps a panorama wider or taller than the screen inside
// the part of it the screen cannot show at once.
#include "platform/render/camera.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui.h"

namespace tt {

class DragObject : public Component, public UIHandler {
    TT_COMPONENT(DragObject)
 public:
    Vec2 _DragScale{1, 1};      // factors on the finger's movement along the moved object's own x and y
    Vec3 _CurrentPos;           // the last finger point on the drag plane
    Ref<GameObject> m_Transform;  // what is moved: the own object from every enabling on

    void OnEnable() override;
    void OnDisable() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vec2 delta) override;

    bool pressed() const { return m_Pressed; }

 protected:
    // Applies one drag step: `point` is the finger on the plane, `delta` the scaled movement.
    virtual void Move(Vec3 point, Vec3 delta);

    Plane m_Plane;
    bool m_Started = false;
    bool m_Pressed = false;
    Vec3 m_LastPos;
    int m_TouchID = -1;
};

class DragRangeObject : public DragObject {
    TT_COMPONENT(DragRangeObject)
 public:
    // Which end of the panorama the screen shows first.
    enum class Side { Center, Left, Right };

    Side _Side = Side::Center;
    Vec2 _MoveRange;   // the panorama's width and height in scene units
    Vec2 _FixCenter;   // the panorama's centre from the object (an editing aid)
    Vec3 _CenterPos;   // the centre of the allowed movement

    void OnEnable() override;
    void OnStart() override;

    void Init();
    void RePos();

    Vec2 xMoveRange() const { return m_XMoveRange; }
    Vec2 yMoveRange() const { return m_YMoveRange; }

 protected:
    void Move(Vec3 point, Vec3 delta) override;

 private:
    Vec2 m_XMoveRange, m_YMoveRange;  // (min, max) of the object's x and y
    Vec3 m_Pos;
    Vec3 m_RePos;
    bool m_Shifted = false;  // the first end has been brought on screen
    bool m_InitAtStart = false, m_AfterStart = false;
};
TT_ENUM(DragRangeObject::Side, Center, Left, Right)

}  // namespace tt
