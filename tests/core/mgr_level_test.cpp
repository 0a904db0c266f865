// The level loader: one switch at a time, every load type to its scene with its fades and the
// "Loading" scene, bundle reads and their failures, the clean-up between scenes, the fade overlay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/fade_scene.h"
#include "core/mgr_bundle.h"
#include "core/mgr_level.h"
#include "core/mgr_tool.h"
#include "platform/data/bundle.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

using LoadType = MgrLevel::LoadType;

std::string Name(LoadType type) { return *EnumTraits<LoadType>::Table().NameOf(static_cast<int64_t>(type)); }

class MgrLevelTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        SetLogEchoLevel(LogLevel::Error);
        ASSERT_TRUE(SceneManager::LoadScene("test_level_a"));
        level = App::MgrLevel();
        ASSERT_NE(level, nullptr);
        loadedListener = SceneManager::AddSceneLoadedListener([this](const std::string& n) { loaded.push_back(n); });
        Frame();
    }
    void TearDown() override {
        SceneManager::RemoveSceneLoadedListener(loadedListener);
        SetLogEchoLevel(LogLevel::Info);
        GameTest::TearDown();
    }
    void UseBundles() { App::MgrConfig()->_AssetType = AssetType::Bundle; }
    float FadeAlpha() const { return FadeScene::_Fade ? FadeScene::_Fade->alpha() : 0.0f; }
    // Runs frames until the loader has released its busy flag (or the time is up).
    void RunUntilIdle(float limit = 10) {
        for (float t = 0; t < limit && level->m_Loading; t += 1.0f / 60) Frame();
    }

    MgrLevel* level = nullptr;
    std::vector<std::string> loaded;
    int loadedListener = 0;
};

TEST_F(MgrLevelTest, SecondRequestWhileBusyIsRefusedWithoutEvent) {
    std::vector<std::string> before;
    level->Event_BeforeLoad.Add([&](const std::string& n) { before.push_back(n); });
    EXPECT_TRUE(level->Load("test_level_b", 0, LoadType::LoadingCacheStreamFadeAsync));
    EXPECT_FALSE(level->Load("title", 0, LoadType::Default));
    EXPECT_EQ(before, std::vector<std::string>{"test_level_b"});
    EXPECT_EQ(level->m_LevelName, "test_level_b");
    Run(4);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "test_level_b");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Loading", "test_level_b"}));
}

// Every load type with both asset types reaches its scene, through "Loading" where the table says,
// and ends with the screen clear, or white for the variant that does not fade in.
TEST_F(MgrLevelTest, EveryLoadTypeReachesItsScene) {
    struct Case {
        LoadType type;
        bool bundles;
        bool throughLoading;
        float endAlpha;
    };
    const Case cases[] = {
        {LoadType::Default, false, false, 0},
        {LoadType::Default, true, false, 0},
        {LoadType::FadeAsync, false, false, 0},
        {LoadType::FadeAsync, true, false, 0},
        {LoadType::StreamAsync, false, false, 0},
        {LoadType::StreamAsync, true, false, 0},
        {LoadType::StreamFadeAsync, false, false, 0},
        {LoadType::StreamFadeAsync, true, false, 0},
        {LoadType::LoadingFadeAsync, false, true, 0},
        {LoadType::LoadingFadeAsync, true, true, 0},
        {LoadType::LoadingStreamFadeAsync, false, true, 0},
        {LoadType::LoadingStreamFadeAsync, true, true, 0},
        {LoadType::LoadingCacheStreamFadeAsync, false, true, 0},
        {LoadType::LoadingCacheStreamFadeAsync, true, true, 0},
        {LoadType::LoadingCacheStreamFadeInAsync, false, true, 1},
        {LoadType::LoadingCacheStreamFadeInAsync, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.type)) + (c.bundles ? " with bundles" : " with resources"));
        App::MgrConfig()->_AssetType = c.bundles ? AssetType::Bundle : AssetType::Resource;
        std::string from = SceneManager::ActiveSceneName();
        std::string to = from == "test_level_a" ? "test_level_b" : "test_level_a";
        loaded.clear();
        ASSERT_TRUE(level->Load(to, 0.1f, c.type));
        Run(4);
        EXPECT_EQ(SceneManager::ActiveSceneName(), to);
        std::vector<std::string> expected;
        if (c.throughLoading) expected.push_back("Loading");
        expected.push_back(to);
        EXPECT_EQ(loaded, expected);
        EXPECT_NEAR(FadeAlpha(), c.endAlpha, 1e-4);
        EXPECT_FALSE(level->m_Loading);
        EXPECT_EQ(level->m_Stream, nullptr);
        EXPECT_EQ(level->m_Asy, nullptr);
        EXPECT_TRUE(errors.empty()) << errors.front();
        // the next case starts from a clear screen
        FadeScene::FadeIn();
        Run(0.5f);
    }
}

