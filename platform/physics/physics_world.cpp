#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

PhysicsWorld* g_world = nullptr;
int g_stepHook = 0, g_flushHook = 0;

// A kinematic body whose transform jumps further than this in one step is placed, not swept.
constexpr float kMaxSweep = 1.0f;
constexpr float kPoseEps = 1e-5f;

float WrapPi(float a) {
    while (a > b2_pi) a -= 2 * b2_pi;
    while (a <= -b2_pi) a += 2 * b2_pi;
    return a;
}

int Depth(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// The nearest body above this object (not on it).
Rigidbody2D* CarrierOf(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (auto* rb = p->GetComponent<Rigidbody2D>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// Brings a body to the pose its transform asks for: placed at once, or carried there by velocity during
// the next step (kinematic bodies, and any body whose parents moved), the velocity for that added to
// addV / addW. True when it was placed.
bool SyncToTransform(b2Body* body, const Transform& t, unsigned& syncVersion, float dt, bool dynamic,
                     Vec2& addV, float& addW) {
    Frame2D target = Frame2D::Of(t);
    b2Vec2 pos = body->GetPosition();
    Vec2 d = target.position - FromB2(pos);
    float da = WrapPi(target.angle - body->GetAngle());
    bool ownChange = t.version() != syncVersion;
    syncVersion = t.version();
    if (std::fabs(d.x) < kPoseEps && std::fabs(d.y) < kPoseEps && std::fabs(da) < kPoseEps) return false;
    bool place = body->GetType() == b2_staticBody || (dynamic && ownChange) || d.Length() > kMaxSweep;
    if (place) {
        body->SetTransform(ToB2(target.position), body->GetAngle() + da);
        body->SetAwake(true);
        // whatever rests on it must notice the move
        for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
        return true;
    }
    addV += d / dt;
    addW += da / dt;
    return false;
}

// Writes a body's pose into its transform (keeping depth and any mirroring).
void PullIntoTransform(b2Body* body, Transform& t) {
    Frame2D now = Frame2D::Of(t);
    Vec2 p = FromB2(body->GetPosition());
    float da = WrapPi(body->GetAngle() - now.angle);
    if ((p - now.position).Length() > kPoseEps) {
        Vec3 cur = t.position();
        t.SetPosition({p.x, p.y, cur.z});
    }
    if (std::fabs(da) > kPoseEps) t.SetRotation(Quat::AxisAngle({0, 0, 1}, da * kRad2Deg) * t.rotation());
}

}  // namespace

Frame2D Frame2D::Of(const Transform& t) {
    Vec3 p = t.position();
    Vec3 r = t.right();
    return {{p.x, p.y}, std::atan2(r.y, r.x)};
}

Vec2 Frame2D::ToLocal(Vec2 world) const {
    Vec2 d = world - position;
    float c = std::cos(angle), s = std::sin(angle);
    return {c * d.x + s * d.y, -s * d.x + c * d.y};
}

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) g_world = new PhysicsWorld();
    if (!g_stepHook) {
        g_stepHook = World::AddHook(World::Hook::Physics, [] {
            if (g_world) g_world->Step(Time::fixedDeltaTime());
        });
        // changes made outside a step (a collider disabled in an update) reach the other side this frame,
        // while a destroyed collider's memory is still there
        g_flushHook = World::AddHook(World::Hook::FrameEnd, [] {
            if (g_world) g_world->Flush();
        });
    }
    return *g_world;
}

bool PhysicsWorld::exists() { return g_world != nullptr; }

void PhysicsWorld::Drop() {
    delete g_world;
    g_world = nullptr;
}

PhysicsWorld::PhysicsWorld() {
    m_world = new b2World({0, -9.81f});
    m_world->SetContactListener(this);
    m_world->SetContactFilter(this);
    m_world->SetDestructionListener(this);
    b2BodyDef def;
    m_ground = m_world->CreateBody(&def);
    for (auto& row : layerMatrix) row = ~0u;
}

