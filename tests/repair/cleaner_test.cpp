// The cleaner on a small bench of its own: a director, the cleaner and one jam site. Fingers are the
// cleaner's and the jam's own press and click listeners, so two can act at once.
#include <gtest/gtest.h>

#include <cmath>

#include "components/drag_object.h"
#include "platform/data/settings.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui.h"
#include "repair/cleaner.h"
#include "repair/reoair_shop_manage.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class CleanerTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Settings::SetString("CarName", "NewSportsB");
        GameObject* director = GameObject::Create("ReoairShopManage");
        ReoairShopManage* shop = director->AddComponent<ReoairShopManage>();

        machine = GameObject::Create("Cleaner");
        machine->transform().SetLocalPosition({7, 14, 0});
        // A kinematic body is not pulled down by gravity, so the machine stays where the test or
        // its own sequence puts it.
        machine->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        BoxCollider2D* own = machine->AddComponent<BoxCollider2D>();
        own->isTrigger = true;
        machine->AddComponent<DragObject>();
        cleaner = machine->AddComponent<Cleaner>();
        cleaner->workPos = {1, 3};
        shop->cleaner.Reset(machine);

        site = GameObject::Create("JamPosition");
        site->transform().SetLocalPosition({1, 1, 0});
        site->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);  // as on the lifted wreck
        site->AddComponent<BoxCollider2D>()->isTrigger = true;
        jam = GameObject::Create("ExpireJam");
        jam->SetParent(site, false);
        jam->AddComponent<BoxCollider2D>();
        marker = GameObject::Create("Point");
        marker->SetParent(site, false);
        ExpireJamOnPress* onPress = site->AddComponent<ExpireJamOnPress>();
        onPress->jam.Reset(jam);
        onPress->point.Reset(marker);
        // Cleaning destroys the marker, after which the raw pointer must not be used. The Ref
        // turns false instead, and the tests read that as "the jam has been cleaned".
        markerRef.Reset(marker);
        Frame();
    }
    void Press(bool down) {
        // The listeners are called directly, without hit testing, so a press reaches the machine
        // wherever it is at that moment.
        for (auto& listener : UIEventListener::Get(*machine)->onPress) listener(machine, down);
    }
    void TapJam() {
        for (auto& listener : UIEventListener::Get(*jam)->onClick) listener(jam);
    }
    // Coming in must be over within 1.6 seconds. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    void Ready() {
        cleaner->CleanerCome();
        Run(1.6f);
        ASSERT_EQ(cleaner->_cleanerState, Cleaner::CleanerState::Free);
    }
    // As a finger drags it: a little each frame.
    void SlideTo(Vec2 to) {
        // The start is read once, before the machine moves, so the steps are equal. From (1, 1) to
        // (7, 6.2) step 15 has f = 0.5 and lands on (4, 3.6).
        const Vec3 from = At();
        for (int i = 1; i <= 30; ++i) {
            const float f = static_cast<float>(i) / 30;
            machine->transform().SetLocalPosition({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0});
            Frame();
        }
    }
    Vec3 At() const { return machine->transform().localPosition(); }

    GameObject *machine = nullptr, *site = nullptr, *jam = nullptr, *marker = nullptr;
    Cleaner* cleaner = nullptr;
    Ref<GameObject> markerRef;
};

TEST_F(CleanerTest, ATapOnTheJamWhileTheCleanerIsHeldCleansOnceAndTheReleaseChangesNothing) {
    Ready();
    Press(true);
    TapJam();
    Run(0.5f);
    EXPECT_FALSE(markerRef);
    Press(false);  // mid-cleaning: must not start a second run over the tweens
    Run(6);
    // The machine ends at y 11 after the cleaning. The second press and release below must leave
    // it there, which shows that a finished cleaner no longer reacts.
    EXPECT_NEAR(At().y, 11, 1e-3);
    EXPECT_FALSE(cleaner->IsSequenceRunning("Cleaning"));
    Press(true);
    Press(false);
    Run(2);
    EXPECT_NEAR(At().y, 11, 1e-3);  // gone for good
}

TEST_F(CleanerTest, ATapOnTheJamWhileTheCleanerComesInDoesNothingAndTheJamStaysTappable) {
    cleaner->CleanerCome();
    Run(0.3f);
    TapJam();
    Run(0.5f);
    EXPECT_TRUE(markerRef);
    // By now 0.3 + 0.5 + 1 = 1.8 seconds have passed, more than the 1.6 that Ready allows for
    // coming in, so the second tap meets a free cleaner.
    Run(1);
    TapJam();
    Run(0.5f);
    EXPECT_FALSE(markerRef);
}

TEST_F(CleanerTest, TouchedTheJamDraggedOffAndReleasedStillCleans) {
    Ready();
    Press(true);
    SlideTo({1, 1});
    ASSERT_EQ(cleaner->_cleanerState, Cleaner::CleanerState::Work);
    // Touching the jam has already set the Work state. Dragging away does not take it back, so the
    // release cleans although the machine is far from the site, and it is brought back to x 1.
    SlideTo({7, 6.2f});
    Press(false);
    Run(0.05f);
    EXPECT_FALSE(markerRef);
    Run(0.7f);
    EXPECT_NEAR(At().x, 1, 1e-3);
}

struct RangeCase {
    Vec2 at;
    bool sentBack;
};
class CleanerRangeTest : public CleanerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(CleanerRangeTest, HeldOutOfItsBoxItGoesBackAtOnceAndTheReleaseOnlyFreesTheDrag) {
    Ready();
    Press(true);
    machine->transform().SetLocalPosition({GetParam().at.x, GetParam().at.y, 0});
    Frame();
    // This is read while the finger is still down, so going back must be set off by the position
    // and not by the release.
    EXPECT_EQ(cleaner->_cleanerState == Cleaner::CleanerState::Hide, GetParam().sentBack);
    Press(false);
    EXPECT_TRUE(machine->GetComponent<DragObject>()->enabled());
    // Both kinds of case end the same way: sent back or simply let go, the cleaner is Free again
    // and the jam has not been touched.
    Run(1.5f);
    EXPECT_EQ(cleaner->_cleanerState, Cleaner::CleanerState::Free);
    EXPECT_TRUE(markerRef);
}

// The right edge lies between x 14.9 and 15.1. Being too far left or too low also sends it back,
// but y 100 does not, so height alone is no reason to return.
INSTANTIATE_TEST_SUITE_P(Box, CleanerRangeTest, ::testing::Values(
    RangeCase{{15.1f, 6.2f}, true}, RangeCase{{14.9f, 6.2f}, false}, RangeCase{{-1.1f, 6.2f}, true},
    RangeCase{{7, 0.1f}, true}, RangeCase{{7, 100}, false}));

}  // namespace
}  // namespace tt
