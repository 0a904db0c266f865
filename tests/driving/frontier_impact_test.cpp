// The map-edge zone and the impact sound, with real trigger and collision contacts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/mgr_audio.h"
#include "driving/car.h"
#include "driving/frontier_restriction.h"
#include "driving/impact_audios.h"
#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "driving/driving_support.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

GameObject* Box(const std::string& name, Vec2 at, Vec2 size, const char* tag, bool body, bool trigger = false,
                GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->SetParent(parent, false);
    o->SetTag(tag);
    o->transform().SetPosition({at.x, at.y, 0});
    if (body) Add<Rigidbody2D>(o, [](Rigidbody2D& b) { b.gravityScale = 0; });
    Add<BoxCollider2D>(o, [&](BoxCollider2D& c) {
        c.size = size;
        c.isTrigger = trigger;
    });
    return o;
}

void MoveTo(GameObject* o, Vec2 at) { o->transform().SetPosition({at.x, at.y, 0}); }

class FrontierTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        MakeMainCamera({0, 0}, 5);
        for (float x : {-10.0f, 10.0f}) {
            GameObject* zone = Box(x < 0 ? "LeftEdge" : "RightEdge", {x, 0}, {2, 4}, "Untagged", false, true);
            zone->AddComponent<FrontierRestriction>();
        }
    }
    // An articulated truck: cab and rear body both tagged "Player", one wheel.
    void Build() {
        root = GameObject::Create("Truck");
        head = Box("HeadBody", {1, 0}, {1.5f, 1}, "Player", true, false, root);
        rear = Box("RearBody", {-1, 0}, {1.5f, 1}, "Player", true, false, root);
        wheel = Box("Wheel", {0, -3}, {0.5f, 0.5f}, "Wheel", true, false, root);
        car = Add<Car>(root, [&](Car& c) {
            c.carBody = Ref<GameObject>(head);
            c.rearBody = Ref<GameObject>(rear);
            c.wheels = {Ref<GameObject>(wheel)};
        });
        Frame();
    }
    bool WheelLocked() const {
        return HasFlag(wheel->GetComponent<Rigidbody2D>()->constraints, RigidbodyConstraints2D::FreezeRotation);
    }
    void TouchLeftOfTheTruck() { FingerDownAt(*car, 10); }

    GameObject* root = nullptr;
    GameObject* head = nullptr;
    GameObject* rear = nullptr;
    GameObject* wheel = nullptr;
    Car* car = nullptr;
};

TEST_F(FrontierTest, EdgeBrakesWithoutSmokeHoldsHalfASecondThenRefusesLeft) {
    Build();
    car->_carState = Car::CarState::LeftMove;
    MoveTo(rear, {-9.5f, 0});
    Run(0.05f);
    EXPECT_TRUE(car->isFrontier);
    EXPECT_EQ(car->_controlState, Car::ControlState::LoseControl);
    EXPECT_EQ(car->_carState, Car::CarState::Brake);
    EXPECT_TRUE(WheelLocked());
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("digger_brakes"));
    Run(0.3f);
    EXPECT_EQ(car->_controlState, Car::ControlState::LoseControl);
    Run(0.25f);
    EXPECT_EQ(car->_controlState, Car::ControlState::PlayerControl);
    TouchLeftOfTheTruck();
    EXPECT_EQ(car->_carState, Car::CarState::Brake);  // left refused
    MoveTo(rear, {-1, 0});
    Run(0.05f);
    EXPECT_FALSE(car->isFrontier);
    TouchLeftOfTheTruck();
    EXPECT_EQ(car->_carState, Car::CarState::LeftMove);
}

