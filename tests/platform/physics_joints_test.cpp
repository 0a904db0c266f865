// Joints: springs changed at run time, hinge motors and limits, breaking, bodies that come and go, and
// the wheeled car on its test bed.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/physics_support.h"

namespace tt::physics_test {
namespace {

GameObject* Anchor(Vec2 at) { return BodyBox("Anchor", at, {0.2f, 0.2f}, RigidbodyType2D::Static); }

TEST_F(PhysicsTest, ASpringTakesNewSettingsAtRunTimeAndWakesItsBody) {
    GameObject* anchor = Anchor({0, 5});
    GameObject* board = BodyBox("Board", {0, 3}, {1, 0.2f});
    auto* spring = Add<SpringJoint2D>(board, [&](SpringJoint2D& s) {
        s.connectedBody = anchor->GetComponent<Rigidbody2D>();
        s.autoConfigureConnectedAnchor = false;
        s.autoConfigureDistance = false;
        s.distance = 2;
        s.frequency = 4;
        s.dampingRatio = 1;
    });
    ASSERT_TRUE(spring->built());
    Steps(150);
    float sag = 9.81f / std::pow(2 * kPi * 4, 2.0f);
    EXPECT_NEAR(Pos(board).y, 3 - sag, 0.03f);
    ASSERT_FALSE(board->GetComponent<Rigidbody2D>()->IsAwake());
    spring->SetDistance(1);  // the board is pulled up, though it was asleep
    Steps(100);
    EXPECT_NEAR(Pos(board).y, 4 - sag, 0.03f);
    spring->frequency = 1;  // a field written by code: picked up before the next step
    Steps(150);
    EXPECT_NEAR(Pos(board).y, 4 - 9.81f / std::pow(2 * kPi, 2.0f), 0.05f);
    // it is a spring, not a rope or a rod: it can be stretched far and pushed together
    spring->SetFrequency(0.6f);
    spring->SetDistance(2.1f);
    board->GetComponent<Rigidbody2D>()->AddForce({0, -400}, ForceMode2D::Impulse);
    Steps(5);
    EXPECT_LT(Pos(board).y, 0);
}

TEST_F(PhysicsTest, AHingeMotorTurnsAndLimitsHold) {
    Physics2D::SetGravity({0, 0});
    GameObject* base = Anchor({0, 0});
    GameObject* arm = BodyBox("Arm", {1, 0}, {2, 0.2f});
    auto* hinge = Add<HingeJoint2D>(arm, [&](HingeJoint2D& h) {
        h.connectedBody = base->GetComponent<Rigidbody2D>();
        h.anchor = {-1, 0};
        h.useMotor = true;
        h.motorSpeed = 90;
        h.maxMotorTorque = 1000;
    });
    Steps(25);
    EXPECT_NEAR(arm->GetComponent<Rigidbody2D>()->angularVelocity(), 90, 1);
    EXPECT_NEAR(arm->GetComponent<Rigidbody2D>()->rotation(), 45, 3);
    hinge->useLimits = true;
    hinge->lowerAngle = -10;
    hinge->upperAngle = 60;
    Steps(100);
    EXPECT_NEAR(arm->GetComponent<Rigidbody2D>()->rotation(), 60, 2);
    EXPECT_NEAR((Pos(arm) - Vec2{0.5f, 0.866f}).Length(), 0, 0.05f);  // still pinned at the base
}

TEST_F(PhysicsTest, AJointBreaksPastItsBreakForce) {
    GameObject* anchor = Anchor({0, 5});
    GameObject* weight = BodyBox("Weight", {0, 4}, {1, 1});
    auto* rope = Add<SpringJoint2D>(weight, [&](SpringJoint2D& s) {
        s.connectedBody = anchor->GetComponent<Rigidbody2D>();
        s.frequency = 5;
        s.breakForce = 30;  // the weight alone pulls 9.81 N
    });
    Ref<SpringJoint2D> ref = rope;
    Steps(20);
    EXPECT_TRUE(ref);
    weight->GetComponent<Rigidbody2D>()->AddForce({0, -2000}, ForceMode2D::Impulse);
    Steps(5);
    EXPECT_FALSE(ref);
    Steps(20);
    EXPECT_LT(Pos(weight).y, 0);  // falls free
}

TEST_F(PhysicsTest, JointsWaitForTheirBodiesAndGoWithThem) {
    GameObject* a = Make("A", {0, 0});
    auto* hinge = Add<HingeJoint2D>(a);  // no body yet
    GameObject* b = BodyBox("B", {1, 0});
    hinge->connectedBody = b->GetComponent<Rigidbody2D>();
    EXPECT_FALSE(hinge->built());
    Add<Rigidbody2D>(a);
    Add<BoxCollider2D>(a);
    EXPECT_TRUE(hinge->built());
    DestroyImmediate(b);  // its joints go with it
    EXPECT_FALSE(hinge->built());
    Steps(5);
    EXPECT_FALSE(hinge->built());  // and it is not pinned to the world instead
    hinge->connectedBody = BodyBox("C", {-1, 0})->GetComponent<Rigidbody2D>();
    Steps(1);
    EXPECT_TRUE(hinge->built());
    a->GetComponent<Rigidbody2D>()->SetEnabled(false);
    EXPECT_FALSE(hinge->built());
    Steps(5);
}

// The test bed: a heavy box on two light wheels with motors and 4.5 Hz suspension, on an edge terrain
// that runs flat, climbs at 20° and runs flat again.
struct TestCar {
    GameObject* body;
    GameObject* wheels[2];
    WheelJoint2D* joints[2];
};
TestCar MakeCar(Vec2 at) {
    TestCar car;
    car.body = Make("CarBody", at);
    Add<Rigidbody2D>(car.body);
    Add<BoxCollider2D>(car.body, [](BoxCollider2D& b) {
        b.size = {3, 0.8f};
        b.density = 10;
    });
    for (int i = 0; i < 2; ++i) {
        Vec2 offset = {i == 0 ? -1.1f : 1.1f, -0.6f};
        car.wheels[i] = Make(i == 0 ? "BackWheel" : "FrontWheel", at + offset);
        car.wheels[i]->SetTag("Wheel");
        Add<Rigidbody2D>(car.wheels[i]);
        Add<CircleCollider2D>(car.wheels[i], [](CircleCollider2D& c) {
            c.radius = 0.45f;
            c.friction = 1;
        });
        car.joints[i] = Add<WheelJoint2D>(car.body, [&](WheelJoint2D& j) {
            j.connectedBody = car.wheels[i]->GetComponent<Rigidbody2D>();
            j.anchor = offset;
            j.suspensionFrequency = 4.5f;
            j.dampingRatio = 0.7f;
            j.maxMotorTorque = 400;
        });
    }
    return car;
}

TEST_F(PhysicsTest, TheCarDrivesClimbsASlopeAndBrakesWithoutBlowingUp) {
    const float slope = std::tan(20 * kDeg2Rad);
    GameObject* ground = Make("Ground", {0, 0});
    Add<EdgeCollider2D>(ground, [&](EdgeCollider2D& e) {
        e.points = {{-10, 0}, {10, 0}, {18, 8 * slope}, {60, 8 * slope}};
        e.friction = 0.9f;
    });
    TestCar car = MakeCar({0, 1.1f});
    auto* rb = car.body->GetComponent<Rigidbody2D>();
    Steps(50);
    EXPECT_NEAR(Pos(car.body).y, 1.1f, 0.25f);  // sits on its springs
    for (auto* j : car.joints) {
        j->useMotor = true;
        j->motorSpeed = -360;  // clockwise: drives right
    }
    float maxSpeed = 0;
    bool sane = true;
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        Vec2 v = rb->velocity();
        maxSpeed = std::max(maxSpeed, v.Length());
        sane = sane && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(Pos(car.body).x);
    }
    EXPECT_TRUE(sane);
    EXPECT_LT(maxSpeed, 10);  // one turn a second on 0.45 m wheels is under 3 m/s
    EXPECT_GT(Pos(car.body).x, 18);  // over the slope
    EXPECT_GT(Pos(car.body).y, 8 * slope);
    float up = WrapAngle(car.body->transform().eulerAngles().z);
    EXPECT_TRUE(up < 30 || up > 330) << up;  // still on its wheels
    for (auto* j : car.joints) j->Brake();
    Steps(150);
    EXPECT_NEAR(rb->velocity().x, 0, 0.1f);
    for (auto* w : car.wheels)  // locked to the body, which may still rock on its springs
        EXPECT_NEAR(w->GetComponent<Rigidbody2D>()->angularVelocity(), rb->angularVelocity(), 1);
}

TEST_F(PhysicsTest, ABrakedCarHoldsOnTheSlope) {
    const float slope = std::tan(20 * kDeg2Rad);
    GameObject* ground = Make("Ground", {0, 0});
    Add<EdgeCollider2D>(ground, [&](EdgeCollider2D& e) {
        e.points = {{-20, -20 * slope}, {20, 20 * slope}};
        e.friction = 1;
    });
    TestCar car = MakeCar({0, 1.3f});
    car.body->transform().SetEulerAngles({0, 0, 20});
    for (auto* w : car.wheels) {
        Vec2 p = Pos(w) - Vec2{0, 1.3f};
        Vec2 turned = {p.x * std::cos(20 * kDeg2Rad) - p.y * std::sin(20 * kDeg2Rad),
                       p.x * std::sin(20 * kDeg2Rad) + p.y * std::cos(20 * kDeg2Rad)};
        w->transform().SetPosition({turned.x, turned.y + 1.3f, 0});
    }
    for (auto* j : car.joints) j->Brake();
    Steps(50);
    float x = Pos(car.body).x;
    Steps(100);
    EXPECT_NEAR(Pos(car.body).x, x, 0.1f);
}

}  // namespace
}  // namespace tt::physics_test
