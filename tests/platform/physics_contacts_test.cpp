// Contact notifications: enter / stay / exit for solid contacts and triggers, delivered after the step
// to the object that owns the collider; every way a contact can end; handlers that change the world;
// ignored pairs; triggers that see non-dynamic bodies.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/physics_support.h"

namespace tt::physics_test {
namespace {

// A box resting on the ground, both logging.
struct Resting {
    GameObject* ground;
    GameObject* box;
    ContactLog* groundLog;
    ContactLog* boxLog;
};
Resting MakeResting() {
    Resting r;
    r.ground = StaticBox("Ground", {0, -0.5f}, {20, 1});
    r.box = BodyBox("Box", {0, 0.52f});
    r.groundLog = Add<ContactLog>(r.ground);
    r.boxLog = Add<ContactLog>(r.box);
    return r;
}

TEST_F(PhysicsTest, ASolidContactEntersOnceStaysEachStepAndExitsOnce) {
    GameObject* ground = StaticBox("Ground", {0, -0.5f}, {20, 1});
    GameObject* box = BodyBox("Box", {0, 1});
    auto* groundLog = Add<ContactLog>(ground);
    auto* boxLog = Add<ContactLog>(box);
    Steps(60);
    EXPECT_EQ(boxLog->Count("enter:Ground"), 1);
    EXPECT_EQ(groundLog->Count("enter:Box"), 1);
    int stays = boxLog->Count("stay:Ground");
    EXPECT_GT(stays, 40);
    Steps(5);
    EXPECT_EQ(boxLog->Count("stay:Ground"), stays + 5);  // once per step while touching

    // what each side is told
    const Collision2D& toBox = boxLog->collisions.at(0);
    EXPECT_EQ(toBox.gameObject.get(), ground);
    EXPECT_EQ(toBox.collider.get(), ground->GetComponent<Collider2D>());
    EXPECT_EQ(toBox.otherCollider.get(), box->GetComponent<Collider2D>());
    EXPECT_FALSE(toBox.rigidbody);  // the ground has no body
    ASSERT_FALSE(toBox.contacts.empty());
    EXPECT_NEAR(toBox.contacts[0].normal.y, 1, 1e-3f);  // from the ground towards the box
    EXPECT_GT(toBox.relativeVelocity.y, 0.5f);           // the ground comes up at the falling box
    const Collision2D& toGround = groundLog->collisions.at(0);
    EXPECT_EQ(toGround.rigidbody.get(), box->GetComponent<Rigidbody2D>());
    EXPECT_NEAR(toGround.contacts.at(0).normal.y, -1, 1e-3f);
    EXPECT_LT(toGround.relativeVelocity.y, -0.5f);

    box->transform().SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(boxLog->Count("exit:Ground"), 1);
    EXPECT_EQ(groundLog->Count("exit:Box"), 1);
    EXPECT_EQ(boxLog->lines.back(), "exit:Ground");
}

// What the last stay told its side about the other's motion.
struct StayLog : Component {
    TT_COMPONENT(StayLog)
    Vec2 relativeVelocity{};
    int stays = 0;
    void OnCollisionStay2D(const Collision2D& c) override {
        relativeVelocity = c.relativeVelocity;
        ++stays;
    }
};

TEST_F(PhysicsTest, AStayTellsEachSideHowTheOtherMovesPastIt) {
    Resting r = MakeResting();
    auto* toBox = Add<StayLog>(r.box);
    auto* toGround = Add<StayLog>(r.ground);
    Steps(30);
    r.box->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});  // sliding to the right
    Steps(2);
    ASSERT_GT(toBox->stays, 0);
    ASSERT_GT(toGround->stays, 0);
    EXPECT_LT(toBox->relativeVelocity.x, -1) << "the ground goes by backwards";
    EXPECT_GT(toGround->relativeVelocity.x, 1);
}

