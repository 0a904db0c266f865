// The resource cache (loader by asked type, sharing, unloading, unsafe paths) and Instantiate (copies,
// remapped references, creation before it returns).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fixtures/data_dir.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Shared by every ResHooks instance and appended to in call order, so one list shows how hooks of
// different objects interleave. It lives outside the fixture because the loader and Instantiate
// make the components, which have no link to the running test. SetUp clears it.
std::vector<std::string> g_hooks;

// Probe component that logs its lifecycle and carries one reference of each kind a copy has to
// treat differently: child points inside the copied tree, outside points beyond it, and note holds
// a shared asset.
struct ResHooks : Component {
    TT_COMPONENT(ResHooks)
    std::string label;
    Ref<GameObject> child;
    Ref<GameObject> outside;
    std::shared_ptr<TextAsset> note;
    void OnCopied(const Component&) override { g_hooks.push_back(label + ".copied"); }
    // Appends the child's path as it stands at this moment, so "car.create:Car/Body" shows the
    // reference was already set when OnCreate ran. The path reads the same for template and copy,
    // so which Body it is has to be checked by pointer.
    void OnCreate() override { g_hooks.push_back(label + ".create" + (child ? ":" + child->Path() : "")); }
    void OnEnable() override { g_hooks.push_back(label + ".enable"); }
};

}  // namespace

TT_REGISTER_COMPONENT(ResHooks) {
    // The quoted names are the keys that the JSON texts in these tests use.
    t.Field("label", &ResHooks::label);
    t.Field("child", &ResHooks::child);
    t.Field("outside", &ResHooks::outside);
    t.Field("note", &ResHooks::note);
}

namespace {

using Strings = std::vector<std::string>;

class ResourcesTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Resources::Clear();
        g_hooks.clear();
        // The lambda captures this, so the listener must not outlive the fixture; TearDown removes
        // it by the returned id. Only warnings and errors are kept, in separate lists, so tests
        // can count each kind.
        listener = AddLogListener([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Warning) warnings.push_back(line);
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        // Removed before the resets, so nothing they log reaches the lists.
        RemoveLogListener(listener);
        World::Reset();
        Resources::Clear();
    }
    // Builds a two-object template from text, with no file on disk. The reference to id 2 comes
    // before the object with that id, so the loader has to resolve it forwards.
    static TemplateRef Car() {
        auto r = LoadTemplateFromString(R"({"objects": [{"name": "Car", "id": 1, "position": [1, 2],
            "components": [{"type": "ResHooks", "label": "car", "child": {"ref": 2}}],
            "children": [{"name": "Body", "id": 2, "components": [{"type": "ResHooks", "label": "body"}]}]}]})",
                                        "car.json", "Prefabs/car");
        // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns
        // a value. The streamed message is evaluated only on failure, so faults[0] is read only
        // when there is no template.
        EXPECT_TRUE(r.tmpl) << r.faults[0];
        return r.tmpl;
    }
    TempDataDir dir{"resources"};
    Strings warnings, errors;
    int listener = 0;
};