PhysicsWorld::~PhysicsWorld() {
    // components keep no pointer into a world that is gone
    for (auto& b : m_bodies)
        if (b) b->m_body = nullptr;
    for (auto& c : m_colliders)
        if (c) {
            c->m_fixtures.clear();
            c->m_ownBody = nullptr;
        }
    for (auto& j : m_joints)
        if (j) {
            j->m_joint = nullptr;
            j->m_bodyA = j->m_bodyB = nullptr;
        }
    m_world->SetDestructionListener(nullptr);
    m_world->SetContactListener(nullptr);
    delete m_world;
}

void PhysicsWorld::Remove(Rigidbody2D& b) {
    std::erase_if(m_bodies, [&](const Ref<Rigidbody2D>& r) { return !r || r.get() == &b; });
}
void PhysicsWorld::Remove(Collider2D& c) {
    std::erase_if(m_colliders, [&](const Ref<Collider2D>& r) { return !r || r.get() == &c; });
}
void PhysicsWorld::Remove(Joint2D& j) {
    std::erase_if(m_joints, [&](const Ref<Joint2D>& r) { return !r || r.get() == &j; });
}

void PhysicsWorld::SetLive(uint32_t serial, Collider2D* c) { m_live[serial] = c; }
void PhysicsWorld::ClearLive(uint32_t serial) { m_live.erase(serial); }
Collider2D* PhysicsWorld::Live(uint32_t serial) const {
    auto it = m_live.find(serial);
    return it == m_live.end() ? nullptr : it->second;
}

void PhysicsWorld::Forget(const Collider2D* c) {
    std::erase_if(m_ignored, [c](const auto& p) { return p.first == c || p.second == c; });
}

void PhysicsWorld::EndManualPairs(uint32_t serial) {
    for (auto it = m_manual.begin(); it != m_manual.end();) {
        if (it->first == serial || it->second == serial) {
            m_events.push_back({it->first, it->second, false});
            it = m_manual.erase(it);
        } else {
            ++it;
        }
    }
}

Rigidbody2D* PhysicsWorld::FindBody(const Collider2D& c) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        for (auto* rb : o->GetComponents<Rigidbody2D>())
            if (rb->m_body) return rb;
    return nullptr;
}

std::vector<Collider2D*> PhysicsWorld::CollidersOf(const Rigidbody2D& body) const {
    std::vector<Collider2D*> out;
    for (auto& c : m_colliders)
        if (c && c->m_body.get() == &body && !c->m_fixtures.empty()) out.push_back(c.get());
    return out;
}

void PhysicsWorld::BodyBuilt(Rigidbody2D& body) {
    // colliders below that now belong to this body move onto it
    std::vector<Collider2D*> move;
    for (auto& c : m_colliders)
        if (c && c->isActiveAndEnabled() && FindBody(*c) == &body && c->m_body.get() != &body) move.push_back(c.get());
    for (auto* c : move) {
        c->Detach();
        c->Attach();
    }
    body.ApplyMass();
    for (auto& j : m_joints)
        if (j && j->m_wantBuild && !j->m_joint) j->TryBuild();
}

void PhysicsWorld::BodyGoing(Rigidbody2D& body) {
    for (auto& j : m_joints)
        if (j && j->m_joint && (j->m_builtA == &body || j->m_builtB == &body)) {
            j->Destroy();
            j->m_wantBuild = true;  // again once both bodies are there
        }
    std::vector<Collider2D*> own;
    for (auto& c : m_colliders)
        if (c && c->m_body.get() == &body) own.push_back(c.get());
    for (auto* c : own) c->Detach();
    body.Destroy();
    // colliders still in play find another body, or stand alone
    for (auto* c : own)
        if (c->alive() && c->isActiveAndEnabled()) c->Attach();
}

bool PhysicsWorld::touching(const Collider2D& a, const Collider2D& b) const {
    auto it = m_pairs.find(KeyOf(a.m_serial, b.m_serial));
    return it != m_pairs.end() && it->second.count > 0;
}

bool PhysicsWorld::Ignored(const Collider2D* a, const Collider2D* b) const {
    if (a > b) std::swap(a, b);
    return m_ignored.count({a, b}) > 0;
}

void PhysicsWorld::SetIgnored(Collider2D* a, Collider2D* b, bool ignore) {
    const Collider2D* x = a;
    const Collider2D* y = b;
    if (x > y) std::swap(x, y);
    if (ignore) m_ignored.insert({x, y});
    else m_ignored.erase({x, y});
    Refilter(a);
    Refilter(b);
    // a manual (non-dynamic) trigger pair is re-tested after the next step anyway
}

