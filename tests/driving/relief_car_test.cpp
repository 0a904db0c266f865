// ReliefCar: the screen-halves driving model, on a bare head and rear body in zero gravity, and the
// blue truck variant that carries it driving on flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "driving/relief_car.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "platform/core/time.h"
#include "driving/driving_support.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Makes a dynamic box under the truck root, placed in world coordinates after parenting. The head,
// the rear and both wheels come from here, so they share one mass and one collider size.
Rigidbody2D* Body(const std::string& name, Vec2 at, GameObject* parent) {
    GameObject* o = GameObject::Create(name);
    o->SetParent(parent, false);
    o->transform().SetPosition({at.x, at.y, 0});
    Add<BoxCollider2D>(o, [](BoxCollider2D& c) { c.size = {1, 0.5f}; });
    return Add<Rigidbody2D>(o, [](Rigidbody2D& b) {
        // The mass is fixed instead of being derived from the collider, because the speed-up test
        // divides a force of 200 by this 10 to predict the gain in speed.
        b.useAutoMass = false;
        b.mass = 10;
        b.angularDrag = 0;
    });
}

// Tests the rotation bit alone, so a wheel counts as locked whatever other constraints it carries.
bool Locked(const Ref<Rigidbody2D>& w) { return HasFlag(w->constraints, RigidbodyConstraints2D::FreezeRotation); }

class ReliefCarTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        // Without gravity nothing falls, so a velocity set by a test changes only through what
        // ReliefCar does in the step.
        Physics2D::SetGravity({0, 0});
    }
    void TearDown() override {
        // Gravity is global to the physics world, so it is put back for the tests that run after
        // this one.
        Physics2D::SetGravity({0, -9.81f});
        GameTest::TearDown();
    }
    // Every test on the bare bodies calls this first, since the pointers below are null until
    // then. Anything ReliefCar has to find when it starts, such as a wreck, must exist before the
    // call.
    void Build() {
        root = GameObject::Create("Truck");
        head = Body("HeadBody", {2, 0}, root);
        rear = Body("RearBody", {-2, 0}, root);
        GameObject* com = GameObject::Create("cOMofHead");
        com->SetParent(&head->gameObject(), false);
        com->transform().SetLocalPosition({0.1f, -0.2f, 0});
        // The wheels sit six units below the bodies and no joint links them, so their spin or lock
        // can't disturb the head velocity a test has set.
        for (float x : {-3.0f, 3.0f}) wheels.emplace_back(Body("Wheel", {x, -6}, root));
        relief = Add<ReliefCar>(root, [&](ReliefCar& r) {
            r.headBody = Ref<Rigidbody2D>(head);
            r.rearBody = Ref<Rigidbody2D>(rear);
            r.headCenterOfMassMarker = Ref<GameObject>(com);
            r.wheels = wheels;
            r.torque = 50;
            r.maxSpeed = 6;
        });
        // One frame lets the component start, which is when it takes over the centre of mass and
        // collects the wrecks.
        Frame();
    }
    // Calls the handler directly, without a gesture detector. Only the horizontal position matters
    // to these tests, so the height stays at 100.
    void Down(float screenX) {
        FingerDownEvent e;
        e.position = {screenX, 100};
        relief->OnFingerDown(e);
    }
    void Up() { relief->OnFingerUp(FingerUpEvent{}); }
    // The frame lasts exactly one fixed step, so expected speeds can be worked out from a single
    // fixedDeltaTime.
    void Step() { World::Frame(Time::fixedDeltaTime()); }
    float Half() const { return Host::ScreenSize().x * 0.5f; }

    GameObject* root = nullptr;
    Rigidbody2D* head = nullptr;
    Rigidbody2D* rear = nullptr;
    std::vector<Ref<Rigidbody2D>> wheels;
    ReliefCar* relief = nullptr;
};

TEST_F(ReliefCarTest, TheRightHalfDrivesRightFromItsVeryMiddle) {
    Build();
    // The middle itself belongs to the right half, and one pixel less is already the left. Drive
    // power is the torque with its sign turned: -50 spins the wheels clockwise, which rolls a
    // truck to the right.
    Down(Half());
    EXPECT_EQ(relief->_carState, ReliefCar::CarState::RightMove);
    EXPECT_EQ(relief->drivePower, -50);
    Step();
    EXPECT_LT(wheels[0]->angularVelocity(), 0);
    // No finger lift comes in between: a new touch replaces the state at once. The head is still
    // at rest because the wheels aren't joined to it, so the left half means reverse here and not
    // brake.
    Down(Half() - 1);
    EXPECT_EQ(relief->_carState, ReliefCar::CarState::LeftMove);
    EXPECT_EQ(relief->drivePower, 50);
}

TEST_F(ReliefCarTest, BrakesAgainstTheRollUntilTheFingerLifts) {
    Build();
    // The head rolls right at 2 while the touch falls in the left half, and this opposition is
    // what selects the brake over LeftMove.
    head->SetVelocity({2, 0});
    Down(10);
    EXPECT_EQ(relief->_carState, ReliefCar::CarState::Brake);
    Step();
    for (auto& w : wheels) EXPECT_TRUE(Locked(w));
    wheels[0]->SetConstraints(RigidbodyConstraints2D::None);  // someone frees a wheel: the brake holds
    Step();
    EXPECT_TRUE(Locked(wheels[0]));
    Up();
    // The wheels are checked only after a further step, as the lock is applied and released in the
    // step and not in the touch handler.
    Step();
    for (auto& w : wheels) EXPECT_FALSE(Locked(w));
    EXPECT_EQ(relief->_carState, ReliefCar::CarState::Free);
}