TEST_F(ResourcesTest, TheAskedTypePicksTheLoader) {
    const std::string tree = R"({"objects": [{"name": "J"}]})";
    dir.Write("resources/Jsons/cfg.json", tree);
    dir.Write("resources/Jsons/readme.txt", "hello");
    dir.Write("resources/App.json", R"({"objects": [{"name": "App"}]})");
    // Files in the cooked directory: one exists only there and must be found, the other also
    // exists in the data directory with different text and must lose.
    TempDataDir::WriteAt(dir.cooked(), "resources/Jsons/cooked.txt", "from the build");
    TempDataDir::WriteAt(dir.cooked(), "resources/Jsons/readme.txt", "shadowed");

    ASSERT_TRUE(Resources::Load<TextAsset>("Jsons/cfg"));
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/cfg")->text, tree);
    ASSERT_TRUE(Resources::Load<Template>("Jsons/cfg"));  // the same file, asked as a template
    EXPECT_EQ(Resources::Load<Template>("Jsons/cfg")->root().name(), "J");
    EXPECT_TRUE(std::dynamic_pointer_cast<TextAsset>(Resources::Load("Jsons/cfg")));  // text by default there
    EXPECT_TRUE(std::dynamic_pointer_cast<Template>(Resources::Load("App")));         // a template elsewhere
    // App was just loaded as a template, so a cache keyed by path alone would hand back the wrong
    // type here.
    EXPECT_TRUE(Resources::Load<TextAsset>("App"));
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/readme")->text, "hello");  // data/ wins over the build's copy
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/cooked")->text, "from the build");
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/cfg")->path(), "Jsons/cfg");
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/cfg")->name(), "cfg");
    // Paths come without extension and in sorted order, and Jsons/readme is listed once although
    // both directories have it.
    EXPECT_EQ(Resources::AllPaths(), (Strings{"App", "Jsons/cfg", "Jsons/cooked", "Jsons/readme"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ResourcesTest, TheCacheSharesAndForgetsWhatNobodyHolds) {
    dir.Write("resources/Jsons/a.txt", "a1");
    dir.Write("resources/Jsons/b.txt", "b1");
    dir.Write("resources/Prefabs/holder.json",
              R"({"objects": [{"name": "H", "components": [{"type": "ResHooks", "note": "Jsons/b"}]}]})");
    auto a = Resources::Load<TextAsset>("Jsons/a");
    // Compares pointers, not text: the second load must return the very same asset.
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/a"), a);
    Resources::Load<Template>("Prefabs/holder");  // held only by the cache; it holds Jsons/b
    // Both files change on disk after loading, so the text tells a cached asset (a1, b1) from one
    // read again (a2, b2).
    dir.Write("resources/Jsons/a.txt", "a2");
    dir.Write("resources/Jsons/b.txt", "b2");
    // One call has to follow the chain: Jsons/b is still held by the template when unloading
    // starts and becomes free only once the template is dropped.
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/a"), a);  // still held: kept
    // the template went, and with it the last holder of Jsons/b, which now reads afresh
    EXPECT_EQ(Resources::Load<TextAsset>("Jsons/b")->text, "b2");
}

TEST_F(ResourcesTest, MissingAndUnsafePathsGiveNullAndOneWarning) {
    // A real file for "../secret" to hit, so a null result there means the path was refused, not
    // that nothing was found.
    dir.Write("secret.json", R"({"objects": [{"name": "Secret"}]})");  // outside resources/
    dir.Write("resources/ok.json", R"({"objects": [{"name": "Ok"}]})");
    dir.Write("resources/bad.json", R"({"objects": [{"name": "Bad", "components": [{"type": "Nope"}]}]})");
    // The first path is well formed but absent, the next six are malformed or lead outside, and
    // the last names a file whose content fails to load. "bad" must stay last, because the check
    // after the loop reads the warning left by the final turn.
    const char* paths[] = {"Prefabs/none", "../secret", "/etc/passwd", "a//ok", "./ok", "ok/", "", "bad"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // Cleared each turn so the count of one applies to a single path.
        warnings.clear();
        EXPECT_EQ(Resources::Load(path), nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(warnings[0].rfind("resource '" + std::string(path) + "': ", 0), 0u) << warnings[0];
        // Exists goes by the file, not its content: "bad" exists although loading it gives null.
        EXPECT_EQ(Resources::Exists(path), std::string(path) == "bad");
    }
    EXPECT_NE(warnings[0].find("data/resources/bad.json: object 'Bad', component 'Nope': unknown component type"),
              std::string::npos);
    EXPECT_TRUE(Resources::Exists("ok"));
}

TEST_F(ResourcesTest, InstantiateRemapsInsideReferencesAndCreatesBeforeReturning) {
    TemplateRef car = Car();
    GameObject* copy = Instantiate(*car);
    // Both OnCopied calls come before the first OnCreate, so a hook that runs on creation finds
    // the whole tree copied. After that each object is created and enabled before its child.
    EXPECT_EQ(g_hooks, (Strings{"car.copied", "body.copied", "car.create:Car/Body", "car.enable", "body.create",
                                "body.enable"}));
    EXPECT_TRUE(copy->live());
    EXPECT_EQ(copy->GetComponent<ResHooks>()->child.get(), copy->FindChild("Body"));
    EXPECT_FALSE(car->root().live());  // the template itself never comes to life
    EXPECT_EQ(car->root().GetComponent<ResHooks>()->child.get(), car->root().FindChild("Body"));

    // under a parent it keeps its local pose
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    GameObject* placed = Instantiate(*car, parent);
    EXPECT_EQ(placed->parent(), parent);
    // The template's local position (1, 2, 0) is added to the parent's (10, 0, 0), giving (11, 2,
    // 0).
    EXPECT_EQ(placed->transform().position(), (Vec3{11, 2, 0}));

    // editing the template edits later copies; copying a live object takes its current values, and a
    // reference out of the copied tree stays pointing out
    car->root().GetComponent<ResHooks>()->label = "edited";
    EXPECT_EQ(Instantiate(*car)->GetComponent<ResHooks>()->label, "edited");
    copy->GetComponent<ResHooks>()->outside = parent;
    copy->GetComponent<ResHooks>()->label = "changed";
    GameObject* again = Instantiate(*copy);
    EXPECT_EQ(again->GetComponent<ResHooks>()->label, "changed");
    EXPECT_EQ(again->GetComponent<ResHooks>()->outside.get(), parent);
    EXPECT_EQ(again->GetComponent<ResHooks>()->child.get(), again->FindChild("Body"));
}

TEST_F(ResourcesTest, InstantiateUnderInactiveDeadOrEmptiedHolders) {
    TemplateRef car = Car();
    GameObject* shelf = GameObject::Create("Shelf");
    shelf->SetActive(false);
    GameObject* waiting = Instantiate(*car, shelf);
    EXPECT_EQ(g_hooks, (Strings{"car.copied", "body.copied"}));  // created only once its parent is active
    shelf->SetActive(true);
    // Two copied entries from before, plus a create and an enable for each of the two objects: 2 +
    // 4 = 6.
    EXPECT_EQ(g_hooks.size(), 6u);
    EXPECT_TRUE(waiting->GetComponent<ResHooks>()->isActiveAndEnabled());

    GameObject* gone = GameObject::Create("Gone");
    DestroyImmediate(gone);
    // A destroyed parent doesn't stop the copy: it is made without a parent, and one warning is
    // logged.
    GameObject* orphan = Instantiate(*car, gone);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->parent(), nullptr);
    EXPECT_EQ(warnings.size(), 1u);

    // Ref follows the object's life, so it turns false once DestroyContent has removed the root,
    // where a raw pointer would dangle.
    Ref<GameObject> root(&car->root());
    car->DestroyContent();
    EXPECT_TRUE(car->empty());
    EXPECT_FALSE(root);
    // An emptied template has no root to copy, so the result is null with one error logged.
    EXPECT_EQ(Instantiate(*car), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace tt
