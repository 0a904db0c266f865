#pragma once
// Cameras. A camera looks along its own +z with +y up and +x to the right, so with no rotation the world
// reads as on paper. The maps use a perspective camera at z ≈ −114.5 looking at the sprites at z = 0:
// moving it along z zooms, scenery at positive z is farther away and drawn smaller.
//
// Coordinates: the screen is the game's view area in pixels (Host::ScreenSize()), origin at the
// bottom left, y up; a screen point's z is the distance from the camera along its view direction.
// The viewport is the same area in fractions: (0, 0) bottom left, (1, 1) top right. A camera's height
// of view is fixed (orthographicSize, fieldOfView); its width follows the screen's shape, so a wider
// screen sees more at the sides.
//
// Every enabled camera on an active object draws, lowest depth first; the first one fills the view with
// its background colour, later ones draw over it. A camera draws the renderers whose object layer is in
// its cullingMask.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tt {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An infinite plane: the points p with Dot(normal, p) + distance = 0 (normal of unit length). What a
// drag moves on: the plane through the touched point facing the camera.
struct Plane {
    Vec3 normal{0, 0, -1};
    float distance = 0;
    Plane() = default;
    // Through `point`, facing along `normal` (normalised here; a zero normal keeps the default facing).
    Plane(Vec3 normal, Vec3 point);
    float GetDistanceToPoint(Vec3 point) const;
    // Where `ray` meets the plane, as a distance along the ray; false for a ray parallel to the plane or
    // one that meets it behind its origin (enter is then the signed distance, or 0 when parallel).
    bool Raycast(const Ray& ray, float& enter) const;
};

class Camera : public Component {
    TT_COMPONENT(Camera)
 public:
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;
    int cullingMask = -1;  // bit n: draws objects on layer n (-1: every layer)

    Camera();
    ~Camera() override;

    // The first enabled camera on an active object tagged "MainCamera" (in creation order), or null.
    static Camera* main();
    // Every enabled camera on an active live object, lowest depth first (creation order breaks ties).
    static std::vector<Camera*> drawing();

    // Width over height of the view: the screen's, unless set.
    float aspect() const;
    void SetAspect(float widthOverHeight);  // refuses a value that is not positive
    void ResetAspect() { m_aspect = 0; }   // back to the screen's
    float pixelWidth() const;
    float pixelHeight() const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // From the near plane through a screen point into the world.
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ViewportPointToRay(Vec3 viewport) const;

    // --- for the renderer
    // A world point in the camera's own frame (x right, y up, z forward).
    Vec3 WorldToCamera(Vec3 world) const;
    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<std::uint32_t>(cullingMask) >> layer) & 1u;
    }
    long creationIndex() const { return m_index; }

 private:
    friend class CameraProjection;
    Vec3 CameraToViewport(Vec3 local) const;
    Vec3 ViewportToCamera(Vec3 viewport) const;
    float HalfHeightAt(float distance) const;
    float m_aspect = 0;
    long m_index = 0;
};

// A camera's mapping from the world frozen for a batch of points (a mesh's vertices, a sprite's corners):
// the same numbers as Camera::WorldToCamera and WorldToViewportPoint, without walking the camera's
// transform and taking a tangent for every point. Make one where the batch starts; it does not follow
// the camera afterwards.
class CameraProjection {
 public:
    explicit CameraProjection(const Camera& camera);
    Vec3 ToCamera(Vec3 world) const { return m_inverse * (world - m_position); }
    Vec3 ToViewport(Vec3 world) const { return CameraToViewport(ToCamera(world)); }
    Vec3 CameraToViewport(Vec3 local) const;
    // In front of the near plane (always, for an orthographic camera), so it can be projected.
    bool Projectable(Vec3 world) const { return m_orthographic || ToCamera(world).z >= m_near; }

 private:
    Quat m_inverse;
    Vec3 m_position;
    bool m_orthographic;
    float m_near, m_orthographicSize, m_tanHalf, m_aspect;
};

}  // namespace tt