TEST_F(ReliefCarTest, TheLeftHalfIsRefusedAtTheMapEdge) {
    Build();
    relief->isFrontier = true;
    Down(10);
    EXPECT_EQ(relief->_carState, ReliefCar::CarState::Free);
}

// Torque reaches the wheels only while the head's speed lies in [-0.5 × maxSpeed, maxSpeed].
TEST_F(ReliefCarTest, TorqueOnlyWithinTheSpeedWindow) {
    // With maxSpeed 6 the window runs from -3 to 6. The cases lie 0.1 to either side of each
    // limit: -2.9 and 5.9 still get torque, -3.1 and 6.1 get none.
    struct Case {
        float vx;
        bool left;
        bool torque;
    } cases[] = {{-2.9f, true, true}, {-3.1f, true, false}, {5.9f, false, true}, {6.1f, false, false}};
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        // The head is stopped before the touch, since speed left from the previous case could turn
        // the touch into a brake. The speed under test is set only once the direction has been
        // chosen.
        head->SetVelocity({0, 0});
        Down(c.left ? 10 : Half() + 10);
        head->SetVelocity({c.vx, 0});
        // Spin left from an earlier case would look like torque, so each case starts from zero.
        for (auto& w : wheels) w->SetAngularVelocity(0);
        Step();
        EXPECT_EQ(wheels[0]->angularVelocity() != 0, c.torque);
    }
}

TEST_F(ReliefCarTest, SystemControlAndSpeedUpMoveBothBodies) {
    Build();
    relief->_controlState = ReliefCar::ControlState::SystemControl;
    relief->systemSpeed = 3;
    head->SetVelocity({0, 1});
    // System control overwrites the horizontal speed of both bodies with systemSpeed and leaves
    // the vertical speed of 1 as it was.
    Step();
    EXPECT_NEAR(head->velocity().x, 3, 1e-4f);
    EXPECT_NEAR(rear->velocity().x, 3, 1e-4f);
    EXPECT_NEAR(head->velocity().y, 1, 1e-4f);
    // Leaving system control stops the speed from being rewritten, so the push shows. Each body
    // gains 200 / 10 × the step: with a step of 0.02 s that is 0.4, taking 3 to 3.4.
    relief->_controlState = ReliefCar::ControlState::LoseControl;
    relief->isSpeedUp = true;
    Step();
    EXPECT_NEAR(head->velocity().x, 3 + 200.0f / 10 * Time::fixedDeltaTime(), 1e-3f);
    EXPECT_NEAR(rear->velocity().x, 3 + 200.0f / 10 * Time::fixedDeltaTime(), 1e-3f);
}

TEST_F(ReliefCarTest, StartSetsTheCentreAndDrivesThroughWrecksAtOnce) {
    // The wreck and its tag have to be there before Build, whose frame is when ReliefCar gathers
    // the wrecks.
    GameObject* wreck = GameObject::Create("Wreck");
    wreck->SetTag("ScrapCar");
    auto* wreckCollider = Add<BoxCollider2D>(wreck, [](BoxCollider2D& c) { c.size = {2, 1}; });
    Build();
    // The expected values are the marker's local offset under the head, not its world position.
    EXPECT_FLOAT_EQ(head->centerOfMass().x, 0.1f);
    EXPECT_FLOAT_EQ(head->centerOfMass().y, -0.2f);
    ASSERT_EQ(relief->scrapCar.size(), 1u);
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(wreckCollider, head->GetComponent<Collider2D>()));
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(wreckCollider, rear->GetComponent<Collider2D>()));
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(wreckCollider, wheels[1]->GetComponent<Collider2D>()));
}

// The blue truck with ReliefCar instead of Car, on flat ground with gravity.
class SplitTruckTest : public GameTest {};

TEST_F(SplitTruckTest, DrivesWithTheRightHalfAndBrakesWithTheLeft) {
    GameObject* ground = GameObject::Create("Ground");
    auto* edge = ground->AddComponent<EdgeCollider2D>();
    edge->friction = 0.9f;
    edge->SetPoints({{-20, 0}, {200, 0}});
    auto t = Resources::Load<Template>("Prefabs/Variants/bluereliefcar_split");
    ASSERT_TRUE(t);
    GameObject* spawn = GameObject::Create("Spawn");
    spawn->transform().SetPosition({0, 0.62f, 0});
    GameObject* truck = Instantiate(*t, spawn);
    ASSERT_TRUE(truck);
    ReliefCar* relief = truck->GetComponent<ReliefCar>();
    ASSERT_TRUE(relief);
    // The references inside the template must resolve to the parts of this instance.
    EXPECT_EQ(relief->headBody->gameObject().name(), "HeadBody");
    EXPECT_EQ(relief->wheels.size(), 3u);
    // A second without input lets the truck settle on its wheels before it is driven.
    Run(1);
    FingerDownEvent right;
    right.position = {Host::ScreenSize().x * 0.75f, 100};
    relief->OnFingerDown(right);
    Run(5);
    float x = relief->headBody->position().x;
    EXPECT_GT(x, 20);
    EXPECT_GT(relief->headBody->velocity().x, 4);
    relief->OnFingerUp(FingerUpEvent{});
    FingerDownEvent left;
    left.position = {Host::ScreenSize().x * 0.25f, 100};
    // The truck is still rolling right, so the left touch brakes. The finger then stays down for
    // the three seconds, and the truck must come to rest and not go on into reverse.
    relief->OnFingerDown(left);
    EXPECT_EQ(relief->_carState, ReliefCar::CarState::Brake);
    Run(3);
    EXPECT_LT(std::fabs(relief->headBody->velocity().x), 0.5f);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace tt
