// The driving model on a bare chassis in zero gravity: two loose wheels, no ground, so what the Car
// does to the bodies shows undisturbed. Touches arrive as the touch detectors deliver them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/mgr_audio.h"
#include "driving/car.h"
#include "platform/anim/animation.h"
#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "platform/core/time.h"
#include "driving/driving_support.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Assembles a truck from separate bodies, hands it finger events and steps the world, then reads
// speeds, wheel locks and engine sound. A touch is compared with the chassis on screen and sets
// the drive state; the following physics steps turn that state into torque, velocity and volume.
// Tests therefore check the state right after a touch but need a step before they check motion.
// Many set a velocity or a control state by hand between build and step to reach one branch of the
// car alone.
GameObject* Body(const std::string& name, Vec2 at, float mass, const char* tag, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->SetParent(parent, false);
    o->SetTag(tag);
    // A world position, set after parenting, so it holds wherever the parent stands.
    o->transform().SetPosition({at.x, at.y, 0});
    Add<Rigidbody2D>(o, [mass](Rigidbody2D& b) {
        // Mass is fixed by hand so that the expected speeds can be worked out from force / mass ×
        // step; without angular drag, spin changes only through torque or contact.
        b.useAutoMass = false;
        b.mass = mass;
        b.angularDrag = 0;
    });
    return o;
}

// The car brakes a wheel by freezing its body's rotation, so that flag is what the tests read as
// locked.
bool Locked(const Ref<GameObject>& wheel) {
    return HasFlag(wheel->GetComponent<Rigidbody2D>()->constraints, RigidbodyConstraints2D::FreezeRotation);
}

class CarTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        // Gravity is a global setting, so TearDown has to put the usual value back for tests that
        // run later in the same process.
        Physics2D::SetGravity({0, 0});
        camera = MakeMainCamera({0, 0}, 5);
    }
    void TearDown() override {
        Physics2D::SetGravity({0, -9.81f});
        GameTest::TearDown();
    }
    // A root "Truck" holding the chassis (mass 10) and two loose wheels; `onRoot` makes the root itself
    // the chassis, as on the one-body trucks and the new cars.
    Car* Build(Car::CarKind kind = Car::CarKind::ReliefCar, bool onRoot = false) {
        GameObject* root = onRoot ? Body("Truck", {0, 0}, 10, "Player") : GameObject::Create("Truck");
        GameObject* chassis = root;
        // With a separate chassis the root is an empty holder without a body; otherwise root and
        // chassis are one object.
        if (!onRoot) chassis = Body("HeadBody", {0, 0}, 10, "Player", root);
        Add<BoxCollider2D>(chassis, [](BoxCollider2D& c) { c.size = {3, 0.8f}; });
        GameObject* com = GameObject::Create("cOMofCar");
        com->SetParent(chassis, false);
        // The marker's place relative to the chassis becomes the centre of mass, so these two
        // numbers return in the checks.
        com->transform().SetLocalPosition({0.2f, -0.3f, 0});
        GameObject* smoke = GameObject::Create("BrakeSmoke");
        smoke->SetParent(chassis, false);
        GameObject* puff = GameObject::Create("Puff");
        puff->SetParent(smoke, false);
        puff->AddComponent<SpriteRenderer>();
        Add<Animator>(smoke, [](Animator& a) {
            a.controller = Resources::Load<AnimatorController>("Animations/BrakeSmoke/BrakeSmoke");
        });
        for (float x : {-1.2f, 1.2f}) {
            // loose and well away from the chassis, so nothing but the Car turns them
            GameObject* w = Body(x < 0 ? "BackWheel" : "FrontWheel", {x, -5}, 1, "Wheel", root);
            Add<CircleCollider2D>(w, [](CircleCollider2D& c) { c.radius = 0.5f; });
            // The list is added to and not emptied here, so a test may call Build once.
            wheels.emplace_back(w);
        }
        car = Add<Car>(root, [&](Car& c) {
            c._carKind = kind;
            c.carBody = Ref<GameObject>(chassis);
            c.centerOfMassMarker = Ref<GameObject>(com);
            c.wheels = wheels;
            c.brakeSmoke = {Ref<GameObject>(smoke)};
        });
        // The car's start runs in this frame; it needs the parts assigned above.
        Frame();  // start
        return car;
    }
    Rigidbody2D* Chassis() const { return car->chassis(); }
    Rigidbody2D* WheelBody(int i) const { return wheels[i]->GetComponent<Rigidbody2D>(); }
    // Worked out anew on each call, because the chassis moves between touches and left or right is
    // judged from where it is now.
    float ChassisScreenX() const { return camera->WorldToScreenPoint(car->carBody->transform().position()).x; }
    // `under` is the object beneath the finger, null for none, and `finger` tells several touches
    // apart; a lift must use the number of its own press.
    void Down(float screenX, GameObject* under = nullptr, int finger = 0) {
        FingerDownAt(*car, screenX, under, finger);
    }
    void Up(float screenX, int finger = 0) { FingerUpAt(*car, screenX, finger); }
    // A frame exactly one fixed step long, so the effect of a single physics step can be computed
    // and compared.
    void Step() { World::Frame(Time::fixedDeltaTime()); }
    // Plays one touch to the right and reports whether either of the two rev clips sounds; which
    // of them is left open.
    bool RevOnTouch(Car::CarKind kind, Car::ControlState control) {
        Build(kind, true);
        car->_controlState = control;
        Down(ChassisScreenX() + 100);
        return MgrAudio::AnyPlaying("engin_rev_1") || MgrAudio::AnyPlaying("engin_rev_2");
    }
    // -1 stands for no engine loop at all, which can't be confused with a loop that is silent at
    // 0.
    float Volume() const { return car->engineLoop ? car->engineLoop->volume : -1; }
    float Pitch() const { return car->engineLoop ? car->engineLoop->pitch : -1; }

    Camera* camera = nullptr;
    Car* car = nullptr;
    std::vector<Ref<GameObject>> wheels;
};

