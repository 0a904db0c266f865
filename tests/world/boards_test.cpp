// Boards, the lift bar, the lock and the roadblock with real zones and bodies, one-body and two-body
// trucks alike.
#include <gtest/gtest.h>

#include "components/collider2d_event.h"
#include "driving/follow_target.h"
#include "world/boards.h"
#include "world/world_support.h"

namespace tt {
namespace {

// Puts a truck in reach of a board, lets simulated time run, and checks the board's movement, its
// sounds and who controls the truck. The scenes are made of real trigger zones and physics bodies,
// so contacts start the action, except where a spring test sets the contact state by hand.
// LiftTest and SpringTest keep their objects in members that stay null until Build is called, so a
// test must call it first. Waits for a contact are loops with a frame limit, and time is counted
// from the frame in which the contact was seen.
class BoardTest : public WorldFieldTest {};

// ------------------------------------------------------------------------------------------ accelerator

TEST_F(BoardTest, AcceleratorHoldsTenUnitsASecondForTwoSecondsEitherWay) {
    for (float entering : {3.0f, -3.0f}) {
        GameObject* board = GameObject::Create("Accelerator");
        board->AddComponent<Animator>();
        GameObject* zone = MakeZone("Zone", {0, 0}, {1, 3}, board);
        auto* acc = Add<AcceleratorBoard>(board, [&](AcceleratorBoard& a) { a.acceleratorTrigger = Ref<GameObject>(zone); });
        // The truck starts on the side it comes from, at -2 when driving right and at 2 when
        // driving left, so it always heads for the zone at 0.
        Truck truck = MakeTruck({entering > 0 ? -2.0f : 2.0f, 0.8f}, true);
        follow->target = Ref<GameObject>(truck.head);
        Frame();
        truck.body()->SetVelocity({entering, 0});
        // The rear body and the wheel get the same speed as the main body, so no part starts at
        // rest and holds the others back.
        for (GameObject* o : {truck.rear, truck.root->FindChild("Wheel")})
            o->GetComponent<Rigidbody2D>()->SetVelocity({entering, 0});
        // Stops in the very frame the board takes hold, which makes the 1.9 s and 0.2 s below
        // count from that moment.
        for (int i = 0; i < 60 && !acc->isSpeedUp; ++i) Frame();
        ASSERT_TRUE(acc->isSpeedUp);
        EXPECT_EQ(acc->_direction, entering > 0 ? AcceleratorBoard::Direction::Right : AcceleratorBoard::Direction::Left);
        EXPECT_FLOAT_EQ(acc->boardAnim->speed, entering > 0 ? 1.4f : -1.4f);
        EXPECT_TRUE(acc->boardAnim->enabled());
        // The zone is off while the push lasts and must be on again once it is over.
        EXPECT_FALSE(zone->GetComponent<Collider2D>()->enabled());
        EXPECT_TRUE(Playing("machine_rollers_loop"));
        Run(1.9f);
        float v = entering > 0 ? 10 : -10;
        // Such a narrow tolerance after 1.9 s shows that the speed is held, not given once and
        // then lost to friction. Both bodies are checked, as a push on one alone would stretch or
        // squeeze the truck.
        EXPECT_NEAR(truck.body()->velocity().x, v, 1e-3f);
        EXPECT_NEAR(truck.rear->GetComponent<Rigidbody2D>()->velocity().x, v, 1e-3f);
        // 1.9 + 0.2 = 2.1 s, so the two checks enclose the end at two seconds.
        Run(0.2f);
        EXPECT_FALSE(acc->isSpeedUp);
        EXPECT_FALSE(Playing("machine_rollers_loop"));
        EXPECT_TRUE(zone->GetComponent<Collider2D>()->enabled());
        EXPECT_FALSE(acc->boardAnim->enabled());
        // Both directions are tested in one world at the same place, so the first board and truck
        // must be gone before the second pair is built.
        DestroyImmediate(board);
        DestroyImmediate(truck.root);
        Frame();
    }
}

// ------------------------------------------------------------------------------------------ lifting bar

class LiftTest : public BoardTest {
 protected:
    // The start height decides which zone should be armed: -6 equals lowestPosition, so the
    // platform waits at the bottom. The truck is parked at x -30, away from both zones, so nothing
    // starts until a test places it.
    void Build(float startY) {
        GameObject* root = GameObject::Create("Lift");
        platform = MakeBox("Bar", {0, startY}, {8, 0.4f}, root);
        Add<Rigidbody2D>(platform, [](Rigidbody2D& b) { b.bodyType = RigidbodyType2D::Kinematic; });
        lower = MakeZone("Lower", {0, -5}, {1, 2}, root);
        upper = MakeZone("Upper", {14, 1}, {1, 2}, root);
        lift = Add<LiftingBar>(root, [&](LiftingBar& l) {
            l.bar = Ref<GameObject>(platform);
            l.leftTrigger = Ref<GameObject>(lower);
            l.rightTrigger = Ref<GameObject>(upper);
            l.lowestPosition = -6;
        });
        truck = MakeTruck({-30, 0}, true);
        Frame();
    }
    GameObject *platform = nullptr, *lower = nullptr, *upper = nullptr;
    LiftingBar* lift = nullptr;
    Truck truck;
};

// The platform waits below: the zone down there must be the armed one, or no truck is ever lifted.
TEST_F(LiftTest, ArmedAtTheLevelWhereThePlatformWaits) {
    Build(-6);
    EXPECT_TRUE(lower->activeSelf());
    EXPECT_FALSE(upper->activeSelf());
    // The platform's top is at -6 + 0.2 = -5.8, which puts the truck 0.5 above it. At the end the
    // top is at 0.2, hence the expected height of 0.7.
    Place(truck, {0.5f, -5.3f});
    Run(0.1f);
    EXPECT_TRUE(lift->carrying());
    EXPECT_EQ(truck.root->parent(), platform);  // the whole two-body truck rides
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::LoseControl);
    EXPECT_TRUE(Playing("bridge_change"));
    Run(3);
    EXPECT_NEAR(platform->transform().localPosition().y, 0, 1e-3f);
    EXPECT_NEAR(truck.y(), 0.7f, 0.05f);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);
    EXPECT_EQ(truck.root->parent(), nullptr);
    EXPECT_TRUE(upper->activeSelf());
    EXPECT_FALSE(lower->activeSelf());
}

