// The suction-cup lifter on a small bench of its own: a director, the carriage with cup, bar and pivot,
// and one roof site. Fingers are the cup's press listener and the roof's click listener, so a tap can
// come while the cup is held.
#include <gtest/gtest.h>

#include "components/drag_object.h"
#include "platform/data/settings.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/gesture.h"
#include "platform/ui/ui.h"
#include "repair/reoair_shop_manage.h"
#include "repair/suckers.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

using State = SuckersControl::SuckersState;

// SetUp wires the lifter's references by hand and then runs one frame, so the components have
// started before a test body begins. The tests move the cup themselves and call the UI listeners
// directly; no pointer input is injected.
class SuckersTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Settings::SetString("CarName", "NewSportsC");
        ReoairShopManage* shop = GameObject::Create("ReoairShopManage")->AddComponent<ReoairShopManage>();

        carriage = GameObject::Create("Suckers");
        carriage->transform().SetLocalPosition({0, 11, 0});
        GameObject* dot = GameObject::Create("Dot");
        dot->SetParent(carriage, false);
        dot->AddComponent<LongPressRecognizer>();
        cup = GameObject::Create("Cup");
        cup->SetParent(carriage, false);
        cup->transform().SetLocalPosition({0, -1.2f, 0});
        cup->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        cup->AddComponent<BoxCollider2D>()->isTrigger = true;
        cup->AddComponent<DragObject>();
        lifter = carriage->AddComponent<SuckersControl>();
        lifter->dot.Reset(dot);
        lifter->suckers.Reset(cup);
        shop->suckers.Reset(carriage);

        site = GameObject::Create("RoofPosition");
        site->transform().SetLocalPosition({-6, 0, 0});  // out of the cup's reach unless a test moves it
        site->AddComponent<BoxCollider2D>()->isTrigger = true;
        GameObject* marker = GameObject::Create("Point");
        marker->SetParent(site, false);
        markerRef.Reset(marker);
        site->AddComponent<RoofOnPress>();
        Frame();
    }
    // Calls the press listeners without moving the cup, so a drag is written as Press(true),
    // CupTo(y), Press(false).
    void Press(bool down) {
        for (auto& listener : UIEventListener::Get(*cup)->onPress) listener(cup, down);
    }
    void TapRoof() {
        for (auto& listener : UIEventListener::Get(*site)->onClick) listener(site);
    }
    // Brings the lifter to Free, from which a press counts as a hold. The extra 0.1 s carries the
    // run past the four-second arrival, and the ASSERT returns only from this helper, not from the
    // test.
    void Ready() {
        lifter->StartSequence("SuckersComeIn", lifter->SuckersComeIn());
        Run(4.1f);
        ASSERT_EQ(lifter->_suckersState, State::Free);
    }
    void CupTo(float y) { cup->transform().SetLocalPosition({0, y, 0}); }
    float CupY() const { return cup->transform().localPosition().y; }

    GameObject *carriage = nullptr, *cup = nullptr, *site = nullptr;
    SuckersControl* lifter = nullptr;
    // A Ref instead of a plain pointer, so that a test can ask whether the marker still exists
    // after the lift.
    Ref<GameObject> markerRef;
};

// Looks on both sides of the four-second mark: still Hide at 3.9 s, Free at 4.1 s.
TEST_F(SuckersTest, ItComesInAndIsUsableFourSecondsAfterTheCall) {
    lifter->StartSequence("SuckersComeIn", lifter->SuckersComeIn());
    Run(3.9f);
    EXPECT_EQ(lifter->_suckersState, State::Hide);
    Run(0.2f);
    EXPECT_EQ(lifter->_suckersState, State::Free);
    EXPECT_NEAR(carriage->transform().localPosition().y, SuckersControl::kCarriageTop, 1e-3);
}

TEST_F(SuckersTest, ATapOnTheRoofWhileTheCupIsHeldLiftsOnceAtTheKindsWorkingSpot) {
    Ready();
    Press(true);
    TapRoof();
    Run(0.3f);
    Press(false);  // mid-lift: must not start a second run over the tweens
    EXPECT_FALSE(lifter->IsSequenceRunning("SuckersWork"));
    EXPECT_FALSE(lifter->IsSequenceRunning("SuckersRecover"));
    EXPECT_FALSE(markerRef);
    Run(1);
    // 1.3 s after the tap the carriage stands at the x that goes with the car name set in SetUp.
    EXPECT_NEAR(carriage->transform().localPosition().x, -0.55f, 1e-3);
    Run(3);
    EXPECT_NEAR(carriage->transform().localPosition().y, 11, 1e-3);
    EXPECT_EQ(lifter->_suckersState, State::Hide);
    // By now 4.3 s have passed and the carriage is back at its starting height of 11; a second tap
    // must leave it there.
    TapRoof();
    Run(1);
    EXPECT_NEAR(carriage->transform().localPosition().y, 11, 1e-3);  // gone for good
}

TEST_F(SuckersTest, ACupPressedWhileItComesInIsNotLetGoOnceItIsReady) {
    lifter->StartSequence("SuckersComeIn", lifter->SuckersComeIn());
    Run(1);
    Press(true);
    Run(3.5f);
    CupTo(-1.5f);
    Press(false);
    Frame();
    EXPECT_EQ(lifter->_suckersState, State::Free);
    EXPECT_FALSE(lifter->IsSequenceRunning("SuckersRecover"));
}

struct ReleaseCase {
    float at;
    State rightAfter;
};
class SuckersReleaseTest : public SuckersTest, public ::testing::WithParamInterface<ReleaseCase> {};

// One frame after the release the state tells a snap (Free at once) from a spring back (Hide until
// the cup is home). Both must end Free at kCupTop within another 0.45 s, with the marker still
// there because no lift took place.
TEST_P(SuckersReleaseTest, ACupLetGoOffTheRoofSnapsOrSpringsBackAndIsReadyAgain) {
    Ready();
    Press(true);
    Frame();
    CupTo(GetParam().at);
    Press(false);
    Frame();
    EXPECT_EQ(lifter->_suckersState, GetParam().rightAfter);
    Run(0.45f);
    EXPECT_EQ(lifter->_suckersState, State::Free);
    EXPECT_NEAR(CupY(), SuckersControl::kCupTop, 1e-3);
    EXPECT_TRUE(markerRef);
}

// The change from snap to spring lies between -1.4 and -1.5; -3.4 stands for a long pull.
INSTANTIATE_TEST_SUITE_P(Heights, SuckersReleaseTest, ::testing::Values(
    ReleaseCase{-1.3f, State::Free}, ReleaseCase{-1.4f, State::Free}, ReleaseCase{-1.5f, State::Hide},
    ReleaseCase{-3.4f, State::Hide}));

}  // namespace
}  // namespace tt
