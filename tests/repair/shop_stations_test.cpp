// The stations of the real shop where fingers can do what a script cannot: two at once, a tap while
// another finger holds something, a tap too quick for the dock; and the record's stored wheel names.
#include <gtest/gtest.h>

#include "platform/data/settings.h"
#include "platform/physics/physics2d.h"
#include "repair/robot_arm.h"
#include "repair/scrap_car_messages.h"
#include "repair/wheel_change.h"
#include "repair/repair_support.h"

namespace tt {
namespace {

// Only direct children are counted, so a wheel still on the dock or held by a finger does not add
// to the number.
int NewWheelsOn(const GameObject& site) {
    int n = 0;
    for (int i = 0; i < site.childCount(); ++i) n += site.GetChild(i)->name() == "NewWheel" ? 1 : 0;
    return n;
}

TEST_F(ShopTest, TwoWheelsLetGoOnOneSiteFitOneAndTheOtherGoesBackToTheDock) {
    ReoairShopManage* shop = OpenShop("NewPickup");
    ASSERT_TRUE(shop && shop->wheelDock && shop->_scrapCarMessages);
    shop->WheelDockCome();
    Run(1);
    GameObject* front = shop->wheelDock->frontWheel.get();
    GameObject* back = shop->wheelDock->backWheel.get();
    GameObject* site = shop->_scrapCarMessages->rightWheel.get();
    ASSERT_TRUE(front && back && site);

    // The screen position is taken before the finger goes down, because the wheel follows the
    // finger afterwards and the drag needs a fixed start.
    Vec2 from = ScreenOf(*front);
    Down(*front, 0);
    Frame();
    MoveTo(from, *site, 0);
    Run(0.9f);  // the back wheel is free to take now
    from = ScreenOf(*back);
    Down(*back, 1);
    Frame();
    MoveTo(from, *site, 1);
    // Both fingers lift before the next frame, so two wheels are let go over the same site
    // together and only one may take it.
    Up(*site, 0);
    Up(*site, 1);
    Frame();
    Run(2);

    EXPECT_EQ(NewWheelsOn(*site), 1);
    // Entry 1 is the marker of the right wheel's site, and it is gone once a wheel has been fitted
    // there.
    EXPECT_FALSE(shop->_scrapCarMessages->wheelPoint[1]);
    // the other one is back on the dock and can be taken again
    GameObject* returned = front->parent() == site ? back : front;
    // Which of the two wheels wins is left open: the one that is not a child of the site is taken
    // as returned. It must hang on the dock's spawn again with its collider on, or no finger could
    // pick it up.
    EXPECT_EQ(returned->parent(), shop->wheelDock->spawn.get());
    EXPECT_TRUE(returned->GetComponent<Collider2D>()->enabled());
}

TEST_F(ShopTest, AQuickTapOnTheFrontWheelLeavesTheBackOneUntouchable) {
    ReoairShopManage* shop = OpenShop("NewPickup");
    ASSERT_TRUE(shop && shop->wheelDock);
    shop->WheelDockCome();
    Run(1);
    GameObject* back = shop->wheelDock->backWheel.get();
    TapAt(ScreenOf(*shop->wheelDock->frontWheel));
    Run(1.5f);
    // In the test above the back wheel becomes free while the front one is held for a longer time.
    // A quick tap must not have that effect, even 1.5 seconds later.
    EXPECT_FALSE(back->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ(shop->wheelDock->frontWheel->parent(), shop->wheelDock->spawn.get());
}

TEST_F(ShopTest, ATapOnTheOldPartWhileTheHandIsHeldFitsThePartOnce) {
    // The wait is 4.2 seconds and not the default 1.2, as the arm must have arrived and be Free
    // before its part can be taken.
    ReoairShopManage* shop = OpenShop("NewPickup", 4.2f);
    ASSERT_TRUE(shop && shop->leftArm && shop->_scrapCarMessages);
    RobotArmControl* arm = shop->leftArm.get();
    ASSERT_EQ(arm->_robotArmState, RobotArmControl::RobotArmState::Free);
    // The part is remembered now because heldPart() gives null once it has been fitted, and the
    // checks at the end still need it.
    GameObject* part = arm->heldPart();
    ASSERT_TRUE(part);
    GameObject* site = Find("GlassPosition");
    ASSERT_TRUE(site);

    Down(*part, 0);  // the hand is held where the part hangs
    Frame();
    // A second finger taps while finger 0 keeps holding. The release 2.5 seconds later then comes
    // during the arm's work and must not start the job again.
    TapAt(ScreenOf(*site), 1);
    Run(2.5f);
    Up(*part, 0);
    Frame();
    Run(8);

    EXPECT_FALSE(shop->_scrapCarMessages->glassPoint);
    EXPECT_EQ(part->parent(), site);
    EXPECT_EQ(arm->_robotArmState, RobotArmControl::RobotArmState::Work);
    EXPECT_FALSE(arm->heldPart());  // it went up for good, with no second part
    EXPECT_GT(arm->transform().localPosition().y, 12.9f);
}

TEST_F(ShopTest, TheWheelNamesOfTheFittedWheelsAndNothingStaleForASiteWithoutOne) {
    // Both settings begin with an old name. The empty back name at the end therefore proves that
    // the setting was overwritten, not merely that it had never been set.
    Settings::SetString("BackWheelName", "JPWheel");
    Settings::SetString("FrontWheelName", "JPWheel");
    GameObject* car = GameObject::Create("Car");
    auto* record = car->AddComponent<ScrapCarMessages>();
    GameObject* backSite = GameObject::Create("WheelPosition");
    GameObject* frontSite = GameObject::Create("WheelPosition");
    GameObject* wheel = GameObject::Create("NewWheel");
    wheel->AddComponent<NewWheelManage>()->wheelName = "SPCWheel";
    wheel->SetParent(frontSite);
    // The left site supplies the back wheel's name and the right site the front one's. Only the
    // right site has a wheel, so just one missing wheel is logged.
    record->leftWheel.Reset(backSite);
    record->rightWheel.Reset(frontSite);
    record->GetWheelName();
    EXPECT_EQ(Settings::GetString("FrontWheelName"), "SPCWheel");
    EXPECT_EQ(Settings::GetString("BackWheelName"), "");
    EXPECT_EQ(CountLogs("no wheel 'NewWheel' fitted"), 1);
}

struct KindCase {
    const char* carName;
    ScrapCarName kind;
    const char* storedName;  // "CarName" once the shop has opened
};
class ShopKindTest : public ShopTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ShopKindTest, TheSettingChoosesTheWreckAndAnyOtherNameBuildsAPickUp) {
    const KindCase& c = GetParam();
    ReoairShopManage* shop = OpenShop(c.carName);
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->_scrapCarName, c.kind);
    // The name has to match exactly: "newpickup" in small letters falls back to the pick-up like
    // an unknown name, and the setting is rewritten to "NewPickup" so that later readers find a
    // valid kind.
    EXPECT_EQ(Settings::GetString("CarName"), c.storedName);
    ASSERT_TRUE(shop->targetScrapCar);
    EXPECT_EQ(shop->targetScrapCar->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Kinematic);
    // Falling back is normal behaviour and must not log an error, even for an empty name.
    EXPECT_TRUE(errors.empty());
}

// The tests are named by index because googletest wants unique, non-empty names, and one of the
// car names is empty.
INSTANTIATE_TEST_SUITE_P(Names, ShopKindTest, ::testing::Values(
    KindCase{"NewJeep", ScrapCarName::Jeep, "NewJeep"}, KindCase{"NewPickup", ScrapCarName::PickUp, "NewPickup"},
    KindCase{"NewSedan", ScrapCarName::SedanCar, "NewSedan"}, KindCase{"NewSportsA", ScrapCarName::SportsCarA, "NewSportsA"},
    KindCase{"", ScrapCarName::PickUp, "NewPickup"}, KindCase{"newpickup", ScrapCarName::PickUp, "NewPickup"},
    KindCase{"bluereliefcar", ScrapCarName::PickUp, "NewPickup"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace tt
