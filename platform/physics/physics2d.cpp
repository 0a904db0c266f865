/*
 * Turns body and collider components into Box2D bodies and fixtures, carries changed fields over
 * to them, and answers point and ray queries. A Rigidbody2D builds its body when enabled; a
 * Collider2D attaches to the body the world finds for it, or to a kinematic one of its own, and
 * its shapes pass through a sink that creates the fixtures. Fixtures carry the collider's serial
 * number, which queries turn back into a collider through the world. Box2D recomputes mass from
 * densities when fixtures change, so attaching to a rigidbody and detaching from it end in
 * ApplyMass.
 */
#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

PhysicsWorld& PW() { return PhysicsWorld::Get(); }

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

// Above 0 when b points to the left of a: (1,0) and (0,1) give 1, swapped they give -1.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum: a unit square gives 1 counter-clockwise and -1 clockwise. The sign tells the
// winding, and a value near 0 means no usable area.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
    return a * 0.5f;
}

// Points closer than Box2D's welding distance count as one.
std::vector<Vec2> Dedupe(const std::vector<Vec2>& in, bool closed) {
    std::vector<Vec2> out;
    // Measured from the last point kept, not the last one read: x = 0, 0.004, 0.008, 0.012 keeps 0
    // and 0.012.
    for (Vec2 p : in)
        if (out.empty() || (p - out.back()).Length() > 0.01f) out.push_back(p);
    // A closed outline may repeat its first point at the end; the repeat would make an edge of no
    // length.
    if (closed && out.size() > 1 && (out.front() - out.back()).Length() <= 0.01f) out.pop_back();
    return out;
}

// Wants a clear left turn at each corner. A corner on a straight line fails too, which sends the
// outline to Triangulate.
bool IsConvex(const std::vector<Vec2>& p) {  // counter-clockwise
    for (size_t i = 0; i < p.size(); ++i)
        if (Cross(p[(i + 1) % p.size()] - p[i], p[(i + 2) % p.size()] - p[(i + 1) % p.size()]) <= 1e-7f) return false;
    return true;
}

