/*
 * Turns trigger crossings on this object into a depth tween on the main camera. Start-up finds the
 * camera and its tween before hooking the relay; each crossing then refills the tween's end points
 * and plays it forward on entry or in reverse on exit.
 */
#include "driving/camera_stretch.h"

#include "components/collider2d_event.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace tt {

void CameraStretch::OnStart() {
    SetUpTween();
    // The relay keeps these callbacks, so they hold a Ref and test it before calling into the
    // component.
    Ref<CameraStretch> self(this);
    Collider2DEvent* relay = Collider2DEvent::Get(&gameObject());
    relay->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& other) {
        if (self) self->OnEnter(other);
    });
    relay->Event_TriggerExit2D.push_back([self](GameObject&, Collider2D& other) {
        if (self) self->OnExit(other);
    });
}

void CameraStretch::SetUpTween() {
    m_camera.Reset(FindWithTag("MainCamera"));
    if (!m_camera) {
        LogWarning("CameraStretch '" + gameObject().Path() + "': no object tagged 'MainCamera'");
        return;
    }
    // Overwrites whatever the scene data loaded into startPosZ.
    startPosZ = m_camera->transform().localPosition().z;
    TweenPosition* tween = m_camera->GetComponent<TweenPosition>();
    if (!tween) {
        // a camera set up without its tween still widens: give it a resting one
        tween = m_camera->AddComponent<TweenPosition>();
        // Equal ends and a disabled tween keep the camera still until the first crossing.
        tween->from = tween->to = m_camera->transform().localPosition();
        tween->SetEnabled(false);
    }
    m_tween.Reset(tween);
}

void CameraStretch::OnEnter(Collider2D& other) {
    if (PrepareTween(other)) m_tween->PlayForward();
}

void CameraStretch::OnExit(Collider2D& other) {
    // the same from and to, turned round from wherever the tween stands
    if (PrepareTween(other)) m_tween->PlayReverse();
}

bool CameraStretch::PrepareTween(Collider2D& other) {
    if (!other.gameObject().CompareTag("Player") || !m_camera || !m_tween) return false;
    Vec3 p = m_camera->transform().localPosition();
    // Both depths are fixed values, not the camera's current z, so a crossing in mid-tween leaves
    // the range unchanged.
    m_tween->from = {p.x, p.y, startPosZ};
    m_tween->to = {p.x, p.y, targetPosZ};
    m_tween->method = UITweener::Method::EaseInOut;
    m_tween->duration = stretchTime;
    return true;
}

TT_REGISTER_COMPONENT(CameraStretch) {
    t.Field("targetPosZ", &CameraStretch::targetPosZ);
    t.Field("stretchTime", &CameraStretch::stretchTime);
    t.Field("startPosZ", &CameraStretch::startPosZ);
}

}  // namespace tt