// The road from the title to vehicle selection, as a player sees it: the wait, a third of a second
// fading to white, the "Loading" scene fading in, a second of it, white again, then the target.
TEST_F(MgrLevelTest, LoadingSceneTimelineWithoutBundles) {
    ASSERT_TRUE(level->Load("test_level_b", 0.5f, LoadType::LoadingCacheStreamFadeAsync));
    struct Sample {
        float at;  // seconds since the request
        const char* scene;
        float minAlpha, maxAlpha;
    };
    const Sample samples[] = {
        {0.45f, "test_level_a", 0, 0},        // the initial wait
        {0.65f, "test_level_a", 0.3f, 0.8f},  // fading to white
        {0.85f, "test_level_a", 1, 1},        // white, the clean-up done
        {1.10f, "Loading", 0, 0.7f},          // the loading scene fades in
        {1.75f, "Loading", 0, 0},             // and shows for a second
        {2.05f, "Loading", 0.5f, 1},          // white again
        {2.30f, "test_level_b", 0.2f, 1},     // the target fades in
        {3.50f, "test_level_b", 0, 0},
    };
    float now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        Run(s.at - now);
        now = s.at;
        EXPECT_EQ(SceneManager::ActiveSceneName(), s.scene);
        EXPECT_GE(FadeAlpha(), s.minAlpha - 1e-4f);
        EXPECT_LE(FadeAlpha(), s.maxAlpha + 1e-4f);
    }
}

TEST_F(MgrLevelTest, BusyUntilShortlyAfterTheSceneLoaded) {
    ASSERT_TRUE(level->Load("test_level_b", 0, LoadType::Default));
    Frame();
    ASSERT_EQ(SceneManager::ActiveSceneName(), "test_level_b");
    Run(0.25f);
    EXPECT_FALSE(level->Load("test_level_a", 0, LoadType::Default));
    Run(0.1f);
    EXPECT_TRUE(level->Load("test_level_a", 0, LoadType::Default));
}

TEST_F(MgrLevelTest, WithTheLoadingSceneBusyEndsOnceLoadingIsUp) {
    ASSERT_TRUE(level->Load("test_level_b", 0, LoadType::LoadingFadeAsync));
    while (SceneManager::ActiveSceneName() != "Loading" && Time::time() < 5) Frame();
    EXPECT_TRUE(level->m_Loading);
    Run(0.35f);
    EXPECT_FALSE(level->m_Loading);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
}

// A scene whose bundle file is missing: the read's error is logged, and the screen stays as it was
// when the sequence ended. The loader does not stay busy for good.
TEST_F(MgrLevelTest, AMissingSceneBundleLeavesNoChildStuck) {
    struct Case {
        LoadType type;
        const char* sceneAfter;
        float alphaAfter;
    };
    // the error is logged, and the child is never left on the loading screen or under the white fade:
    // back to the scene that asked while it stands, else to the truck choice
    const Case cases[] = {
        {LoadType::LoadingCacheStreamFadeAsync, MgrLevel::kFallbackScene, 0},
        {LoadType::LoadingCacheStreamFadeInAsync, MgrLevel::kFallbackScene, 0},
        {LoadType::LoadingStreamFadeAsync, MgrLevel::kFallbackScene, 0},
        {LoadType::StreamFadeAsync, "test_level_a", 0},
        {LoadType::StreamAsync, "test_level_a", 0},
    };
    UseBundles();
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.type));
        ASSERT_TRUE(SceneManager::LoadScene("test_level_a"));
        RunUntilIdle();
        FadeScene::FadeIn();
        Run(0.5f);
        errors.clear();
        ASSERT_TRUE(level->Load("test_no_such_scene", 0, c.type));
        Run(4);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.sceneAfter);
        EXPECT_NEAR(FadeAlpha(), c.alphaAfter, 1e-4);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("test_no_such_scene.ttb"), std::string::npos) << errors[0];
        EXPECT_EQ(level->m_Stream, nullptr);
        EXPECT_FALSE(level->m_Loading);
    }
}

