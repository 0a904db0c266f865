#pragma once
// 2D physics on Box2D: bodies, colliders, queries and contact notifications (joints: physics_joints.h).
//
// Ownership: the physics world belongs to the engine; a component owns its Box2D body, fixtures or joint
// from OnEnable to OnDisable. Game code never sees a Box2D type.
//
// When things happen: physics runs once per fixed step (0.02 s) in World::Hook::Physics. Before the step,
// poses that code or tweens gave to transforms are pushed into the bodies; after it, body poses are
// written back to the transforms, then the contact notifications of the step are delivered. Every
// handler therefore runs outside Box2D: it may destroy, re-type, enable or move anything.
//
// Riding: a body whose parent objects move (a tween, code, or a kinematic body carrying it) is carried
// along by velocity for the next step, so it rides a moving platform without slipping (DESIGN.md,
// "Riding a moving parent").
#include <limits>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"

class b2Body;
class b2Fixture;

namespace tt {

class Rigidbody2D;
struct Ray;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
TT_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)
enum class ForceMode2D { Force, Impulse };
TT_ENUM(ForceMode2D, Force, Impulse)
enum class CollisionDetectionMode2D { Discrete, Continuous };
TT_ENUM(CollisionDetectionMode2D, Discrete, Continuous)
enum class RigidbodySleepMode2D { StartAwake, NeverSleep, StartAsleep };
TT_ENUM(RigidbodySleepMode2D, StartAwake, NeverSleep, StartAsleep)
// Flags; every combination has a name so scene data can write it.
enum class RigidbodyConstraints2D {
    None = 0, FreezePositionX = 1, FreezePositionY = 2, FreezePosition = 3, FreezeRotation = 4,
    FreezePositionXAndRotation = 5, FreezePositionYAndRotation = 6, FreezeAll = 7
};
TT_ENUM(RigidbodyConstraints2D, None, FreezePositionX, FreezePositionY, FreezePosition, FreezeRotation,
        FreezePositionXAndRotation, FreezePositionYAndRotation, FreezeAll)
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

struct Bounds2D {
    Vec2 min, max;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// One point of a solid contact. The normal points from the other collider towards this one.
struct ContactPoint2D {
    Vec2 point;
    Vec2 normal;
    float separation = 0;
};

// What a solid contact tells each side: the other object, its collider and body, and this side's collider.
struct Collision2D {
    Ref<GameObject> gameObject;      // the other object
    Ref<Collider2D> collider;        // the other collider
    Ref<Collider2D> otherCollider;   // this side's collider (Unity's naming)
    Ref<Rigidbody2D> rigidbody;      // the other collider's body (empty for a collider without one)
    Vec2 relativeVelocity;           // velocity of the other side minus this side's, at the contact
    std::vector<ContactPoint2D> contacts;
};

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vec2 point, normal;
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

// A dynamic, kinematic or static body. Colliders on this object and on children without a body of their
// own belong to it. Fields are read when the body is built and checked again before every step, so
// scene data and code may write them; the Set... operations take effect at once.
class Rigidbody2D : public Component {
    TT_COMPONENT(Rigidbody2D)
 public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    bool simulated = true;
    float gravityScale = 1;
    float drag = 0;         // linear damping
    float angularDrag = 0.05f;
    bool useAutoMass = true;  // mass from collider densities; otherwise `mass`
    float mass = 1;
    RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
    CollisionDetectionMode2D collisionDetection = CollisionDetectionMode2D::Discrete;
    RigidbodySleepMode2D sleepMode = RigidbodySleepMode2D::StartAwake;

    ~Rigidbody2D() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- type
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool on) { SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
    void SetSimulated(bool on);
    void SetConstraints(RigidbodyConstraints2D c);
    void SetGravityScale(float scale);

    // --- motion (world units per second; angles in degrees, counter-clockwise positive)
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    Vec2 position() const;   // the body's origin in the world
    float rotation() const;  // degrees
    // Forces in newtons (Force: over this step; Impulse: at once); torques in newton-metres.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddRelativeForce(Vec2 localForce, ForceMode2D mode = ForceMode2D::Force);  // in the body's own frame
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // Kinematic bodies: reach this pose by the end of the next step, pushing what is in the way.
    // Other bodies are placed there at once.
    void MovePosition(Vec2 worldPosition);
    void MoveRotation(float degrees);

    // --- mass
    float GetMass() const;
    // A point in this object's local space; kept when the type changes or colliders are added.
    void SetCenterOfMass(Vec2 local);
    void ResetCenterOfMass();
    Vec2 centerOfMass() const { return m_centerOfMass; }  // local; meaningful once set
    bool hasCustomCenterOfMass() const { return m_customCenter; }
    Vec2 worldCenterOfMass() const;

    // --- sleep and contacts
    void WakeUp();
    void Sleep();
    bool IsAwake() const;
    bool IsTouching(const Collider2D& collider) const;
    // Colliders attached to this body now.
    std::vector<Collider2D*> attachedColliders() const;

 private:
    friend class PhysicsWorld;
    friend class Joint2D;
    friend class Collider2D;
    void Build();
    void Destroy();
    void ApplyFields();
    void ApplyMass();
    b2Body* m_body = nullptr;
    Vec2 m_centerOfMass{};
    bool m_customCenter = false;
    // what the body was last built or synced with: fields changed since are applied before the step
    RigidbodyType2D m_builtType = RigidbodyType2D::Dynamic;
    bool m_builtSimulated = true;
    float m_builtGravity = 1, m_builtDrag = 0, m_builtAngularDrag = 0, m_builtMass = 1, m_goodMass = 1;
    bool m_builtAutoMass = true;
    RigidbodyConstraints2D m_builtConstraints = RigidbodyConstraints2D::None;
    CollisionDetectionMode2D m_builtDetection = CollisionDetectionMode2D::Discrete;
    RigidbodySleepMode2D m_builtSleep = RigidbodySleepMode2D::StartAwake;
    // sync with the transform
    unsigned m_syncVersion = ~0u;
    Vec2 m_stepVelocity{};        // carried-along velocity added for this step only
    float m_stepAngular = 0;
    Vec2 m_syncVelocity{};        // the part of it that follows the transform (a carrier's children see that
    float m_syncAngular = 0;      // move in their own transforms already)
    bool m_hasMoveTarget = false, m_hasRotateTarget = false;
    Vec2 m_moveTarget{};
    float m_rotateTarget = 0;
    Vec2 m_frozenPosition{};
};

// Base of every collider. Shape fields are in this object's local space (scaled by its transform);
// changing any field at run time rebuilds the fixtures before the next step (SetTrigger / Rebuild: now).
class Collider2D : public Component {
 public:
    Vec2 offset{};
    bool isTrigger = false;
    float density = 1;
    float friction = 0.4f;
    float bounciness = 0;

