#pragma once
// Small builders for the physics tests: objects with bodies, colliders and joints, and a recorder of
// contact notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics2d.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt::physics_test {

// Adds a component configured before it is enabled (its fields are read when it is built).
template <class T, class F>
T* Add(GameObject* o, F&& configure) {
    auto c = std::make_unique<T>();
    configure(*c);
    return static_cast<T*>(o->AddComponent(std::move(c)));
}
template <class T>
T* Add(GameObject* o) {
    return Add<T>(o, [](T&) {});
}

inline GameObject* Make(const std::string& name, Vec2 at, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->SetParent(parent, false);
    o->transform().SetPosition({at.x, at.y, 0});
    return o;
}

// A box with a dynamic (or other) body.
inline GameObject* BodyBox(const std::string& name, Vec2 at, Vec2 size = {1, 1},
                           RigidbodyType2D type = RigidbodyType2D::Dynamic, GameObject* parent = nullptr) {
    GameObject* o = Make(name, at, parent);
    Add<Rigidbody2D>(o, [&](Rigidbody2D& b) { b.bodyType = type; });
    Add<BoxCollider2D>(o, [&](BoxCollider2D& c) { c.size = size; });
    return o;
}

// A box collider with no body: stands where its transform is.
inline GameObject* StaticBox(const std::string& name, Vec2 at, Vec2 size, bool trigger = false,
                             GameObject* parent = nullptr) {
    GameObject* o = Make(name, at, parent);
    Add<BoxCollider2D>(o, [&](BoxCollider2D& c) {
        c.size = size;
        c.isTrigger = trigger;
    });
    return o;
}

// Records every contact notification its object receives, as "kind:other".
struct ContactLog : Component {
    TT_COMPONENT(ContactLog)
    std::vector<std::string> lines;
    std::vector<Collision2D> collisions;
    std::function<void(const Collision2D&)> onEnter;
    std::function<void(Collider2D&)> onTriggerEnter;
    static std::string Name(const Collider2D* c) { return c && c->alive() ? c->gameObject().name() : "?"; }
    void OnCollisionEnter2D(const Collision2D& c) override {
        lines.push_back("enter:" + Name(c.collider.get()));
        collisions.push_back(c);
        if (onEnter) onEnter(c);
    }
    void OnCollisionStay2D(const Collision2D& c) override { lines.push_back("stay:" + Name(c.collider.get())); }
    void OnCollisionExit2D(const Collision2D& c) override {
        lines.push_back("exit:" + (c.gameObject ? c.gameObject->name() : std::string("?")));
    }
    void OnTriggerEnter2D(Collider2D& o) override {
        lines.push_back("tenter:" + o.gameObject().name());
        if (onTriggerEnter) onTriggerEnter(o);
    }
    void OnTriggerStay2D(Collider2D& o) override { lines.push_back("tstay:" + o.gameObject().name()); }
    void OnTriggerExit2D(Collider2D& o) override { lines.push_back("texit:" + o.gameObject().name()); }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
    bool Has(const std::string& prefix) const {
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

class PhysicsTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Physics2D::Reset();
    }
    void TearDown() override {
        World::Reset();
        Physics2D::Reset();
    }
    // Runs whole frames of 1/50 s: one physics step each.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) World::Frame(0.02f);
    }
    static Vec2 Pos(GameObject* o) { return o->transform().position().xy(); }
};

}  // namespace tt::physics_test
