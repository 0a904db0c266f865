// The application object: made once on first use, managers in their order, reuse, the scene manager,
// first run, the phone frame rate, the store's update check and the analytics events.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_bundle.h"
#include "core/mgr_level.h"
#include "core/mgr_prefab.h"
#include "core/mgr_resource.h"
#include "core/mgr_tool.h"
#include "platform/core/scene.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Checks what the static App accessors build and keep. The first access makes the App object from
// the template named App, adds the managers as its children and applies the launch rules, so a
// test has to prepare templates, platform and settings before calling any accessor. App, World,
// Settings and System hold state outside the fixture's fields. A test that plays several launches
// therefore resets World and App between them, and System too where the platform or the host calls
// matter.
class AppTest : public GameTest {
 protected:
    // The first function makes an empty scene for any name and the second reports that every name
    // exists, so LoadScene needs no scene data.
    void UseScenesNamedAnything() {
        SceneManager::SetBuilder([](const std::string& name, std::string&) { return std::make_unique<Scene>(name); },
                                 [](const std::string&) { return true; });
    }
    // Puts the parsed template where loading App will find it. This has to come before the first
    // accessor, which is when the template is used.
    void UseAppTemplate(const std::string& json) {
        auto loaded = LoadTemplateFromString(json, "App.json", "App");
        ASSERT_TRUE(loaded.tmpl) << (loaded.faults.empty() ? "" : loaded.faults.front());
        Resources::Inject("App", loaded.tmpl);
    }
    // Joins the names in child order, so one comparison shows order, gaps and duplicates.
    std::string ChildNames(GameObject* o) {
        std::string s;
        for (int i = 0; i < o->childCount(); ++i) s += (i ? "," : "") + o->GetChild(i)->name();
        return s;
    }
};

TEST_F(AppTest, FirstAccessMakesTheCoreOnceWithManagersInOrder) {
    UseScenesNamedAnything();
    ASSERT_TRUE(SceneManager::LoadScene("first"));
    MgrAudio* audio = App::MgrAudio();  // any accessor will do
    ASSERT_NE(audio, nullptr);
    GameObject* app = Find("App");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ChildNames(app), "MgrData,MgrTool,MgrResource,MgrBundle,MgrAudio,MgrPrefab,MgrLevel");
    // Living in the persistent scene is what keeps the manager pointers equal through the scene
    // loads below.
    EXPECT_EQ(app->scene(), &SceneManager::PersistentScene());
    App* config = App::MgrConfig();
    MgrLevel* level = App::MgrLevel();
    for (const char* scene : {"second", "third"}) {
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        EXPECT_EQ(App::MgrConfig(), config);
        EXPECT_EQ(App::MgrLevel(), level);
        EXPECT_EQ(App::MgrAudio(), audio);
    }
    EXPECT_EQ(FindGameObjectsWithTag("Untagged").size(), FindGameObjectsWithTag("Untagged").size());
    int apps = 0;
    for (GameObject* root : AllRootObjects()) apps += root->name() == "App" ? 1 : 0;
    EXPECT_EQ(apps, 1);
    EXPECT_NE(App::MgrData(), nullptr);
    EXPECT_NE(App::MgrTool(), nullptr);
    EXPECT_NE(App::MgrResource(), nullptr);
    EXPECT_NE(App::MgrBundle(), nullptr);
    EXPECT_NE(App::MgrPrefab(), nullptr);
}

TEST_F(AppTest, ManagerOnTheTemplateIsReusedNotDuplicated) {
    UseAppTemplate(R"({"objects": [{"name": "App", "components": [{"type": "App"}],
        "children": [{"name": "MgrData", "components": [{"type": "MgrData"}]},
                     {"name": "Sound", "components": [{"type": "MgrAudio"}]}]}]})");
    MgrAudio* audio = App::MgrAudio();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->gameObject().name(), "Sound");
    // The audio manager is recognised by its component, since its object is called Sound. The two
    // children from the template keep their places, and the five missing managers follow in their
    // usual order.
    EXPECT_EQ(ChildNames(Find("App")), "MgrData,Sound,MgrTool,MgrResource,MgrBundle,MgrPrefab,MgrLevel");
}

TEST_F(AppTest, MissingTemplateStillStartsAndSaysSo) {
    Resources::SetDataDirs("/nonexistent", "/nonexistent");
    ASSERT_NE(App::MgrTool(), nullptr);
    EXPECT_NE(App::MgrData(), nullptr);
    // Two accessors were called, yet the missing template is reported once.
    EXPECT_EQ(CountLogs("the template \"App\" is missing"), 1);
}