TEST_F(LiftTest, UpperZoneSendsOnlyAnEmptyPlatformDown) {
    Build(-6);
    Place(truck, {0.5f, -5.3f});
    Run(1);
    // One second in, the ride must still be going on, or the second truck would not be testing the
    // middle of a lift.
    ASSERT_TRUE(lift->carrying());
    Truck other = MakeTruck({14, 1}, false);  // another truck in the upper zone mid-lift
    Run(0.5f);
    EXPECT_GT(platform->transform().localPosition().y, -6);
    Run(2);
    // The second truck has to leave first, so that the carried one alone sets off the upper zone
    // afterwards.
    DestroyImmediate(other.root);
    Place(truck, {14, 1});
    Run(0.2f);
    // Only 0.2 s have passed, so the empty platform returns far faster than it carries a truck.
    EXPECT_NEAR(platform->transform().localPosition().y, -6, 1e-3f);
    EXPECT_TRUE(lower->activeSelf());
}

// ------------------------------------------------------------------------------------------ lock

TEST_F(BoardTest, LockShutsFillsAndIgnoresItsResetZoneWhileRising) {
    GameObject* root = GameObject::Create("Lock");
    GameObject* water = MakeBox("Water", {0, 0}, {8, 0.4f}, root);
    Add<Rigidbody2D>(water, [](Rigidbody2D& b) { b.bodyType = RigidbodyType2D::Kinematic; });
    GameObject* door = GameObject::Create("Door");
    door->SetParent(root, false);
    GameObject* reset = MakeZone("Reset", {-12, -5}, {1, 2}, root);
    GameObject* up = MakeZone("Up", {0, -4}, {1, 2}, root);
    auto* lock = Add<Sluice>(root, [&](Sluice& s) {
        s.positionTrigger = Ref<GameObject>(reset);
        s.door = Ref<GameObject>(door);
        s.water = Ref<GameObject>(water);
        s.upTrigger = Ref<GameObject>(up);
        // Local heights: the water travels between -5 and 2, the door between 1 (open) and -2
        // (shut).
        s.fullY = 2, s.emptyY = -5, s.openY = 1, s.shutY = -2;
    });
    // Starts inside the reset zone, which spans y -6 to -4, so the water drops from 0 to -5
    // without further action.
    Truck truck = MakeTruck({-12, -4.5f}, true);
    Run(0.1f);
    EXPECT_NEAR(water->transform().localPosition().y, -5, 1e-4f);  // the reset zone emptied it
    Place(truck, {0, -4.2f});
    Run(0.1f);
    EXPECT_TRUE(lock->rising());
    EXPECT_TRUE(Playing("sluices_close"));
    EXPECT_EQ(truck.root->parent(), water);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);  // it keeps its controls
    // Long enough for the door to shut; the sound of rising water is expected only after that.
    Run(1.2f);
    EXPECT_NEAR(door->transform().localPosition().y, -2, 1e-3f);
    EXPECT_TRUE(Playing("water_grow_loop"));
    Truck other = MakeTruck({-12, -4.5f}, false);  // the reset zone mid-rise changes nothing
    Run(0.2f);
    EXPECT_GT(water->transform().localPosition().y, -5);
    DestroyImmediate(other.root);
    Run(8);
    EXPECT_FALSE(lock->rising());
    EXPECT_NEAR(water->transform().localPosition().y, 2, 1e-3f);
    // The water rises by 7, from -5 to 2, and the truck with it: -4.2 + 7 = 2.8.
    EXPECT_NEAR(truck.y(), 2.8f, 0.1f);  // it ended up on top
    EXPECT_EQ(truck.root->parent(), nullptr);
    EXPECT_FALSE(Playing("water_grow_loop"));
}

