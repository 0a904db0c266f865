// The four relief trucks from their real templates, driven with one finger over a test track: a 22°
// climb, a crest, two half-unit bumps and a dip. Each must get 30 units along within 20 s without
// turning over, and stop when the finger goes down behind it.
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
#include "platform/core/time.h"
#include "driving/driving_support.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

struct TruckCase {
    const char* name;
    const char* chassisPath;  // "" : the root itself is the chassis
    bool articulated;
    int wheels;
};

const TruckCase kTrucks[] = {
    {"bluereliefcar", "HeadBody", true, 3},
    {"greenreliefcar", "", false, 2},
    {"orangereliefcar", "HeadBody", true, 4},
    {"redreliefcar", "", false, 2},
};

// Ground height along the track (the truck starts at x 0 on flat ground at y 0).
const std::vector<Vec2> kTrack = {
    {-20, 0}, {6, 0}, {14, 3.23f},                                        // 22° climb
    {20, 3.23f}, {28, 1},                                                 // crest and a gentle run down
    {29, 1}, {29.5f, 1.25f}, {30, 1.45f}, {30.5f, 1.5f}, {31, 1.45f},     // bump 0.5
    {31.5f, 1.25f}, {32, 1},
    {34, 1}, {34.5f, 1.25f}, {35, 1.45f}, {35.5f, 1.5f}, {36, 1.45f},     // bump 0.5
    {36.5f, 1.25f}, {37, 1},
    {39, 1}, {42, 0}, {44, 0}, {47, 1},                                   // dip
    {120, 1}};

class TrucksTest : public GameTest, public ::testing::WithParamInterface<TruckCase> {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        camera = MakeMainCamera({0, 2}, 8);

        GameObject* ground = GameObject::Create("Ground");
        ground->SetTag("Terrain");
        auto* edge = ground->AddComponent<EdgeCollider2D>();
        edge->friction = 0.9f;
        edge->SetPoints(kTrack);

        auto t = Resources::Load<Template>(std::string("Prefabs/") + GetParam().name);
        ASSERT_TRUE(t);
        // built in place: a truck made at the origin and moved would sweep its wheels through the ground
        GameObject* spawn = GameObject::Create("Spawn");
        spawn->transform().SetPosition({0, 0.62f, 0});
        root = Instantiate(*t, spawn);
        ASSERT_TRUE(root);
        car = root->GetComponent<Car>();
        ASSERT_TRUE(car);
        Run(1.0f);  // settle on the suspension
    }
    Rigidbody2D* Chassis() const { return car->chassis(); }
    // A finger on the screen at this fraction of its width, as the touch detectors deliver it.
    void Touch(float screenFraction) { FingerDownAt(*car, Host::ScreenSize().x * screenFraction); }
    void Lift(float screenFraction) { FingerUpAt(*car, Host::ScreenSize().x * screenFraction); }
    // Keeps the camera on the chassis so "right of the truck" stays on the screen.
    void DriveFor(float seconds, float* maxTilt = nullptr) {
        for (float t = 0; t < seconds; t += 0.1f) {
            Vec3 p = Chassis()->transform().position();
            camera->transform().SetPosition({p.x, p.y + 2, -10});
            Run(0.1f);
            if (maxTilt) *maxTilt = std::max(*maxTilt, std::fabs(Tilt(*Chassis())));
        }
    }

    Camera* camera = nullptr;
    GameObject* root = nullptr;
    Car* car = nullptr;
};

TEST_P(TrucksTest, TemplateHasItsPartsTaggedForTheWorld) {
    const TruckCase& c = GetParam();
    GameObject* chassis = *c.chassisPath ? root->FindChild(c.chassisPath) : root;
    ASSERT_TRUE(chassis);
    EXPECT_EQ(car->carBody.get(), chassis);
    EXPECT_EQ(chassis->tag(), "Player");
    EXPECT_EQ(car->_carKind, Car::CarKind::ReliefCar);
    ASSERT_EQ(static_cast<int>(car->wheels.size()), c.wheels);
    for (auto& w : car->wheels) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->tag(), "Wheel");
        EXPECT_TRUE(w->GetComponent<Rigidbody2D>());
    }
    EXPECT_EQ(static_cast<bool>(car->rearBody), c.articulated);
    if (c.articulated) {
        EXPECT_EQ(car->rearBody->tag(), "Player");
    }
    EXPECT_TRUE(car->centerOfMassMarker);
    EXPECT_FALSE(car->brakeSmoke.empty());
    for (auto& s : car->brakeSmoke) {
        ASSERT_TRUE(s && s->GetComponent<Animator>());
        EXPECT_TRUE(s->GetComponent<Animator>()->HasState(0, "BrakeSmoke Animation"));
    }
    EXPECT_TRUE(root->GetComponentInChildren<Camera>() == nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(TrucksTest, DrivesRightOverTheTrackWithoutTurningOver) {
    float startX = Chassis()->position().x;
    EXPECT_LT(std::fabs(Chassis()->velocity().x), 0.3f);  // a fresh truck stands still on flat ground
    Touch(0.95f);
    float maxTilt = 0;
    DriveFor(20, &maxTilt);
    float travelled = Chassis()->position().x - startX;
    EXPECT_GE(travelled, 30) << "stuck at x " << Chassis()->position().x;
    EXPECT_LT(maxTilt, 45) << "tilted too far";
    EXPECT_LT(std::fabs(Tilt(*Chassis())), 25);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(TrucksTest, ReachesCruisingSpeedAndBrakesToAStop) {
    Touch(0.95f);
    DriveFor(4);
    float vx = Chassis()->velocity().x;
    EXPECT_GT(vx, 4) << "too slow on the flat";
    EXPECT_LT(vx, 7.5f) << "too fast on the flat";
    Lift(0.95f);
    Touch(0.05f);  // behind the truck while it rolls right: a brake
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
    DriveFor(2.5f);
    EXPECT_LT(std::fabs(Chassis()->velocity().x), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Relief, TrucksTest, ::testing::ValuesIn(kTrucks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tt