// Cuts a simple counter-clockwise polygon into triangles (ear clipping).
std::vector<std::vector<Vec2>> Triangulate(std::vector<Vec2> p) {
    std::vector<std::vector<Vec2>> out;
    int guard = 0;
    // A pass cuts one corner off, so n points give at most n - 2 triangles: six points take three
    // cuts and leave the last triangle.
    while (p.size() > 3 && guard++ < 10000) {
        bool cut = false;
        for (size_t i = 0; i < p.size(); ++i) {
            Vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            // A right turn or a straight corner is no ear: its triangle would lie outside the
            // polygon or have no area.
            if (Cross(b - a, c - b) <= 1e-7f) continue;
            bool inside = false;
            for (Vec2 q : p) {
                if (q == a || q == b || q == c) continue;
                // Left of, or on, the three sides means inside the triangle; cutting it off would
                // then cover ground outside the polygon.
                if (Cross(b - a, q - a) >= 0 && Cross(c - b, q - b) >= 0 && Cross(a - c, q - c) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            cut = true;
            // The indices have shifted after the erase, so the search starts again from the first
            // point.
            break;
        }
        if (!cut) break;  // not simple: what is left is dropped
    }
    if (p.size() == 3 && SignedArea(p) > 1e-6f) out.push_back(p);
    return out;
}

// Builds fixtures on a body from a collider's shapes given in the collider object's local space.
class FixtureSink : public Collider2D::ShapeSink {
 public:
    FixtureSink(b2Body* body, const Transform& shapeSpace, Frame2D bodyFrame, b2FixtureDef def,
                std::vector<b2Fixture*>& out, const Component& owner)
        : m_body(body), m_t(shapeSpace), m_frame(bodyFrame), m_def(def), m_out(out), m_owner(owner) {
        // Box2D circles and rounded edges have a single radius, so the larger of the two scales is
        // used: a circle of radius 1 scaled by (2, 3) gets radius 3.
        Vec3 s = m_t.lossyScale();
        m_scale = std::max(std::fabs(s.x), std::fabs(s.y));
    }
    // From the collider's space through the world into the body's frame. Box2D bodies have no
    // scale, so scale, and a child's offset and rotation, have to be baked into the points here.
    Vec2 Map(Vec2 local) const { return m_frame.ToLocal(m_t.TransformPoint(Vec3{local.x, local.y, 0}).xy()); }

    void Box(Vec2 c, Vec2 size, float radius) override {
        // A negative size gives the same box as its positive value.
        Vec2 h = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
        ConvexPiece({c + Vec2{-h.x, -h.y}, c + Vec2{h.x, -h.y}, c + Vec2{h.x, h.y}, c + Vec2{-h.x, h.y}}, radius);
    }
    void Circle(Vec2 c, float radius) override {
        // Written as a negated test so that a NaN radius is refused along with zero and negative
        // ones.
        if (!(radius * m_scale > 0.001f)) return Refuse("radius must be above 0");
        b2CircleShape s;
        s.m_p = ToB2(Map(c));
        s.m_radius = radius * m_scale;
        Add(s);
    }
    void Polygon(const std::vector<Vec2>& points) override {
        std::vector<Vec2> p = Dedupe(points, true);
        if (p.size() < 3 || std::fabs(SignedArea(p)) < 1e-6f) return Refuse("a polygon needs 3 points around an area");
        // IsConvex and Triangulate both take counter-clockwise order for granted.
        if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
        // Box2D limits the corners of one polygon. Larger or concave outlines become several
        // triangle fixtures of the same collider.
        if (p.size() <= b2_maxPolygonVertices && IsConvex(p)) return ConvexPiece(p, 0);
        for (auto& tri : Triangulate(p)) ConvexPiece(tri, 0);
    }
    void Path(const std::vector<Vec2>& points, bool loop, float radius) override {
        std::vector<Vec2> p;
        // Mapped before Dedupe, so the welding distance is measured at the size Box2D will see,
        // after scaling.
        for (Vec2 q : points) p.push_back(Map(q));
        p = Dedupe(p, loop);
        if (p.size() < 2) return Refuse("a path needs 2 points apart");
        // Four points make four edges as a loop and three as an open path. A loop reduced to two
        // points makes one edge, not the same edge there and back.
        size_t n = loop && p.size() > 2 ? p.size() : p.size() - 1;
        for (size_t i = 0; i < n; ++i) {
            b2EdgeShape e;
            e.SetTwoSided(ToB2(p[i]), ToB2(p[(i + 1) % p.size()]));
            e.m_radius = std::max(0.0f, radius * m_scale);
            Add(e);
        }
    }

 private:
    void ConvexPiece(std::vector<Vec2> local, float radius) {
        std::vector<b2Vec2> v;
        std::vector<Vec2> mapped;
        for (Vec2 q : local) mapped.push_back(Map(q));
        // Scale can pull corners together that were apart in local space, so they are checked
        // again here; Box2D asserts on a polygon without area.
        mapped = Dedupe(mapped, true);
        // Box2D takes the hull, so a mirrored (clockwise) outline is fine
        if (mapped.size() < 3 || std::fabs(SignedArea(mapped)) < 1e-6f) return Refuse("the shape has no area");
        for (Vec2 q : mapped) v.push_back(ToB2(q));
        b2PolygonShape s;
        s.Set(v.data(), static_cast<int32>(v.size()));
        // Replaces the small skin radius Box2D gives a polygon by default, so a plain shape gets
        // 0.
        s.m_radius = std::max(0.0f, radius * m_scale);
        Add(s);
    }
    void Add(const b2Shape& shape) {
        b2FixtureDef def = m_def;
        def.shape = &shape;
        // CreateFixture clones the shape, which is why the callers can pass one from their stack.
        m_out.push_back(m_body->CreateFixture(&def));
    }
    void Refuse(const char* why) {
        LogWarning(m_owner.gameObject().Path() + ": " + m_owner.TypeName() + ": " + why + "; no collider built");
    }
    b2Body* m_body;
    const Transform& m_t;
    Frame2D m_frame;
    b2FixtureDef m_def;
    std::vector<b2Fixture*>& m_out;
    const Component& m_owner;
    float m_scale = 1;
};

}  // namespace

// ------------------------------------------------------------------------------------------------
// Rigidbody2D

Rigidbody2D::~Rigidbody2D() {
    // The world may already be gone at shutdown, and its bodies with it.
    if (m_body && PhysicsWorld::exists()) PW().BodyGoing(*this);
}

// OnDisable undoes these two steps in reverse order.
void Rigidbody2D::OnEnable() {
    PW().Add(*this);
    Build();
}

void Rigidbody2D::OnDisable() {
    if (!PhysicsWorld::exists()) return;
    PW().BodyGoing(*this);
    PW().Remove(*this);
}

void Rigidbody2D::Build() {
    if (m_body) return;
    auto& w = PW();
    Frame2D f = Frame2D::Of(transform());
    b2BodyDef def;
    def.type = ToB2(bodyType);
    def.position = tt::ToB2(f.position);
    def.angle = f.angle;
    def.enabled = simulated;
    def.awake = sleepMode != RigidbodySleepMode2D::StartAsleep;
    def.allowSleep = sleepMode != RigidbodySleepMode2D::NeverSleep;
    def.bullet = collisionDetection == CollisionDetectionMode2D::Continuous;
    def.fixedRotation = HasFlag(constraints, RigidbodyConstraints2D::FreezeRotation);
    def.gravityScale = gravityScale;
    // Box2D asserts on negative damping, so it is held at 0 here and in ApplyFields.
    def.linearDamping = std::max(0.0f, drag);
    def.angularDamping = std::max(0.0f, angularDrag);
    m_body = w.world().CreateBody(&def);
    m_syncVersion = transform().version();
    m_frozenPosition = f.position;
    // The m_built values record what the body was last given. ApplyFields compares the public
    // fields with them, so a field written directly still reaches the body; a new field needs its
    // copy set here as well.
    m_builtType = bodyType;
    m_builtSimulated = simulated;
    m_builtGravity = gravityScale;
    m_builtDrag = drag;
    m_builtAngularDrag = angularDrag;
    m_builtMass = mass;
    m_builtAutoMass = useAutoMass;
    m_builtConstraints = constraints;
    m_builtDetection = collisionDetection;
    m_builtSleep = sleepMode;
    w.BodyBuilt(*this);
}

void Rigidbody2D::Destroy() {
    if (!m_body) return;
    // This frees the body's fixtures too, so a collider still holding pointers to them must have
    // let go before.
    PW().world().DestroyBody(m_body);
    m_body = nullptr;
}

// Passes on just what differs from the m_built values, without rebuilding the body, so its
// contacts and fixtures stay. The setters called here update their own m_built value.
void Rigidbody2D::ApplyFields() {
    if (!m_body) return;
    if (bodyType != m_builtType) SetBodyType(bodyType);
    if (simulated != m_builtSimulated) SetSimulated(simulated);
    if (constraints != m_builtConstraints) SetConstraints(constraints);
    if (gravityScale != m_builtGravity) SetGravityScale(gravityScale);
    if (drag != m_builtDrag || angularDrag != m_builtAngularDrag) {
        m_body->SetLinearDamping(std::max(0.0f, drag));
        m_body->SetAngularDamping(std::max(0.0f, angularDrag));
        m_builtDrag = drag;
        m_builtAngularDrag = angularDrag;
    }
    if (mass != m_builtMass || useAutoMass != m_builtAutoMass) {
        // Set before ApplyMass, which may put both mass and m_builtMass back to the last good
        // value.
        m_builtMass = mass;
        m_builtAutoMass = useAutoMass;
        ApplyMass();
    }
    if (collisionDetection != m_builtDetection) {
        m_body->SetBullet(collisionDetection == CollisionDetectionMode2D::Continuous);
        m_builtDetection = collisionDetection;
    }
    if (sleepMode != m_builtSleep) {
        m_body->SetSleepingAllowed(sleepMode != RigidbodySleepMode2D::NeverSleep);
        m_builtSleep = sleepMode;
    }
}

// Sets mass, centre and inertia afresh from the fixtures, then applies the fixed mass and custom
// centre on top. It has to follow whatever makes Box2D recompute mass: a fixture added or removed,
// a change of type or of fixed rotation.
void Rigidbody2D::ApplyMass() {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    m_body->ResetMassData();
    b2MassData md;
    m_body->GetMassData(&md);
    float m = md.mass;
    // Box2D reports inertia about the body's origin. Taking off m times the squared distance to
    // the centre leaves the inertia about the centre itself, which can be scaled and moved.
    float central = md.I - m * b2Dot(md.center, md.center);
    if (!(m > 0)) m = 1;  // no density yet: Box2D takes 1 kg
    if (!useAutoMass) {
        if (!(mass > 0)) {
            LogWarning(gameObject().Path() + ": Rigidbody2D.mass must be above 0; kept " + std::to_string(m_goodMass));
            // Both values are put back, otherwise ApplyFields would see a difference and warn
            // again.
            mass = m_builtMass = m_goodMass;
        }
        m_goodMass = mass;
        // Inertia grows with mass for the same shape: shapes giving 2 kg and 0.5 become 1.5 when
        // mass is set to 6.
        central *= mass / m;
        m = mass;
    }
    b2Vec2 c = md.center;
    // The custom centre is in the object's local space, so it goes through the transform and takes
    // on its scale like the shapes do.
    if (m_customCenter) c = tt::ToB2(Frame2D::Of(transform()).ToLocal(transform().TransformPoint(Vec3{m_centerOfMass.x, m_centerOfMass.y, 0}).xy()));
    // Box2D aborts on an inertia about the centre that is not above 0 (a body with no area yet)
    central = std::max(central, std::max(1e-4f, 1e-5f * m * b2Dot(c, c)));
    md.mass = m;
    md.center = c;
    // Back to inertia about the origin, as SetMassData expects: 1.5 about the centre, 6 kg and a
    // centre 0.5 away give 1.5 + 6 * 0.25 = 3.
    md.I = central + m * b2Dot(c, c);
    m_body->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType = type;
    // Recorded even without a body; Build reads the public field when it makes one.
    m_builtType = type;
    if (!m_body || m_body->GetType() == ToB2(type)) return;
    m_body->SetType(ToB2(type));
    m_body->SetAwake(true);
    ApplyMass();  // Box2D forgets a custom centre of mass here
}

void Rigidbody2D::SetSimulated(bool on) {
    simulated = on;
    m_builtSimulated = on;
    // Disabling takes the fixtures out of collision and queries but keeps them and the body, so
    // switching back needs no rebuild.
    if (m_body) m_body->SetEnabled(on);
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D c) {
    constraints = c;
    m_builtConstraints = c;
    if (!m_body) return;
    bool fixed = HasFlag(c, RigidbodyConstraints2D::FreezeRotation);
    if (fixed != m_body->IsFixedRotation()) {
        // Box2D recomputes the mass data from the densities here, so ApplyMass has to put the set
        // mass and centre back.
        m_body->SetFixedRotation(fixed);
        ApplyMass();
    }
    // Taken at the moment of the change, so a frozen axis is held where the body is now rather
    // than where it was built.
    m_frozenPosition = FromB2(m_body->GetPosition());
    if (HasFlag(c, RigidbodyConstraints2D::FreezePositionX) || HasFlag(c, RigidbodyConstraints2D::FreezePositionY)) {
        // Box2D has no freeze for a single axis, so speed already gathered along it is removed:
        // (3, -2) with X frozen becomes (0, -2).
        b2Vec2 v = m_body->GetLinearVelocity();
        if (HasFlag(c, RigidbodyConstraints2D::FreezePositionX)) v.x = 0;
        if (HasFlag(c, RigidbodyConstraints2D::FreezePositionY)) v.y = 0;
        m_body->SetLinearVelocity(v);
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale = scale;
    m_builtGravity = scale;
    if (m_body) {
        m_body->SetGravityScale(scale);
        // A sleeping body is not moved by gravity, so without this the new scale would show no
        // effect until something else woke it.
        m_body->SetAwake(true);
    }
}

// Without a body this reads as zero, and SetVelocity below is lost rather than kept for later.
Vec2 Rigidbody2D::velocity() const { return m_body ? FromB2(m_body->GetLinearVelocity()) : Vec2{}; }
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (m_body) m_body->SetLinearVelocity(tt::ToB2(v));
}
// Box2D works in radians, this class's angles are in degrees; the conversion belongs at this
// boundary.
float Rigidbody2D::angularVelocity() const { return m_body ? m_body->GetAngularVelocity() * kRad2Deg : 0; }
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (m_body) m_body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}
// Until a body exists, position and rotation come from the transform.
Vec2 Rigidbody2D::position() const { return m_body ? FromB2(m_body->GetPosition()) : Frame2D::Of(transform()).position; }
float Rigidbody2D::rotation() const { return (m_body ? m_body->GetAngle() : Frame2D::Of(transform()).angle) * kRad2Deg; }