// ------------------------------------------------------------------------------------------ roadblock

TEST_F(BoardTest, RoadblockLetsEveryBodyAndWheelOfTheTruckThrough) {
    GameObject* root = GameObject::Create("Roadblock");
    std::vector<GameObject*> tyres;
    // Centres at 2, 3 and 4 with a width of 0.9 leave gaps of 0.1, too narrow for a truck, so it
    // can pass only if the collisions are ignored.
    for (int i = 0; i < 3; ++i) tyres.push_back(MakeBox("Tyre", {2.0f + i, 0}, {0.9f, 0.9f}, root));
    auto* block = Add<Roadblock>(root, [&](Roadblock& r) {
        for (GameObject* t : tyres) r.tire.emplace_back(t);
    });
    Truck truck = MakeTruck({-2, 0}, true);
    Frame();
    for (auto* b : truck.root->GetComponentsInChildren<Rigidbody2D>()) b->SetVelocity({4, 0});
    for (int i = 0; i < 60 && !block->passable(); ++i) Frame();
    ASSERT_TRUE(block->passable());
    EXPECT_TRUE(Playing("digger_hit"));
    // Checks the full grid of truck colliders against tyres, because a single pair left colliding
    // would catch that part of the truck on the block.
    for (auto* c : truck.root->GetComponentsInChildren<Collider2D>())
        for (GameObject* t : tyres)
            EXPECT_TRUE(Physics2D::GetIgnoreCollision(c, t->GetComponent<Collider2D>())) << c->name();
    EXPECT_EQ(block->carBody->CompareTag("Player"), true);
    EXPECT_EQ(block->wheel.size(), 1u);
}

// ------------------------------------------------------------------------------------------ spring

class SpringTest : public BoardTest {
 protected:
    // The floor spans y -1.0 to -0.8 and lies on the ground, whose top is at -1.0. The plate hangs
    // above it, held by the joint alone.
    void Build() {
        GameObject* root = GameObject::Create("Spring");
        ground = MakeBox("Ground", {0, -1.5f}, {40, 1}, nullptr, "Terrain");
        floor = MakeBox("Floor", {0, -0.9f}, {6, 0.2f}, root);
        Add<Rigidbody2D>(floor, [](Rigidbody2D& b) { b.bodyType = RigidbodyType2D::Static; });
        plate = MakeBox("Board", {0, 0.6f}, {6, 0.3f}, root);
        Add<Rigidbody2D>(plate, [](Rigidbody2D& b) {
            // Automatic mass has to be off for the mass of 1 to hold, as it would otherwise follow
            // from the collider's area. Frozen rotation keeps the plate level under an off-centre
            // load.
            b.useAutoMass = false;
            b.mass = 1;
            b.constraints = RigidbodyConstraints2D::FreezeRotation;
        });
        Add<SpringJoint2D>(floor, [&](SpringJoint2D& j) {
            j.connectedBody = Ref<Rigidbody2D>(plate->GetComponent<Rigidbody2D>());
            // With automatic distance the joint would take its length from the placement, 1.5
            // between the centres at 0.6 and -0.9, instead of the 2.1 set below.
            j.autoConfigureDistance = false;
            j.autoConfigureConnectedAnchor = false;
            j.enableCollision = true;  // the pressed plate rests on the floor
            j.distance = 2.1f;
            j.frequency = 0.6f;
            j.dampingRatio = 0.3f;
        });
        spring = Add<SpringBoard>(root, [&](SpringBoard& s) {
            s.board = Ref<GameObject>(plate);
            s.floor = Ref<GameObject>(floor);
        });
        Frame();
    }
    GameObject *ground = nullptr, *floor = nullptr, *plate = nullptr;
    SpringBoard* spring = nullptr;
};

