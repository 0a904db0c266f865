#pragma once
// Small worlds for the bridge and board tests: a ground, zones, and trucks built like the real ones
// (the two-body trucks carry their Car on a root without a body, over two "Player" bodies).
#include <string>

#include "core/mgr_audio.h"
#include "driving/car.h"
#include "driving/driving_support.h"
#include "driving/follow_target.h"
#include "platform/anim/animation.h"
#include "platform/physics/physics2d.h"
#include "support/game_fixture.h"

namespace tt {

inline GameObject* MakeBox(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr,
                           const char* tag = "Untagged", bool trigger = false) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->SetParent(parent, false);
    o->SetTag(tag);
    o->transform().SetPosition({at.x, at.y, 0});
    Add<BoxCollider2D>(o, [&](BoxCollider2D& c) {
        c.size = size;
        c.isTrigger = trigger;
    });
    return o;
}

inline GameObject* MakeZone(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
    return MakeBox(name, at, size, parent, "Untagged", true);
}

struct Truck {
    GameObject* root = nullptr;
    GameObject* head = nullptr;
    GameObject* rear = nullptr;  // null for a one-body truck
    Car* car = nullptr;
    Rigidbody2D* body() const { return head->GetComponent<Rigidbody2D>(); }
    float x() const { return head->transform().position().x; }
    float y() const { return head->transform().position().y; }
};

// A truck at `at` (its chassis' centre), weightless unless `gravity`.
inline Truck MakeTruck(Vec2 at, bool twoBodies, bool gravity = false) {
    Truck t;
    auto body = [gravity](GameObject* o, float mass) {
        Add<Rigidbody2D>(o, [&](Rigidbody2D& b) {
            b.gravityScale = gravity ? 1 : 0;
            b.useAutoMass = false;
            b.mass = mass;
        });
    };
    if (twoBodies) {
        t.root = GameObject::Create("Truck");
        t.head = MakeBox("HeadBody", {at.x + 1, at.y}, {1.8f, 1}, t.root, "Player");
        t.rear = MakeBox("RearBody", {at.x - 1.1f, at.y}, {2, 1}, t.root, "Player");
        body(t.head, 16);
        body(t.rear, 20);
    } else {
        t.root = t.head = MakeBox("Truck", at, {4, 1}, nullptr, "Player");
        body(t.head, 30);
    }
    GameObject* wheel = MakeBox("Wheel", {at.x, at.y - 0.8f}, {0.5f, 0.5f}, t.root, "Wheel");
    body(wheel, 2.5f);
    t.car = Add<Car>(t.root, [&](Car& c) {
        c.carBody = Ref<GameObject>(t.head);
        if (t.rear) c.rearBody = Ref<GameObject>(t.rear);
        c.wheels = {Ref<GameObject>(wheel)};
    });
    return t;
}

// Puts the truck's chassis at `at` at once, every body moved by the same offset.
inline void Place(const Truck& t, Vec2 at) {
    Vec3 h = t.head->transform().position();
    Vec3 d{at.x - h.x, at.y - h.y, 0};
    auto bodies = t.root->GetComponentsInChildren<Rigidbody2D>();
    std::vector<Vec3> targets;
    for (Rigidbody2D* b : bodies) targets.push_back(b->transform().position() + d);
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->transform().SetPosition(targets[i]);
        bodies[i]->SetVelocity({0, 0});
    }
}

inline bool Playing(const std::string& clip) { return MgrAudio::AnyPlaying(clip); }

// How many sounds of that clip are playing now (one-shots that overlap count each).
inline int PlayingCount(const std::string& clip) {
    int n = 0;
    for (AudioSource* s : FindObjectsOfType<AudioSource>(true))
        n += s->clip && s->clip->name() == clip && s->isPlaying() ? 1 : 0;
    return n;
}

// An Animator on `o` with these booleans and named states (each state an empty clip).
inline Animator* MakeAnimator(GameObject* o, std::vector<std::string> bools, std::vector<std::string> states = {"Idle"}) {
    auto controller = std::make_shared<AnimatorController>();
    for (auto& b : bools) controller->parameters.push_back({b, AnimatorParameterType::Bool, 0});
    AnimatorLayer layer;
    layer.name = "Base";
    for (auto& s : states) layer.states.push_back({s, nullptr, 1, {}});
    controller->layers.push_back(layer);
    Animator* a = o->AddComponent<Animator>();
    a->controller = controller;
    return a;
}

// A field for a world object: the main camera with a follow that stays put until a test points it.
class WorldFieldTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Camera* camera = MakeMainCamera({0, 0}, 8);
        follow = camera->gameObject().AddComponent<FollowTarget>();
        follow->horizontal = follow->vertical = false;
        follow->isFollow = false;
    }
    FollowTarget* follow = nullptr;
};

}  // namespace tt