// A force acts through the next step and is scaled by its length; an impulse changes velocity at
// once, 6 on a 3 kg body adding 2 units per second. The true arguments wake a sleeping body.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!m_body) return;
    if (mode == ForceMode2D::Impulse) m_body->ApplyLinearImpulseToCenter(tt::ToB2(force), true);
    else m_body->ApplyForceToCenter(tt::ToB2(force), true);
}
void Rigidbody2D::AddRelativeForce(Vec2 localForce, ForceMode2D mode) {
    // Turned by the body's angle alone; the transform's scale does not change the force.
    if (m_body) AddForce(FromB2(m_body->GetWorldVector(tt::ToB2(localForce))), mode);
}
void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    if (!m_body) return;
    // Away from the centre of mass the push also turns the body.
    if (mode == ForceMode2D::Impulse) m_body->ApplyLinearImpulse(tt::ToB2(force), tt::ToB2(worldPoint), true);
    else m_body->ApplyForce(tt::ToB2(force), tt::ToB2(worldPoint), true);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!m_body) return;
    if (mode == ForceMode2D::Impulse) m_body->ApplyAngularImpulse(torque, true);
    else m_body->ApplyTorque(torque, true);
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
    // A kinematic body just notes its target, and a second call before it is used replaces the
    // first. Other bodies are placed at once through the transform, with z kept.
    if (m_body && m_body->GetType() == b2_kinematicBody) {
        m_hasMoveTarget = true;
        m_moveTarget = worldPosition;
        return;
    }
    Vec3 p = transform().position();
    transform().SetPosition({worldPosition.x, worldPosition.y, p.z});
}
void Rigidbody2D::MoveRotation(float degrees) {
    if (m_body && m_body->GetType() == b2_kinematicBody) {
        m_hasRotateTarget = true;
        m_rotateTarget = degrees;
        return;
    }
    float now = Frame2D::Of(transform()).angle * kRad2Deg;
    // Turns about the world's z axis by the difference, 60 degrees from 30 to 90, so a tilt about
    // the other axes survives.
    transform().SetRotation(Quat::AxisAngle({0, 0, 1}, degrees - now) * transform().rotation());
}

