/*
 * Derives world poses by walking the chain of parents on each call. Nothing is cached, so a moved
 * parent shows at once and the cost grows with depth. The world setters go the other way: they
 * convert the value into the parent's space and store it as local pose.
 */
#include "platform/core/transform.h"

#include "platform/core/object.h"

namespace tt {

Transform* Transform::parent() const {
    GameObject* p = m_owner->parent();
    return p ? &p->transform() : nullptr;
}

Quat Transform::rotation() const {
    Quat q = m_localRotation;
    for (GameObject* p = m_owner->parent(); p; p = p->parent()) q = p->transform().m_localRotation * q;
    return q;
}

void Transform::SetRotation(Quat world) {
    Transform* p = parent();
    SetLocalRotation(p ? p->rotation().Inverse() * world : world);
}

// Each level scales, then rotates, then translates, from this object up to the root. Unrotated,
// with scale 2 and position (5,0,0), the point (1,0,0) becomes (7,0,0).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 v = local;
    for (const Transform* t = this; t; t = t->parent())
        v = t->m_localRotation * Vec3::Scale(v, t->m_localScale) + t->m_localPosition;
    return v;
}

Affine Transform::LocalToWorld() const {
    Affine a = Affine::From(m_localRotation, m_localScale, m_localPosition);
    for (const Transform* t = parent(); t; t = t->parent())
        a = Affine::From(t->m_localRotation, t->m_localScale, t->m_localPosition) * a;
    return a;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // undo the chain from the root down
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t; t = t->parent()) chain.push_back(t);
    Vec3 v = world;
    // An axis scaled to zero has no inverse; it yields 0 instead of an infinite or NaN coordinate.
    auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? 0.0f : a / b; };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform* t = *it;
        v = t->m_localRotation.Inverse() * (v - t->m_localPosition);
        v = {div(v.x, t->m_localScale.x), div(v.y, t->m_localScale.y), div(v.z, t->m_localScale.z)};
    }
    return v;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = m_localScale;
    for (GameObject* p = m_owner->parent(); p; p = p->parent()) s = Vec3::Scale(s, p->transform().m_localScale);
    return s;
}

}  // namespace tt