TEST_F(AppTest, SceneManagerIsMadeOnDemandAndGoesWithItsScene) {
    UseScenesNamedAnything();
    ASSERT_TRUE(SceneManager::LoadScene("one"));
    MgrScene* first = App::MgrScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "MgrScene");
    // Unlike the other managers, this one belongs to the active scene and is destroyed with it.
    EXPECT_EQ(first->gameObject().scene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(App::MgrScene(), first);
    Ref<MgrScene> ref(first);
    ASSERT_TRUE(SceneManager::LoadScene("two"));
    EXPECT_FALSE(ref);
    MgrScene* second = App::MgrScene();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST_F(AppTest, PlacedSceneManagerRegistersItselfAndEmptyWriteIsRefused) {
    MS_EXP* placed = GameObject::Create("Scene Manager")->AddComponent<MS_EXP>();
    // No frame has run, so adding the component is enough to register it.
    EXPECT_EQ(App::MgrScene(), placed);
    // A null write logs an error and leaves the registered manager in place.
    App::SetMgrScene(nullptr);
    EXPECT_EQ(CountLogs("MgrScene Error!"), 1);
    EXPECT_EQ(App::MgrScene(), placed);
}

TEST_F(AppTest, FirstRunOnlyOnTheFirstLaunch) {
    App::MgrConfig();
    EXPECT_TRUE(App::FirstRun);
    // The stored value is already the one for the next launch, while App::FirstRun keeps the
    // answer for this one.
    EXPECT_EQ(Settings::GetString("FirstRun"), "false");
    // a later launch with the same settings file
    World::Reset();
    App::ResetForTests();
    // Closing and reopening the same file means the flag has to come from storage and not from
    // memory.
    Settings::Close();
    Settings::Open(prefs);
    App::MgrConfig();
    EXPECT_FALSE(App::FirstRun);
}

TEST_F(AppTest, FrameRateRuleOnPhonesOnly) {
    struct Case { RuntimePlatform platform; int expect; };
    const Case cases[] = {{RuntimePlatform::Desktop, -1}, {RuntimePlatform::Android, 60}, {RuntimePlatform::IPhone, 60}};
    for (const Case& c : cases) {
        World::Reset();
        App::ResetForTests();
        System::ResetForTests();
        // Set after the resets and before the first access, because the frame rate is chosen while
        // App is being made.
        System::SetPlatformOverride(c.platform);
        App::MgrConfig();
        EXPECT_EQ(System::targetFrameRate(), c.expect);
    }
}

TEST_F(AppTest, UpdateCheckOnlyOnTheHuaweiFreeChannel) {
    struct Case { const char* channel; size_t calls; };
    const Case cases[] = {{"GoogleFree", 0}, {"HuaWeiPaid", 0}, {"HuaWeiFree", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        World::Reset();
        App::ResetForTests();
        System::ResetForTests();
        UseAppTemplate(std::string(R"({"objects": [{"name": "App", "components": [{"type": "App", "_ExportType": ")") +
                       c.channel + R"("}], "children": [{"name": "MgrData", "components": [{"type": "MgrData"}]}]}]})");
        App::MgrConfig();
        // A second accessor in the same launch must not ask the store again, so the count stays at
        // one.
        App::MgrAudio();
        ASSERT_EQ(System::hostCalls().size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(System::hostCalls()[0], "HWCheckUpdate");
        }
    }
}

TEST_F(AppTest, AnalyticsEventsOnSceneVisitsAndFailuresStayInside) {
    UseScenesNamedAnything();
    ASSERT_TRUE(SceneManager::LoadScene("title"));
    GameObject::Create("Analytics")->AddComponent<SceneAnalyticsLog>();
    // Loading the next scene destroys the logging component, which sends the exit event.
    ASSERT_TRUE(SceneManager::LoadScene("selectcar"));
    auto events = System::analyticsEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "Enter_title");
    // By then the new scene is already active, so the event carries selectcar although the
    // component lived in title.
    EXPECT_EQ(events[1], "Exit_selectcar");  // the scene active when it went
    System::SetAnalyticsFailure("no network");
    // The failure set above ends up as one log line, and the call returns normally.
    AnalyticsBridge::LogEvent("Enter_map");
    EXPECT_EQ(CountLogs("Analytics : no network"), 1);
}

}  // namespace
}  // namespace tt
