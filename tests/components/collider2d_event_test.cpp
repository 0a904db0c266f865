// The relays: one Collider2DEvent per object, handlers in subscription order, enter / stay / exit
// counts over a real overlap; VisibleEvent; VisibleRange switching its target with its visibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/collider2d_event.h"
#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "platform/render/texture.h"
#include "platform/core/world.h"
#include "platform/physics_support.h"

namespace tt {
namespace {

using Strings = std::vector<std::string>;

// Adds a box builder to the physics fixture. Only boxes made with a body move here; the others
// stand still as zones or ground.
class RelayTest : public physics_test::PhysicsTest {
 protected:
    static GameObject* Box(const std::string& name, Vec2 at, bool trigger, bool body) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition({at.x, at.y, 0});
        if (body) o->AddComponent<Rigidbody2D>();
        // The collider is built apart and attached last, so isTrigger is already set when the
        // object receives it and no solid contact can come first.
        auto c = std::make_unique<BoxCollider2D>();
        c->isTrigger = trigger;
        o->AddComponent(std::move(c));
        return o;
    }
};

// Asking twice must give the same relay, or subscribers of one object would end up on separate
// lists; a null object gives null instead of a new relay.
TEST_F(RelayTest, GetAttachesOneRelayThatEverySubscriberShares) {
    GameObject* zone = GameObject::Create("Zone");
    Collider2DEvent* first = Collider2DEvent::Get(zone);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Collider2DEvent::Get(zone), first);
    EXPECT_EQ(zone->GetComponents<Collider2DEvent>().size(), 1u);
    EXPECT_EQ(Collider2DEvent::Get(nullptr), nullptr);
    EXPECT_EQ(VisibleEvent::Get(zone), VisibleEvent::Get(zone));
    EXPECT_EQ(zone->GetComponents<VisibleEvent>().size(), 1u);
}

TEST_F(RelayTest, ATriggerOverlapRunsEnterOnceStayEachStepAndExitOnceInSubscriptionOrder) {
    // Without gravity the car keeps to y = 0 and crosses the zone in a straight line.
    Physics2D::SetGravity({0, 0});
    GameObject* zone = Box("Zone", {0, 0}, true, false);
    GameObject* car = Box("Car", {-2, 0}, false, true);
    car->SetTag("Player");
    Strings calls;
    auto* relay = Collider2DEvent::Get(zone);
    // This handler subscribes another one while the enter list is being run, so the relay has to
    // cope with its list growing under it. There is only one enter in this test, so any "late" in
    // calls would mean the new handler ran within the same notification.
    relay->Event_TriggerEnter2D.push_back([&](GameObject& go, Collider2D& other) {
        calls.push_back("bridge enter " + go.name() + " " + other.gameObject().tag());
        // a handler may subscribe more; they run from the next notification on
        Collider2DEvent::Get(zone)->Event_TriggerEnter2D.push_back([&](GameObject&, Collider2D&) { calls.push_back("late"); });
    });
    relay->Event_TriggerEnter2D.push_back([&](GameObject&, Collider2D&) { calls.push_back("lamp enter"); });
    int stays = 0;
    Collider2DEvent::Get(zone)->Event_TriggerStay2D.push_back([&](GameObject&, Collider2D&) { ++stays; });
    Collider2DEvent::Get(zone)->Event_TriggerExit2D.push_back(
        [&](GameObject& go, Collider2D& other) { calls.push_back("exit " + go.name() + " " + other.gameObject().name()); });
    car->GetComponent<Rigidbody2D>()->SetVelocity({4, 0});
    // At 8 cm a step, 50 steps carry the car 4 units, from -2 to 2, so it both enters and fully
    // leaves the zone.
    Steps(50);
    EXPECT_EQ(calls, (Strings{"bridge enter Zone Player", "lamp enter", "exit Zone Car"}));
    EXPECT_GE(stays, 8);   // two metres of overlap at 8 cm a step, less the enter step
    EXPECT_LE(stays, 25);
}

// The crate has no velocity of its own and drops onto the wide ground under gravity. The relay
// sits on the ground, so go is the ground and the collision describes the crate.
TEST_F(RelayTest, SolidContactsReachTheColliderLists) {
    GameObject* ground = Box("Ground", {0, -1}, false, false);
    ground->transform().SetLocalScale({20, 1, 1});
    GameObject* crate = Box("Crate", {0, 1}, false, true);
    Strings calls;
    auto* relay = Collider2DEvent::Get(ground);
    relay->Event_ColliderEnter2D.push_back([&](GameObject& go, const Collision2D& c) {
        calls.push_back(go.name() + " hit by " + c.gameObject->name() + (c.rigidbody ? " with a body" : ""));
    });
    int stays = 0;
    relay->Event_ColliderStay2D.push_back([&](GameObject&, const Collision2D&) { ++stays; });
    relay->Event_ColliderExit2D.push_back([&](GameObject&, const Collision2D& c) {
        // The crate is destroyed before this exit arrives, so the collision may carry no object;
        // "?" takes its place, and the check at the end compares only the "left by" prefix.
        calls.push_back("left by " + (c.gameObject ? c.gameObject->name() : std::string("?")));
    });
    Steps(50);
    // One entry after 50 steps shows that a resting contact enters once and does not leave again
    // while the crate lies there.
    EXPECT_EQ(calls, (Strings{"Ground hit by Crate with a body"}));
    EXPECT_GT(stays, 10);
    Destroy(crate);  // a destroyed object's exit still reaches the ground, within the frame
    Steps(2);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.back().rfind("left by", 0), 0u);
}