float Rigidbody2D::GetMass() const { return m_body ? m_body->GetMass() : 0; }
void Rigidbody2D::SetCenterOfMass(Vec2 local) {
    m_centerOfMass = local;
    // Kept even when there is no body: ApplyMass does nothing then, and the next call with a
    // dynamic body uses the centre.
    m_customCenter = true;
    ApplyMass();
}
void Rigidbody2D::ResetCenterOfMass() {
    m_customCenter = false;
    ApplyMass();
}
Vec2 Rigidbody2D::worldCenterOfMass() const { return m_body ? FromB2(m_body->GetWorldCenter()) : Vec2{}; }

void Rigidbody2D::WakeUp() {
    if (m_body) m_body->SetAwake(true);
}
void Rigidbody2D::Sleep() {
    if (m_body) m_body->SetAwake(false);
}
bool Rigidbody2D::IsAwake() const { return m_body && m_body->IsAwake(); }

bool Rigidbody2D::IsTouching(const Collider2D& collider) const {
    if (!PhysicsWorld::exists()) return false;
    for (Collider2D* c : PW().CollidersOf(*this))
        if (PW().touching(*c, collider)) return true;
    return false;
}

std::vector<Collider2D*> Rigidbody2D::attachedColliders() const {
    return PhysicsWorld::exists() ? PW().CollidersOf(*this) : std::vector<Collider2D*>{};
}