TEST_F(PhysicsTest, ATriggerOverlapEntersOnceStaysEachStepAndExitsOnce) {
    Physics2D::SetGravity({0, 0});
    GameObject* zone = StaticBox("Zone", {0, 0}, {1, 1}, true);
    GameObject* car = BodyBox("Car", {-2, 0}, {0.5f, 0.5f});
    auto* zoneLog = Add<ContactLog>(zone);
    auto* carLog = Add<ContactLog>(car);
    car->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    Steps(40);  // 4 m: in and out again
    EXPECT_EQ(zoneLog->Count("tenter:Car"), 1);
    EXPECT_EQ(carLog->Count("tenter:Zone"), 1);  // the one entering is told too
    int stays = zoneLog->Count("tstay:Car");
    EXPECT_GE(stays, 4);  // 1.5 m of overlap at 0.1 m a step, less the enter step
    EXPECT_LE(stays, 15);
    EXPECT_EQ(zoneLog->Count("texit:Car"), 1);
    EXPECT_FALSE(zoneLog->Has("enter:"));  // a trigger makes no solid contact
    EXPECT_NEAR(car->GetComponent<Rigidbody2D>()->velocity().x, 5, 1e-3f);  // and does not slow it
}

// Continuous collision ignores triggers: a fast body crossing a thin zone within one step still
// enters and leaves it.
TEST_F(PhysicsTest, AFastBodyDoesNotSkipAThinTrigger) {
    Physics2D::SetGravity({0, 0});
    GameObject* zone = StaticBox("Finish", {0, 0}, {0.1f, 3}, true);
    auto* zoneLog = Add<ContactLog>(zone);
    GameObject* rocket = Make("Rocket", {-3, 0});
    Add<Rigidbody2D>(rocket, [](Rigidbody2D& r) { r.collisionDetection = CollisionDetectionMode2D::Continuous; });
    Add<CircleCollider2D>(rocket, [](CircleCollider2D& c) { c.radius = 0.05f; });
    rocket->GetComponent<Rigidbody2D>()->SetVelocity({100, 0});  // 2 m a step
    Steps(5);
    EXPECT_GT(Pos(rocket).x, 5);
    EXPECT_EQ(zoneLog->Count("tenter:Rocket"), 1);
    EXPECT_EQ(zoneLog->Count("texit:Rocket"), 1);
}

