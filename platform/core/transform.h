#pragma once
// The pose of a game object: local position, rotation and scale relative to its parent, and the world
// pose derived from the chain of parents. A Transform lives inside its GameObject and never alone.
#include "platform/core/math.h"

namespace tt {

class GameObject;

class Transform {
 public:
    explicit Transform(GameObject* owner) : m_owner(owner) {}

    GameObject& gameObject() const { return *m_owner; }
    Transform* parent() const;

    // --- local pose
    Vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p) { m_localPosition = p; Touch(); }
    Quat localRotation() const { return m_localRotation; }
    void SetLocalRotation(Quat q) { m_localRotation = q.Normalized(); Touch(); }
    Vec3 localEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    Vec3 localScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) { m_localScale = s; Touch(); }

    // --- world pose
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // The world scale, ignoring any skew that a rotated non-uniform parent would give.
    Vec3 lossyScale() const;

    // --- conversions between this object's local space and the world
    Vec3 TransformPoint(Vec3 local) const;
    // The whole chain as one matrix, for mapping many points at once (TransformPoint up to rounding).
    Affine LocalToWorld() const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }

    // --- moving
    void Translate(Vec3 worldOffset) { SetPosition(position() + worldOffset); }
    void Rotate(Vec3 degrees) { SetLocalRotation(m_localRotation * Quat::Euler(degrees)); }

    // Bumped whenever the local pose changes: lets physics notice a pose set by code.
    unsigned version() const { return m_version; }

 private:
    void Touch() { ++m_version; }
    GameObject* m_owner;
    Vec3 m_localPosition{};
    Quat m_localRotation{};
    Vec3 m_localScale{1, 1, 1};
    unsigned m_version = 0;
};

}  // namespace tt