void PhysicsWorld::Refilter(Collider2D* c) {
    for (b2Fixture* f : c->m_fixtures) f->Refilter();
}

// --- Box2D callbacks: record, nothing else

void PhysicsWorld::Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    uint32_t a = static_cast<uint32_t>(fa->GetUserData().pointer);
    uint32_t b = static_cast<uint32_t>(fb->GetUserData().pointer);
    if (!a || !b || a == b) return;
    Vec2 impact{};
    if (begin && m_stepping) {
        // the speed of the impact: after the step the solver has already stopped it
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        b2Vec2 at = contact->GetManifold()->pointCount > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
        impact = FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at) - fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
    }
    m_events.push_back({a, b, begin, impact});
}
void PhysicsWorld::BeginContact(b2Contact* contact) { Record(contact, true); }
void PhysicsWorld::EndContact(b2Contact* contact) { Record(contact, false); }

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = Live(static_cast<uint32_t>(fa->GetUserData().pointer));
    Collider2D* b = Live(static_cast<uint32_t>(fb->GetUserData().pointer));
    if (!a || !b) return true;
    if (a == b) return false;
    int la = a->gameObject().layer() & 31, lb = b->gameObject().layer() & 31;
    if (!(layerMatrix[la] & (1u << lb))) return false;
    return !Ignored(a, b);
}

void PhysicsWorld::SayGoodbye(b2Joint* joint) {
    for (auto& j : m_joints)
        if (j && j->m_joint == joint) {
            j->m_joint = nullptr;
            j->m_wantBuild = true;
        }
}

void PhysicsWorld::SayGoodbye(b2Fixture* fixture) {
    for (auto& c : m_colliders)
        if (c) std::erase(c->m_fixtures, fixture);
}

// --- the step

void PhysicsWorld::Prune() {
    std::erase_if(m_bodies, [](auto& r) { return !r; });
    std::erase_if(m_colliders, [](auto& r) { return !r; });
    std::erase_if(m_joints, [](auto& r) { return !r; });
}

