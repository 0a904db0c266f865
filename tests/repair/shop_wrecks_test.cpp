// The four shop wrecks as their templates are written: each job the kind opens has its site with the
// old part and a hidden marker where its arm's job expects them, the record points at them, the wheel
// sites and the filler port are complete, and the arms carry a new part for every job.
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"
#include "repair/new_object.h"
#include "repair/robot_arm.h"
#include "repair/scrap_car_messages.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

struct WreckCase {
    const char* tmpl;
    const char* leftSite;
    const char* rightSite;
    int leftPart, rightPart;  // entries of the arm's tools
};
// the sites of the left and right arms' jobs, and the entries of the arm's tools for them
const WreckCase kWrecks[] = {
    {"Prefabs/Repair/ShopJeep", "GlassPosition", "DoorPosition", 0, 1},
    {"Prefabs/Repair/ShopPickUp", "GlassPosition", "LightPosition", 4, 5},
    {"Prefabs/Repair/ShopSedanCar", "EngineHoodPosition", "LightPosition", 6, 7},
    {"Prefabs/Repair/ShopSportsCarA", "LightPosition", "EngineHoodPosition", 8, 9},
};

class ShopWreckTest : public GameTest, public ::testing::WithParamInterface<WreckCase> {};

// A job site: its trigger, its old part (tappable), its hidden marker, and the arm a tap sends.
void ExpectSite(const GameObject* site, OldObjectOnPress::ArmSelect arm) {
    ASSERT_TRUE(site);
    SCOPED_TRACE(site->Path());
    auto* trigger = site->GetComponent<Collider2D>();
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->isTrigger);
    auto* onPress = site->GetComponent<OldObjectOnPress>();
    ASSERT_TRUE(onPress);
    EXPECT_EQ(onPress->_armSelect, arm);
    EXPECT_GE(onPress->length, RobotArmControl::kHandNear);
    EXPECT_LE(onPress->length, RobotArmControl::kHandFar);
    GameObject* old = site->FindChild("OldObject");
    ASSERT_TRUE(old);
    EXPECT_EQ(onPress->oldObject.get(), old);
    EXPECT_TRUE(old->GetComponent<Collider2D>());
    // the old part is touched before the site's trigger and the body behind it
    EXPECT_LT(old->transform().position().z, site->transform().position().z);
    GameObject* point = site->FindChild("Point");
    ASSERT_TRUE(point);
    EXPECT_FALSE(point->activeSelf());
}