// ------------------------------------------------------------------------------------------------
// Collider2D

Collider2D::~Collider2D() {
    if (!PhysicsWorld::exists()) return;
    Detach();
    PW().Forget(this);
}

void Collider2D::OnEnable() {
    auto& w = PW();
    // Given once and kept through disabling and enabling, so the tie-break order of overlap
    // results stays the same for this collider.
    if (!m_serial) m_serial = w.NewSerial();
    w.Add(*this);
    Attach();
}

void Collider2D::OnDisable() {
    if (!PhysicsWorld::exists()) return;
    Detach();
    PW().Remove(*this);
}

// Finds or makes the body, then creates the fixtures on it. Does nothing while fixtures or an own
// body exist, so a change of shape goes through Rebuild.
void Collider2D::Attach() {
    if (!m_fixtures.empty() || m_ownBody) return;
    auto& w = PW();
    Rigidbody2D* rb = w.FindBody(*this);
    b2Body* body;
    Frame2D frame;
    if (rb) {
        body = rb->m_body;
        frame = Frame2D::Of(rb->transform());
    } else {
        // on a body of its own that follows the transform (kinematic, so code moving it sweeps)
        frame = Frame2D::Of(transform());
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position = tt::ToB2(frame.position);
        def.angle = frame.angle;
        m_ownBody = body = w.world().CreateBody(&def);
        m_syncVersion = transform().version();
    }
    // Set before FullSignature below, which reads it to add the collider's place on the body.
    m_body = rb;
    b2FixtureDef def;
    def.density = std::max(0.0f, density);
    def.friction = std::max(0.0f, friction);
    def.restitution = std::max(0.0f, bounciness);
    def.isSensor = isTrigger;
    // A number instead of a pointer: looked up through the world's live list, so a callback or
    // query need not hold an address that may be gone.
    def.userData.pointer = m_serial;
    FixtureSink sink(body, transform(), frame, def, m_fixtures, *this);
    AddShapes(sink);
    w.SetLive(m_serial, this);
    m_signature.clear();
    // Notes the values these fixtures were made from, taken after the build so that they describe
    // what is now in the world.
    FullSignature(m_signature);
    if (rb) rb->ApplyMass();  // a new fixture with density resets the centre of mass
}

