/*
 * Turns joint components into Box2D joints and keeps their settings in step with the fields.
 * Enabling a joint registers it with the physics world and requests a build; the base class finds
 * both bodies, converts the anchors to body-local points, has the derived Create make the Box2D
 * joint, then calls Apply to tune it. While a body is missing, the request stays pending. Apply
 * also records the field values it was called with and wakes both bodies, so a sleeping pair
 * reacts to the change. Angles are degrees in the fields and radians in Box2D.
 */
#include "platform/physics/physics_joints.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {
PhysicsWorld& PW() { return PhysicsWorld::Get(); }
constexpr float kSpringSlack = 1e4f;  // a spring's stops lie out of reach
}  // namespace

Joint2D::~Joint2D() {
    if (PhysicsWorld::exists()) Destroy();
}

void Joint2D::OnEnable() {
    PW().Add(*this);
    m_wantBuild = true;
    TryBuild();
}

// The request is cleared even when the world is already gone, so a disabled joint never counts as
// waiting.
void Joint2D::OnDisable() {
    m_wantBuild = false;
    if (!PhysicsWorld::exists()) return;
    Destroy();
    PW().Remove(*this);
}

// Both bodies must still exist here: Box2D frees a body's joints along with the body, which would
// leave m_joint dangling. m_wantBuild is left alone, so the caller decides whether a rebuild
// follows.
void Joint2D::Destroy() {
    if (m_joint) {
        if (m_bodyA) m_bodyA->SetAwake(true);
        if (m_bodyB) m_bodyB->SetAwake(true);
        PW().world().DestroyJoint(m_joint);
    }
    m_joint = nullptr;
    m_builtA = m_builtB = nullptr;
    m_bodyA = m_bodyB = nullptr;
}

// Returns true when a joint stands, old or new. Failures leave m_wantBuild set for another
// attempt, except a joint to its own body, which drops the request after one warning.
bool Joint2D::TryBuild() {
    if (m_joint) return true;
    Rigidbody2D* a = attachedRigidbody();
    if (!a || !a->m_body) return false;
    // a connected body that was destroyed leaves the joint unbuilt (not pinned to the world) until
    // another is given
    if (connectedBody.IsDangling()) return false;
    Rigidbody2D* b = connectedBody.get();
    if (b && !b->m_body) return false;  // waits for the other body
    if (b == a) {
        LogWarning(gameObject().Path() + ": " + TypeName() + ".connectedBody is its own body; no joint built");
        m_wantBuild = false;
        return false;
    }
    b2Body* bodyA = a->m_body;
    b2Body* bodyB = b ? b->m_body : PW().ground();
    // Box2D bodies have no scale, so the anchor goes through world space. On an unrotated object
    // at the origin with scale 2, anchor (1, 0) lies at world (2, 0).
    Vec2 worldA = transform().TransformPoint(Vec3{anchor.x, anchor.y, 0}).xy();
    Vec2 localA = Frame2D::Of(a->transform()).ToLocal(worldA);
    Vec2 localB;
    if (autoConfigureConnectedAnchor) {
        localB = FromB2(bodyB->GetLocalPoint(ToB2(worldA)));
        // The field is overwritten in the connected object's scaled local space, while localB
        // stays in Box2D's body space. The built copy below is taken after this write.
        connectedAnchor = b ? b->transform().InverseTransformPoint(Vec3{worldA.x, worldA.y, 0}).xy() : worldA;
    } else if (b) {
        Vec2 worldB = b->transform().TransformPoint(Vec3{connectedAnchor.x, connectedAnchor.y, 0}).xy();
        localB = Frame2D::Of(b->transform()).ToLocal(worldB);
    } else {
        localB = connectedAnchor;  // the ground body sits at the origin
    }
    m_joint = Create(bodyA, bodyB, localA, localB);
    if (!m_joint) return false;
    m_bodyA = bodyA;
    m_bodyB = bodyB;
    m_builtA = a;
    m_builtB = b;
    m_builtAnchor = anchor;
    m_builtConnectedAnchor = connectedAnchor;
    m_wantBuild = false;
    // Must follow the m_bodyA and m_bodyB assignments, since Apply dereferences both once m_joint
    // is set.
    Apply();
    return true;
}