TEST_P(ShopWreckTest, EveryJobOfTheKindHasItsSiteMarkerAndPart) {
    const WreckCase& w = GetParam();
    auto t = Resources::Load<Template>(w.tmpl);
    ASSERT_TRUE(t);
    const GameObject& root = t->root();
    auto* record = root.GetComponent<ScrapCarMessages>();
    ASSERT_TRUE(record);
    ASSERT_TRUE(root.GetComponent<Rigidbody2D>());
    GameObject* body = root.FindChild("Body");
    ASSERT_TRUE(body);

    GameObject* left = body->FindChild(w.leftSite);
    GameObject* right = body->FindChild(w.rightSite);
    ExpectSite(left, OldObjectOnPress::ArmSelect::Left);
    ExpectSite(right, OldObjectOnPress::ArmSelect::Right);
    // the record's markers of the two jobs are the two sites' markers, and nothing else is open
    std::vector<GameObject*> jobMarkers;
    for (const Ref<GameObject>* m : {&record->glassPoint, &record->doorPoint, &record->lightPoint, &record->coverPoint,
                                     &record->jamPoint, &record->flowerPoint, &record->roofPoint})
        if (*m) jobMarkers.push_back(m->get());
    EXPECT_EQ(jobMarkers.size(), 2u);
    for (GameObject* site : {left, right})
        EXPECT_NE(std::find(jobMarkers.begin(), jobMarkers.end(), site->FindChild("Point")), jobMarkers.end()) << site->name();

    // two wheel sites, back then front, each with its old wheel, its spark and its marker
    ASSERT_EQ(record->wheelPoint.size(), 2u);
    const Ref<GameObject>* sites[] = {&record->leftWheel, &record->rightWheel};
    for (int i = 0; i < 2; ++i) {
        GameObject* site = sites[i]->get();
        ASSERT_TRUE(site);
        EXPECT_EQ(site->name(), "WheelPosition");
        EXPECT_TRUE(site->FindChild("OldWheel"));
        ASSERT_TRUE(site->FindChild("Spark"));
        EXPECT_FALSE(site->FindChild("Spark")->activeSelf());
        EXPECT_EQ(record->wheelPoint[i].get(), site->FindChild("Point"));
        EXPECT_FALSE(record->wheelPoint[i]->activeSelf());
    }
    EXPECT_LT(record->leftWheel->transform().localPosition().x, record->rightWheel->transform().localPosition().x);

    // the filler port and the cap the pump opens and shuts
    ASSERT_TRUE(record->fillerPoint);
    EXPECT_EQ(record->fillerPoint->parent()->name(), "FillerPortPosition");
    EXPECT_FALSE(record->fillerPoint->activeSelf());
    ASSERT_TRUE(record->oilCap);
    EXPECT_FALSE(record->oilCap->activeSelf());
    auto* cap = record->oilCap->GetComponent<Animator>();
    ASSERT_TRUE(cap && cap->controller);
    EXPECT_GE(cap->controller->ParameterIndex("isClosed"), 0);
    ASSERT_TRUE(record->glitter);
    EXPECT_FALSE(record->glitter->activeSelf());
    ASSERT_EQ(record->_fillSprite.size(), 1u);
    EXPECT_TRUE(record->_fillSprite[0]);
    EXPECT_TRUE(record->COM);

    // the arms bring a part for each job
    auto arm = Resources::Load<Template>("Prefabs/Repair/RobotArm");
    ASSERT_TRUE(arm);
    auto* control = arm->root().GetComponent<RobotArmControl>();
    ASSERT_TRUE(control);
    ASSERT_EQ(control->tools.size(), 12u);
    EXPECT_TRUE(control->tools[w.leftPart]);
    EXPECT_TRUE(control->tools[w.rightPart]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShopWreckTest, ::testing::ValuesIn(kWrecks),
                         [](const auto& info) { return std::string(info.param.tmpl).substr(18); });

// The parts of the wrecks with jam, flowerpots and roofs: each arm brings one that fits itself.
TEST_F(GameTest, TheArmsCarryTheNewCoversLampAndDoorOfTheLaterWrecks) {
    struct Part { int tool; const char* name; NewObjectManage::NewObjectKind kind; };
    const Part parts[] = {{2, "LCA_BackCover_New", NewObjectManage::NewObjectKind::Cover},
                          {3, "LCB_FrontCover_New", NewObjectManage::NewObjectKind::Cover},
                          {10, "SPB_BackLight_New", NewObjectManage::NewObjectKind::Light},
                          {11, "SPC_Door_New", NewObjectManage::NewObjectKind::Other}};
    auto arm = Resources::Load<Template>("Prefabs/Repair/RobotArm");
    ASSERT_TRUE(arm);
    const auto& tools = arm->root().GetComponent<RobotArmControl>()->tools;
    ASSERT_EQ(tools.size(), 12u);
    for (const Part& p : parts) {
        ASSERT_TRUE(tools[p.tool]) << p.name;
        EXPECT_EQ(tools[p.tool]->root().name(), p.name);
        auto* part = tools[p.tool]->root().GetComponent<NewObjectManage>();
        ASSERT_TRUE(part) << p.name;
        EXPECT_EQ(part->_newObjectKind, p.kind) << p.name;
        EXPECT_TRUE(tools[p.tool]->root().GetComponent<SpriteRenderer>()->sprite) << p.name;
    }
}

}  // namespace
}  // namespace tt