void PhysicsWorld::PreStep(float dt) {
    Prune();
    // bodies: fields changed by code, then poses
    std::vector<Rigidbody2D*> bodies;
    for (auto& r : m_bodies)
        if (r->m_body) bodies.push_back(r.get());
    for (auto* b : bodies) b->ApplyFields();
    // parents first: a dynamic child can then add the velocity of the kinematic body that carries it
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](auto* x, auto* y) { return Depth(x->gameObject()) < Depth(y->gameObject()); });
    for (auto* b : bodies) {
        b2Body* body = b->m_body;
        bool dynamic = body->GetType() == b2_dynamicBody;
        Vec2 addV{};
        float addW = 0;
        if (SyncToTransform(body, b->transform(), b->m_syncVersion, dt, dynamic, addV, addW))
            b->m_frozenPosition = FromB2(body->GetPosition());
        b->m_syncVelocity = addV;
        b->m_syncAngular = addW;
        if (b->m_hasMoveTarget) {
            addV += (b->m_moveTarget - FromB2(body->GetPosition())) / dt;
            b->m_hasMoveTarget = false;
        }
        if (b->m_hasRotateTarget) {
            addW += WrapPi(b->m_rotateTarget * kDeg2Rad - body->GetAngle()) / dt;
            b->m_hasRotateTarget = false;
        }
        if (dynamic)
            if (Rigidbody2D* k = CarrierOf(b->gameObject()); k && k->m_body && k->bodyType == RigidbodyType2D::Kinematic) {
                // the carrier's own motion (its velocity, a MovePosition); a move of its transform has
                // already moved this body's transform too
                float w = k->m_body->GetAngularVelocity() - k->m_syncAngular;
                b2Vec2 r = body->GetWorldCenter() - k->m_body->GetWorldCenter();
                addV += FromB2(k->m_body->GetLinearVelocity()) - k->m_syncVelocity + Vec2{-w * r.y, w * r.x};
                addW += w;
            }
        bool frozenX = HasFlag(b->constraints, RigidbodyConstraints2D::FreezePositionX);
        bool frozenY = HasFlag(b->constraints, RigidbodyConstraints2D::FreezePositionY);
        if (dynamic && (frozenX || frozenY)) {
            // frozen axes: no own motion along them
            b2Vec2 v = body->GetLinearVelocity();
            if (frozenX) v.x = 0;
            if (frozenY) v.y = 0;
            body->SetLinearVelocity(v);
        }
        b->m_stepVelocity = addV;
        b->m_stepAngular = addW;
        if (addV.Length() > 0 || addW != 0) {
            body->SetLinearVelocity(body->GetLinearVelocity() + ToB2(addV));
            body->SetAngularVelocity(body->GetAngularVelocity() + addW);
            body->SetAwake(true);
        }
        b->m_frozenPosition += addV * dt;
    }
    // colliders: on the right body, shapes up to date, lone ones where their transform is
    std::vector<Collider2D*> colliders;
    for (auto& r : m_colliders) colliders.push_back(r.get());
    for (auto* c : colliders) {
        if (!c->alive() || !c->isActiveAndEnabled()) continue;
        m_scratch.clear();
        c->FullSignature(m_scratch);
        bool changed = m_scratch.size() != c->m_signature.size();
        for (size_t i = 0; !changed && i < m_scratch.size(); ++i)
            changed = std::fabs(m_scratch[i] - c->m_signature[i]) > 1e-4f;
        if (changed || FindBody(*c) != c->m_body.get()) {
            c->Detach();
            c->Attach();
        }
        if (c->m_ownBody) {
            Vec2 addV{};
            float addW = 0;
            SyncToTransform(c->m_ownBody, c->transform(), c->m_syncVersion, dt, false, addV, addW);
            if (addV.Length() > 0 || addW != 0 || c->m_ownBody->GetLinearVelocity().LengthSquared() > 0 ||
                c->m_ownBody->GetAngularVelocity() != 0) {
                c->m_ownBody->SetLinearVelocity(ToB2(addV));
                c->m_ownBody->SetAngularVelocity(addW);
                // what rests on it must ride along or fall
                for (b2ContactEdge* e = c->m_ownBody->GetContactList(); e; e = e->next) e->other->SetAwake(true);
            }
        }
    }
    // joints: build the ones waiting for a body, pick up changed fields
    std::vector<Joint2D*> joints;
    for (auto& r : m_joints) joints.push_back(r.get());
    for (auto* j : joints) {
        if (!j->alive()) continue;
        if (j->m_wantBuild && !j->m_joint) j->TryBuild();
        if (!j->m_joint) continue;
        m_scratch.clear();
        j->Signature(m_scratch);
        Rigidbody2D* a = j->attachedRigidbody();
        Rigidbody2D* b = j->connectedBody.get();
        bool rebuild = a != j->m_builtA || b != j->m_builtB || !(j->anchor == j->m_builtAnchor) ||
                       (!j->autoConfigureConnectedAnchor && !(j->connectedAnchor == j->m_builtConnectedAnchor));
        if (rebuild) {
            j->Destroy();
            j->m_wantBuild = true;
            j->TryBuild();
        } else if (m_scratch != j->m_signature) {
            j->Apply();
        }
    }
}