Vec2 Joint2D::reactionForce() const {
    if (!m_joint) return {};
    // Box2D keeps impulses, so it needs the inverse step time: 0.2 newton-seconds over a 0.02 s
    // step gives 0.2 * 50 = 10 newtons.
    return FromB2(m_joint->GetReactionForce(1.0f / 0.02f));
}

// --- spring

b2Joint* SpringJoint2D::Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = ToB2(localA);
    def.localAnchorB = ToB2(localB);
    def.collideConnected = enableCollision;
    if (autoConfigureDistance)
        distance = b2Distance(a->GetWorldPoint(def.localAnchorA), b->GetWorldPoint(def.localAnchorB));
    def.length = std::max(distance, b2_linearSlop);
    def.minLength = 0;
    def.maxLength = kSpringSlack;
    return PW().world().CreateJoint(&def);
}

// The signature is stored even without a joint, so the setters may be called before the build.
void SpringJoint2D::Apply() {
    m_signature.clear();
    Signature(m_signature);
    if (!m_joint) return;
    auto* j = static_cast<b2DistanceJoint*>(m_joint);
    // Written as a negated test so that NaN is caught along with negative values.
    if (!(distance >= 0)) distance = 0;
    // SetMinLength clamps to the current maximum, so the maximum is opened first. Otherwise a rod
    // going from 2 to 5 would keep its minimum of 2 and slide between the two lengths.
    j->SetMaxLength(kSpringSlack);
    j->SetLength(std::max(distance, b2_linearSlop));
    if (frequency > 0) {
        float k = 0, d = 0;
        // Stiffness depends on the body masses at this moment: 1 kg against the ground at 1 Hz
        // gives about 39.5 N/m.
        b2LinearStiffness(k, d, frequency, std::max(0.0f, dampingRatio), m_bodyA, m_bodyB);
        j->SetMinLength(0);
        j->SetStiffness(k);
        j->SetDamping(d);
    } else {
        // no spring: a rod of that length
        j->SetMinLength(j->GetLength());
        j->SetMaxLength(j->GetLength());
        j->SetStiffness(0);
        j->SetDamping(0);
    }
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
}

void SpringJoint2D::Signature(std::vector<float>& out) const {
    out.insert(out.end(), {distance, frequency, dampingRatio});
}

// --- hinge

b2Joint* HingeJoint2D::Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
    // Box2D turns body B against body A: the hinge's own body is B, so motor speed and joint angle are
    // those of this body against the connected one
    b2RevoluteJointDef def;
    // The swap exists only inside the Box2D joint; m_bodyA still holds this object's body.
    def.bodyA = b;
    def.bodyB = a;
    def.localAnchorA = ToB2(localB);
    def.localAnchorB = ToB2(localA);
    // Makes the build pose angle zero, from which the limits count. Bodies built at 30 and 10
    // degrees give a reference of 20; turning this one to 50 then reads as 20.
    def.referenceAngle = a->GetAngle() - b->GetAngle();
    def.collideConnected = enableCollision;
    return PW().world().CreateJoint(&def);
}

void HingeJoint2D::Apply() {
    m_signature.clear();
    Signature(m_signature);
    if (!m_joint) return;
    auto* j = static_cast<b2RevoluteJoint*>(m_joint);
    j->EnableMotor(useMotor);
    j->SetMotorSpeed(motorSpeed * kDeg2Rad);
    j->SetMaxMotorTorque(std::max(0.0f, maxMotorTorque));
    // Box2D requires lower <= upper, so limits entered in reverse are sorted.
    float lo = std::min(lowerAngle, upperAngle), hi = std::max(lowerAngle, upperAngle);
    j->EnableLimit(useLimits);
    j->SetLimits(lo * kDeg2Rad, hi * kDeg2Rad);
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
}

void HingeJoint2D::Signature(std::vector<float>& out) const {
    out.insert(out.end(), {useMotor ? 1.0f : 0.0f, motorSpeed, maxMotorTorque, useLimits ? 1.0f : 0.0f, lowerAngle,
                           upperAngle});
}