TEST_F(MgrLevelTest, MissingSceneWithoutBundlesFreesTheLoader) {
    ASSERT_TRUE(level->Load("test_no_such_scene", 0, LoadType::FadeAsync));
    Run(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "test_level_a");
    EXPECT_EQ(CountLogs("test_no_such_scene"), 1);
    EXPECT_FALSE(level->m_Loading);
    EXPECT_TRUE(level->Load("test_level_b", 0, LoadType::Default));
}

TEST_F(MgrLevelTest, TheHeldLoadUsesTheVersionedCacheAndLeavesNoCopyBehind) {
    UseBundles();
    ASSERT_TRUE(level->Load("test_level_b", 0, LoadType::LoadingCacheStreamFadeAsync));
    Run(0.05f);  // the read has run
    EXPECT_TRUE(std::filesystem::exists(BundleCacheDir() + "/test_level_b/v0.ttb"));
    Run(4);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "test_level_b");
    // every scene-loaded notification clears the download cache
    EXPECT_FALSE(std::filesystem::exists(BundleCacheDir() + "/test_level_b"));
}

// What the old scene left behind is gone before the new one runs.
TEST_F(MgrLevelTest, CleanUpBeforeTheSwitch) {
    int fired = 0;
    App::MgrTool()->YieldMethod(2, [&] { ++fired; });
    std::vector<std::string> preload;
    level->Event_PreLoad.Add([&](const std::string& n) { preload.push_back(n); });
    // a UI part on a persistent object goes too
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    keeper->AddComponent<UISprite>();
    UIEventListener::Get(*keeper);
    // a template handed out from a held bundle is destroyed with it
    auto bundle = std::make_shared<Bundle>(Bundle::Kind::Template, "thing",
                                           R"({"objects": [{"name": "thing"}]})", "thing.ttb");
    App::MgrBundle()->m_Bundlers["thing"] = bundle;
    TemplateRef handedOut = bundle->LoadTemplate("thing");
    ASSERT_TRUE(handedOut && !handedOut->empty());

    ASSERT_TRUE(level->Load("test_level_b", 0.1f, LoadType::FadeAsync));
    Run(3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "test_level_b");
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(preload, std::vector<std::string>{"test_level_b"});
    EXPECT_EQ(keeper->GetComponent<UISprite>(), nullptr);
    EXPECT_EQ(keeper->GetComponent<UIEventListener>(), nullptr);
    EXPECT_TRUE(App::MgrBundle()->m_Bundlers.empty());
    EXPECT_TRUE(handedOut->empty());
}

TEST_F(MgrLevelTest, EventSubscribersCanLeave) {
    int calls = 0;
    int handle = level->Event_BeforeLoad.Add([&](const std::string&) { ++calls; });
    // one that unsubscribes the other while the event runs
    level->Event_BeforeLoad.Add([&](const std::string&) { level->Event_BeforeLoad.Remove(handle); });
    ASSERT_TRUE(level->Load("test_level_b", 0, LoadType::Default));
    RunUntilIdle();
    ASSERT_TRUE(level->Load("test_level_a", 0, LoadType::Default));
    EXPECT_EQ(calls, 1);
}

TEST_F(MgrLevelTest, FadeOverlay) {
    FadeScene* fade = FadeScene::Fade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(FadeScene::Fade(), fade);
    EXPECT_EQ(fade->gameObject().name(), "Fade Scene");

    FadeScene::FadeOut();
    EXPECT_EQ(fade->alpha(), 0);
    Run(10.0f / 60);  // 3 per second
    EXPECT_NEAR(fade->alpha(), 0.5f, 1e-3);
    // a fade asked for meanwhile starts again from its own start value
    FadeScene::FadeIn();
    EXPECT_EQ(fade->alpha(), 1);
    Run(5.0f / 60);
    EXPECT_NEAR(fade->alpha(), 0.75f, 1e-3);
    Run(1);
    EXPECT_EQ(fade->alpha(), 0);

    // it is drawn last, over the whole screen, white with its alpha
    FadeScene::FadeOut();
    Run(0.5f);
    ASSERT_FALSE(Render::frame().quads.empty());
    const DrawQuad& q = Render::frame().quads.back();
    EXPECT_EQ(q.color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(q.corner[0], (Vec2{0, 1}));
    EXPECT_EQ(q.corner[2], (Vec2{1, 0}));

    // it survives scene switches
    ASSERT_TRUE(SceneManager::LoadScene("test_level_b"));
    Frame();
    EXPECT_EQ(FadeScene::Fade(), fade);
    EXPECT_EQ(FindObjectsOfType<FadeScene>().size(), 1u);
}

}  // namespace
}  // namespace tt