void PhysicsWorld::PostStep(float dt) {
    std::vector<Rigidbody2D*> kinematic, dynamic;
    for (auto& r : m_bodies) {
        if (!r || !r->m_body) continue;
        b2Body* body = r->m_body;
        if (r->m_stepVelocity.Length() > 0 || r->m_stepAngular != 0) {
            body->SetLinearVelocity(body->GetLinearVelocity() - ToB2(r->m_stepVelocity));
            body->SetAngularVelocity(body->GetAngularVelocity() - r->m_stepAngular);
            r->m_stepVelocity = {};
            r->m_stepAngular = 0;
        }
        if (body->GetType() == b2_dynamicBody) {
            auto frozenX = HasFlag(r->constraints, RigidbodyConstraints2D::FreezePositionX);
            auto frozenY = HasFlag(r->constraints, RigidbodyConstraints2D::FreezePositionY);
            if (frozenX || frozenY) {
                b2Vec2 p = body->GetPosition(), v = body->GetLinearVelocity();
                if (frozenX) p.x = r->m_frozenPosition.x, v.x = 0;
                if (frozenY) p.y = r->m_frozenPosition.y, v.y = 0;
                body->SetTransform(p, body->GetAngle());
                body->SetLinearVelocity(v);
            }
            dynamic.push_back(r.get());
        } else if (body->GetType() == b2_kinematicBody) {
            kinematic.push_back(r.get());
        }
    }
    (void)dt;
    // kinematic bodies keep their place below their parents (they ride whatever moves those), so they
    // are written before the parents move, deepest first; dynamic bodies are where the world put them,
    // parents first so a child is not shifted after it was written.
    auto depth = [](auto* x, auto* y) { return Depth(x->gameObject()) < Depth(y->gameObject()); };
    std::stable_sort(kinematic.begin(), kinematic.end(), [&](auto* x, auto* y) { return depth(y, x); });
    std::stable_sort(dynamic.begin(), dynamic.end(), depth);
    for (auto* b : kinematic) {
        PullIntoTransform(b->m_body, b->transform());
        b->m_syncVersion = b->transform().version();
    }
    for (auto* b : dynamic) {
        PullIntoTransform(b->m_body, b->transform());
        b->m_syncVersion = b->transform().version();
    }
}

// Box2D makes no contact between two non-dynamic bodies; trigger zones still need to see a kinematic
// platform (or a frozen body) pass, so those pairs are tested here after each step.
void PhysicsWorld::ManualTriggers() {
    std::set<Key> now;
    for (auto& r : m_colliders) {
        Collider2D* c = r.get();
        if (!c || c->m_fixtures.empty()) continue;
        for (b2Fixture* f : c->m_fixtures) {
            if (!f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody || !f->GetBody()->IsEnabled()) continue;
            struct Query : b2QueryCallback {
                b2Fixture* self;
                PhysicsWorld* w;
                std::set<Key>* out;
                bool ReportFixture(b2Fixture* other) override {
                    b2Body* ob = other->GetBody();
                    if (ob == self->GetBody()) return true;
                    // a body that just turned dynamic is Box2D's once Box2D reports it touching: until then
                    // the overlap is kept here, so it does not end and begin again
                    if (ob->GetType() == b2_dynamicBody)
                        for (b2ContactEdge* e = self->GetBody()->GetContactList(); e; e = e->next)
                            if (e->other == ob && e->contact->IsTouching() &&
                                ((e->contact->GetFixtureA() == self && e->contact->GetFixtureB() == other) ||
                                 (e->contact->GetFixtureB() == self && e->contact->GetFixtureA() == other)))
                                return true;
                    if (!w->ShouldCollide(self, other)) return true;
                    uint32_t sa = static_cast<uint32_t>(self->GetUserData().pointer);
                    uint32_t sb = static_cast<uint32_t>(other->GetUserData().pointer);
                    if (!sa || !sb || sa == sb) return true;
                    for (int i = 0; i < self->GetShape()->GetChildCount(); ++i)
                        for (int k = 0; k < other->GetShape()->GetChildCount(); ++k)
                            if (b2TestOverlap(self->GetShape(), i, other->GetShape(), k, self->GetBody()->GetTransform(),
                                              ob->GetTransform())) {
                                out->insert(KeyOf(sa, sb));
                                return true;
                            }
                    return true;
                }
            } q;
            q.self = f;
            q.w = this;
            q.out = &now;
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) m_world->QueryAABB(&q, f->GetAABB(i));
        }
    }
    for (const Key& k : now)
        if (!m_manual.count(k)) m_events.push_back({k.first, k.second, true});
    for (const Key& k : m_manual)
        if (!now.count(k)) m_events.push_back({k.first, k.second, false});
    m_manual = std::move(now);
}

