// The eight rebuilt cars from their real templates, driven with one finger over a test track: a 22°
// climb, a crest, bumps taken at cruising speed and a dip. Each must get 30 units along within 15 s
// without turning over, and stop when the finger goes down behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "driving/car.h"
#include "platform/anim/animation.h"
#include "platform/render/camera.h"
#include "platform/ui/gesture.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_joints.h"
#include "platform/render/render.h"
#include "driving/driving_support.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

struct NewCarCase {
    const char* name;
    const char* wheelSprite;
    float wheelX;       // the body's wheel sites are at ±wheelX
    float wheelRadius;
};

const NewCarCase kNewCars[] = {
    {"NewJeep", "Textures/Wheels/JPWheel", 1.2f, 0.44f},
    {"NewLuxuryA", "Textures/Wheels/LCAWheel", 1.5f, 0.42f},
    {"NewLuxuryB", "Textures/Wheels/LCBWheel", 1.36f, 0.42f},
    {"NewPickup", "Textures/Wheels/PUWheel", 1.25f, 0.40f},
    {"NewSedan", "Textures/Wheels/SECWheel", 1.25f, 0.40f},
    {"NewSportsA", "Textures/Wheels/SPAWheel", 1.32f, 0.40f},
    {"NewSportsB", "Textures/Wheels/SPBWheel", 1.3f, 0.40f},
    {"NewSportsC", "Textures/Wheels/SPCWheel", 1.28f, 0.40f},
};

// Ground height along the track (the car starts at x 0 on flat ground at y 0). The bumps come after
// a long flat run, so the car meets them at full speed.
const std::vector<Vec2> kTrack = {
    {-20, 0}, {5, 0}, {12, 2.83f},                                        // 22° climb
    {16, 2.83f}, {22, 1},                                                 // crest and a run down
    {30, 1}, {30.4f, 1.14f}, {30.6f, 1.2f}, {30.8f, 1.14f}, {31.2f, 1},   // bump 0.2
    {34, 1}, {34.4f, 1.14f}, {34.6f, 1.2f}, {34.8f, 1.14f}, {35.2f, 1},   // bump 0.2
    {38, 1}, {40, 0.2f}, {42, 0.2f}, {44, 1},                             // dip
    {140, 1}};

class NewCarsTest : public GameTest, public ::testing::WithParamInterface<NewCarCase> {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        camera = MakeMainCamera({0, 2}, 8);

        auto t = Resources::Load<Template>(std::string("Prefabs/") + GetParam().name);
        ASSERT_TRUE(t);
        root = Instantiate(*t);
        ASSERT_TRUE(root);
        root->transform().SetPosition({0, GetParam().wheelRadius + 0.03f, 0});
        car = root->GetComponent<Car>();
        ASSERT_TRUE(car);
        // the ground goes in once the car stands at its start: moved there, its wheels would be swept
        // up from the origin through the ground line
        World::Frame(0.04f);  // two physics steps
        GameObject* ground = GameObject::Create("Ground");
        ground->SetTag("Terrain");
        auto* edge = ground->AddComponent<EdgeCollider2D>();
        edge->friction = 0.9f;
        edge->SetPoints(kTrack);
        Run(1.0f);  // settle on the suspension
    }
    Rigidbody2D* Chassis() const { return car->chassis(); }
    // A finger on the screen at this fraction of its width, as the touch detectors deliver it.
    void Touch(float screenFraction) { FingerDownAt(*car, Host::ScreenSize().x * screenFraction); }
    void Lift(float screenFraction) { FingerUpAt(*car, Host::ScreenSize().x * screenFraction); }
    // Keeps the camera on the chassis so "right of the car" stays on the screen.
    void DriveFor(float seconds, float* maxTilt = nullptr, float* maxWheelGap = nullptr) {
        for (float t = 0; t < seconds; t += 0.1f) {
            Vec3 p = Chassis()->transform().position();
            camera->transform().SetPosition({p.x, p.y + 2, -10});
            Run(0.1f);
            if (maxTilt) *maxTilt = std::max(*maxTilt, std::fabs(Tilt(*Chassis())));
            if (maxWheelGap) *maxWheelGap = std::max(*maxWheelGap, WheelGap());
        }
    }
    // How far a wheel has left its site on the body (the suspension may give a little).
    float WheelGap() const {
        float gap = 0;
        for (size_t i = 0; i < car->wheels.size(); ++i) {
            float side = i == 0 ? -GetParam().wheelX : GetParam().wheelX;
            Vec2 site = root->transform().TransformPoint({side, 0, 0}).xy();
            Vec2 at = car->wheels[i]->GetComponent<Rigidbody2D>()->position();
            gap = std::max(gap, (at - site).Length());
        }
        return gap;
    }

    Camera* camera = nullptr;
    GameObject* root = nullptr;
    Car* car = nullptr;
};

