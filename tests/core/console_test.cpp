// The on-screen log console and the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/mgr_level.h"
#include "core/quit_app.h"
#include "core/test_console.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "store/confirm_view.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

using LogType = TestConsole::LogType;
using MyDebug = TestConsole::MyDebug;

// Feeds messages to the console and checks the entries it lists and the quads it draws.
// TestConsole filters and colours a message by severity, then its text and stack go into the
// parallel static lists names and messages, which the MyDebug panel draws and trims. Being static,
// the lists outlive the objects, so the fixture empties them before and after each test. The back
// key tests build on the same fixture: they hold Escape for some frames and look for a title load,
// a confirm view or a quit request.
class ConsoleTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        SetLogEchoLevel(LogLevel::Error);
        MyDebug::names.clear();
        MyDebug::messages.clear();
        ASSERT_TRUE(SceneManager::LoadScene("test_level_a"));
    }
    void TearDown() override {
        MyDebug::names.clear();
        MyDebug::messages.clear();
        SetLogEchoLevel(LogLevel::Info);
        GameTest::TearDown();
    }
    // Adding the component also brings the MyDebug panel and the start-up entry, with no frame
    // needed. Tests therefore find their own first message at index 1.
    TestConsole* MakeConsole() {
        GameObject* o = GameObject::Create("Console");
        return o->AddComponent<TestConsole>();
    }
    // The quads the console's panel drew in the last frame: those after what the scene drew alone (the
    // overlay pass comes last). Runs a frame without the panel to find out.
    std::vector<DrawQuad> PanelQuads(MyDebug& panel) {
        // Copied before the next frame runs, because that frame replaces the list.
        std::vector<DrawQuad> with = Render::frame().quads;
        panel.SetEnabled(false);
        Frame();
        size_t scene = Render::frame().quads.size();
        panel.SetEnabled(true);
        // With 40 quads drawn with the panel and 12 without, the last 28 belong to the panel. The
        // min keeps the start inside the list if the scene alone drew more.
        return {with.begin() + static_cast<long>(std::min(scene, with.size())), with.end()};
    }
};

TEST_F(ConsoleTest, StartsWithItsStartUpEntry) {
    TestConsole* console = MakeConsole();
    EXPECT_NE(console->GetComponent<MyDebug>(), nullptr);
    ASSERT_EQ(MyDebug::names.size(), 1u);
    EXPECT_EQ(MyDebug::EntryText(0),
              " <1> 调试测试程序 : 已启动！isLog : True; isWarning : True; isError : True; isException : True");
}

TEST_F(ConsoleTest, MessagesAreColouredBySeverity) {
    struct Case {
        LogType type;
        const char* tag;  // null: not shown
    };
    const Case cases[] = {
        {LogType::Error, "<color=#A90404FF>"},
        {LogType::Warning, "<color=#0002FFFF>"},
        {LogType::Log, "<color=#000000FF>"},
        {LogType::Exception, "<color=#A90404FF>"},
        {LogType::Assert, nullptr},
    };
    TestConsole* console = MakeConsole();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        size_t before = MyDebug::names.size();
        console->HandleLog("boom", "at here", c.type);
        // An assert adds no entry, but its plain text still reaches output.
        if (!c.tag) {
            EXPECT_EQ(MyDebug::names.size(), before);
            EXPECT_EQ(console->output, "boom");
            continue;
        }
        ASSERT_EQ(MyDebug::names.size(), before + 1);
        EXPECT_EQ(MyDebug::names.back(), std::string(c.tag) + "boom</color>");
        EXPECT_EQ(MyDebug::messages.back(), std::string(c.tag) + "at here</color>");
        EXPECT_EQ(console->output, MyDebug::names.back());
    }
}

TEST_F(ConsoleTest, SeverityOffIsNotShown) {
    TestConsole* console = MakeConsole();
    console->isWarning = false;
    console->HandleLog("quiet", "", LogType::Warning);
    console->HandleLog("loud", "", LogType::Error);
    // The start-up entry and the error; the warning was dropped before it reached the lists.
    ASSERT_EQ(MyDebug::names.size(), 2u);
    EXPECT_EQ(MyDebug::names[1], "<color=#A90404FF>loud</color>");
}

TEST_F(ConsoleTest, CapturesTheDebugLog) {
    MakeConsole();
    // These go through the ordinary log functions, so they reach the lists because the console
    // listens to the log. It has to exist before they are called.
    LogError("the wheel fell off");
    LogWarning("low fuel");
    Log("hello");
    ASSERT_EQ(MyDebug::names.size(), 4u);
    EXPECT_EQ(MyDebug::names[1], "<color=#A90404FF>the wheel fell off</color>");
    EXPECT_EQ(MyDebug::names[2], "<color=#0002FFFF>low fuel</color>");
    EXPECT_EQ(MyDebug::names[3], "<color=#000000FF>hello</color>");
}

