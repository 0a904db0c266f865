// The bridges with real zones and bodies: the rides, the tilts, the trap, and what happens with the
// two-body trucks and with data a bridge cannot use.
#include <gtest/gtest.h>

#include "driving/follow_target.h"
#include "platform/core/time.h"
#include "world/bridges.h"
#include "world/world_support.h"

namespace tt {
namespace {

// Drives trucks onto bridges, or moves a bare target where no truck is needed, and checks how
// decks, leaves, lamps, sounds and the truck's controls change over time. ElevatorTest and
// TrapTest build their scene in Build with the truck parked far from the zones, and a test starts
// the action by placing it inside one. The two angle formulas are also tested alone, without a
// world. Rides are checked at times added up from the placement, so changing one Run shifts the
// checks after it.
class BridgeTest : public WorldFieldTest {};

// ------------------------------------------------------------------------------------------ elevator

class ElevatorTest : public BridgeTest {
 protected:
    // The platform starts at y 1.82 and must reach -9, a way of 10.82. The lamps begin switched
    // off, so a lit one can only be the bridge's work.
    void Build() {
        root = GameObject::Create("Elevator");
        platform = MakeBox("Platform", {0, 1.82f}, {12, 0.4f}, root);
        upper = MakeZone("Upper", {4, 2.5f}, {1, 1}, root);
        lower = MakeZone("Lower", {2, -8.3f}, {1, 1}, root);  // under the rear body when the ride ends
        for (int i = 0; i < 6; ++i) {
            lamps.push_back(GameObject::Create("Lamp"));
            lamps.back()->SetActive(false);
        }
        elevator = Add<ElevatorBridge>(root, [&](ElevatorBridge& e) {
            e.bridge = Ref<GameObject>(platform);
            e.leftTrigger = Ref<GameObject>(lower);
            e.rightTrigger = Ref<GameObject>(upper);
            for (GameObject* l : lamps) e.light.emplace_back(l);
        });
        truck = MakeTruck({-20, 2.5f}, true);
        Frame();
    }
    GameObject* root = nullptr;
    GameObject* platform = nullptr;
    GameObject* upper = nullptr;
    GameObject* lower = nullptr;
    std::vector<GameObject*> lamps;
    ElevatorBridge* elevator = nullptr;
    Truck truck;
};

TEST_F(ElevatorTest, UpperZoneCarriesTheTruckDownWithThreeLampsAndReleasesItAtSeven) {
    Build();
    // The upper zone spans x 3.5 to 4.5 and y 2 to 3, so this puts the truck in its middle.
    Place(truck, {4, 2.5f});
    Run(0.1f);
    EXPECT_TRUE(elevator->riding());
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::LoseControl);
    EXPECT_EQ(truck.root->parent(), platform);  // the whole truck, not half of it
    // 2.2 s into the ride: the first lamp is lit, the second not yet.
    Run(2.1f);
    EXPECT_TRUE(lamps[0]->activeSelf());
    EXPECT_FALSE(lamps[1]->activeSelf());
    // 5.3 s in, with the third lamp lit and the truck still without control.
    Run(3.1f);
    EXPECT_TRUE(lamps[2]->activeSelf());
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::LoseControl);
    Run(1.8f);  // 7.1 s
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);
    EXPECT_EQ(truck.root->parent(), nullptr);
    EXPECT_NEAR(platform->transform().localPosition().y, -9, 1e-3f);
    // The truck sinks by as much as the platform, from 1.82 to -9, and so ends at 2.5 - 10.82 =
    // -8.32. A truck left to fall after the platform would be off this height.
    EXPECT_NEAR(truck.y(), 2.5f - 10.82f, 0.05f);  // it rode all the way without slipping
    for (GameObject* l : lamps) EXPECT_FALSE(l->activeSelf());
}

