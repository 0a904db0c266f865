#include "components/drag_object.h"

#include <limits>

#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace tt {

// ------------------------------------------------------------------------------------------ DragObject

void DragObject::OnEnable() { m_Transform.Reset(&gameObject()); }

void DragObject::OnDisable() {
    m_Started = false;
    // A disabled component hears no release, so a press held across a disabling would otherwise stay
    // "in progress" for good and refuse every later press: the finger has to press again anyway.
    m_Pressed = false;
}

void DragObject::OnPress(bool pressed) {
    const UI::Touch* touch = UI::currentTouch();
    if (!touch) return;
    if (!pressed) {
        if (m_Pressed && touch->id == m_TouchID) m_Pressed = false;
        return;
    }
    if (m_Pressed) return;  // a second finger does not take the drag over
    m_Started = false;
    m_Pressed = true;
    m_TouchID = touch->id;
    // the plane through the touched point, facing the camera that saw it
    Camera* camera = UI::currentCamera();
    Vec3 towardCamera = camera ? camera->transform().rotation() * Vec3{0, 0, -1} : Vec3{0, 0, -1};
    m_Plane = Plane(towardCamera, touch->hitPoint);
}

void DragObject::OnDrag(Vec2) {
    if (!m_Pressed || !isActiveAndEnabled()) return;
    const UI::Touch* touch = UI::currentTouch();
    if (!touch || touch->id != m_TouchID) return;
    // A drag never ends in a click: the toolkit clicks only for a touch that stayed within its drag
    // threshold, which is the click-by-movement rule this needs.
    Camera* camera = UI::currentCamera();
    if (!camera) return;
    Ray ray = camera->ScreenPointToRay({touch->position.x, touch->position.y, 0});
    float enter = 0;
    if (!m_Plane.Raycast(ray, enter)) return;
    Vec3 point = ray.GetPoint(enter);
    Vec3 delta = point - m_LastPos;
    m_LastPos = point;
    if (!m_Started) {
        // the first movement only fixes where the finger is
        m_Started = true;
        delta = {};
    }
    if (delta.x != 0 || delta.y != 0)
        if (GameObject* moved = m_Transform.get()) {
            Vec3 local = moved->transform().InverseTransformDirection(delta);
            local = {local.x * _DragScale.x, local.y * _DragScale.y, 0};
            delta = moved->transform().TransformDirection(local);
        }
    Move(point, delta);
}

void DragObject::Move(Vec3 point, Vec3 delta) {
    _CurrentPos = point;
    if (GameObject* moved = m_Transform.get()) moved->transform().Translate(delta);
}

// ------------------------------------------------------------------------------------- DragRangeObject

void DragRangeObject::OnEnable() {
    DragObject::OnEnable();
    // A scene wakes up root by root, so its camera may not be there yet when the panorama is enabled
    // first: then the ranges wait for the start, when the whole scene is awake.
    if (!Camera::main() && !m_AfterStart) {
        m_InitAtStart = true;
        return;
    }
    Init();
}

void DragRangeObject::OnStart() {
    m_AfterStart = true;
    if (!m_InitAtStart) return;
    m_InitAtStart = false;
    Init();
}

void DragRangeObject::Init() {
    float screenW = std::numeric_limits<float>::infinity(), screenH = screenW;
    Camera* camera = Camera::main();
    if (!camera) {
        LogWarning("DragRangeObject on '" + gameObject().Path() + "': no main camera; the panorama cannot move");
    } else {
        if (!camera->orthographic) LogWarning("Main camera is not orthographic camera!");
        screenH = 2 * camera->orthographicSize;
        screenW = screenH * camera->aspect();
    }
    Transform& own = transform();
    if (_MoveRange.x < screenW) {
        m_XMoveRange = {_CenterPos.x, _CenterPos.x};
    } else {
        float e = (_MoveRange.x - screenW) / 2;
        // the chosen end is brought on screen once; enabling again must not push it further
        if (!m_Shifted && _Side == Side::Right) own.Translate({-e, 0, 0});
        if (!m_Shifted && _Side == Side::Left) own.Translate({e, 0, 0});
        m_XMoveRange = {_CenterPos.x - e, _CenterPos.x + e};
    }
    m_Shifted = true;
    if (screenH > _MoveRange.y) {
        m_YMoveRange = {_CenterPos.y, _CenterPos.y};
    } else {
        float f = (_MoveRange.y - screenH) / 2;
        m_YMoveRange = {_CenterPos.y - f, _CenterPos.y + f};
    }
    m_Pos = own.position();
    m_RePos = own.localPosition();
}

void DragRangeObject::RePos() { transform().SetLocalPosition(m_RePos); }

void DragRangeObject::Move(Vec3, Vec3 delta) {
    GameObject* moved = m_Transform.get();
    if (!moved) return;
    m_Pos = moved->transform().position() + delta;
    m_Pos.x = Clamp(m_Pos.x, m_XMoveRange.x, m_XMoveRange.y);
    m_Pos.y = Clamp(m_Pos.y, m_YMoveRange.x, m_YMoveRange.y);
    moved->transform().SetPosition(m_Pos);
}

// ------------------------------------------------------------------------------------------ scene data

TT_REGISTER_COMPONENT(DragObject) {
    t.Field("_DragScale", &DragObject::_DragScale);
    t.Field("_CurrentPos", &DragObject::_CurrentPos);
    t.Field("m_Transform", &DragObject::m_Transform);
}

TT_REGISTER_COMPONENT_BASE(DragRangeObject, DragObject) {
    t.Field("_Side", &DragRangeObject::_Side);
    t.Field("_MoveRange", &DragRangeObject::_MoveRange);
    t.Field("_FixCenter", &DragRangeObject::_FixCenter);
    t.Field("_CenterPos", &DragRangeObject::_CenterPos);
}

}  // namespace tt