TEST_F(CarTest, StartPlaysTheEngineSettlesToIdleAndSetsTheCentreOfMass) {
    Build();
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("engine_start"));
    ASSERT_TRUE(car->engineLoop);
    EXPECT_TRUE(car->engineLoop->loop);
    EXPECT_EQ(car->engineLoop->clip->name(), "engine_loop_high");
    // The loop already runs but is silent while the start sound plays; about a second later it
    // rises to idle, volume 0.4 and pitch 0.9.
    EXPECT_EQ(Volume(), 0);
    Run(1.1f);
    EXPECT_FLOAT_EQ(Volume(), 0.4f);
    EXPECT_FLOAT_EQ(Pitch(), 0.9f);
    EXPECT_FLOAT_EQ(Chassis()->centerOfMass().x, 0.2f);
    EXPECT_FLOAT_EQ(Chassis()->centerOfMass().y, -0.3f);
}

TEST_F(CarTest, NewCarStartsWithItsOwnEngineSounds) {
    Build(Car::CarKind::Car, true);
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("engine_start_car"));
    EXPECT_EQ(car->engineLoop->clip->name(), "engine_loop_car");
}

TEST_F(CarTest, FreshTruckRollsFreelyWithoutTorqueUntilTheFirstTouch) {
    Build();
    // The state says Brake although no wheel is locked: the locking is done by OnBrake, not by the
    // state itself.
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
    for (auto& w : wheels) EXPECT_FALSE(Locked(w));
    Run(0.5f);
    EXPECT_EQ(WheelBody(0)->angularVelocity(), 0);
    Down(ChassisScreenX() + 100);
    Step();
    EXPECT_EQ(car->_carState, Car::CarState::RightMove);
    EXPECT_LT(WheelBody(0)->angularVelocity(), 0);  // clockwise: rolling right
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
}

// Pins the boundary: an equal x counts as right, one pixel less as left. No step runs in between,
// so the chassis stands still and the second touch turns the drive round instead of braking.
// Negative power means clockwise wheels, which is rolling right.
TEST_F(CarTest, TouchExactlyAtTheChassisDrivesRight) {
    Build();
    Down(ChassisScreenX());
    EXPECT_EQ(car->_carState, Car::CarState::RightMove);
    EXPECT_EQ(car->drivePower, -car->wheelTorquePower);
    Down(ChassisScreenX() - 1);
    EXPECT_EQ(car->_carState, Car::CarState::LeftMove);
    EXPECT_EQ(car->drivePower, car->wheelTorquePower);
}