// A zone touched mid-ride, or the arrival zone the released truck stands in, starts no ride.
TEST_F(ElevatorTest, NoSecondRideUntilTheReleasedTruckHasDrivenOut) {
    Build();
    Place(truck, {4, 2.5f});
    Run(2);
    // Stands in the starting zone during the ride and stays there after it, so it must neither
    // restart nor prolong the ride.
    Truck other = MakeTruck({4, 2.5f}, false);  // a second truck in the upper zone mid-ride
    // 2 + 5.2 = 7.2 s, just past the release at seven.
    Run(5.2f);
    EXPECT_FALSE(elevator->riding());
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);
    // released with its rear body in the lower zone: nothing starts while it stands there
    Run(1);
    EXPECT_FALSE(elevator->riding());
    // The second truck is taken out of the upper zone, so that only the first one can start the
    // next ride.
    Place(other, {-30, 0});
    Place(truck, {-15, -8.3f});
    // Time for the zone to notice that the truck has left; without it, leaving and coming back
    // would look like one unbroken stay.
    Run(0.2f);
    Place(truck, {3, -8.3f});
    Run(0.1f);
    EXPECT_TRUE(elevator->riding());  // out and back in: up it goes
}

TEST_F(ElevatorTest, UnsetPlatformWarnsOnceAndDoesNothing) {
    root = GameObject::Create("Elevator");
    upper = MakeZone("Upper", {4, 2.5f}, {1, 1}, root);
    elevator = Add<ElevatorBridge>(root, [&](ElevatorBridge& e) { e.rightTrigger = Ref<GameObject>(upper); });
    truck = MakeTruck({4, 2.5f}, false);
    // The truck stands in the zone for many frames, yet each unset field may be reported only
    // once, and as a warning: the list of errors must stay empty.
    Run(0.5f);
    EXPECT_FALSE(elevator->riding());
    EXPECT_EQ(CountLogs("field 'bridge': not set"), 1);
    EXPECT_EQ(CountLogs("field 'leftTrigger': not set"), 1);
    EXPECT_TRUE(errors.empty());
}

// ------------------------------------------------------------------------------------------ sliding

TEST_F(BridgeTest, SlidingBridgeCarriesATruckThatBumpsTheArmedWall) {
    GameObject* root = GameObject::Create("Sliding");
    GameObject* deck = MakeBox("Deck", {0, 0}, {8, 0.4f}, root);
    Add<Rigidbody2D>(deck, [](Rigidbody2D& b) { b.bodyType = RigidbodyType2D::Kinematic; });
    deck->transform().SetLocalPosition({0, 0, 0});
    // The walls are children of the deck and travel with it, while the two zones belong to the
    // root and stay where they are, beyond the deck's ends at either stop.
    GameObject* rightWall = MakeBox("RightWall", {3.8f, 1}, {0.3f, 2}, deck);
    GameObject* leftWall = MakeBox("LeftWall", {-3.8f, 1}, {0.3f, 2}, deck);
    GameObject* leftZone = MakeZone("LeftZone", {-10, 1}, {1, 2}, root);
    GameObject* rightZone = MakeZone("RightZone", {30, -4}, {1, 2}, root);
    auto* sliding = Add<SlidingBridge>(root, [&](SlidingBridge& s) {
        s.moveBridge = Ref<GameObject>(deck);
        s.upPosition = {0, 0};
        s.downPosition = {20, -5};
        s.leftTrigger = Ref<GameObject>(leftZone);
        s.rightTrigger = Ref<GameObject>(rightZone);
        s.leftBridgeWall = Ref<GameObject>(leftWall);
        s.rightBridgeWall = Ref<GameObject>(rightWall);
    });
    Truck truck = MakeTruck({0, 0.8f}, false);
    Frame();
    // Only the wall on the side the bridge will travel to is armed at the start.
    EXPECT_FALSE(leftWall->activeSelf());
    truck.body()->SetVelocity({4, 0});
    // The direction turns to Null when the bump is accepted, so this waits for the start of the
    // ride, not for its end. It is still Null after the arrival.
    for (int i = 0; i < 60 && sliding->_bridgeMoveDirection != SlidingBridge::BridgeMoveDirection::Null; ++i) Frame();
    ASSERT_EQ(sliding->_bridgeMoveDirection, SlidingBridge::BridgeMoveDirection::Null);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::LoseControl);
    EXPECT_TRUE(Playing("car_falldown_hit"));
    // The checks at 0.6 s and 0.8 s enclose the moment the gears start: the hit is heard first,
    // the machinery later.
    Run(0.6f);
    EXPECT_FALSE(Playing("gears_rotate"));
    Run(0.2f);
    EXPECT_TRUE(Playing("gears_rotate"));
    Run(3);
    Vec3 p = deck->transform().localPosition();
    EXPECT_NEAR(p.x, 20, 1e-3f);
    EXPECT_NEAR(p.y, -5, 1e-3f);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);
    // The truck is expected to keep its place on the deck, about 1.85 right of the centre, where
    // it met the wall. Left behind, it would be near 1.85 instead of 21.85.
    EXPECT_NEAR(truck.x(), 20 + 1.85f, 0.3f);  // carried, not left behind
    EXPECT_TRUE(leftWall->activeSelf());
    EXPECT_FALSE(rightWall->activeSelf());
    // bumping the left wall now does nothing: the truck has not passed the right zone
    Place(truck, {-2.5f + 20, -4.2f});
    // Drives at the left wall from 2.5 left of the deck's centre, and at 0.8 above the deck as at
    // the start, so it really meets the wall.
    truck.body()->SetVelocity({-4, 0});
    Run(1);
    EXPECT_EQ(sliding->_bridgeMoveDirection, SlidingBridge::BridgeMoveDirection::Null);
    EXPECT_EQ(truck.car->_controlState, Car::ControlState::PlayerControl);
}