// Continuous collision ignores sensors: a fast body can cross a thin zone within one step. The path
// of each fast body's centre is traced, and a zone it crossed without touching it at either end reports
// an enter and an exit.
void PhysicsWorld::SweptTriggers() {
    for (auto& [body, from] : m_bulletsFrom) {
        b2Vec2 to = body->GetWorldCenter();
        if (b2DistanceSquared(from, to) < 1e-8f || body->GetFixtureList() == nullptr) continue;
        uint32_t self = static_cast<uint32_t>(body->GetFixtureList()->GetUserData().pointer);
        if (!self) continue;
        struct Cast : b2RayCastCallback {
            PhysicsWorld* w;
            b2Body* body;
            std::vector<b2Fixture*> hits;
            float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
                if (f->IsSensor() && f->GetBody() != body && w->ShouldCollide(body->GetFixtureList(), f)) hits.push_back(f);
                return 1;  // all of them
            }
        } cast;
        cast.w = this;
        cast.body = body;
        m_world->RayCast(&cast, from, to);
        for (b2Fixture* f : cast.hits) {
            uint32_t zone = static_cast<uint32_t>(f->GetUserData().pointer);
            if (!zone || zone == self || f->TestPoint(to) || m_pairs.count(KeyOf(self, zone))) continue;
            bool pending = false;  // Box2D saw it after all
            for (const Event& e : m_events) pending = pending || KeyOf(e.a, e.b) == KeyOf(self, zone);
            if (pending) continue;
            m_events.push_back({self, zone, true, {}});
            m_events.push_back({self, zone, false, {}});
        }
    }
}

void PhysicsWorld::BreakJoints(float dt) {
    std::vector<Joint2D*> broken;
    for (auto& j : m_joints)
        if (j && j->m_joint && std::isfinite(j->breakForce) &&
            j->m_joint->GetReactionForce(1.0f / dt).Length() > j->breakForce)
            broken.push_back(j.get());
    for (auto* j : broken) {
        j->Destroy();
        j->m_wantBuild = false;
        tt::Destroy(j);
    }
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0 || m_stepping) return;
    PreStep(dt);
    m_bulletsFrom.clear();
    for (auto& r : m_bodies)
        if (r && r->m_body && r->m_body->IsBullet() && r->m_body->GetType() == b2_dynamicBody)
            m_bulletsFrom.emplace_back(r->m_body, r->m_body->GetWorldCenter());
    m_stepping = true;
    m_world->Step(dt, 8, 3);
    m_stepping = false;
    PostStep(dt);
    ManualTriggers();
    SweptTriggers();
    BreakJoints(dt);
    Dispatch(true);
}

// --- notifications

void PhysicsWorld::Flush() {
    if (m_dispatching || m_events.empty()) return;
    std::vector<Event> later;
    std::vector<Event> now;
    for (const Event& e : m_events) (Live(e.a) && Live(e.b) ? later : now).push_back(e);
    if (now.empty()) return;
    m_events = std::move(now);
    Dispatch(false);
    m_events.insert(m_events.begin(), later.begin(), later.end());
}

void PhysicsWorld::Dispatch(bool withStays) {
    if (m_dispatching) return;  // a handler that ends a contact: its exit comes with the next round
    m_dispatching = true;
    std::vector<Notice> notices;
    long frame = Time::frameCount();
    auto events = std::move(m_events);
    m_events.clear();
    // an end and a new begin of the same pair in one round (a fixture rebuilt) is one contact going on
    std::vector<Key> ending;
    for (const Event& e : events) {
        Key k = KeyOf(e.a, e.b);
        auto it = m_pairs.find(k);
        if (e.begin) {
            Collider2D* a = Live(k.first);
            Collider2D* b = Live(k.second);
            if (it != m_pairs.end() && it->second.count <= 0 && a && b &&
                it->second.trigger != (a->isTrigger || b->isTrigger)) {
                // it turned from solid into trigger (or back): the old contact ends, a new one begins
                notices.push_back({it->second, 2, frame});
                m_pairs.erase(it);
                it = m_pairs.end();
            }
            if (it == m_pairs.end()) {
                if (!a || !b) continue;
                Pair p;
                p.a = a;
                p.b = b;
                p.rawA = a;
                p.rawB = b;
                p.trigger = a->isTrigger || b->isTrigger;
                p.impactFrom = e.a;
                p.impact = e.impact;
                it = m_pairs.emplace(k, std::move(p)).first;
                notices.push_back({it->second, 0, frame});
            }
            ++it->second.count;
        } else {
            if (it == m_pairs.end()) continue;
            if (--it->second.count <= 0) ending.push_back(k);
        }
    }
    for (const Key& k : ending) {
        auto it = m_pairs.find(k);
        if (it == m_pairs.end() || it->second.count > 0) continue;
        notices.push_back({it->second, 2, frame});
        m_pairs.erase(it);
    }
    if (withStays)
        for (auto& [k, p] : m_pairs) {
            if (!p.fresh) notices.push_back({p, 1, frame});
            p.fresh = false;
        }
    for (const Notice& n : notices) Deliver(n);
    m_dispatching = false;
}

