// The home button from its real template: one tap shows the second face for two seconds, a second tap
// in that time leaves, a tap within half a second of the last is ignored.
#include <gtest/gtest.h>

#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "menus/home.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class HomeTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        auto t = Resources::Load<Template>("Prefabs/UI/Home");
        ASSERT_TRUE(t);
        home = UI::AddChild(&UIRoot::Get()->gameObject(), *t)->GetComponent<Home>();
        ASSERT_TRUE(home);
        home->_NextLevel = "title";
        App::MgrLevel()->Event_BeforeLoad.Add([this](const std::string& name) { requested.push_back(name); });
        Frame();
    }
    Home* home = nullptr;
    std::vector<std::string> requested;
};

TEST_F(HomeTest, OneTapShowsTheSecondFaceForTwoSeconds) {
    EXPECT_EQ(home->_UnlockSprite->transform().localScale().x, 0);
    home->OnClick();
    EXPECT_FALSE(home->m_Lock);
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("button_press"));
    Run(0.5f);
    EXPECT_NEAR(home->_UnlockSprite->transform().localScale().x, 1, 0.3);
    Run(1.6f);
    EXPECT_TRUE(home->m_Lock);  // back to the locked face
    EXPECT_TRUE(requested.empty());
}

TEST_F(HomeTest, SecondTapWithinTwoSecondsLeaves) {
    home->OnClick();
    Run(1.0f);
    home->OnClick();
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("button_confirm"));
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0], "title");
}

TEST_F(HomeTest, TapTooSoonAfterTheLastIsIgnored) {
    home->OnClick();
    Run(0.3f);
    home->OnClick();
    EXPECT_FALSE(home->m_Lock);
    EXPECT_TRUE(requested.empty());
    EXPECT_FALSE(App::MgrAudio()->IsPlaying("button_confirm"));
}

}  // namespace
}  // namespace tt