// ------------------------------------------------------------------------------------------ rotation

TEST(RotationBridgeAngle, FromPlusThreeFourAtTheLeftToMinusTwentyAtTheRight) {
    // The angle falls evenly by 23.25 degrees over the span: 3.4 at the left end, 3.4 - 11.625 =
    // -8.225 half-way and -19.85 at the right end.
    struct Case { float x, angle; };
    for (Case c : {Case{0, 3.4f}, Case{5, 3.4f - 11.625f}, Case{10, 3.4f - 23.25f}})
        EXPECT_NEAR(RotationBridge::DeckAngle(c.x, 0, 10), c.angle, 1e-4f) << c.x;
}

TEST_F(BridgeTest, RotationDeckFollowsTheTruckAndHitsOnceAVisit) {
    GameObject* root = GameObject::Create("Rotation");
    GameObject* deck = GameObject::Create("Deck");
    deck->SetParent(root, false);
    GameObject* left = MakeZone("LeftPoint", {-6, 0}, {0.5f, 3}, root);
    GameObject* middle = MakeZone("MiddlePoint", {0, 0}, {0.5f, 3}, root);
    GameObject* right = MakeZone("RightPoint", {6, 0}, {0.5f, 3}, root);
    GameObject* leftZone = MakeZone("LeftZone", {-8, 0}, {1, 3}, root);
    GameObject* rightZone = MakeZone("RightZone", {8, 0}, {1, 3}, root);
    auto* bridge = Add<RotationBridge>(root, [&](RotationBridge& b) {
        b.bridge = Ref<GameObject>(deck);
        b.leftPoint = Ref<GameObject>(left);
        b.middlePoint = Ref<GameObject>(middle);
        b.rightPoint = Ref<GameObject>(right);
        b.leftTrigger = Ref<GameObject>(leftZone);
        b.rightTrigger = Ref<GameObject>(rightZone);
    });
    Truck truck = MakeTruck({-3, 0}, true);
    follow->target = Ref<GameObject>(truck.head);
    Frame();
    // The angle after the first frame is the reference, so the check does not depend on what the
    // deck starts with.
    float rest = deck->transform().localEulerAngles().z;
    Run(0.1f);
    EXPECT_EQ(deck->transform().localEulerAngles().z, rest);  // outside (middle, right): holds
    // Goes just past the middle point first and gives it time to react, before moving on into the
    // right half.
    Place(truck, {1, 0});
    Run(0.1f);
    Place(truck, {3.5f, 0});
    Run(0.1f);
    // Euler angles read from 0 to 360, so a negative tilt needs 360 added: 3.4 - 23.25 * 3.5 / 6 =
    // -10.16 reads as 349.84.
    EXPECT_NEAR(deck->transform().localEulerAngles().z, 360 + RotationBridge::DeckAngle(3.5f, 0, 6), 0.01f);
    EXPECT_TRUE(bridge->up);
    EXPECT_TRUE(Playing("machine_cartoon_bridge"));
    // arriving at the right point faster than 1 to the right: one hit
    truck.body()->SetVelocity({3, 0});
    for (int i = 0; i < 60 && bridge->up; ++i) Frame();
    EXPECT_TRUE(Playing("bridge_hit"));
    EXPECT_FALSE(bridge->up);
    // Silences the first hit, which might still be sounding and be taken for a second one.
    App::MgrAudio()->Stop("bridge_hit");
    // Sets the truck back between the middle and the right point and sends it on again. `up` was
    // cleared by the first hit and has not been set since.
    Place(truck, {5, 0});
    truck.body()->SetVelocity({3, 0});
    Run(0.5f);
    EXPECT_FALSE(Playing("bridge_hit"));  // no second hit before the middle point is left again
}