    ~Collider2D() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetTrigger(bool on);
    void Rebuild();
    // The body this collider belongs to: on this object or the nearest parent; null when it has none
    // (it then sits on a body of its own that follows its transform).
    Rigidbody2D* attachedRigidbody() const;
    Bounds2D bounds() const;
    bool OverlapPoint(Vec2 worldPoint) const;
    bool IsTouching(const Collider2D& other) const;
    bool hasFixtures() const { return !m_fixtures.empty(); }

    // Receives the shapes of a collider, in the collider object's local space.
    class ShapeSink {
     public:
        virtual ~ShapeSink() = default;
        virtual void Box(Vec2 center, Vec2 size, float radius) = 0;
        virtual void Circle(Vec2 center, float radius) = 0;
        virtual void Polygon(const std::vector<Vec2>& points) = 0;  // any simple polygon
        virtual void Path(const std::vector<Vec2>& points, bool loop, float radius) = 0;
    };

 protected:
    virtual void AddShapes(ShapeSink& sink) const = 0;
    // The shape's own parameters, compared before each step to notice changes.
    virtual void Signature(std::vector<float>& out) const = 0;

 private:
    friend class PhysicsWorld;
    friend class Physics2D;
    friend class Rigidbody2D;
    void Detach();   // destroys the fixtures (and an own body)
    void Attach();   // builds them on the attached or an own body
    void FullSignature(std::vector<float>& out) const;
    uint32_t m_serial = 0;
    std::vector<b2Fixture*> m_fixtures;
    b2Body* m_ownBody = nullptr;  // for a collider without a Rigidbody2D
    Ref<Rigidbody2D> m_body;
    std::vector<float> m_signature;
    unsigned m_syncVersion = ~0u;
};

class BoxCollider2D : public Collider2D {
    TT_COMPONENT(BoxCollider2D)
 public:
    Vec2 size{1, 1};
    float edgeRadius = 0;
 protected:
    void AddShapes(ShapeSink& sink) const override { sink.Box(offset, size, edgeRadius); }
    void Signature(std::vector<float>& out) const override { out.insert(out.end(), {size.x, size.y, edgeRadius}); }
};

class CircleCollider2D : public Collider2D {
    TT_COMPONENT(CircleCollider2D)
 public:
    float radius = 0.5f;
 protected:
    void AddShapes(ShapeSink& sink) const override { sink.Circle(offset, radius); }
    void Signature(std::vector<float>& out) const override { out.push_back(radius); }
};

// A solid polygon from its outline (convex or not; concave outlines are cut into triangles).
class PolygonCollider2D : public Collider2D {
    TT_COMPONENT(PolygonCollider2D)
 public:
    std::vector<Vec2> points;
    void SetPoints(std::vector<Vec2> p) { points = std::move(p); Rebuild(); }
 protected:
    void AddShapes(ShapeSink& sink) const override;
    void Signature(std::vector<float>& out) const override;
};

// A line of segments, solid from both sides (ground, path terrain). `loop` closes it.
class EdgeCollider2D : public Collider2D {
    TT_COMPONENT(EdgeCollider2D)
 public:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    float edgeRadius = 0;
    bool loop = false;
    void SetPoints(std::vector<Vec2> p) { points = std::move(p); Rebuild(); }
 protected:
    void AddShapes(ShapeSink& sink) const override;
    void Signature(std::vector<float>& out) const override;
};

// The scene-wide settings and queries. Layer masks have bit n set for layer n.
class Physics2D {
 public:
    static constexpr int kAllLayers = ~0;
    static Vec2 gravity();
    static void SetGravity(Vec2 g);
    static inline bool queriesHitTriggers = true;

    // Contacts between these two colliders (solid or trigger) stop, now: a touching pair gets its exit.
    static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // The collider under a point: of those containing it, the one nearest the camera (smallest z),
    // the oldest on a tie. Null when none.
    static Collider2D* OverlapPoint(Vec2 worldPoint, int layerMask = kAllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint, int layerMask = kAllLayers);
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = kAllLayers);
    static RaycastHit2D Linecast(Vec2 start, Vec2 end, int layerMask = kAllLayers);
    // Where a camera ray crosses the plane z = 0, and the collider there (Camera::ScreenPointToRay).
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = std::numeric_limits<float>::infinity(),
                                           int layerMask = kAllLayers);

    // One physics step: push poses, step Box2D, pull poses, deliver contacts. The frame loop calls it.
    static void Step(float dt);
    // Drops the world with every body and setting (tests, with the scene already emptied: components
    // still enabled lose their bodies). The next use makes a fresh world.
    static void Reset();
};

}  // namespace tt

#include "platform/physics/physics_joints.h"
