#pragma once
// Joints between two bodies (or a body and a point of the world). A joint sits on an object with a
// Rigidbody2D; `connectedBody` is the other body, or empty for a fixed point of the world. Anchors are
// in the local space of their object (connectedAnchor: a world point when there is no connected body).
// Fields may change at run time: the joint picks them up before the next step and wakes its bodies.
#include <limits>

#include "platform/physics/physics2d.h"

class b2Joint;

namespace tt {

class Joint2D : public Component {
 public:
    Ref<Rigidbody2D> connectedBody;
    Vec2 anchor{};
    Vec2 connectedAnchor{};
    // Take connectedAnchor from where `anchor` lies when the joint is built.
    bool autoConfigureConnectedAnchor = true;
    bool enableCollision = false;
    float breakForce = std::numeric_limits<float>::infinity();  // newtons; the joint goes when exceeded

    ~Joint2D() override;
    void OnEnable() override;
    void OnDisable() override;

    Rigidbody2D* attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }
    bool built() const { return m_joint != nullptr; }
    Vec2 reactionForce() const;  // of the last step

 protected:
    friend class PhysicsWorld;
    // Builds the Box2D joint between the two bodies; the anchors are already body-local.
    virtual b2Joint* Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) = 0;
    // Applies the fields that can change without a rebuild.
    virtual void Apply() = 0;
    virtual void Signature(std::vector<float>& out) const = 0;
    b2Joint* m_joint = nullptr;
    b2Body* m_bodyA = nullptr;
    b2Body* m_bodyB = nullptr;
    std::vector<float> m_signature;  // of the fields last applied

 private:
    void Destroy();
    bool TryBuild();
    Rigidbody2D* m_builtA = nullptr;  // identity checks only, never dereferenced
    Rigidbody2D* m_builtB = nullptr;
    Vec2 m_builtAnchor{}, m_builtConnectedAnchor{};
    bool m_wantBuild = false;
};

// A spring between two points: a distance joint with no stops, stiffness from `frequency` (Hz) and
// `dampingRatio`. Frequency 0 makes a rigid rod.
class SpringJoint2D : public Joint2D {
    TT_COMPONENT(SpringJoint2D)
 public:
    bool autoConfigureDistance = true;
    float distance = 1;
    float frequency = 1;
    float dampingRatio = 0;
    void SetDistance(float d) { distance = d; Apply(); }
    void SetFrequency(float f) { frequency = f; Apply(); }

 protected:
    b2Joint* Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;
    void Apply() override;
    void Signature(std::vector<float>& out) const override;
};

// A pin the bodies turn about. Speeds in degrees per second, angles in degrees, counter-clockwise.
class HingeJoint2D : public Joint2D {
    TT_COMPONENT(HingeJoint2D)
 public:
    bool useMotor = false;
    float motorSpeed = 0;
    float maxMotorTorque = 10000;
    bool useLimits = false;
    float lowerAngle = 0;
    float upperAngle = 359;
    float jointAngle() const;
    float jointSpeed() const;

 protected:
    b2Joint* Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;
    void Apply() override;
    void Signature(std::vector<float>& out) const override;
};

// A wheel on a suspension: the connected body (the wheel) turns freely about connectedAnchor and
// slides along the axis at `angle` (degrees in this body's frame; 90 = straight up) on a spring of
// `suspensionFrequency` Hz. The motor turns the wheel at motorSpeed (degrees per second, positive
// counter-clockwise); braking is the motor at speed 0 with a large torque.
class WheelJoint2D : public Joint2D {
    TT_COMPONENT(WheelJoint2D)
 public:
    float suspensionFrequency = 4.5f;
    float dampingRatio = 0.7f;
    float angle = 90;
    bool useMotor = false;
    float motorSpeed = 0;
    float maxMotorTorque = 10000;
    void Brake(float torque = 1e5f) { useMotor = true; motorSpeed = 0; maxMotorTorque = torque; Apply(); }
    float jointSpeed() const;  // of the wheel, degrees per second

 protected:
    b2Joint* Create(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;
    void Apply() override;
    void Signature(std::vector<float>& out) const override;
};

}  // namespace tt