// ------------------------------------------------------------------------------------------ trap

class TrapTest : public BridgeTest {
 protected:
    // The leaves rest a hundredth of a degree on either side of zero, the left one at 359.99 and
    // the right one at 0.01. An angle moved by plain interpolation between 275 and 359.99, or 85
    // and 0.01, then never has to cross zero.
    void Build() {
        GameObject* root = GameObject::Create("Trap");
        left = MakeBox("LeftLeaf", {-3, 0}, {6, 0.4f}, root);
        left->transform().SetLocalEulerAngles({0, 0, 359.99f});
        right = MakeBox("RightLeaf", {3, 0}, {6, 0.4f}, root);
        right->transform().SetLocalEulerAngles({0, 0, 0.01f});
        deckZone = MakeZone("Deck", {0, 1}, {6, 1.5f}, root);
        pit = MakeZone("Pit", {0, -4}, {8, 3}, root);
        trap = Add<TrapBridge>(root, [&](TrapBridge& t) {
            t.leftBridge = Ref<GameObject>(left);
            t.rightBridge = Ref<GameObject>(right);
            t.trigger = Ref<GameObject>(deckZone);
            t.closedTrigger = Ref<GameObject>(pit);
        });
        truck = MakeTruck({-20, 1}, true);
        Frame();
    }
    GameObject *left = nullptr, *right = nullptr, *deckZone = nullptr, *pit = nullptr;
    TrapBridge* trap = nullptr;
    Truck truck;
};

TEST_F(TrapTest, HalfASecondOnTheDeckOpensItOnceEvenWithTwoBodies) {
    Build();
    Place(truck, {0.5f, 1});
    Run(0.3f);
    EXPECT_FALSE(trap->open());
    // Counting each body by itself would give 0.6 here and open the trap too early.
    EXPECT_NEAR(trap->time, 0.3f, 0.021f);  // both bodies stay: one step counts once
    Run(0.25f);
    EXPECT_TRUE(trap->open());
    EXPECT_TRUE(Playing("rotate_up"));
    // With the deck zone off, a truck still in it cannot open the trap a second time.
    EXPECT_FALSE(deckZone->GetComponent<Collider2D>()->enabled());
    Run(0.5f);
    // The leaves swing in opposite directions: the left one from 359.99 down to 275, the right one
    // from 0.01 up to 85.
    EXPECT_NEAR(left->transform().localEulerAngles().z, 275, 0.1f);
    EXPECT_NEAR(right->transform().localEulerAngles().z, 85, 0.1f);
}

TEST_F(TrapTest, PassingQuicklyDoesNotOpenAndReenteringStartsTheCountAgain) {
    Build();
    Place(truck, {0.5f, 1});
    Run(0.3f);
    Place(truck, {-20, 1});
    // Lets the zone notice the exit. If the count were kept, the two stays would add up to 0.6 s
    // and open the trap.
    Run(0.1f);
    Place(truck, {0.5f, 1});
    Run(0.3f);
    EXPECT_FALSE(trap->open());
}

TEST_F(TrapTest, DrivingOutOfThePitClosesTheLeavesTheShortWayAndScaresTheDriver) {
    Build();
    Place(truck, {0.5f, 1});
    Run(0.6f);
    ASSERT_TRUE(trap->open());
    // Closing needs the truck to enter the pit and then leave it, so it is left there long enough
    // for the entry to register.
    Place(truck, {0, -4});
    Run(0.2f);
    Place(truck, {20, 0});
    Run(0.1f);
    EXPECT_FALSE(trap->open());
    EXPECT_TRUE(Playing("rotate_down"));
    EXPECT_TRUE(deckZone->GetComponent<Collider2D>()->enabled());
    Run(0.3f);
    // half-way back: the leaves swing the 85° they came, not the long way round
    float l = left->transform().localEulerAngles().z, r = right->transform().localEulerAngles().z;
    // Going the long way, the left leaf would turn below 275 and the right one above 85, so these
    // two checks tell the directions apart.
    EXPECT_GT(l, 275);
    EXPECT_LT(r, 85);
    Run(0.5f);
    EXPECT_NEAR(left->transform().localEulerAngles().z, 359.99f, 0.05f);
    EXPECT_NEAR(right->transform().localEulerAngles().z, 0.01f, 0.05f);
}