// At the far end of a map the truck must be able to drive back: each edge refuses only the move
// toward itself.
TEST_F(FrontierTest, EachEdgeRefusesOnlyTheMoveTowardItself) {
    Build();
    const struct {
        const char* edge;
        float x;
        float toward;  // screen pixels from the cab, toward the edge
        Car::CarState back;
    } cases[] = {{"left", -9.5f, -200, Car::CarState::RightMove}, {"right", 9.5f, 200, Car::CarState::LeftMove}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        MoveTo(head, {c.x, 0});
        Run(0.6f);  // in, braked, and handed back after half a second
        ASSERT_TRUE(car->isFrontier);
        ASSERT_EQ(car->_controlState, Car::ControlState::PlayerControl);
        float cab = Camera::main()->WorldToScreenPoint(head->transform().position()).x;
        FingerDownAt(*car, cab + c.toward);
        EXPECT_EQ(car->_carState, Car::CarState::Brake);
        FingerUpAt(*car, cab + c.toward);
        FingerDownAt(*car, cab - c.toward);
        EXPECT_EQ(car->_carState, c.back);
        FingerUpAt(*car, cab - c.toward);
        MoveTo(head, {1, 0});
        Run(0.05f);
        EXPECT_FALSE(car->isFrontier);
    }
}

TEST_F(FrontierTest, TruckStaysAtTheEdgeUntilBothBodiesHaveLeft) {
    Build();
    MoveTo(rear, {-10, 0});
    MoveTo(head, {-9.2f, 0});
    Run(0.05f);
    ASSERT_TRUE(car->isFrontier);
    MoveTo(head, {1, 0});  // the cab drives out, the rear body is still in the zone
    Run(0.05f);
    EXPECT_TRUE(car->isFrontier);
    MoveTo(rear, {-1, 0});
    Run(0.05f);
    EXPECT_FALSE(car->isFrontier);
}

TEST_F(FrontierTest, OnlyThePlayersBodiesCount) {
    Build();
    MoveTo(wheel, {-10, 0});
    GameObject* crate = Box("Crate", {-10, 1}, {0.5f, 0.5f}, "Untagged", true);
    (void)crate;
    Run(0.05f);
    EXPECT_FALSE(car->isFrontier);
    EXPECT_EQ(car->_controlState, Car::ControlState::PlayerControl);
}

class ImpactAudiosTest : public GameTest {};

// Bumping into the object sideways (a crate the truck pushes along, or backs into) sounds; a resting
// touch, or a body that is not the player's, is silent.
TEST_F(ImpactAudiosTest, CollisionPath) {
    struct Case {
        const char* tag;
        float x, vx;  // the truck starts at x (the crate is at 2) moving at vx
        bool sounds;
    } cases[] = {{"Player", 0, 4, true}, {"Player", 4, -4, true}, {"Player", 1, 0, false}, {"Untagged", 0, 4, false}};
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.vx));
        App::MgrAudio()->Stop("digger_hit");
        GameObject* crate = Box("Crate", {2, y}, {1, 1}, "Untagged", true);
        Add<ImpactAudios>(crate, [](ImpactAudios& a) { a.audiosName = "digger_hit"; });
        GameObject* truck = Box("Truck", {c.x, y}, {1, 0.8f}, c.tag, true);
        truck->GetComponent<Rigidbody2D>()->SetVelocity({c.vx, 0});
        Run(0.5f);
        EXPECT_EQ(App::MgrAudio()->IsPlaying("digger_hit"), c.sounds);
        Run(1.0f);  // the sound ends and goes: a later case's sound is a new one, not this one restarted
        y += 5;
    }
}

// Falling into the object's zone at 5 units a second or faster sounds; a slower drop is silent.
TEST_F(ImpactAudiosTest, TriggerPath) {
    struct Case {
        float vy;
        bool sounds;
    } cases[] = {{-6, true}, {-3, false}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        App::MgrAudio()->Stop("digger_hit");
        GameObject* target = GameObject::Create("Board");  // the sound listens to another object's zone
        GameObject* zone = Box("Zone", {x, 0}, {2, 1}, "Untagged", false, true);
        Add<ImpactAudios>(target, [&](ImpactAudios& a) {
            a.impactObj = Ref<GameObject>(zone);
            a.audiosName = "digger_hit";
        });
        GameObject* truck = Box("Truck", {x, 1.2f}, {1, 0.8f}, "Player", true);
        truck->GetComponent<Rigidbody2D>()->SetVelocity({0, c.vy});
        Run(0.3f);
        EXPECT_EQ(App::MgrAudio()->IsPlaying("digger_hit"), c.sounds);
        Run(1.0f);  // as above: each case's sound is its own
        x += 10;
    }
}

}  // namespace
}  // namespace tt