float HingeJoint2D::jointAngle() const {
    return m_joint ? static_cast<b2RevoluteJoint*>(m_joint)->GetJointAngle() * kRad2Deg : 0;
}
float HingeJoint2D::jointSpeed() const {
    return m_joint ? static_cast<b2RevoluteJoint*>(m_joint)->GetJointSpeed() * kRad2Deg : 0;
}

// --- wheel

b2Joint* WheelJoint2D::Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
    b2WheelJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = ToB2(localA);
    def.localAnchorB = ToB2(localB);
    // The axis is a unit vector in this body's frame: 90 degrees gives (0, 1). It is set at
    // creation, and Apply does not touch it.
    def.localAxisA = b2Vec2(std::cos(angle * kDeg2Rad), std::sin(angle * kDeg2Rad));
    def.collideConnected = enableCollision;
    return PW().world().CreateJoint(&def);
}

void WheelJoint2D::Apply() {
    m_signature.clear();
    Signature(m_signature);
    if (!m_joint) return;
    auto* j = static_cast<b2WheelJoint*>(m_joint);
    // With a frequency of zero or less both stay 0, which leaves the wheel sliding freely along
    // the axis, unlike the spring joint's rigid rod.
    float k = 0, d = 0;
    if (suspensionFrequency > 0)
        b2LinearStiffness(k, d, suspensionFrequency, std::max(0.0f, dampingRatio), m_bodyA, m_bodyB);
    j->SetStiffness(k);
    j->SetDamping(d);
    j->EnableMotor(useMotor);
    j->SetMotorSpeed(motorSpeed * kDeg2Rad);
    j->SetMaxMotorTorque(std::max(0.0f, maxMotorTorque));
    m_bodyA->SetAwake(true);
    m_bodyB->SetAwake(true);
}

void WheelJoint2D::Signature(std::vector<float>& out) const {
    out.insert(out.end(), {suspensionFrequency, dampingRatio, angle, useMotor ? 1.0f : 0.0f, motorSpeed, maxMotorTorque});
}

// Relative to the carrying body: a wheel at -300 on a body turning at 20 reads -320. Zero when no
// joint is built.
float WheelJoint2D::jointSpeed() const {
    return m_joint ? static_cast<b2WheelJoint*>(m_joint)->GetJointAngularSpeed() * kRad2Deg : 0;
}

// --- registry

template <class T>
static void JointFields(TypeBuilder<T>& t) {
    // Joint2D is abstract and has no registration of its own, so a shared field added here reaches
    // all three joint types.
    t.Field("connectedBody", &T::connectedBody);
    t.Field("anchor", &T::anchor);
    t.Field("connectedAnchor", &T::connectedAnchor);
    t.Field("autoConfigureConnectedAnchor", &T::autoConfigureConnectedAnchor);
    t.Field("enableCollision", &T::enableCollision);
    t.Field("breakForce", &T::breakForce);
}

TT_REGISTER_COMPONENT(SpringJoint2D) {
    JointFields(t);
    t.Field("autoConfigureDistance", &SpringJoint2D::autoConfigureDistance);
    t.Field("distance", &SpringJoint2D::distance);
    t.Field("frequency", &SpringJoint2D::frequency);
    t.Field("dampingRatio", &SpringJoint2D::dampingRatio);
}
TT_REGISTER_COMPONENT(HingeJoint2D) {
    JointFields(t);
    t.Field("useMotor", &HingeJoint2D::useMotor);
    t.Field("motorSpeed", &HingeJoint2D::motorSpeed);
    t.Field("maxMotorTorque", &HingeJoint2D::maxMotorTorque);
    t.Field("useLimits", &HingeJoint2D::useLimits);
    t.Field("lowerAngle", &HingeJoint2D::lowerAngle);
    t.Field("upperAngle", &HingeJoint2D::upperAngle);
}
TT_REGISTER_COMPONENT(WheelJoint2D) {
    JointFields(t);
    t.Field("suspensionFrequency", &WheelJoint2D::suspensionFrequency);
    t.Field("dampingRatio", &WheelJoint2D::dampingRatio);
    t.Field("angle", &WheelJoint2D::angle);
    t.Field("useMotor", &WheelJoint2D::useMotor);
    t.Field("motorSpeed", &WheelJoint2D::motorSpeed);
    t.Field("maxMotorTorque", &WheelJoint2D::maxMotorTorque);
}

}  // namespace tt
