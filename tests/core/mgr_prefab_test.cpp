// Templates by name from the built-in resources and from bundle files, the bundle table, and the
// resource roots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/mgr_bundle.h"
#include "core/mgr_prefab.h"
#include "core/mgr_resource.h"
#include "core/mgr_tool.h"
#include "platform/data/bundle.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/render/texture.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Checks that a template asked for by name arrives the same way from injected resources and from a
// bundle file, and who keeps it alive afterwards. This one JSON text feeds both paths: SetUp
// parses it into a resource and also encodes it into a bundle on disk, and UseBundles switches a
// test from the first to the second. Resource requests answer inside the call, while bundle
// requests run as sequences and answer only after frames have passed, so bundle tests call Run
// before they look. The bundle table decides how long a loaded bundle, and in some cases its
// template, stays valid.
const char* kTruck = R"({"objects": [{"name": "greenreliefcar", "tag": "Player",
    "components": [{"type": "SpriteRenderer", "sortingOrder": 2}],
    "children": [{"name": "Wheel", "tag": "Wheel"}]}]})";

// Sets up both sources of the truck for every test. Resources are the starting point; tests that
// want the bundle call UseBundles first.
class PrefabTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        auto loaded = LoadTemplateFromString(kTruck, "greenreliefcar.json", "Prefabs/greenreliefcar");
        ASSERT_TRUE(loaded.tmpl);
        sprite = Sprite::Whole(Texture::Solid(8, 8, Color{0, 1, 0, 1}));
        // The sprite is attached to the parsed template in memory. The JSON does not mention it,
        // so only the resource path can hand out this very object.
        loaded.tmpl->root().GetComponent<SpriteRenderer>()->sprite = sprite;
        Resources::Inject("Prefabs/greenreliefcar", loaded.tmpl);
        // The process id in the name keeps test processes running at the same time from deleting
        // each other's bundle files.
        bundles = std::filesystem::temp_directory_path() / ("tt-bundles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(bundles);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a test reads it.
        std::ofstream(bundles / "greenreliefcar.ttb", std::ios::binary)
            << EncodeBundle(Bundle::Kind::Template, "greenreliefcar", kTruck);
        App::MgrBundle()->m_URL = "file://" + bundles.string() + "/";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed delete without throwing, so the base TearDown
        // below still runs.
        std::filesystem::remove_all(bundles, ec);
        GameTest::TearDown();
    }
    void UseBundles() { App::MgrConfig()->_AssetType = AssetType::Bundle; }

    std::shared_ptr<Sprite> sprite;
    std::filesystem::path bundles;
};

TEST_F(PrefabTest, PreLoadFromResourcesAnswersBeforeReturning) {
    TemplateRef got;
    bool called = false;
    // The callback captures locals by reference, which works because it runs before PreLoad
    // returns. The separate flag tells "not called" from "called with nothing".
    App::MgrPrefab()->PreLoad("greenreliefcar", [&](TemplateRef t) { called = true; got = t; }, PrefabFrom::Auto);
    ASSERT_TRUE(called);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->path(), "Prefabs/greenreliefcar");
    // a missing name still answers, with nothing
    called = false;
    App::MgrPrefab()->PreLoad("nosuchcar", [&](TemplateRef t) { called = true; got = t; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
}

TEST_F(PrefabTest, PreLoadFromABundleAnswersFramesLaterAndReleasesTheBundle) {
    UseBundles();
    TemplateRef got;
    App::MgrPrefab()->PreLoad("greenreliefcar", [&](TemplateRef t) { got = t; }, PrefabFrom::Auto);
    // Still empty right after the request: the read needs frames, so callers must not count on an
    // answer inside the call.
    EXPECT_FALSE(got);
    Run(0.1f);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->root().name(), "greenreliefcar");
    EXPECT_FALSE(App::MgrBundle()->Contains("greenreliefcar"));  // auto-unloaded...
    GameObject* copy = Instantiate(*got);                          // ...and what it gave stays usable
    EXPECT_NE(copy->FindChild("Wheel"), nullptr);
}