TEST_F(CarTest, LeftWhileRollingRightBrakesThenDrivesLeftOnceSlow) {
    Build();
    Down(ChassisScreenX() + 100);
    Up(ChassisScreenX() + 100);
    // Speed is set by hand since there is no ground for the wheels to push against. At 3 to the
    // right a left touch brakes; at 0.5 the same touch drives.
    Chassis()->SetVelocity({3, 0});
    Down(ChassisScreenX() - 100);
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
    for (auto& w : wheels) EXPECT_TRUE(Locked(w));
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("digger_brakes"));
    // The animator takes up the requested smoke state in the next frame.
    Frame();
    EXPECT_EQ(car->brakeSmoke[0]->GetComponent<Animator>()->GetCurrentStateInfo().name, "BrakeSmoke Animation");
    Up(ChassisScreenX() - 100);
    Chassis()->SetVelocity({0.5f, 0});
    // The lift alone doesn't release the brake; this new touch judges the speed again and unlocks
    // the wheels.
    Down(ChassisScreenX() - 100);
    EXPECT_EQ(car->_carState, Car::CarState::LeftMove);
    for (auto& w : wheels) EXPECT_FALSE(Locked(w));
    EXPECT_EQ(car->drivePower, car->wheelTorquePower);
}

TEST_F(CarTest, RightWhileRollingLeftBrakes) {
    Build();
    Chassis()->SetVelocity({-2, 0});
    Down(ChassisScreenX() + 100);
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
}

TEST_F(CarTest, LiftingWhileBrakingKeepsTheBrakeAndIdlesTheEngine) {
    Build();
    Down(ChassisScreenX() + 100);
    Step();
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    // Brakes while the finger is still down, so the lift meets a braking truck and not a driving
    // one.
    car->OnBrake(false);
    Up(ChassisScreenX() + 100);
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
    for (auto& w : wheels) EXPECT_TRUE(Locked(w));
    EXPECT_FLOAT_EQ(Volume(), 0.4f);
    EXPECT_FLOAT_EQ(Pitch(), 0.9f);
}

TEST_F(CarTest, LiftingWhileDrivingLetsItRollFree) {
    Build();
    Down(ChassisScreenX() + 100);
    Up(ChassisScreenX() + 100);
    EXPECT_EQ(car->_carState, Car::CarState::Free);
    // No step has run since the touch, so the wheel still stands at 0 and any torque left on would
    // show after one step.
    float before = WheelBody(0)->angularVelocity();
    Step();
    EXPECT_FLOAT_EQ(WheelBody(0)->angularVelocity(), before);  // no torque any more
}

TEST_F(CarTest, TouchesOnButtonsAndTheWreckNeverDrive) {
    Build();
    for (const char* tag : {"UI", "ScrapCar", "CPO"}) {
        SCOPED_TRACE(tag);
        GameObject* button = GameObject::Create(std::string("Under_") + tag);
        button->SetTag(tag);
        // Set to Free because a fresh car is in Brake; from Free, both a drive and a brake would
        // be noticed.
        car->_carState = Car::CarState::Free;
        Down(ChassisScreenX() + 100, button, 1);
        EXPECT_EQ(car->_carState, Car::CarState::Free);
        Up(ChassisScreenX() + 100, 1);
    }
    GameObject* ground = GameObject::Create("Terrain");  // anything else under the finger drives
    Down(ChassisScreenX() + 100, ground);
    EXPECT_EQ(car->_carState, Car::CarState::RightMove);
}

TEST_F(CarTest, AButtonTapWhileDrivingDoesNotStopTheTruck) {
    Build();
    GameObject* button = GameObject::Create("HomeButton");
    button->SetTag("UI");
    Down(ChassisScreenX() + 100, nullptr, 0);      // the driving finger
    Down(ChassisScreenX() + 300, button, 1);       // a second finger taps a button
    // The lift of the button's finger must not end the drive, so the car has to tell the fingers
    // apart instead of reacting to any lift.
    Up(ChassisScreenX() + 300, 1);
    EXPECT_EQ(car->_carState, Car::CarState::RightMove);
    Up(ChassisScreenX() + 100, 0);
    EXPECT_EQ(car->_carState, Car::CarState::Free);
}

TEST_F(CarTest, TouchUpOutsidePlayerControlChangesNothing) {
    Build();
    Down(ChassisScreenX() + 100);
    // Control is lost while the finger is down. The lift is then ignored, and the state remains as
    // the touch left it.
    car->_controlState = Car::ControlState::LoseControl;
    Up(ChassisScreenX() + 100);
    EXPECT_EQ(car->_carState, Car::CarState::RightMove);
    Step();
    EXPECT_FLOAT_EQ(Volume(), 0);  // not driven: the engine stays where start left it
}