void Collider2D::Detach() {
    if (!PhysicsWorld::exists()) return;
    auto& w = PW();
    w.EndManualPairs(m_serial);
    // Remembered before the fixtures go, to tell below whether the rigidbody still has that same
    // body or has since lost or replaced it.
    b2Body* body = m_fixtures.empty() ? nullptr : m_fixtures.front()->GetBody();
    // Destroying a fixture ends its contacts, which calls the contact listener; walking a copy
    // keeps the loop valid if m_fixtures changes meanwhile.
    for (b2Fixture* f : std::vector<b2Fixture*>(m_fixtures)) f->GetBody()->DestroyFixture(f);
    m_fixtures.clear();
    if (m_ownBody) {
        w.world().DestroyBody(m_ownBody);
        m_ownBody = nullptr;
    } else if (Rigidbody2D* rb = m_body.get(); rb && rb->m_body == body) {
        // The removed fixtures no longer count towards the mass, and Box2D has just recomputed it
        // without the fixed mass and custom centre.
        rb->ApplyMass();
    }
    // After the fixtures are destroyed, so the serial is still registered while their contacts
    // end.
    w.ClearLive(m_serial);
    m_body = nullptr;
}

// Flattens what shapes the fixtures into a list of numbers. A new collider type must add its own
// shape fields in Signature; the shared ones, offset included, are added here.
void Collider2D::FullSignature(std::vector<float>& out) const {
    out.insert(out.end(), {offset.x, offset.y, isTrigger ? 1.0f : 0.0f, density, friction, bounciness});
    Signature(out);
    // where this collider sits on its body, and its scale
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    out.insert(out.end(), {s.x, s.y});
    // On the body's own object the relative place cannot change, so it is left out. For a child,
    // moving or turning it against the body changes these numbers.
    if (Rigidbody2D* rb = m_body.get(); rb && &rb->gameObject() != &gameObject()) {
        Frame2D body = Frame2D::Of(rb->transform());
        Frame2D self = Frame2D::Of(t);
        Vec2 p = body.ToLocal(self.position);
        // remainder brings the angle into -pi to pi, so 350 degrees and -10 degrees count as the
        // same pose, apart from rounding.
        out.insert(out.end(), {p.x, p.y, std::remainder(self.angle - body.angle, 2 * kPi)});
    }
}

void Collider2D::SetTrigger(bool on) {
    if (isTrigger == on) return;
    isTrigger = on;
    Rebuild();
}

void Collider2D::Rebuild() {
    // A disabled collider has nothing to rebuild; it picks up its current fields when it is next
    // enabled.
    if (!alive() || !isActiveAndEnabled() || !PhysicsWorld::exists()) return;
    Detach();
    Attach();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // The body it was built on comes first; the hierarchy is asked when there is none.
    if (Rigidbody2D* rb = m_body.get()) return rb;
    return GetComponentInParent<Rigidbody2D>();
}

Bounds2D Collider2D::bounds() const {
    // With no fixtures the result is a box of no size at the object's position, not at the origin.
    if (m_fixtures.empty()) {
        Vec2 p = transform().position().xy();
        return {p, p};
    }
    // the broad phase keeps fat boxes, larger than the shape: compute the tight one
    b2AABB tight;
    tight.lowerBound.SetZero();
    tight.upperBound.SetZero();
    bool first = true;
    for (b2Fixture* f : m_fixtures)
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB a;
            f->GetShape()->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
            // The first box replaces the zeroed one instead of joining it; otherwise the origin
            // would be part of the result.
            if (first) tight = a; else tight.Combine(a);
            first = false;
        }
    return {FromB2(tight.lowerBound), FromB2(tight.upperBound)};
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    for (b2Fixture* f : m_fixtures)
        if (f->TestPoint(tt::ToB2(worldPoint))) return true;
    return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return PhysicsWorld::exists() && PW().touching(*this, other);
}