void PhysicsWorld::Deliver(const Notice& n) {
    const Pair& p = n.pair;
    // a collider destroyed this frame is still in memory until the frame ends; later it is not
    Collider2D* a = p.a ? p.a.get() : (n.frame == Time::frameCount() && n.kind == 2 ? p.rawA : nullptr);
    Collider2D* b = p.b ? p.b.get() : (n.frame == Time::frameCount() && n.kind == 2 ? p.rawB : nullptr);
    if (!a || !b) return;
    if (p.a) DeliverTo(p.a.get(), b, p, n.kind, !p.trigger);
    if (p.b) DeliverTo(p.b.get(), a, p, n.kind, !p.trigger);
}

void PhysicsWorld::DeliverTo(Collider2D* self, Collider2D* other, const Pair& pair, int kind, bool solid) {
    GameObject& go = self->gameObject();
    if (!go.alive() || !go.activeInHierarchy()) return;
    std::vector<Ref<Component>> receivers;
    for (auto& c : go.components())
        if (c->alive()) receivers.emplace_back(c.get());
    if (!solid) {
        for (auto& r : receivers) {
            Component* c = r.get();
            if (!c || !c->enabled()) continue;
            if (kind == 0) c->OnTriggerEnter2D(*other);
            else if (kind == 1) c->OnTriggerStay2D(*other);
            else c->OnTriggerExit2D(*other);
        }
        return;
    }
    Collision2D col;
    col.gameObject = other->alive() ? &other->gameObject() : nullptr;
    col.collider = other;
    col.otherCollider = self;
    col.rigidbody = other->alive() ? other->attachedRigidbody() : nullptr;
    // the contact points, while Box2D still has the contact
    for (b2Fixture* f : self->m_fixtures) {
        for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
            b2Contact* ct = e->contact;
            if (!ct->IsTouching()) continue;
            b2Fixture* fa = ct->GetFixtureA();
            b2Fixture* fb = ct->GetFixtureB();
            bool selfIsA = fa == f && Live(static_cast<uint32_t>(fb->GetUserData().pointer)) == other;
            bool selfIsB = fb == f && Live(static_cast<uint32_t>(fa->GetUserData().pointer)) == other;
            if (!selfIsA && !selfIsB) continue;
            b2WorldManifold wm;
            ct->GetWorldManifold(&wm);
            Vec2 normal = FromB2(wm.normal) * (selfIsA ? -1.0f : 1.0f);  // Box2D's points from A to B
            for (int i = 0; i < ct->GetManifold()->pointCount; ++i)
                col.contacts.push_back({FromB2(wm.points[i]), normal, wm.separations[i]});
        }
    }
    b2Body* sb = self->m_fixtures.empty() ? nullptr : self->m_fixtures.front()->GetBody();
    b2Body* ob = other->alive() && !other->m_fixtures.empty() ? other->m_fixtures.front()->GetBody() : nullptr;
    b2Vec2 at = col.contacts.empty() ? (sb ? sb->GetWorldCenter() : b2Vec2_zero) : ToB2(col.contacts.front().point);
    b2Vec2 vo = ob ? ob->GetLinearVelocityFromWorldPoint(at) : b2Vec2_zero;
    b2Vec2 vs = sb ? sb->GetLinearVelocityFromWorldPoint(at) : b2Vec2_zero;
    col.relativeVelocity = FromB2(vo - vs);
    if (kind == 0 && pair.impactFrom) col.relativeVelocity = pair.impactFrom == self->m_serial ? pair.impact : -pair.impact;
    for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || !c->enabled()) continue;
        if (kind == 0) c->OnCollisionEnter2D(col);
        else if (kind == 1) c->OnCollisionStay2D(col);
        else c->OnCollisionExit2D(col);
    }
}

}  // namespace tt