// ------------------------------------------------------------------------------------------ bascule

TEST(LondonBridgeAngle, TwentyFiveAtTheLeftNoneAtTheRight) {
    // The angle falls evenly from 25 to 0 over the span from 2 to 12: at 7, half of the way is
    // left and so half of the angle, 12.5.
    struct Case { float x, angle; };
    for (Case c : {Case{2, 25}, Case{7, 12.5f}, Case{12, 0}})
        EXPECT_NEAR(LondonBridge::LeafAngle(c.x, 2, 12), c.angle, 1e-4f) << c.x;
}

TEST_F(BridgeTest, BasculeLeafFollowsTheTruckAndHoldsOutsideItsSpan) {
    GameObject* root = GameObject::Create("Bascule");
    GameObject* leaf = GameObject::Create("Leaf");
    leaf->SetParent(root, false);
    GameObject* minor = GameObject::Create("Lamp");
    minor->SetParent(leaf, false);
    GameObject* l = GameObject::Create("L");
    l->SetParent(root, false);
    l->transform().SetPosition({2, 0, 0});
    GameObject* r = GameObject::Create("R");
    r->SetParent(root, false);
    r->transform().SetPosition({12, 0, 0});
    Add<LondonBridge>(root, [&](LondonBridge& b) {
        b.mainBridge = Ref<GameObject>(leaf);
        b.minorBridge = Ref<GameObject>(minor);
        b.leftTransform = Ref<GameObject>(l);
        b.rightTransform = Ref<GameObject>(r);
    });
    GameObject* target = GameObject::Create("Target");
    follow->target = Ref<GameObject>(target);
    struct Step { float x, angle; };
    // The order matters, as a target outside the span keeps the last angle. At 15 the leaf stays
    // at the 12.5 it had at 7, where clamping would give 0; at -3 it stays at 0, where clamping
    // would give 25.
    for (Step s : {Step{2, 25}, Step{7, 12.5f}, Step{15, 12.5f}, Step{12, 0}, Step{-3, 0}}) {
        target->transform().SetPosition({s.x, 0, 0});
        Frame();
        float z = leaf->transform().eulerAngles().z;
        // Turns a reading just below 360 into a small negative angle, so that a tiny error around
        // zero does not look like a full turn.
        EXPECT_NEAR(z > 180 ? z - 360 : z, s.angle, 0.01f) << s.x;
        float m = minor->transform().eulerAngles().z;
        EXPECT_NEAR(m > 180 ? m - 360 : m, 0, 0.01f);  // the minor part stays upright
    }
}

TEST_F(BridgeTest, BasculeWithoutASpanIsRefused) {
    GameObject* root = GameObject::Create("Bascule");
    GameObject* leaf = GameObject::Create("Leaf");
    GameObject* l = GameObject::Create("L");
    GameObject* r = GameObject::Create("R");
    l->transform().SetPosition({5, 0, 0});
    // The two ends differ only in height. Both have x 5, so the span the angle is worked out over
    // has no width.
    r->transform().SetPosition({5, 3, 0});
    auto* bridge = Add<LondonBridge>(root, [&](LondonBridge& b) {
        b.mainBridge = Ref<GameObject>(leaf);
        b.leftTransform = Ref<GameObject>(l);
        b.rightTransform = Ref<GameObject>(r);
    });
    auto faults = CheckComponent(*bridge);
    // Exactly one fault is expected, so leaving minorBridge unset does not count as one.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].field, "rightTransform");
    GameObject* target = GameObject::Create("Target");
    // The worst place for a span of zero: target and both ends share x 5, and dividing 0 by 0
    // would give a NaN angle. The leaf must instead stay at exactly 0.
    target->transform().SetPosition({5, 0, 0});
    follow->target = Ref<GameObject>(target);
    Run(0.2f);
    float z = leaf->transform().eulerAngles().z;
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_EQ(z, 0);
}

}  // namespace
}  // namespace tt