void PolygonCollider2D::AddShapes(ShapeSink& sink) const {
    std::vector<Vec2> p;
    // The offset is added in local space, before the sink maps the points, so it turns and scales
    // with the object.
    for (Vec2 q : points) p.push_back(q + offset);
    sink.Polygon(p);
}
void PolygonCollider2D::Signature(std::vector<float>& out) const {
    for (Vec2 p : points) out.insert(out.end(), {p.x, p.y});
}
void EdgeCollider2D::AddShapes(ShapeSink& sink) const {
    std::vector<Vec2> p;
    for (Vec2 q : points) p.push_back(q + offset);
    sink.Path(p, loop, edgeRadius);
}
void EdgeCollider2D::Signature(std::vector<float>& out) const {
    out.insert(out.end(), {edgeRadius, loop ? 1.0f : 0.0f});
    for (Vec2 p : points) out.insert(out.end(), {p.x, p.y});
}

// ------------------------------------------------------------------------------------------------
// Physics2D

Vec2 Physics2D::gravity() { return FromB2(PW().world().GetGravity()); }
void Physics2D::SetGravity(Vec2 g) { PW().world().SetGravity(tt::ToB2(g)); }

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
    // Missing colliders and a collider paired with itself are passed over without a warning.
    if (!a || !b || a == b) return;
    PW().SetIgnored(a, b, ignore);
}
bool Physics2D::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) {
    return a && b && PW().Ignored(a, b);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        LogWarning("Physics2D.IgnoreLayerCollision: layers run from 0 to 31");
        return;
    }
    // One 32-bit word per layer, a set bit meaning the two collide. Both halves are written to
    // keep it symmetric: ignoring 3 and 5 clears bit 5 of word 3 and bit 3 of word 5.
    auto& m = PW().layerMatrix;
    if (ignore) {
        m[layerA] &= ~(1u << layerB);
        m[layerB] &= ~(1u << layerA);
    } else {
        m[layerA] |= 1u << layerB;
        m[layerB] |= 1u << layerA;
    }
    // Box2D filters a pair when its contact is made. Refilter has existing contacts judged again,
    // so pairs already touching follow the new matrix too.
    for (b2Body* b = PW().world().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}
bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return !(PW().layerMatrix[layerA] & (1u << layerB));
}

namespace {
// The mask is made unsigned so that -1, meaning all layers, shifts in zeros. A mask of 40 has bits
// 3 and 5 set and admits those two layers.
bool InMask(const Collider2D& c, int mask) { return (static_cast<uint32_t>(mask) >> (c.gameObject().layer() & 31)) & 1u; }
}  // namespace

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint, int layerMask) {
    struct Query : b2QueryCallback {
        b2Vec2 p;
        std::vector<Collider2D*> hits;
        bool ReportFixture(b2Fixture* f) override {
            // the tree answers with fat boxes: test the shape itself
            if (!f->TestPoint(p)) return true;
            Collider2D* c = PW().Live(static_cast<uint32_t>(f->GetUserData().pointer));
            // A collider can own several fixtures, such as the triangles of a concave polygon, and
            // should be listed once.
            if (c && std::find(hits.begin(), hits.end(), c) == hits.end()) hits.push_back(c);
            return true;
        }
    } q;
    q.p = tt::ToB2(worldPoint);
    b2AABB box;
    // The tree is asked with a box, so the point gets a tiny one; TestPoint above makes the exact
    // decision.
    box.lowerBound = q.p - b2Vec2(0.001f, 0.001f);
    box.upperBound = q.p + b2Vec2(0.001f, 0.001f);
    PW().world().QueryAABB(&q, box);
    std::erase_if(q.hits, [&](Collider2D* c) {
        return !InMask(*c, layerMask) || (c->isTrigger && !queriesHitTriggers) || !c->isActiveAndEnabled();
    });
    // Smallest z first, then the lower serial. The tree reports in no useful order, so
    // OverlapPoint, which takes the front, depends on this sort.
    std::stable_sort(q.hits.begin(), q.hits.end(), [](Collider2D* a, Collider2D* b) {
        float za = a->transform().position().z, zb = b->transform().position().z;
        if (za != zb) return za < zb;
        return a->m_serial < b->m_serial;
    });
    return q.hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint, int layerMask) {
    auto all = OverlapPointAll(worldPoint, layerMask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    RaycastHit2D hit;
    Vec2 dir = direction.Normalized();
    // A direction of no length, or a distance that is zero, negative or NaN, gives an empty hit.
    if (dir.Length() == 0 || !(distance > 0)) return hit;
    // Keeps the end point finite when the distance is infinite or huge.
    float reach = std::min(distance, 1e4f);
    struct Cast : b2RayCastCallback {
        int mask;
        RaycastHit2D* hit;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            Collider2D* c = PW().Live(static_cast<uint32_t>(f->GetUserData().pointer));
            // In Box2D's callback -1 skips this fixture and leaves the ray at its present length.
            if (!c || !InMask(*c, mask) || (c->isTrigger && !queriesHitTriggers)) return -1;  // pass through
            hit->collider = c;
            hit->point = FromB2(point);
            hit->normal = FromB2(normal);
            hit->fraction = fraction;
            // Fixtures are reported in no fixed order. Cutting the ray at this hit means a later
            // report can only be nearer, so the last one stored is the nearest.
            return fraction;  // look for nearer ones only
        }
    } cast;
    cast.mask = layerMask;
    cast.hit = &hit;
    PW().world().RayCast(&cast, tt::ToB2(origin), tt::ToB2(origin + dir * reach));
    if (hit.collider) {
        hit.distance = hit.fraction * reach;
        // Box2D's fraction is a share of the capped reach, so it is restated against the distance
        // asked for: 0.5 of a 10000 reach is 5000, which is 0.25 of 20000.
        hit.fraction = hit.distance / distance;
    }
    return hit;
}