// New cars rev on a touch that starts a drive; the relief trucks and a car out of the player's hands
// stay quiet.
TEST_F(CarTest, NewCarRevsOnATouch) { EXPECT_TRUE(RevOnTouch(Car::CarKind::Car, Car::ControlState::PlayerControl)); }
TEST_F(CarTest, NewCarOutOfHandDoesNotRev) { EXPECT_FALSE(RevOnTouch(Car::CarKind::Car, Car::ControlState::LoseControl)); }
TEST_F(CarTest, ReliefTruckDoesNotRev) {
    EXPECT_FALSE(RevOnTouch(Car::CarKind::ReliefCar, Car::ControlState::PlayerControl));
}

// The limiter turns the chassis back by a × step × 0.9 degrees each step, pushes a chassis on its roof
// along its own down axis, and frees locked wheels once the tilt passes 60°.
TEST_F(CarTest, RotationLimiterTable) {
    struct Case {
        // Angles may exceed 180: 210 is the same pose as -150, so it turns back in the positive
        // direction.
        float angle;
        // With a step of 0.02 s, 30° gives 30 × 0.02 × 0.9 = 0.54° against the tilt. At 15° the
        // limiter does nothing at all, so small tilts are left alone.
        float turnPerStep;
        bool pushed;
        bool unlocks;
    } cases[] = {
        {15, 0, false, false},   {30, -0.54f, false, false}, {-30, 0.54f, false, false},
        {70, -1.26f, false, true}, {150, -2.7f, true, true}, {210, 2.7f, true, true},
    };
    Build();
    car->_controlState = Car::ControlState::LoseControl;  // only the limiter acts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Speed and spin left over from the row before would falsify both the turn and the push.
        Chassis()->SetVelocity({0, 0});
        Chassis()->SetAngularVelocity(0);
        Chassis()->MoveRotation(c.angle);
        // The car is off for the step that applies the new angle, or the limiter would act before
        // the starting angle is read.
        car->SetEnabled(false);
        Step();  // the pose is taken up
        car->SetEnabled(true);
        // Locks the wheels again for each row, since a row above 60° frees them.
        car->OnBrake(false);
        float before = Chassis()->rotation();
        Step();
        // Brings the difference into -180 to 180, so a rotation that wraps round a full turn still
        // compares as the small angle it is.
        float turned = std::remainder(Chassis()->rotation() - before, 360.0f);
        EXPECT_NEAR(turned, c.turnPerStep, 0.02f);
        Vec2 v = Chassis()->velocity();
        if (c.pushed) {
            // 500 N on 10 kg for one step, along the chassis' own down axis (up, for a chassis on its roof)
            float rad = before * 3.14159265f / 180;
            Vec2 down{std::sin(rad), -std::cos(rad)};
            // 500 / 10 × 0.02 = 1 unit of speed along the push.
            EXPECT_NEAR(v.x * down.x + v.y * down.y, 1.0f, 0.05f);
            EXPECT_GT(v.y, 0);
        } else {
            EXPECT_NEAR(std::hypot(v.x, v.y), 0, 1e-4f);
        }
        // At 70° the wheels come free without a push, so the two effects have separate thresholds.
        EXPECT_EQ(Locked(wheels[0]), !c.unlocks);
    }
}

TEST_F(CarTest, WaterCapsTheSpeedAtEightAndPushesBelowIt) {
    Build();
    GameObject* water = GameObject::Create("Water");
    water->SetTag("Water");
    Add<BoxCollider2D>(water, [](BoxCollider2D& c) {
        // Large enough to hold the chassis at 0 as well as the wheels at y = -5.
        c.size = {20, 20};
        c.isTrigger = true;
    });
    Step();
    Step();  // trigger stay reaches the car from the second step on
    ASSERT_EQ(car->_groundStyle, Car::GroundStyle::InWater);
    Down(ChassisScreenX() + 100);
    Chassis()->SetVelocity({10, 1});
    Step();
    // The cap works on x alone: (10, 1) becomes (8, 1), so rising and sinking are untouched.
    EXPECT_NEAR(Chassis()->velocity().x, 8, 1e-3f);
    EXPECT_NEAR(Chassis()->velocity().y, 1, 1e-3f);
    // The marker's 0.2 plus a shift of 0.3 to the right, the side being driven to.
    EXPECT_NEAR(Chassis()->centerOfMass().x, 0.5f, 1e-4f);  // weight shifted towards the drive
    Chassis()->SetVelocity({2, 0});
    Step();
    // Below the cap a force of 200 acts on mass 10: 2 + 20 × 0.02 = 2.4 after one step.
    EXPECT_NEAR(Chassis()->velocity().x, 2 + 200.0f / 10 * Time::fixedDeltaTime(), 1e-3f);
    water->SetActive(false);
    // As on the way in, the change needs two steps until the car counts as on land.
    Step();
    Step();
    EXPECT_EQ(car->_groundStyle, Car::GroundStyle::OnLand);
}