// The same offset is used twice to tell local from world placement. Under a parent at x = 10,
// local (1, 2, 0) ends up at world (11, 2, 0); without a parent it stays at world (1, 2, 0).
TEST_F(PrefabTest, CreatePlacesTheCopyLocallyUnderAParentOrInTheWorld) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    GameObject* under = nullptr;
    GameObject* loose = nullptr;
    App::MgrPrefab()->Create(parent, "greenreliefcar", Vec3{1, 2, 0}, [&](GameObject* o) { under = o; });
    App::MgrPrefab()->Create("greenreliefcar", Vec3{1, 2, 0}, [&](GameObject* o) { loose = o; });
    ASSERT_TRUE(under && loose);
    EXPECT_EQ(under->parent(), parent);
    EXPECT_EQ(under->transform().localPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(under->transform().position(), (Vec3{11, 2, 0}));
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(loose->transform().position(), (Vec3{1, 2, 0}));
    // nothing to copy: nothing made, no callback
    bool called = false;
    // Differs from PreLoad, which answers a missing name with an empty reference: Create stays
    // silent, so a caller waiting for its callback gets no sign of the failure.
    App::MgrPrefab()->Create(parent, "nosuchcar", [&](GameObject*) { called = true; });
    EXPECT_FALSE(called);
}

// A parent that goes while its child's template is still being read from a bundle gets no child, and
// the copy does not turn up loose in the world instead.
TEST_F(PrefabTest, AParentDestroyedWhileItsBundleLoadsGetsNoChild) {
    UseBundles();
    GameObject* parent = GameObject::Create("parent");
    bool called = false;
    App::MgrPrefab()->Create(parent, "greenreliefcar", Vec3{1, 2, 0}, [&](GameObject*) { called = true; });
    // Destroyed after the request but before any frame has run, so the parent is already gone when
    // the template arrives and has to be checked again at that point.
    DestroyImmediate(parent);
    Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_EQ(Find("greenreliefcar"), nullptr);
    EXPECT_FALSE(App::MgrBundle()->Contains("greenreliefcar")) << "the bundle is released all the same";
}

TEST_F(PrefabTest, CreateSpriteHandsOutTheTemplatesSpriteOnBothPaths) {
    std::shared_ptr<Sprite> got;
    App::MgrPrefab()->CreateSprite("greenreliefcar", [&](std::shared_ptr<Sprite> s) { got = s; });
    // Compares pointers: the caller shares the template's own sprite and does not get a copy of
    // it.
    EXPECT_EQ(got, sprite);
    // The temporary copy is destroyed at the end of a frame, so one frame has to pass before the
    // search below.
    Frame();
    EXPECT_EQ(Find("greenreliefcar"), nullptr);  // the temporary copy is gone
    UseBundles();
    bool called = false;
    // Only the answer is checked here, not the sprite, because the bundle's JSON gives its
    // SpriteRenderer none.
    App::MgrPrefab()->CreateSprite("greenreliefcar", [&](std::shared_ptr<Sprite>) { called = true; });
    Run(0.1f);
    EXPECT_TRUE(called);
}

TEST_F(PrefabTest, UnloadNowOrLaterUnlessTheToolKitIsCleared) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    // A Ref turns false once its object is destroyed, so it can be tested afterwards where a plain
    // pointer would dangle.
    Ref<GameObject> ra(a), rb(b), rc(c);
    // Even with a delay of 0, Unload waits for the end of the frame, while UnloadImmediate with 0
    // destroys before it returns.
    App::MgrPrefab()->Unload(a, 0);
    EXPECT_TRUE(ra);  // at the end of this frame
    Frame();
    EXPECT_FALSE(ra);
    App::MgrPrefab()->UnloadImmediate(b, 0);
    EXPECT_FALSE(rb);
    App::MgrPrefab()->Unload(c, 2);
    // The two runs bracket the 2 s delay: at 1.9 s the object must still stand, at 2.1 s it must
    // be gone.
    Run(1.9f);
    EXPECT_TRUE(rc);
    Run(0.2f);
    EXPECT_FALSE(rc);
    GameObject* d = GameObject::Create("d");
    Ref<GameObject> rd(d);
    App::MgrPrefab()->Unload(d, 2);
    // A delayed unload is a pending tool kit call, so clearing the kit drops it. After 3 s, well
    // past the 2 s asked for, the object is still there.
    App::MgrTool()->Clear();  // what a scene switch does
    Run(3);
    EXPECT_TRUE(rd);
}

TEST_F(PrefabTest, ResourceRootsAndAnUnknownRoot) {
    struct Case { int root; const char* expect; };
    // The numbers are cast straight to the enum, so this table pins each root's value as well as
    // its folder. Root 0 has an empty prefix, which is a valid answer and differs from the null
    // given for an unknown root.
    const Case cases[] = {{0, ""}, {1, "Jsons/"}, {2, "Prefabs/"}, {3, "Animations/"}, {4, "Textures/"},
                          {5, "Audios/"}};
    for (const Case& c : cases) EXPECT_STREQ(MgrResource::Prefix(static_cast<ResourceRoot>(c.root)), c.expect);
    EXPECT_EQ(MgrResource::Prefix(static_cast<ResourceRoot>(6)), nullptr);
    EXPECT_TRUE(App::MgrResource()->Load("greenreliefcar", ResourceRoot::PrefabRoot));
    // Values above and below the known range must both fail the load, so a check of the upper
    // bound alone would not do.
    EXPECT_FALSE(App::MgrResource()->Load("greenreliefcar", static_cast<ResourceRoot>(9)));
    EXPECT_FALSE(App::MgrResource()->Load("greenreliefcar", static_cast<ResourceRoot>(-1)));
}