RaycastHit2D Physics2D::Linecast(Vec2 start, Vec2 end, int layerMask) {
    float length = (end - start).Length();
    if (length <= 0) return {};
    // Raycast normalises the direction, so the segment's length goes along as the distance.
    RaycastHit2D hit = Raycast(start, end - start, length, layerMask);
    return hit;
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int layerMask) {
    RaycastHit2D hit;
    if (std::fabs(ray.direction.z) < 1e-6f) return hit;
    // Where the ray crosses the plane z = 0: from z = -10 with direction z = 1, t is 10. A
    // negative t lies behind the origin, and a ray parallel to the plane was turned away above.
    float t = -ray.origin.z / ray.direction.z;
    if (t < 0 || t > distance) return hit;
    Vec2 p = ray.GetPoint(t).xy();
    // Several colliders at that point resolve as in OverlapPoint, to the smallest z. Normal and
    // fraction keep their defaults.
    if (Collider2D* c = OverlapPoint(p, layerMask)) {
        hit.collider = c;
        hit.point = p;
        hit.distance = t;
    }
    return hit;
}

void Physics2D::Step(float dt) { PW().Step(dt); }

void Physics2D::Reset() {
    if (!PhysicsWorld::exists()) return;
    PhysicsWorld::Drop();
    // This flag lives outside the world, so dropping the world does not restore it.
    queriesHitTriggers = true;
}

// ------------------------------------------------------------------------------------------------
// registry

TT_REGISTER_COMPONENT(Rigidbody2D) {
    // The registered fields are the public settings. The body, the m_built copies and a custom
    // centre of mass are not among them; Build makes the first two from these values.
    t.Field("bodyType", &Rigidbody2D::bodyType);
    t.Field("simulated", &Rigidbody2D::simulated);
    t.Field("gravityScale", &Rigidbody2D::gravityScale);
    t.Field("drag", &Rigidbody2D::drag);
    t.Field("angularDrag", &Rigidbody2D::angularDrag);
    t.Field("useAutoMass", &Rigidbody2D::useAutoMass);
    t.Field("mass", &Rigidbody2D::mass);
    t.Field("constraints", &Rigidbody2D::constraints);
    t.Field("collisionDetection", &Rigidbody2D::collisionDetection);
    t.Field("sleepMode", &Rigidbody2D::sleepMode);
}

// Takes the concrete type's builder, so the shared fields are registered on each collider type
// itself, ahead of its own.
template <class T>
static void ColliderFields(TypeBuilder<T>& t) {
    t.Field("offset", &T::offset);
    t.Field("isTrigger", &T::isTrigger);
    t.Field("density", &T::density);
    t.Field("friction", &T::friction);
    t.Field("bounciness", &T::bounciness);
}

TT_REGISTER_COMPONENT(BoxCollider2D) {
    ColliderFields(t);
    t.Field("size", &BoxCollider2D::size);
    t.Field("edgeRadius", &BoxCollider2D::edgeRadius);
}
TT_REGISTER_COMPONENT(CircleCollider2D) {
    ColliderFields(t);
    t.Field("radius", &CircleCollider2D::radius);
}
TT_REGISTER_COMPONENT(PolygonCollider2D) {
    ColliderFields(t);
    t.Field("points", &PolygonCollider2D::points);
}
TT_REGISTER_COMPONENT(EdgeCollider2D) {
    ColliderFields(t);
    t.Field("points", &EdgeCollider2D::points);
    t.Field("edgeRadius", &EdgeCollider2D::edgeRadius);
    t.Field("loop", &EdgeCollider2D::loop);
}

}  // namespace tt
