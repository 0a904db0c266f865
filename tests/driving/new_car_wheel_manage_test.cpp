// A new car's wheel in a map dresses itself in the wheel the shop stored: that wheel's picture from
// the map's scene manager at this car's size for it; no stored wheel, or no map manager, leaves it.
#include <gtest/gtest.h>

#include "core/app.h"
#include "driving/new_car_wheel_manage.h"
#include "platform/data/settings.h"
#include "platform/render/render.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

const char* const kWheels[] = {"JPWheel", "LCAWheel", "LCBWheel", "PUWheel", "SECWheel", "SPAWheel", "SPBWheel", "SPCWheel"};

class NewCarWheelTest : public GameTest {
 protected:
    // A map manager holding the eight wheel pictures (or a plain scene manager), and one wheel.
    NewCarWheelManage* MakeWheel(bool mapManager, NewCarWheelManage::WheelKind kind) {
        GameObject* manager = GameObject::Create("MgrScene");
        if (mapManager) {
            auto* exp = manager->AddComponent<MS_EXP>();
            for (const char* w : kWheels) exp->_wheelSprites.push_back(Resources::Load<Sprite>(std::string("Textures/Wheels/") + w));
        } else {
            manager->AddComponent<MgrScene>();
        }
        GameObject* wheel = GameObject::Create("FrontWheel");
        GameObject* picture = GameObject::Create("Sprite");
        picture->SetParent(wheel);
        sprite = picture->AddComponent<SpriteRenderer>();
        sprite->sprite = Resources::Load<Sprite>("Textures/Wheels/PUWheel");
        auto* manage = wheel->AddComponent<NewCarWheelManage>();
        manage->_wheelKind = kind;
        manage->_spriteRenderer.Reset(sprite);
        manage->wheelScale = {0.9f, 0.95f, 0.95f, 1, 1, 1.02f, 1.04f, 1.06f};
        return manage;
    }
    SpriteRenderer* sprite = nullptr;
};

TEST_F(NewCarWheelTest, EachStoredWheelGivesItsPictureAtTheCarsSizeForIt) {
    for (int n = 0; n < 8; ++n) {
        for (auto kind : {NewCarWheelManage::WheelKind::Front, NewCarWheelManage::WheelKind::Back}) {
            SCOPED_TRACE(std::string(kWheels[n]) + (kind == NewCarWheelManage::WheelKind::Front ? " front" : " back"));
            World::Reset();
            App::ResetForTests();
            Settings::DeleteAll();
            // the other site's setting names another wheel: each wheel reads its own
            Settings::SetString(kind == NewCarWheelManage::WheelKind::Front ? "FrontWheelName" : "BackWheelName", kWheels[n]);
            Settings::SetString(kind == NewCarWheelManage::WheelKind::Front ? "BackWheelName" : "FrontWheelName", kWheels[(n + 1) % 8]);
            NewCarWheelManage* wheel = MakeWheel(true, kind);
            Frame();
            EXPECT_EQ(sprite->sprite->path(), std::string("Textures/Wheels/") + kWheels[n]);
            EXPECT_FLOAT_EQ(sprite->transform().localScale().x, wheel->wheelScale[n]);
            EXPECT_FLOAT_EQ(sprite->transform().localScale().y, wheel->wheelScale[n]);
        }
    }
}

TEST_F(NewCarWheelTest, AnUnknownNameOrAManagerThatIsNoMapsLeavesTheWheel) {
    struct Case { const char* stored; bool mapManager; int warnings; };
    for (const Case& c : {Case{"", true, 0}, Case{"spcwheel", true, 0}, Case{"SPCWheel", false, 1}}) {
        SCOPED_TRACE(c.stored);
        World::Reset();
        App::ResetForTests();
        logs.clear();
        Settings::SetString("FrontWheelName", c.stored);
        MakeWheel(c.mapManager, NewCarWheelManage::WheelKind::Front);
        Frame();
        EXPECT_EQ(sprite->sprite->path(), "Textures/Wheels/PUWheel");
        EXPECT_EQ(sprite->transform().localScale().x, 1);
        EXPECT_EQ(CountLogs("NewCarWheelManage"), c.warnings);
    }
}

}  // namespace
}  // namespace tt