TEST_F(RelayTest, AnEmptyRelayIgnoresEverything) {
    GameObject* zone = Box("Zone", {0, 0}, true, false);
    Collider2DEvent::Get(zone);
    // Placed already overlapping the zone, so notifications arise without waiting for the car to
    // travel.
    Box("Car", {0, 0.2f}, false, true);
    Steps(20);  // nothing to run, nothing breaks
    SUCCEED();
}

// The quit flag goes back down when the host starts again.
void ClearQuit() {
    // Only the effect of Init on the quit flag is wanted, so the host is shut down again at once.
    HostOptions o;
    o.headless = true;
    Host::Init(o);
    Host::Shutdown();
}

// Puts an orthographic camera at the origin for tests that move the view rather than the objects:
// a marker at x = 30 is out of sight until the camera goes there. The quit flag is cleared first
// because relays stop forwarding once it is up.
class VisibleRangeTest : public RelayTest {
 protected:
    void SetUp() override {
        RelayTest::SetUp();
        ClearQuit();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographic = true;
        camera = cam;
    }
    // A marker sprite under `parent` at `x` (the view is about ±6.7 wide).
    static GameObject* Marker(const std::string& name, float x, GameObject* parent) {
        static auto white = Sprite::Whole(Texture::Solid(100, 100, {1, 1, 1, 1}));
        GameObject* o = GameObject::Create(name);
        if (parent) o->SetParent(parent, false);
        // Set as a world position after parenting, so x means the same with or without a parent.
        o->transform().SetPosition({x, 0, 0});
        o->AddComponent<SpriteRenderer>()->sprite = white;
        return o;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Frame(1.0f / 60.0f);
    }
    GameObject* camera = nullptr;
};

TEST_F(VisibleRangeTest, AnOffScreenRangeSwitchesItsTargetWithItsVisibility) {
    GameObject* target = GameObject::Create("Windmill");
    GameObject* range = Marker("Range", 30, nullptr);
    auto r = std::make_unique<VisibleRange>();
    // The target is set before the component is attached, so it is there from the first frame;
    // without one the range would take its parent instead.
    r->_Target = target;
    range->AddComponent(std::move(r));
    Frames(2);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(range->name(), "( -  - )   Range");
    ASSERT_TRUE(VisibleRange::VisibleRoot);
    EXPECT_EQ(range->parent(), VisibleRange::VisibleRoot.get());
    EXPECT_EQ(VisibleRange::VisibleRoot->name(), "Visible Root");

    camera->transform().SetPosition({30, 0, -10});  // scrolled into view
    Frames(2);
    EXPECT_TRUE(target->activeSelf());
    EXPECT_EQ(range->name(), "( 0 0 )   Range");
    camera->transform().SetPosition({0, 0, -10});
    Frames(2);
    EXPECT_FALSE(target->activeSelf());
    // The mark is replaced at each change, not put in front of the last one, so the name equals
    // the first hidden name again.
    EXPECT_EQ(range->name(), "( -  - )   Range");
}

// A range that stayed below the parent it switches off would go inactive with it and could not
// bring it back, so it has to move to the shared root first.
TEST_F(VisibleRangeTest, ARangeWithoutTargetControlsTheParentItLeft) {
    GameObject* scenery = GameObject::Create("Scenery");
    GameObject* range = Marker("Range", 30, scenery);
    range->AddComponent<VisibleRange>();
    GameObject* lone = Marker("Lone", 30, nullptr);  // no target, no parent: renames only
    lone->AddComponent<VisibleRange>();
    Frames(2);
    EXPECT_NE(range->parent(), scenery);
    EXPECT_FALSE(scenery->activeSelf());
    EXPECT_TRUE(range->activeInHierarchy());  // it stays awake to hear when it is seen
    EXPECT_EQ(lone->name(), "( -  - )   Lone");
    // Both the range that had a parent and the lone one hang below the same root.
    EXPECT_EQ(VisibleRange::VisibleRoot->childCount(), 2);  // one root for all
    camera->transform().SetPosition({30, 0, -10});
    Frames(2);
    EXPECT_TRUE(scenery->activeSelf());
    EXPECT_EQ(lone->name(), "( 0 0 )   Lone");

    // the root went with its scene: the next range makes a new one
    World::Reset();
    Physics2D::Reset();
    // The static reference turns false once its object is gone. The fixture's camera went with the
    // same reset, so the lines below must not use it.
    EXPECT_FALSE(VisibleRange::VisibleRoot);
    // No camera exists now, so the new root comes from the range starting, not from it being seen.
    Marker("Again", 0, nullptr)->AddComponent<VisibleRange>();
    Frames(1);
    EXPECT_TRUE(VisibleRange::VisibleRoot);
}

TEST_F(VisibleRangeTest, VisibleEventForwardsUntilTheGameQuits) {
    GameObject* sign = Marker("Sign", 30, nullptr);
    Strings calls;
    auto* relay = VisibleEvent::Get(sign);
    relay->Event_BecameVisible.push_back([&] { calls.push_back("visible"); });
    relay->Event_BecameInvisible.push_back([&] { calls.push_back("invisible"); });
    camera->transform().SetPosition({30, 0, -10});
    Frames(2);
    camera->transform().SetPosition({0, 0, -10});
    Frames(2);
    // The sign began off screen with both handlers subscribed, yet no "invisible" comes first:
    // only changes of visibility are forwarded.
    EXPECT_EQ(calls, (Strings{"visible", "invisible"}));
    Host::RequestQuit();
    // This move would add a third call, "visible", if the quit request did not silence the relay.
    camera->transform().SetPosition({30, 0, -10});
    Frames(2);
    EXPECT_EQ(calls.size(), 2u);
    // The flag belongs to the host and not to this fixture, so it is lowered here for the tests
    // that follow.
    ClearQuit();
}

}  // namespace
}  // namespace tt
