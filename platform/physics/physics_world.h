#pragma once
// Internal to the physics files: the Box2D world and the bookkeeping around it. Game code includes
// physics2d.h only.
#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/physics2d.h"

namespace tt {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// The 2D frame (position and angle) of a transform: where its body sits.
struct Frame2D {
    Vec2 position;
    float angle = 0;  // radians
    static Frame2D Of(const Transform& t);
    Vec2 ToLocal(Vec2 world) const;
};

class PhysicsWorld : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
 public:
    static PhysicsWorld& Get();
    static bool exists();
    static void Drop();

    b2World& world() { return *m_world; }
    b2Body* ground() { return m_ground; }

    // --- registration (components call these from OnEnable / OnDisable)
    void Add(Rigidbody2D& b) { m_bodies.emplace_back(&b); }
    void Add(Collider2D& c) { m_colliders.emplace_back(&c); }
    void Add(Joint2D& j) { m_joints.emplace_back(&j); }
    void Remove(Rigidbody2D& b);
    void Remove(Collider2D& c);
    void Remove(Joint2D& j);
    uint32_t NewSerial() { return m_nextSerial++; }
    void SetLive(uint32_t serial, Collider2D* c);
    void ClearLive(uint32_t serial);
    Collider2D* Live(uint32_t serial) const;
    void Forget(const Collider2D* c);  // a collider is gone for good: drop its ignore entries
    // The fixtures of `c` are about to go: the contacts Box2D does not report (manual trigger pairs) end.
    void EndManualPairs(uint32_t serial);

    // Colliders and joints that belong to a body that just appeared or went.
    void BodyBuilt(Rigidbody2D& body);
    void BodyGoing(Rigidbody2D& body);
    Rigidbody2D* FindBody(const Collider2D& c) const;
    std::vector<Collider2D*> CollidersOf(const Rigidbody2D& body) const;

    bool touching(const Collider2D& a, const Collider2D& b) const;
    bool Ignored(const Collider2D* a, const Collider2D* b) const;
    void SetIgnored(Collider2D* a, Collider2D* b, bool ignore);
    void Refilter(Collider2D* c);
    uint32_t layerMatrix[32];

    void Step(float dt);
    // At the end of a frame: delivers the ends of contacts whose collider lost its fixtures (disabled,
    // destroyed) while it can still be read. Other ends (a body re-typed) wait for the next step, where a
    // contact that begins again at once is one contact going on.
    void Flush();

    // b2ContactListener / b2ContactFilter / b2DestructionListener: record only, never touch the world
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

 private:
    PhysicsWorld();
    ~PhysicsWorld() override;
    struct Event {
        uint32_t a, b;
        bool begin;
        Vec2 impact{};  // at a begin: velocity of b's body relative to a's, at the contact, before solving
    };
    struct Pair {
        Ref<Collider2D> a, b;
        Collider2D* rawA = nullptr;  // for an exit whose collider was just destroyed (same frame only)
        Collider2D* rawB = nullptr;
        int count = 0;
        bool trigger = false;
        bool fresh = true;
        uint32_t impactFrom = 0;  // the serial `impact` is relative to
        Vec2 impact{};
    };
    struct Notice {
        Pair pair;
        int kind;  // 0 enter, 1 stay, 2 exit
        long frame;
    };
    using Key = std::pair<uint32_t, uint32_t>;
    static Key KeyOf(uint32_t a, uint32_t b) { return a < b ? Key{a, b} : Key{b, a}; }
    void Record(b2Contact* contact, bool begin);
    void PreStep(float dt);
    void PostStep(float dt);
    void ManualTriggers();
    void SweptTriggers();
    void BreakJoints(float dt);
    void Dispatch(bool withStays);
    void Deliver(const Notice& n);
    void DeliverTo(Collider2D* self, Collider2D* other, const Pair& pair, int kind, bool solid);
    void Prune();

    b2World* m_world = nullptr;
    b2Body* m_ground = nullptr;
    std::vector<Ref<Rigidbody2D>> m_bodies;
    std::vector<Ref<Collider2D>> m_colliders;
    std::vector<Ref<Joint2D>> m_joints;
    std::unordered_map<uint32_t, Collider2D*> m_live;
    std::map<Key, Pair> m_pairs;
    std::set<Key> m_manual;
    std::vector<Event> m_events;
    std::set<std::pair<const Collider2D*, const Collider2D*>> m_ignored;
    uint32_t m_nextSerial = 1;
    bool m_stepping = false;
    bool m_dispatching = false;
    std::vector<float> m_scratch;
    std::vector<std::pair<b2Body*, b2Vec2>> m_bulletsFrom;  // fast bodies and where their centre started
};

}  // namespace tt