// Adds nothing to the fixture; it gives the bundle table's tests a suite name of their own on the
// same setup.
class BundleManagerTest : public PrefabTest {};

TEST_F(BundleManagerTest, KeptBundleIsClearedWithWhatItGave) {
    MgrBundle& m = *App::MgrBundle();
    TemplateRef got;
    // The final false keeps the bundle in the table after the load, where the auto-unload cases
    // pass true.
    m.StartSequence(m.IE_LoadAsset<Template>("greenreliefcar", "greenreliefcar",
                                             [&](TemplateRef t) { got = t; }, false));
    Run(0.1f);
    ASSERT_TRUE(got);
    EXPECT_TRUE(m.Contains("greenreliefcar"));
    Ref<GameObject> root(&got->root());
    // With true, Clear also destroys what the bundle handed out, so the template's root dies
    // although "got" still holds a reference. After an auto-unload, by contrast, the template
    // stays usable.
    m.Clear(true);
    EXPECT_FALSE(m.Contains("greenreliefcar"));
    EXPECT_FALSE(root);  // destroyed with its bundle
}

// A scene switch empties the table while an object is still on its way out of a held bundle: the load
// ends quietly (an error here would fail every monkey run that switches scenes at that moment).
TEST_F(BundleManagerTest, ClearingTheTableMidLoadEndsTheLoadQuietly) {
    MgrBundle& m = *App::MgrBundle();
    // Puts the bundle in the table first, so the load below starts from a held bundle and needs no
    // file read.
    m.StartSequence(m.IE_LoadBundle("greenreliefcar"));
    Run(0.1f);
    ASSERT_TRUE(m.Contains("greenreliefcar"));
    bool called = false;
    auto arrived = [&](std::shared_ptr<Asset>) { called = true; };
    m.StartSequence(m.IE_LoadAssetAsync("greenreliefcar", "greenreliefcar", arrived, true));
    // No frame runs between starting the load and this call, so the sequence finds its entry gone
    // when it resumes. It must then stop without an answer and without logging an error.
    m.Clear(false);
    Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BundleManagerTest, MissingBundleLogsOnceAndNeverAnswers) {
    MgrBundle& m = *App::MgrBundle();
    bool called = false;
    // The callback is not run for a failed read, not even with null, so the one logged error is
    // the only sign of it.
    m.StartSequence(m.IE_LoadAsset("nosuchbundle", "x", [&](std::shared_ptr<Asset>) { called = true; }, true));
    Run(0.2f);
    EXPECT_FALSE(called);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(m.Contains("nosuchbundle"));
}

TEST_F(BundleManagerTest, EveryLoaderOfTheFamilyArrives) {
    MgrBundle& m = *App::MgrBundle();
    int arrived = 0;
    // Null answers are not counted, so a total of 4 means that each of the four loaders delivered
    // a real object.
    auto count = [&](std::shared_ptr<Asset> a) { arrived += a ? 1 : 0; };
    m.StartSequence(m.IE_LoadAsset("greenreliefcar", "greenreliefcar", count, true));
    // Lets the load finish and release its bundle before the next one starts, so the next loader
    // has to fetch the bundle itself instead of finding it in the table.
    Run(0.1f);
    m.StartSequence(m.IE_LoadCacheAsset("greenreliefcar", "greenreliefcar", count, true));
    Run(0.1f);
    m.StartSequence(m.IE_LoadAssetAsync("greenreliefcar", "greenreliefcar", count, true));
    Run(0.1f);
    m.StartSequence(m.IE_LoadCacheAssetAsync("greenreliefcar", "greenreliefcar", count, true));
    Run(0.1f);
    EXPECT_EQ(arrived, 4);
    // an object the bundle does not hold: no answer, and the bundle is still released
    bool called = false;
    // The bundle is found but holds no object called "other". Auto-unload must still happen on
    // this path, or the bundle would stay in the table after a failed lookup.
    m.StartSequence(m.IE_LoadAsset("greenreliefcar", "other", [&](std::shared_ptr<Asset>) { called = true; }, true));
    Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(m.Contains("greenreliefcar"));
}

}  // namespace
}  // namespace tt
