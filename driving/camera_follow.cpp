#include "driving/camera_follow.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace tt {

void CameraFollow::OnCreate() {
    m_Limit = !(_MaxXAndY == Vec2{0, 0} && _MinXAndY == Vec2{0, 0});
    if (!m_Limit) return;
    // a screen wider than the one the limits were set for sees more at each side: let it go less far
    Camera* camera = GetComponent<Camera>();
    if (!camera || _DefaultResolution.y == 0) return;
    float a = camera->aspect() - _DefaultResolution.x / _DefaultResolution.y;
    float s = camera->orthographicSize;
    _MaxXAndY.x -= a * s;
    _MinXAndY.x += a * s;
}

void CameraFollow::OnLateUpdate() {
    if (!_Target) return;
    Vec3 c = transform().position();
    Vec3 t = _Target->transform().position();
    // eases in during the first moments of the run, then tracks exactly
    float x = Lerp(c.x, t.x, Clamp(Time::time() * _XSmooth, 0, 1)) + _XOffset;
    float y = Lerp(c.y, t.y, Clamp(Time::time() * _YSmooth, 0, 1)) + _YOffset;
    if (m_Limit) {
        x = std::max(std::min(x, _MaxXAndY.x), _MinXAndY.x);
        y = std::max(std::min(y, _MaxXAndY.y), _MinXAndY.y);
    }
    transform().SetPosition({x, y, c.z});
}

TT_REGISTER_COMPONENT(CameraFollow) {
    t.Field("_DefaultResolution", &CameraFollow::_DefaultResolution);
    t.Field("_XSmooth", &CameraFollow::_XSmooth);
    t.Field("_YSmooth", &CameraFollow::_YSmooth);
    t.Field("_MaxXAndY", &CameraFollow::_MaxXAndY);
    t.Field("_MinXAndY", &CameraFollow::_MinXAndY);
    t.Field("_Target", &CameraFollow::_Target);
    t.Field("_XOffset", &CameraFollow::_XOffset);
    t.Field("_YOffset", &CameraFollow::_YOffset);
    t.Field("m_Limit", &CameraFollow::m_Limit);
}

}  // namespace tt
