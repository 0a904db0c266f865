// The parental gate and the panel's pictures in a real scene: nothing but one right answer gets
// through, and the action belongs to the gate; a picture that never arrives is asked for less and less
// often.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/app.h"
#include "core/mgr_prefab.h"
#include "platform/core/scene.h"
#include "platform/host/web.h"
#include "platform/ui/ui.h"
#include "store/ad_button.h"
#include "store/ad_view.h"
#include "store/num_lock_view.h"
#include "support/game_fixture.h"
#include "support/test_web_server.h"

namespace tt {
namespace {

class GateTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(SceneManager::LoadScene("test_level_a"));
        Frame();
    }
    NumLockView* Open(int& passed) {
        GameObject* o = App::MgrPrefab()->CreateNumLockView([&passed] { ++passed; });
        if (!o) return nullptr;
        Frame();  // it starts before its first update
        return o->GetComponent<NumLockView>();
    }
    static int WrongIndex(const NumLockView& v) { return (v.TrueIndex() + 1) % 3; }
};

TEST_F(GateTest, OnlyTheRightAnswerPressedFirstGetsThroughAndOnlyOnce) {
    struct Case {
        const char* what;
        std::vector<std::pair<bool, bool>> steps;  // (the right answer?, pressed?)
        int passed;
        bool ends = true;  // the gate goes within 0.6 s
    };
    const Case cases[] = {
        {"right press and release", {{true, true}, {true, false}}, 1},
        {"wrong press, then the right one", {{false, true}, {true, true}, {true, false}}, 0},
        {"wrong press, right release", {{false, true}, {true, false}}, 0},
        {"right press, mashing the others", {{true, true}, {false, true}, {false, false}, {true, false}, {true, false}}, 1},
        {"release without a press", {{true, false}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int passed = 0;
        NumLockView* view = Open(passed);
        ASSERT_NE(view, nullptr);
        const int right = view->TrueIndex(), wrong = WrongIndex(*view);
        EXPECT_EQ(view->m_TrueAns.get(), view->_Anses[right].get());
        for (auto [isRight, pressed] : c.steps) view->OnAnswerPress(isRight ? right : wrong, pressed);
        Run(0.55f);
        EXPECT_EQ(passed, c.passed);
        Run(0.2f);
        EXPECT_EQ(FindObjectOfType<NumLockView>() == nullptr, c.ends);
        if (FindObjectOfType<NumLockView>()) DestroyImmediate(&FindObjectOfType<NumLockView>()->gameObject());
        Run(1);
        EXPECT_EQ(passed, c.passed);
    }
}

TEST_F(GateTest, OneGateAtATimeAndItsActionDiesWithIt) {
    int first = 0, second = 0;
    NumLockView* view = Open(first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(App::MgrPrefab()->CreateNumLockView([&second] { ++second; }), &view->gameObject());
    view->OnAnswerPress(view->TrueIndex(), true);
    view->OnAnswerPress(view->TrueIndex(), false);
    Run(0.2f);
    ASSERT_TRUE(SceneManager::LoadScene("test_level_b"));  // the scene goes before the action is due
    Run(1);
    EXPECT_EQ(first + second, 0);
    // and the close button never runs it
    NumLockView* again = Open(first);
    ASSERT_NE(again, nullptr);
    again->Close();
    Run(1);
    EXPECT_EQ(first, 0);
}

TEST_F(GateTest, APictureThatNeverArrivesIsAskedForLessAndLessOften) {
    test::TestWebServer server(test::AdFixtures());
    ASSERT_TRUE(server.Start());
    Web::SetReachabilityOverride(true);
    AdButton::ResetForTests();
    AdButton::AdUrlRoot = server.Url("/notimage/ad/");
    auto tmpl = Resources::Load<Template>("Ad/AdItem");
    ASSERT_NE(tmpl, nullptr);
    GameObject* made = UI::AddChild(&UIRoot::Get()->gameObject(), *tmpl);
    AdItemMessage message;
    message.AppID = 7;
    message.BigAdTexNameEn = "big_7";
    message.BigAdTexHeightEn = 200;
    made->GetComponent<AdItem>()->Init(message);
    // 61 s of game time, giving the server real time while a request is out
    for (int frame = 0; frame < 61 * 60; ++frame) {
        Frame();
        while (Web::activeCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Web::Poll();
        }
    }
    // at 0, 1, 3, 7, 15, 31 and 61 s at most
    EXPECT_GE(server.Requests("notimage"), 5);
    EXPECT_LE(server.Requests("notimage"), 7);
    DestroyImmediate(made);
    Web::ResetForTests();
    server.Stop();
}

}  // namespace
}  // namespace tt
