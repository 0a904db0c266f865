// The confirm view: the question in the player's language, the game paused while it is open, staying
// and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/mgr_level.h"
#include "core/quit_app.h"
#include "platform/ui/input.h"
#include "platform/core/scene.h"
#include "platform/core/sequence.h"
#include "platform/host/system.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "store/confirm_view.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Counts down game time the way any scene script waits.
class Waiter : public Component {
    TT_COMPONENT(Waiter)
 public:
    bool done = false;
    Sequence WaitOne() {
        co_await Wait(1);
        done = true;
    }
};

class ConfirmViewTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        SetLogEchoLevel(LogLevel::Error);
        ASSERT_TRUE(SceneManager::LoadScene("test_level_a"));
        Frame();
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        SetLogEchoLevel(LogLevel::Info);
        GameTest::TearDown();
    }
    ConfirmView* Open() {
        GameObject* o = QuitApp::OpenConfirmView();
        if (!o) return nullptr;
        Frame();  // it starts before its first update
        return o->GetComponent<ConfirmView>();
    }
    // A finger down and up on a UI object, as the player taps it.
    void Tap(GameObject& target) {
        auto at = UI::ScreenPointOf(target);
        ASSERT_TRUE(at.has_value()) << target.name();
        TapAt(*at, 1);
        Frame();  // the view is gone at the end of the frame it answered in
    }
};

TEST_F(ConfirmViewTest, ShowsTheQuestionInThePlayersLanguage) {
    struct Case {
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {"ja", "Japanese"}, {"zh-Hans", "Chinese"}, {"zh", "Chinese"}, {"zh-TW", "English"},
        {"ko", "Korean"},   {"en", "English"},      {"fr", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(System::SetLanguageOverride(c.code));
        ConfirmView* view = Open();
        ASSERT_NE(view, nullptr);
        for (const auto& text : {view->_Chinese, view->_English, view->_Japanese, view->_Korean}) {
            ASSERT_TRUE(text);
            EXPECT_EQ(text->activeSelf(), text->name() == c.shown) << text->name();
        }
        DestroyImmediate(&view->gameObject());
        Frame();
    }
}

TEST_F(ConfirmViewTest, StayingResumesWaitsWithTheTimeThatWasLeft) {
    Waiter* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
    waiter->StartSequence(waiter->WaitOne());
    Run(0.5f);
    ConfirmView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Time::timeScale(), 0);
    Run(3);  // the dialog stays up as long as the player likes
    EXPECT_FALSE(waiter->done);
    ASSERT_TRUE(view->closeButton);
    Tap(*view->closeButton);  // clicks work while the game stands still
    EXPECT_EQ(FindObjectOfType<ConfirmView>(), nullptr);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(App::MgrLevel()->m_Loading);
    Run(0.4f);
    EXPECT_FALSE(waiter->done);
    Run(0.15f);
    EXPECT_TRUE(waiter->done);
}

TEST_F(ConfirmViewTest, LeavingGoesToTheTitle) {
    std::vector<std::string> asked;
    App::MgrLevel()->Event_BeforeLoad.Add([&](const std::string& n) { asked.push_back(n); });
    ConfirmView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->trueButton);
    Tap(*view->trueButton);
    EXPECT_EQ(asked, std::vector<std::string>{"title"});
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(FindObjectOfType<ConfirmView>(), nullptr);
}

TEST_F(ConfirmViewTest, BothButtonsInOneFrameAnswerOnce) {
    std::vector<std::string> asked;
    App::MgrLevel()->Event_BeforeLoad.Add([&](const std::string& n) { asked.push_back(n); });
    ConfirmView* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnCloseClick();
    view->OnTrueClick();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(ConfirmViewTest, ADialogTakenAwayUnansweredUnpausesTheGame) {
    ConfirmView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Time::timeScale(), 0);
    ASSERT_TRUE(SceneManager::LoadScene("test_level_b"));
    Frame();
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(ConfirmViewTest, OnlyOneViewAtATime) {
    ASSERT_NE(QuitApp::OpenConfirmView(), nullptr);
    EXPECT_EQ(QuitApp::OpenConfirmView(), nullptr);
    EXPECT_EQ(FindObjectsOfType<ConfirmView>().size(), 1u);
}

}  // namespace
}  // namespace tt