TEST_P(NewCarsTest, RootIsTheChassisWithTwoDressableWheels) {
    const NewCarCase& c = GetParam();
    EXPECT_EQ(car->_carKind, Car::CarKind::Car);
    EXPECT_EQ(car->carBody.get(), root);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_TRUE(root->GetComponent<Rigidbody2D>());
    EXPECT_TRUE(root->GetComponent<Collider2D>());
    ASSERT_TRUE(car->centerOfMassMarker);
    ASSERT_EQ(car->wheels.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        GameObject* w = car->wheels[i].get();
        ASSERT_TRUE(w);
        SCOPED_TRACE(w->name());
        EXPECT_EQ(w->tag(), "Wheel");
        EXPECT_TRUE(w->GetComponent<Rigidbody2D>());
        auto* circle = w->GetComponent<CircleCollider2D>();
        ASSERT_TRUE(circle);
        EXPECT_FLOAT_EQ(circle->radius, c.wheelRadius);
        EXPECT_NEAR(w->transform().localPosition().x, i == 0 ? -c.wheelX : c.wheelX, 1e-4);
        // the map scene swaps the picture and its scale on this child, never on the wheel's body
        GameObject* sprite = w->FindChild("Sprite");
        ASSERT_TRUE(sprite);
        auto* sr = sprite->GetComponent<SpriteRenderer>();
        ASSERT_TRUE(sr && sr->sprite);
        EXPECT_EQ(sr->sprite->path(), c.wheelSprite);
        EXPECT_EQ(sprite->transform().localScale(), Vec3(1, 1, 1));
    }
    // both wheels hang on the chassis' suspension
    int joined = 0;
    for (auto* j : root->GetComponents<WheelJoint2D>()) {
        for (auto& w : car->wheels) joined += j->connectedBody && &j->connectedBody->gameObject() == w.get();
    }
    EXPECT_EQ(joined, 2);
    ASSERT_EQ(car->brakeSmoke.size(), 2u);
    for (auto& s : car->brakeSmoke) {
        ASSERT_TRUE(s && s->GetComponent<Animator>());
        EXPECT_TRUE(s->GetComponent<Animator>()->HasState(0, "BrakeSmoke Animation"));
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(NewCarsTest, DrivesRightOverTheTrackWithoutTurningOver) {
    float startX = Chassis()->position().x;
    EXPECT_LT(std::fabs(Chassis()->velocity().x), 0.3f);  // a fresh car stands still on flat ground
    Touch(0.95f);
    float maxTilt = 0, maxGap = 0, maxSpeed = 0;
    for (int i = 0; i < 15; ++i) {
        DriveFor(1, &maxTilt, &maxGap);
        maxSpeed = std::max(maxSpeed, Chassis()->velocity().x);
    }
    float travelled = Chassis()->position().x - startX;
    EXPECT_GE(travelled, 30) << "stuck at x " << Chassis()->position().x;
    EXPECT_GT(maxSpeed, 5) << "never reached cruising speed";
    EXPECT_LT(maxTilt, 45) << "tilted too far";
    EXPECT_LT(std::fabs(Tilt(*Chassis())), 25);
    EXPECT_LT(maxGap, 0.3f) << "a wheel came away from its site";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(NewCarsTest, BrakesToAStopFromCruisingSpeed) {
    Touch(0.95f);
    DriveFor(4);
    float vx = Chassis()->velocity().x;
    EXPECT_GT(vx, 5) << "too slow";
    EXPECT_LT(vx, 7.5f) << "too fast";
    Lift(0.95f);
    Touch(0.05f);  // behind the car while it rolls right: a brake
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
    float maxTilt = 0;
    DriveFor(0.1f, &maxTilt);
    for (auto& puff : car->brakeSmoke) {
        GameObject* frame = puff->FindChild("Puff");
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->activeSelf()) << "no smoke at " << puff->name();
    }
    DriveFor(2.4f, &maxTilt);
    EXPECT_LT(std::fabs(Chassis()->velocity().x), 0.3f);
    EXPECT_LT(maxTilt, 30) << "tipped onto its nose";
}

INSTANTIATE_TEST_SUITE_P(Rebuilt, NewCarsTest, ::testing::ValuesIn(kNewCars),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tt
