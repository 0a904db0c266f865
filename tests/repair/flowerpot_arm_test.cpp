// The flowerpot arm on a small bench: the real arm template over one flowerpot site of a LuxuryCarB.
// Fingers are the hand's press listener and the pot's click listener, so a tap can come during a hold.
#include <gtest/gtest.h>

#include "platform/data/resources.h"
#include "platform/data/settings.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui.h"
#include "repair/reoair_shop_manage.h"
#include "repair/robot_arm.h"
#include "support/game_fixture.h"
#include "world/flowerpot.h"

namespace tt {
namespace {

using State = RobotArmControl::RobotArmState;

class FlowerpotArmTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Settings::SetString("CarName", "NewLuxuryB");
        ReoairShopManage* shop = GameObject::Create("ReoairShopManage")->AddComponent<ReoairShopManage>();
        auto rig = Resources::Load<Template>("Prefabs/Repair/RobotArm");
        ASSERT_TRUE(rig);
        GameObject* armObject = Instantiate(rig->root());
        ASSERT_TRUE(armObject);
        arm = armObject->GetComponent<RobotArmControl>();
        arm->_robotArmKind = RobotArmControl::RobotArmKind::FlowerPotArm;
        shop->flowerPotArm.Reset(arm);

        site = GameObject::Create("FlowerpotPosition");
        site->transform().SetPosition({-5, -5, 0});  // out of the hand's reach unless the hand is sent
        site->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        site->AddComponent<CircleCollider2D>()->isTrigger = true;
        GameObject* marker = GameObject::Create("Point");
        marker->SetParent(site, false);
        markerRef.Reset(marker);
        pot = GameObject::Create("Flowerpot");
        pot->SetParent(site, false);
        pot->AddComponent<Flowerpot>();
        OldObjectOnPress* onPress = site->AddComponent<OldObjectOnPress>();
        onPress->_armSelect = OldObjectOnPress::ArmSelect::FlowerPot;
        onPress->oldObject.Reset(pot);
        Frame();
        arm->StartSequence("RobotArmRefresh", arm->RobotArmRefresh());
        Run(2.8f);
        ASSERT_EQ(arm->_robotArmState, State::Free);
    }
    void Press(bool down) {
        GameObject* hand = arm->handPoint.get();
        for (auto& listener : UIEventListener::Get(*hand)->onPress) listener(hand, down);
    }
    void TapPot() {
        for (auto& listener : UIEventListener::Get(*pot)->onClick) listener(pot);
    }

    RobotArmControl* arm = nullptr;
    GameObject *site = nullptr, *pot = nullptr;
    Ref<GameObject> markerRef;
};

TEST_F(FlowerpotArmTest, ATapOnThePotWhileTheHandIsHeldTakesThePotOnce) {
    Press(true);
    TapPot();
    Run(0.3f);
    Press(false);  // the arm is already at work: this release must not start a second way back
    EXPECT_FALSE(arm->IsSequenceRunning("RobotArmRecovery"));
    Run(8);
    EXPECT_FALSE(markerRef);
    EXPECT_EQ(pot->parent(), arm->spawn.get());
    EXPECT_EQ(arm->_robotArmState, State::Work);
}

TEST_F(FlowerpotArmTest, AHandLetGoInTheAirIsReadyAgainAndThePotStays) {
    Press(true);
    Frame();
    Press(false);
    Frame();
    EXPECT_EQ(arm->_robotArmState, State::Hide);
    Run(2);
    EXPECT_EQ(arm->_robotArmState, State::Free);
    EXPECT_TRUE(markerRef);
    EXPECT_EQ(pot->parent(), site);
}

}  // namespace
}  // namespace tt