TEST_F(CarTest, BrakingInWaterMakesNoSmoke) {
    Build();
    // Set directly and with no step before the brake, because a step without water would turn it
    // back to OnLand.
    car->_groundStyle = Car::GroundStyle::InWater;
    car->OnBrake(true);
    for (auto& w : wheels) EXPECT_TRUE(Locked(w));
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("digger_brakes"));
}

TEST_F(CarTest, SpringboardBindDrivesAtNine) {
    Build();
    car->isBound = true;
    Down(ChassisScreenX() - 100);
    Chassis()->SetVelocity({0, 2});
    Step();
    // The speed is set outright to 9 towards the touched side, whatever it was before; the
    // vertical 2 stays.
    EXPECT_NEAR(Chassis()->velocity().x, -9, 1e-3f);
    EXPECT_NEAR(Chassis()->velocity().y, 2, 1e-3f);
}

TEST_F(CarTest, SystemControlDrivesAtItsSpeedWithWheelsFree) {
    Build();
    // Locks the wheels first, so that finding them free below proves system control released them.
    car->OnBrake(false);
    car->systemSpeed = 3;
    car->_controlState = Car::ControlState::SystemControl;
    Chassis()->SetVelocity({0, 1.5f});
    Step();
    EXPECT_NEAR(Chassis()->velocity().x, 3, 1e-3f);
    EXPECT_NEAR(Chassis()->velocity().y, 1.5f, 1e-3f);
    for (auto& w : wheels) EXPECT_FALSE(Locked(w));
    // The engine sounds as if driven, although no finger is down.
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
}

TEST_F(CarTest, SprintAndSpeedUpSetTheChassisVelocity) {
    Build();
    car->Sprint({4, 5});
    EXPECT_NEAR(Chassis()->velocity().x, 4, 1e-4f);
    EXPECT_NEAR(Chassis()->velocity().y, 5, 1e-4f);
    // Sprint replaces both components, CarSpeedUp just the horizontal one: (4, 5) becomes (7, 5).
    // Neither needs a step to take effect.
    car->CarSpeedUp(7);
    EXPECT_NEAR(Chassis()->velocity().x, 7, 1e-4f);
    EXPECT_NEAR(Chassis()->velocity().y, 5, 1e-4f);
}

TEST_F(CarTest, WrecksStopCollidingWithTheTruckAfterThreeSeconds) {
    // The wreck is in the world before the car starts, and its tag is what marks it as one.
    GameObject* wreck = GameObject::Create("Wreck");
    wreck->SetTag("ScrapCar");
    auto* wreckCollider = Add<BoxCollider2D>(wreck, [](BoxCollider2D& c) { c.size = {3, 1}; });
    Build();
    Collider2D* chassisCollider = car->carBody->GetComponent<Collider2D>();
    Collider2D* wheelCollider = wheels[0]->GetComponent<Collider2D>();
    // Up to this point truck and wreck still collide; the change falls between 2.5 and 3.1 s.
    Run(2.5f);
    EXPECT_FALSE(Physics2D::GetIgnoreCollision(wreckCollider, chassisCollider));
    Run(0.6f);
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(wreckCollider, chassisCollider));
    // Ignoring is set per pair of colliders, so a wheel has to be checked as well as the chassis.
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(wreckCollider, wheelCollider));
}

TEST_F(CarTest, MissingPartsAreSkippedNotFatal) {
    GameObject* root = GameObject::Create("Empty");
    // A car with no chassis, wheels, marker or smoke assigned. Start, touch, brake and speed-up
    // each have to get by without them.
    car = root->AddComponent<Car>();
    Frame();
    FingerDownEvent e;
    e.position = {10, 10};
    car->OnFingerDown(e);
    car->OnBrake(true);
    car->CarSpeedUp(3);
    Run(0.2f);
    EXPECT_TRUE(errors.empty());
    // The missing chassis is reported once, not again by each later call or frame.
    EXPECT_EQ(CountLogs("no carBody"), 1);
}

}  // namespace
}  // namespace tt