TEST_F(SpringTest, ALevelTruckPressingThePlateDownIsThrownAndGetsControlBackAtHalfASecond) {
    Build();
    Run(2);  // the empty plate rests on its spring, above the floor
    EXPECT_FALSE(spring->isbond);
    Truck truck = MakeTruck({0, 1.6f}, true, true);
    spring->playerCar.Reset();
    // no map set-up here: the vehicle is the one the plate meets
    Collider2DEvent::Get(plate);
    // Waits for the plate to be pressed down and hands the car over only then, since the reference
    // was cleared above. The limit of 120 frames ends the wait if the throw never comes.
    for (int i = 0; i < 120 && !Playing("spring_boing"); ++i) {
        Frame();
        if (spring->isbond && !spring->playerCar) spring->playerCar.Reset(truck.car);
    }
    ASSERT_TRUE(Playing("spring_boing"));
    float start = truck.y();
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::LoseControl);
    EXPECT_FALSE(floor->GetComponent<Collider2D>()->enabled());
    // The checks at 0.45 s and 0.55 s enclose the half second after which control returns.
    Run(0.45f);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::LoseControl);
    Run(0.1f);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);
    // The peak may come after control is back, so the search goes on from here; the height gained
    // is measured from the moment of the throw.
    float peak = truck.y();
    for (int i = 0; i < 90; ++i) {
        Frame();
        peak = std::max(peak, truck.y());
    }
    EXPECT_GE(peak - start, 3);
    EXPECT_FALSE(spring->pushing());
    EXPECT_TRUE(truck.car->isBound);
    EXPECT_TRUE(floor->GetComponent<Collider2D>()->enabled());  // the spring is back at rest
    // The car's isBound outlasts the loss of control: it is still set when the floor collider is
    // back on, and clears only in this last stretch.
    Run(1.4f);
    EXPECT_FALSE(truck.car->isBound);
}

// The plate pressed down throws a truck standing on its wheels, never one lying on its side or roof.
TEST_F(SpringTest, OnlyATruckStandingOnItsWheelsIsThrown) {
    // The limit lies somewhere between 8 and 60 degrees; these cases do not pin it down further.
    const struct {
        float tilt;
        bool thrown;
    } cases[] = {{0, true}, {8, true}, {60, false}, {180, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tilt);
        // World and mixer are cleared for each case, as a spring_boing left from the tilt before
        // would pass for a new one. Build then replaces the members, which still point to the old
        // objects.
        World::Reset();
        AudioMixer::ResetForTests();
        Build();
        Truck truck = MakeTruck({0, 2}, false);
        truck.head->transform().SetEulerAngles({0, 0, c.tilt});
        Frame();
        // what the plate's floor contact sets when the pressed plate meets it under this truck
        spring->playerCar.Reset(truck.car);
        spring->isbond = true;
        Frame();
        EXPECT_EQ(Playing("spring_boing"), c.thrown);
        EXPECT_EQ(truck.car->_controlState == Car::ControlState::LoseControl, c.thrown);
    }
}

// A wheel that lands hard on the plate bonks; one that rolls or drops gently onto it is quiet.
TEST_F(SpringTest, AWheelLandingHardOnThePlateBonks) {
    const struct {
        float vy;
        bool bonks;
    } cases[] = {{-9, true}, {-2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vy);
        World::Reset();
        AudioMixer::ResetForTests();
        Build();
        Run(2);  // the plate at rest
        GameObject* wheel = MakeBox("Wheel", {0, 1.4f}, {0.5f, 0.5f}, nullptr, "Wheel");
        // Without gravity the wheel meets the plate at the speed set below, so the case alone
        // decides how hard it lands.
        Add<Rigidbody2D>(wheel, [](Rigidbody2D& b) { b.gravityScale = 0; });
        wheel->GetComponent<Rigidbody2D>()->SetVelocity({0, c.vy});
        bool bonked = false;
        for (int i = 0; i < 30; ++i) {
            Frame();
            // Remembers the sound from any frame, because a short one may be over before the 30
            // frames are.
            bonked = bonked || Playing("spring_hit");
        }
        EXPECT_EQ(bonked, c.bonks);
    }
}

}  // namespace
}  // namespace tt