TEST_F(ConsoleTest, EachDrawingPassDropsOneEntryButNeverTheFirst) {
    MakeConsole();
    for (int i = 0; i < 33; ++i) MyDebug::Add("n" + std::to_string(i), "m");
    // 33 added entries and the start-up one. Two frames remove n0 and n1, each taken from index 1,
    // which leaves 32 with n2 next in line.
    ASSERT_EQ(MyDebug::names.size(), 34u);
    Frame();
    Frame();
    EXPECT_EQ(MyDebug::names.size(), 32u);
    EXPECT_EQ(MyDebug::names[1], "n2");
    for (int i = 0; i < 10; ++i) Frame();
    // Ten more frames remove just n2 and n3: trimming stops at 30 entries.
    EXPECT_EQ(MyDebug::names.size(), 30u);
    EXPECT_EQ(MyDebug::messages.size(), 30u);
    EXPECT_EQ(MyDebug::names[0], "调试测试程序");
    EXPECT_EQ(MyDebug::names[1], "n4");
    // the entries are drawn over the game's top-left corner, inside the panel (0.8 × 0.5 of the screen)
    auto quads = PanelQuads(*FindObjectsOfType<MyDebug>().front());
    EXPECT_FALSE(quads.empty());
    // Corners are fractions of the screen with y growing upwards, so the top half is 0.5 to 1.
    for (const DrawQuad& q : quads) {
        for (const Vec2& c : q.corner) {
            EXPECT_GE(c.x, -1e-4f);
            EXPECT_LE(c.x, 0.8f + 1e-4f);
            EXPECT_GE(c.y, 0.5f - 1e-4f);
            EXPECT_LE(c.y, 1 + 1e-4f);
        }
    }
}

TEST_F(ConsoleTest, ScrollingCutsEntriesAtThePanelsEdge) {
    MyDebug* panel = MakeConsole()->GetComponent<MyDebug>();
    // With the start-up entry this makes 30, the count at which trimming stops, so the frames
    // below remove nothing.
    for (int i = 0; i < 29; ++i) MyDebug::Add("entry " + std::to_string(i), "a line long enough to be seen");
    panel->ScrollPos.y = 60;  // the first entry starts 50 pixels down: it is now cut at the top
    Frame();
    const float panelTop = 1, panelBottom = 0.5f;
    bool cutAtTop = false;
    for (const DrawQuad& q : PanelQuads(*panel)) {
        EXPECT_LE(q.corner[0].y, panelTop + 1e-4f);
        EXPECT_GE(q.corner[2].y, panelBottom - 1e-4f);
        // A quad cut at the top has its upper corner on the panel's edge and its texture starting
        // below 0, so the glyph is clipped and not squeezed.
        if (std::fabs(q.corner[0].y - panelTop) < 1e-4f && q.uv[0].y > 0) cutAtTop = true;
    }
    EXPECT_TRUE(cutAtTop);
}

TEST_F(ConsoleTest, LabelsScaleWithTheScreenWidth) {
    struct Case {
        int screenWidth, width, fontSize;
    };
    // The expected sizes follow whole multiples of 720 pixels: 1440 holds two and gives 1200 and
    // 20, 1080 and 1024 hold one and give 600 and 10, and 719 holds none and gives 0.
    for (const Case& c : {Case{1080, 600, 10}, Case{1440, 1200, 20}, Case{1024, 600, 10}, Case{719, 0, 0}}) {
        SCOPED_TRACE(c.screenWidth);
        MyDebug::Style s = MyDebug::StyleFor(c.screenWidth);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.fontSize, c.fontSize);
    }
}

// ------------------------------------------------------------------------------------------ back key

class QuitAppTest : public ConsoleTest {
 protected:
    QuitApp* MakeQuit(QuitApp::BackType type) {
        GameObject* o = GameObject::Create("Back");
        QuitApp* q = o->AddComponent<QuitApp>();
        q->_BackType = type;
        return q;
    }
    // The key stays down for the given frames, and one more frame runs after the release so that
    // it is seen. HoldEscape(5) thus takes six frames.
    void HoldEscape(int frames) {
        Input::InjectKey(Key::Escape, true);
        for (int i = 0; i < frames; ++i) Frame();
        Input::InjectKey(Key::Escape, false);
        Frame();
    }
};

TEST_F(QuitAppTest, TitleKindsGoBackToTheTitleOnce) {
    for (QuitApp::BackType type : {QuitApp::BackType::Title, QuitApp::BackType::Defult}) {
        SCOPED_TRACE(static_cast<int>(type));
        // A fresh scene for each kind removes the Back object of the round before, which would
        // also answer the key.
        ASSERT_TRUE(SceneManager::LoadScene("test_level_a"));
        std::vector<std::string> asked;
        int handle = App::MgrLevel()->Event_BeforeLoad.Add([&](const std::string& n) { asked.push_back(n); });
        MakeQuit(type);
        Frame();
        HoldEscape(5);
        // Exactly one request, although the key was down for five frames.
        EXPECT_EQ(asked, std::vector<std::string>{"title"});
        EXPECT_TRUE(App::MgrLevel()->m_Loading);
        // The listener refers to this round's asked list, so it has to go before the round ends.
        App::MgrLevel()->Event_BeforeLoad.Remove(handle);
        // App::MgrLevel outlives the scene, so the pending load is stopped and the loading flag
        // cleared by hand; otherwise the next round would begin in the middle of a load.
        App::MgrLevel()->StopAllSequences();
        App::MgrLevel()->m_Loading = false;
    }
}

TEST_F(QuitAppTest, HoldingTheKeyWithConfirmationOpensOneView) {
    MakeQuit(QuitApp::BackType::EXP);
    Frame();
    HoldEscape(6);
    // Six held frames open one view, and asking for confirmation neither loads a scene nor quits.
    EXPECT_EQ(FindObjectsOfType<ConfirmView>().size(), 1u);
    EXPECT_FALSE(App::MgrLevel()->m_Loading);
    EXPECT_FALSE(Host::quitRequested());
}

TEST_F(QuitAppTest, QuitAsksTheHostToEnd) {
    MakeQuit(QuitApp::BackType::Quit);
    Frame();
    // The component alone does not quit; the request comes after the key has been down for a
    // single frame.
    EXPECT_FALSE(Host::quitRequested());
    HoldEscape(1);
    EXPECT_TRUE(Host::quitRequested());
}

}  // namespace
}  // namespace tt
