/*
 * Maps points between world, camera space, viewport fractions and screen pixels, and intersects
 * rays with planes. The forward path runs world, camera, viewport, screen and the reverse path
 * undoes each step, with z carried along as the view depth; both take the size of the view from
 * HalfHeightAt and aspect. Constructors and destructors keep a shared list of cameras, from which
 * main and drawing choose. CameraProjection copies a camera's pose and lens once, so a batch of
 * points can be mapped without asking the camera again.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/render/render.h"

namespace tt {
namespace {

// Cameras alive, in creation order ("the first camera tagged MainCamera" must not depend on the tree).
// Never freed: cameras that die at exit still take themselves out.
std::vector<Camera*>& LiveCameras() {
    static auto* live = new std::vector<Camera*>;
    return *live;
}
long g_nextCameraIndex = 0;

// Shared by main() and drawing(), so a camera that would not draw is not returned as the main one
// either.
bool Drawing(const Camera& c) {
    return c.alive() && c.enabled() && c.gameObject().live() && c.gameObject().activeInHierarchy();
}

}  // namespace

Camera::Camera() : m_index(g_nextCameraIndex++) {
    Render::Install();  // a camera with nothing in front of it still paints its background
    LiveCameras().push_back(this);
}

Camera::~Camera() {
    auto& live = LiveCameras();
    // std::remove keeps the remaining cameras in order, which main() and the tie-break in
    // drawing() rely on.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Depth plays no part here: among tagged cameras that draw, the earliest created wins.
Camera* Camera::main() {
    for (Camera* c : LiveCameras())
        if (Drawing(*c) && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::drawing() {
    std::vector<Camera*> out;
    for (Camera* c : LiveCameras())
        if (Drawing(*c)) out.push_back(c);
    // The sort must be stable to keep creation order among equals: depths 1, 0, 0 come out as
    // second, third, first.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::SetAspect(float a) {
    // Written as !(a > 0) so that NaN is refused too. Zero cannot be stored here because m_aspect
    // == 0 means "follow the screen".
    if (!(a > 0) || !std::isfinite(a)) {
        LogWarning("Camera: aspect must be positive; keeping " + std::to_string(aspect()));
        return;
    }
    m_aspect = a;
}

float Camera::aspect() const {
    if (m_aspect > 0) return m_aspect;
    Vec2 screen = Host::ScreenSize();
    return screen.y > 0 ? screen.x / screen.y : 4.0f / 3.0f;
}

// At least one pixel, so ScreenToViewportPoint never divides by zero while the screen has no size.
float Camera::pixelWidth() const { return std::max(1.0f, Host::ScreenSize().x); }
float Camera::pixelHeight() const { return std::max(1.0f, Host::ScreenSize().y); }

float Camera::HalfHeightAt(float distance) const {
    if (orthographic) return orthographicSize;
    // The clamp keeps the tangent finite and above zero: half of 180 degrees has no usable
    // tangent, and 0 would give a view without height.
    float fov = Clamp(std::isfinite(fieldOfView) ? fieldOfView : 60, 1, 179);
    return distance * std::tan(fov * kDeg2Rad * 0.5f);
}

// Undoes the position first, then the rotation. The transform's scale is not applied, so z stays a
// distance in world units.
Vec3 Camera::WorldToCamera(Vec3 world) const {
    return transform().rotation().Inverse() * (world - transform().position());
}

// Example: fieldOfView 90 and aspect 2 at z = 10 give hh = 10 and hw = 20, so local (10, 5, 10)
// maps to (0.75, 0.75, 10). With perspective, a point behind the camera has a negative hh and
// comes out mirrored; its negative z tells it apart.
Vec3 Camera::CameraToViewport(Vec3 local) const {
    float hh = HalfHeightAt(local.z);
    // a point in the camera's own plane has no place on the screen: keep it finite
    if (std::fabs(hh) < 1e-6f) hh = hh < 0 ? -1e-6f : 1e-6f;
    float hw = hh * aspect();
    return {0.5f + local.x / (2 * hw), 0.5f + local.y / (2 * hh), local.z};
}

// Inverse of CameraToViewport for the same z. With perspective, z = 0 gives hh = 0, so every
// viewport point lands on the camera itself; callers need a real depth in z.
Vec3 Camera::ViewportToCamera(Vec3 v) const {
    float hh = HalfHeightAt(v.z);
    return {(v.x - 0.5f) * 2 * hh * aspect(), (v.y - 0.5f) * 2 * hh, v.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const { return CameraToViewport(WorldToCamera(world)); }

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    return transform().position() + transform().rotation() * ViewportToCamera(viewport);
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const { return {v.x * pixelWidth(), v.y * pixelHeight(), v.z}; }
Vec3 Camera::ScreenToViewportPoint(Vec3 s) const { return {s.x / pixelWidth(), s.y / pixelHeight(), s.z}; }
Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

// The z of the argument is ignored. Orthographic rays all run along the camera's forward axis,
// while perspective rays fan out from its position through the near plane.
Ray Camera::ViewportPointToRay(Vec3 viewport) const {
    Vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    Vec3 dir = orthographic ? transform().rotation() * Vec3{0, 0, 1} : onNear - transform().position();
    float len = dir.Length();
    // A perspective camera with nearClipPlane 0 has onNear at its own position, leaving no
    // direction to normalise; world +z stands in.
    return {onNear, len > 1e-9f ? dir / len : Vec3{0, 0, 1}};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// -------------------------------------------------------------------------------------------- Plane

namespace {
float Dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

// Example: normal (0, 0, -2) through a point at z = 5 is stored as normal (0, 0, -1) with distance
// 5.
Plane::Plane(Vec3 n, Vec3 point) {
    float len = n.Length();
    if (len > 1e-9f && std::isfinite(len)) normal = n / len;
    distance = -Dot3(normal, point);
}

float Plane::GetDistanceToPoint(Vec3 point) const { return Dot3(normal, point) + distance; }

// For that plane, a ray from z = -10 along +z has along = -1 and from = -15, so enter = 15. A ray
// starting exactly on the plane gives enter = 0 and returns false.
bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = Dot3(ray.direction, normal);
    float from = -Dot3(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-9f) {
        enter = 0;
        return false;
    }
    enter = from / along;
    return enter > 0;
}

// ---------------------------------------------------------------------------------- CameraProjection

CameraProjection::CameraProjection(const Camera& camera)
    : m_inverse(camera.transform().rotation().Inverse()),
      m_position(camera.transform().position()),
      m_orthographic(camera.orthographic),
      m_near(camera.nearClipPlane),
      m_orthographicSize(camera.orthographicSize),
      m_tanHalf(camera.HalfHeightAt(1)),
      m_aspect(camera.aspect()) {}

// m_tanHalf is HalfHeightAt(1), so multiplying by z gives the perspective half height at that
// depth.
Vec3 CameraProjection::CameraToViewport(Vec3 local) const {
    // as Camera::CameraToViewport, with the tangent taken once
    float hh = m_orthographic ? m_orthographicSize : local.z * m_tanHalf;
    if (std::fabs(hh) < 1e-6f) hh = hh < 0 ? -1e-6f : 1e-6f;
    float hw = hh * m_aspect;
    return {0.5f + local.x / (2 * hw), 0.5f + local.y / (2 * hh), local.z};
}

}  // namespace tt