TEST_F(PhysicsTest, EveryWayAContactEndsTellsBothSides) {
    struct Case {
        const char* name;
        std::function<void(Resting&)> end;
        bool boxToldToo;  // the box still exists and is active to hear it
    } cases[] = {
        {"collider disabled", [](Resting& r) { r.box->GetComponent<Collider2D>()->SetEnabled(false); }, true},
        {"body disabled", [](Resting& r) { r.box->GetComponent<Rigidbody2D>()->SetEnabled(false); }, false},
        {"object deactivated", [](Resting& r) { r.box->SetActive(false); }, false},
        {"object destroyed", [](Resting& r) { Destroy(r.box); }, false},
        {"collider destroyed now", [](Resting& r) { DestroyImmediate(r.box->GetComponent<Collider2D>()); }, false},
        {"turned into a trigger", [](Resting& r) { r.box->GetComponent<Collider2D>()->SetTrigger(true); }, true},
        {"pair ignored", [](Resting& r) {
             Physics2D::IgnoreCollision(r.box->GetComponent<Collider2D>(), r.ground->GetComponent<Collider2D>());
         }, true},
        {"layers ignored", [](Resting& r) {
             r.box->SetLayer(5);
             Physics2D::IgnoreLayerCollision(5, 0);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Physics2D::Reset();
        Resting r = MakeResting();
        Steps(10);
        ASSERT_EQ(r.groundLog->Count("enter:Box"), 1);
        c.end(r);
        Steps(3);
        EXPECT_EQ(r.groundLog->Count("exit:Box") + r.groundLog->Count("exit:?"), 1);
        EXPECT_EQ(r.groundLog->lines.back().rfind("stay:", 0), std::string::npos);  // and no more stays
        if (c.boxToldToo) {
            EXPECT_EQ(r.boxLog->Count("exit:Ground"), 1);
        }
    }
}

TEST_F(PhysicsTest, AColliderTurnedIntoATriggerEntersAgainAsATrigger) {
    Resting r = MakeResting();
    Steps(10);
    r.ground->GetComponent<Collider2D>()->SetTrigger(true);
    Steps(3);
    EXPECT_EQ(r.boxLog->Count("exit:Ground"), 1);
    EXPECT_EQ(r.boxLog->Count("tenter:Ground"), 1);
    Steps(10);
    EXPECT_LT(Pos(r.box).y, 0.2f);  // falls through now
}

// Handlers run after the step: they may reshape the world in any way without Box2D aborting.
TEST_F(PhysicsTest, HandlersMayChangeTheWorld) {
    struct Case {
        const char* name;
        std::function<void(GameObject* box, GameObject* ground)> act;
    } cases[] = {
        {"destroy the other now", [](GameObject* box, GameObject*) { DestroyImmediate(box); }},
        {"destroy self", [](GameObject*, GameObject* ground) { Destroy(ground); }},
        {"re-type the body", [](GameObject* box, GameObject*) { box->GetComponent<Rigidbody2D>()->SetIsKinematic(true); }},
        {"new collider", [](GameObject* box, GameObject*) { Add<CircleCollider2D>(box); }},
        {"new body and joint", [](GameObject* box, GameObject*) {
             GameObject* o = BodyBox("Extra", {3, 3});
             Add<HingeJoint2D>(o, [&](HingeJoint2D& j) { j.connectedBody = box->GetComponent<Rigidbody2D>(); });
         }},
        {"ignore the pair", [](GameObject* box, GameObject* ground) {
             Physics2D::IgnoreCollision(box->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>());
         }},
        {"disable the body", [](GameObject* box, GameObject*) { box->GetComponent<Rigidbody2D>()->SetEnabled(false); }},
        {"move it away", [](GameObject* box, GameObject*) { box->transform().SetPosition({0, 9, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Physics2D::Reset();
        GameObject* ground = StaticBox("Ground", {0, -0.5f}, {20, 1});
        GameObject* box = BodyBox("Box", {0, 1});
        auto* log = Add<ContactLog>(ground);
        Ref<GameObject> boxRef = box;
        int enters = 0;
        log->onEnter = [&, boxRef](const Collision2D&) {
            if (boxRef && ++enters == 1) c.act(boxRef.get(), ground);
        };
        Steps(60);
        EXPECT_GE(enters, 1);  // a new collider touching the ground enters on its own
    }
}

TEST_F(PhysicsTest, IgnoredPairsPassThroughEachOther) {
    GameObject* ground = StaticBox("Ground", {0, -0.5f}, {20, 1});
    GameObject* zone = StaticBox("Zone", {0, -3}, {20, 1}, true);
    GameObject* tyre = BodyBox("Tyre", {0, 1});
    auto* zoneLog = Add<ContactLog>(zone);
    Collider2D* t = tyre->GetComponent<Collider2D>();
    Physics2D::IgnoreCollision(t, ground->GetComponent<Collider2D>());
    Physics2D::IgnoreCollision(t, zone->GetComponent<Collider2D>());
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(ground->GetComponent<Collider2D>(), t));
    Steps(60);
    EXPECT_LT(Pos(tyre).y, -3.5f);  // through both
    EXPECT_TRUE(zoneLog->lines.empty());
    Physics2D::IgnoreCollision(t, ground->GetComponent<Collider2D>(), false);
    EXPECT_FALSE(Physics2D::GetIgnoreCollision(t, ground->GetComponent<Collider2D>()));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 0));
}

// Box2D makes no contact between two non-dynamic bodies; trigger zones still see a kinematic platform
// or a frozen wreck.
TEST_F(PhysicsTest, TriggersSeeKinematicBodies) {
    GameObject* zone = StaticBox("Zone", {0, 0}, {1, 1}, true);
    GameObject* platform = BodyBox("Platform", {-3, 0}, {1, 0.2f}, RigidbodyType2D::Kinematic);
    auto* zoneLog = Add<ContactLog>(zone);
    auto* platformLog = Add<ContactLog>(platform);
    platform->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    Steps(60);  // passes the zone
    EXPECT_EQ(zoneLog->Count("tenter:Platform"), 1);
    EXPECT_EQ(platformLog->Count("tenter:Zone"), 1);
    EXPECT_GT(zoneLog->Count("tstay:Platform"), 0);
    EXPECT_EQ(zoneLog->Count("texit:Platform"), 1);

    // a zone on a kinematic body (a crane's magnet) sees a frozen wreck under it, and its going
    GameObject* magnet = BodyBox("Magnet", {10, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    magnet->GetComponent<Collider2D>()->SetTrigger(true);
    auto* magnetLog = Add<ContactLog>(magnet);
    GameObject* wreck = BodyBox("Wreck", {10, -0.8f}, {1, 1}, RigidbodyType2D::Kinematic);
    Steps(2);
    EXPECT_EQ(magnetLog->Count("tenter:Wreck"), 1);
    wreck->GetComponent<Collider2D>()->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(magnetLog->Count("texit:Wreck"), 1);
}

// The wreck lands in a zone and is frozen there by the zone's handler: Box2D ends the contact when the
// body is re-typed, but it is still inside, so the zone hears no exit and no second enter.
TEST_F(PhysicsTest, ReTypingABodyInsideAZoneKeepsItsOverlapGoing) {
    GameObject* zone = StaticBox("Zone", {0, 0}, {3, 3}, true);
    GameObject* wreck = BodyBox("Wreck", {0, 1});
    auto* log = Add<ContactLog>(zone);
    log->onTriggerEnter = [&](Collider2D& other) { other.attachedRigidbody()->SetIsKinematic(true); };
    Steps(10);
    EXPECT_TRUE(wreck->GetComponent<Rigidbody2D>()->isKinematic());
    EXPECT_EQ(log->Count("tenter:Wreck"), 1);
    EXPECT_EQ(log->Count("texit:Wreck"), 0);
    EXPECT_GE(log->Count("tstay:Wreck"), 8);
    wreck->GetComponent<Rigidbody2D>()->SetIsKinematic(false);
    Steps(60);  // falls out
    EXPECT_EQ(log->Count("tenter:Wreck"), 1);
    EXPECT_EQ(log->Count("texit:Wreck"), 1);
}

TEST_F(PhysicsTest, NotificationsGoToTheObjectThatOwnsTheCollider) {
    GameObject* ground = StaticBox("Ground", {0, -0.5f}, {20, 1});
    GameObject* car = BodyBox("Car", {0, 2}, {2, 0.5f});
    GameObject* bumper = Make("Bumper", {0, 1.5f}, car);
    Add<BoxCollider2D>(bumper, [](BoxCollider2D& b) { b.size = {2, 0.5f}; });
    auto* carLog = Add<ContactLog>(car);
    auto* bumperLog = Add<ContactLog>(bumper);
    Add<ContactLog>(ground);
    EXPECT_EQ(bumper->GetComponent<Collider2D>()->attachedRigidbody(), car->GetComponent<Rigidbody2D>());
    Steps(60);
    EXPECT_EQ(bumperLog->Count("enter:Ground"), 1);
    EXPECT_FALSE(carLog->Has("enter:"));
    EXPECT_EQ(ground->GetComponent<ContactLog>()->Count("enter:Bumper"), 1);
    EXPECT_NEAR(Pos(bumper).y - Pos(car).y, -0.5f, 1e-3f);  // the child moves with its body
    EXPECT_TRUE(car->GetComponent<Rigidbody2D>()->IsTouching(*ground->GetComponent<Collider2D>()));
    EXPECT_TRUE(bumper->GetComponent<Collider2D>()->IsTouching(*ground->GetComponent<Collider2D>()));
    // a disabled component hears nothing
    bumperLog->SetEnabled(false);
    size_t before = bumperLog->lines.size();
    Steps(3);
    EXPECT_EQ(bumperLog->lines.size(), before);
}

TEST_F(PhysicsTest, ASleepingBodyStillHearsTheGroundLeave) {
    Resting r = MakeResting();
    Steps(120);  // long enough to fall asleep
    EXPECT_FALSE(r.box->GetComponent<Rigidbody2D>()->IsAwake());
    r.ground->transform().SetPosition({0, -3, 0});
    Steps(3);
    EXPECT_EQ(r.boxLog->Count("exit:Ground"), 1);
    EXPECT_TRUE(r.box->GetComponent<Rigidbody2D>()->IsAwake());
}

}  // namespace
}  // namespace tt::physics_test
