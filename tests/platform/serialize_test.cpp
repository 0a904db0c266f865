// The component registry and the scene/template format: field codecs, faults with their location,
// references, template instances, load → save → load, and checking every data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/fixtures/data_dir.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {

// Feeds JSON text and small temporary data directories to the scene and template loaders, then
// checks the objects that come out or the exact faults that are reported instead. Small probe
// components are registered with their fields, and setting, reading back, reference resolving,
// instancing and saving all reach them through that registry. The fixture gives each test an empty
// world, an empty resource cache and an empty hook log. Many tests are tables that compare whole
// fault lines, so a reworded message in the loader has to be changed here too.
enum class SerMood : int32_t { Calm = 0, Busy = 5, Wild };
// Calm is 0, Busy is 5 and Wild follows as 6. The gap lets the tests show that the number 6 is
// read as Wild while 3 is refused.
TT_ENUM(SerMood, Calm, Busy, Wild)

namespace {

// Shared by all SerHooks objects and emptied in SetUp. A test that cares about one load in
// particular clears it again just before that load.
std::vector<std::string> g_hooks;

// Has a field for each kind of value the tests send through the codecs: plain values, an enum,
// vectors, a colour, references, an asset and lists. A new member also needs a line in the
// registration below, or the loader reports its key as an unknown field.
struct SerProbe : Component {
    TT_COMPONENT(SerProbe)
    bool flag = false;
    int32_t count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    SerMood mood = SerMood::Calm;
    Vec2 v2;
    Vec3 v3;
    Color tint;
    Ref<GameObject> target;
    // Refers to a component, while the file names an object: {"ref": 3} resolves to the SerProbe
    // on object 3 and is a fault if that object has none.
    Ref<SerProbe> peer;
    // Names a template by its resource path. Loaded copies point at the one shared template and do
    // not get their own.
    TemplateRef prefab;
    std::vector<int32_t> counts;
    std::vector<Ref<GameObject>> targets;
};

// Together with SerDerived this covers registered inheritance: a field declared here has to be
// settable on the derived type.
struct SerBase : Component {
    TT_COMPONENT(SerBase)
    int32_t baseValue = 0;
};
struct SerDerived : SerBase {
    TT_COMPONENT(SerDerived)
    std::string extra;
};

// Records its hooks so tests can see what ran, and in which order.
struct SerHooks : Component {
    TT_COMPONENT(SerHooks)
    std::string label;
    // In a template this points at an object of the template; in an instance it has to point at
    // the matching object of the copy.
    Ref<GameObject> child;
    void OnCopied(const Component&) override { g_hooks.push_back(label + ".copied"); }
    void OnCreate() override {
        // a copy's references are remapped by the time it is created
        g_hooks.push_back(label + ".create" + (child ? ":" + child->Path() : ""));
    }
    void OnEnable() override { g_hooks.push_back(label + ".enable"); }
};

}  // namespace

// The strings are the keys used in the JSON texts, in FieldText and in the fault lines. They are
// independent of the C++ member names, so renaming a member leaves the data files valid, while
// renaming a string does not.
TT_REGISTER_COMPONENT(SerProbe) {
    t.Field("flag", &SerProbe::flag);
    t.Field("count", &SerProbe::count);
    t.Field("speed", &SerProbe::speed);
    t.Field("precise", &SerProbe::precise);
    t.Field("label", &SerProbe::label);
    t.Field("mood", &SerProbe::mood);
    t.Field("v2", &SerProbe::v2);
    t.Field("v3", &SerProbe::v3);
    t.Field("tint", &SerProbe::tint);
    t.Field("target", &SerProbe::target);
    t.Field("peer", &SerProbe::peer);
    t.Field("prefab", &SerProbe::prefab);
    t.Field("counts", &SerProbe::counts);
    t.Field("targets", &SerProbe::targets);
}
TT_REGISTER_COMPONENT(SerBase) { t.Field("baseValue", &SerBase::baseValue); }
// Lists just the field that SerDerived adds; baseValue comes in through the base named here and is
// placed before it.
TT_REGISTER_COMPONENT_BASE(SerDerived, SerBase) { t.Field("extra", &SerDerived::extra); }
TT_REGISTER_COMPONENT(SerHooks) {
    t.Field("label", &SerHooks::label);
    t.Field("child", &SerHooks::child);
}

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

class SerializeTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        // Templates stay cached under their path. Without this a test could be handed
        // "Prefabs/car" from an earlier test, which writes a different file under the same name.
        Resources::Clear();
        InstallDataLoaders();
        g_hooks.clear();
    }
    void TearDown() override {
        World::Reset();
        Resources::Clear();
    }
    // One object "Title" with a child "PlayButton" carrying a SerProbe with `fields`.
    static std::string ProbeScene(const std::string& fields) {
        // `fields` is pasted in as raw JSON members after a comma, so it must hold at least one,
        // such as "count": 3; an empty string would make the text invalid. Title has id 1 and
        // PlayButton id 2, which the reference cases rely on.
        return R"({"objects": [{"name": "Title", "id": 1, "children": [
                   {"name": "PlayButton", "id": 2, "components": [{"type": "SerProbe", )" +
               fields + "}]}]}]}";
    }
};

TEST_F(SerializeTest, FieldValuesReadBackAsText) {
    GameObject* root = GameObject::Create("SerRoot");
    GameObject* child = GameObject::Create("Child");
    child->SetParent(root);
    auto* probe = root->AddComponent<SerProbe>();
    // Puts a template straight into the cache, so the "prefab" case resolves without a file.
    Resources::Inject("Prefabs/dummy", std::make_shared<Template>(std::make_unique<GameObject>("dummy")));

    struct Case {
        const char* field;
        const char* value;
        // The form FieldText gives: strings without quotes, a reference as the name of its object,
        // null as empty text, a colour as four channels. In "#0000ff80" the last byte is 128, and
        // 128 / 255 gives the alpha 0.5019608.
        const char* text;
    };
    // The rows run in order on one probe, each overwriting what earlier rows left. The checks
    // after the loop depend on the last values: `peer` is the root, `counts` is empty and
    // `targets` holds the child and a null, so a row added at the end can break them.
    const Case cases[] = {
        {"flag", "true", "true"},
        {"count", "3", "3"},
        {"count", "-7.0", "-7"},
        {"speed", "0.5", "0.5"},
        {"speed", "-114.5", "-114.5"},
        {"speed", "2.9", "2.9"},
        {"precise", "0.1", "0.1"},
        {"label", "\"hello there\"", "hello there"},
        {"mood", "\"Busy\"", "Busy"},
        {"mood", "6", "Wild"},  // the integer of a value is accepted too
        {"v2", "[4.5, 2.9]", "(4.5, 2.9)"},
        {"v3", "[1, 2, 3]", "(1, 2, 3)"},
        {"v3", "[1, 2]", "(1, 2, 0)"},
        {"tint", "\"#ff0000\"", "(1, 0, 0, 1)"},
        {"tint", "\"#0000ff80\"", "(0, 0, 1, 0.5019608)"},
        {"tint", "[0.5, 0.25, 1]", "(0.5, 0.25, 1, 1)"},
        {"target", R"({"ref": "SerRoot/Child"})", "Child"},
        {"target", "null", ""},
        {"peer", R"({"ref": "SerRoot"})", "SerRoot"},
        {"prefab", "\"Prefabs/dummy\"", "Prefabs/dummy"},
        {"counts", "[1, 2]", "[1, 2]"},
        {"counts", "[]", "[]"},
        {"targets", R"([{"ref": "SerRoot/Child"}, null])", "[Child, ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        std::string error;
        // No file is involved here, so there are no ids: a reference names a live object by its
        // path from the root. In a scene file the same string form is a fault.
        ASSERT_TRUE(SetField(*probe, c.field, json::parse(c.value), &error)) << error;
        EXPECT_EQ(FieldText(*probe, c.field), std::optional<std::string>(c.text));
    }
    // For a component reference this gives the object that carries the component.
    EXPECT_EQ(FieldObject(*probe, "peer"), root);
    EXPECT_EQ(FieldObject(*probe, "label"), nullptr);  // not a reference
    EXPECT_EQ(FieldText(*probe, "nope"), std::nullopt);

    // a refused value changes nothing
    std::string error;
    // The 5 is valid and the "x" after it is not. The list is taken whole or not at all, so the 5
    // must not be left behind in `counts`. Items are numbered from 0, which makes "x" item 1.
    EXPECT_FALSE(SetField(*probe, "counts", json::parse(R"([5, "x"])"), &error));
    EXPECT_EQ(FieldText(*probe, "counts"), "[]");
    EXPECT_EQ(error, "object 'SerRoot', component 'SerProbe', field 'counts', item 1: expected a whole number, got \"x\"");
    // a dead reference reads empty
    DestroyImmediate(child);
    // The list keeps its length: item 0 pointed at the destroyed child, item 1 was null from the
    // start, and both read as empty text.
    EXPECT_EQ(FieldText(*probe, "targets"), "[, ]");
}

TEST_F(SerializeTest, BadValuesNameFileObjectComponentAndField) {
    struct Case {
        const char* field;
        const char* value;
        const char* fault;  // after "... field 'F'"
    };
    // Each row breaks one rule. 3000000000 is a whole number but above the 32-bit limit of
    // 2147483647; 1e300 is a valid double but far above the largest float, about 3.4e38. Id 1 is
    // Title, which has no SerProbe; id 2 is PlayButton, which has one but no SerBase; ids 99 and 5
    // do not exist.
    const Case cases[] = {
        {"label", "3", ": expected a string, got 3"},
        {"count", "2.5", ": expected a whole number, got 2.5"},
        {"count", "3000000000", ": 3000000000 does not fit a 32-bit whole number"},
        {"flag", "1", ": expected true or false, got 1"},
        {"speed", "\"fast\"", ": expected a number, got \"fast\""},
        {"speed", "1e300", ": 1e+300 is too large for a float"},
        {"mood", "\"Sleepy\"", ": no SerMood called \"Sleepy\" (one of Calm, Busy, Wild)"},
        {"mood", "3", ": no SerMood has the value 3"},
        {"v2", "[1]", ": expected [x, y], got a list of 1"},
        {"v3", "{\"x\": 1}", ": expected [x, y, z], got an object"},
        {"tint", "\"#ff00\"", ": expected a colour [r, g, b, a] or \"#rrggbb\", got \"#ff00\""},
        {"tint", "[2, 0, 0]", ": colour channels lie in 0..1, got 2"},
        {"counts", "[1, \"x\"]", ", item 1: expected a whole number, got \"x\""},
        {"counts", "7", ": expected a list, got 7"},
        {"prefab", "\"Prefabs/missing\"", ": asset 'Prefabs/missing': no such resource"},
        {"prefab", "\"../../etc/passwd\"", ": asset '../../etc/passwd': not a valid resource path"},
        {"target", "{\"ref\": 99}", ": dangling reference: no object with id 99 in this file"},
        {"target", "{\"ref\": \"Title\"}", ": a reference names an object of this file by its id, got \"Title\""},
        {"target", "{\"id\": 1}", ": expected a reference {\"ref\": id}, got an object"},
        {"peer", "{\"ref\": 1}", ": dangling reference: no SerProbe on object 'Title'"},
        {"peer", "{\"ref\": 2, \"component\": \"SerBase\"}", ": dangling reference: no component 'SerBase' on object 'Title/PlayButton'"},
        {"targets", "[{\"ref\": 1}, {\"ref\": 5}]", ", item 1: dangling reference: no object with id 5 in this file"},
        {"nope", "1", ": unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        auto r = LoadSceneFromString(ProbeScene("\"" + std::string(c.field) + "\": " + c.value), "data/scenes/t.json", "t");
        // One bad field refuses the whole scene; there is no half-loaded result to use.
        EXPECT_EQ(r.scene, nullptr);
        // The comparison is with a list of one, so a follow-up fault caused by the first would
        // fail the test as well.
        EXPECT_EQ(r.faults, Strings{"data/scenes/t.json: object 'Title/PlayButton', component 'SerProbe', field '" +
                                    std::string(c.field) + "'" + c.fault});
    }
}

TEST_F(SerializeTest, FaultyFilesAreRefusedWithEveryFault) {
    struct Case {
        const char* text;
        Strings faults;
    };
    const std::string f = "data/scenes/t.json: ";
    // The loader goes on after a fault and lists them all, except that broken JSON ends it at
    // once. The first text is 26 characters long, hence column 27. In the last case "count" is
    // reported before "label" although the text has them the other way round, because the JSON
    // library keeps object keys sorted. '#0' is the position of a component that has no type to
    // name it by.
    const Case cases[] = {
        {R"({"objects": [{"name": "A",)",
         {f + "bad JSON: parse error at line 1, column 27: syntax error while parsing object key - unexpected "
              "end of input; expected string literal"}},
        {"[]", {f + "expected {\"objects\": [...]} at the top, got a list"}},
        {R"({"objects": [], "extra": 1})", {f + "unknown top-level key 'extra'"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {f + "object 'A', component 'Nope': unknown component type"}},
        {R"({"objects": [{"name": "A", "id": 1}, {"name": "B", "id": 1}]})",
         {f + "object 'B': id 1 is already used by object 'A'"}},
        {R"({"objects": [{"name": "A", "positon": [1, 2]}]})", {f + "object 'A': unknown key 'positon' in an object"}},
        {R"({"objects": [{"name": "A", "layer": 40, "rotation": "up"}]})",
         {f + "object 'A': a layer is a whole number 0..31, got 40",
          f + "object 'A', field 'rotation': expected [x, y, z] in degrees or one angle, got \"up\""}},
        {R"({"objects": [{"template": "Prefabs/none", "name": "Car"}]})",
         {f + "object 'Car': template 'Prefabs/none': no such resource"}},
        {R"({"objects": [{"name": "A", "components": [{"type": "SerProbe", "label": 1, "count": "x"}]},
                         {"name": "B", "children": [{"name": "C", "components": [7]}]}]})",
         {f + "object 'A', component 'SerProbe', field 'count': expected a whole number, got \"x\"",
          f + "object 'A', component 'SerProbe', field 'label': expected a string, got 1",
          f + "object 'B/C', component '#0': a component is an object with a \"type\", got 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = LoadSceneFromString(c.text, "data/scenes/t.json", "t");
        EXPECT_EQ(r.scene, nullptr);
        EXPECT_EQ(r.faults, c.faults);
    }
}

TEST_F(SerializeTest, ATemplateIsExactlyOneRootObject) {
    const struct {
        const char* text;
        // Both too few and too many roots are faults, and the count found goes into the message.
        int roots;
    } cases[] = {
        {R"({"objects": []})", 0},
        {R"({"objects": [{"name": "X"}, {"name": "Y"}]})", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = LoadTemplateFromString(c.text, "data/resources/Prefabs/t.json", "Prefabs/t");
        EXPECT_EQ(r.tmpl, nullptr);
        EXPECT_EQ(r.faults, Strings{"data/resources/Prefabs/t.json: a template holds exactly one root object, found " +
                                    std::to_string(c.roots)});
    }
}

TEST_F(SerializeTest, HostileNestingIsAFaultNotACrash) {
    std::string deep;
    // Builds 200 objects, each the child of the one before, far past the limit of 64. The second
    // loop closes them with the same count, so the text is valid JSON and the depth is its one
    // fault.
    for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
    deep += "{}";
    for (int i = 0; i < 200; ++i) deep += "]}";
    auto r = LoadSceneFromString(R"({"objects": [)" + deep + "]}", "data/scenes/deep.json", "deep");
    EXPECT_EQ(r.scene, nullptr);
    // The excess depth is reported once, not once for each level beyond the limit.
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_NE(r.faults[0].find("objects nest deeper than 64 levels"), std::string::npos);
    // bytes that are not text at all
    r = LoadSceneFromString(std::string("\xff\xfe\0{", 4), "data/scenes/bin.json", "bin");
    ASSERT_EQ(r.faults.size(), 1u);
    // The text is built with an explicit length of 4, because it contains a zero byte that would
    // otherwise cut it short. rfind with position 0 tests whether the line starts with this
    // prefix; the wording after it belongs to the JSON parser and is left open.
    EXPECT_EQ(r.faults[0].rfind("data/scenes/bin.json: bad JSON", 0), 0u);
}

TEST_F(SerializeTest, SceneReferencesResolveToObjectsAndComponents) {
    TempDataDir dir("ser-refs");
    // The first probe refers to id 3, which comes later in the text, so references can be resolved
    // only when all ids are known. The same {"ref": 3} becomes the object in `target` and its
    // SerProbe in `peer`. "component" says which type on the object is meant.
    dir.Write("scenes/level.json", R"({ "objects": [
        { "name": "Level", "id": 1, "components": [
            { "type": "SerProbe", "label": "first", "target": {"ref": 3}, "peer": {"ref": 3},
              "targets": [{"ref": 1}, {"ref": 2}] },
            { "type": "SerDerived", "baseValue": 4, "extra": "x" } ],
          "children": [ { "name": "Left", "id": 2 },
                        { "name": "Right", "id": 3, "components": [
                            { "type": "SerProbe", "label": "second",
                              "peer": {"ref": 1, "component": "SerProbe"} } ] } ] } ] })");
    ASSERT_TRUE(SceneManager::LoadScene("level"));
    GameObject* level = Find("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->live());
    auto* first = level->GetComponent<SerProbe>();
    auto* second = level->FindChild("Right")->GetComponent<SerProbe>();
    EXPECT_EQ(first->target.get(), level->FindChild("Right"));
    EXPECT_EQ(first->peer.get(), second);
    EXPECT_EQ(second->peer.get(), first);
    EXPECT_EQ(FieldText(*first, "targets"), "[Level, Left]");
    // base fields come first and are set through the derived type
    EXPECT_EQ(ComponentRegistry::FieldNames("SerDerived"), (Strings{"baseValue", "extra"}));
    EXPECT_EQ(FieldText(*level->GetComponent<SerDerived>(), "baseValue"), "4");
    // The registry knows the inheritance as well, not just the merged field list.
    EXPECT_TRUE(ComponentRegistry::Find("SerDerived")->IsA("SerBase"));
}

TEST_F(SerializeTest, AFaultySceneLeavesTheCurrentOneAlone) {
    TempDataDir dir("ser-faulty");
    dir.Write("scenes/good.json", R"({"objects": [{"name": "Good", "components": [{"type": "SerHooks", "label": "g"}]}]})");
    // The first component is valid and the second has a dangling reference. Had the loader brought
    // objects to life as it read them, the valid one's hooks would show up in g_hooks.
    dir.Write("scenes/bad.json", R"({"objects": [{"name": "Bad", "components": [{"type": "SerHooks", "label": "b"},
                                                                               {"type": "SerHooks", "child": {"ref": 4}}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("good"));
    // Drops the hooks of the good scene, so that whatever is in the list later comes from the
    // failing loads.
    g_hooks.clear();
    std::vector<std::string> errors;
    // The listener writes to `errors` by reference and must be removed before that vector goes out
    // of scope.
    int listener = AddLogListener([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error) errors.push_back(line);
    });
    EXPECT_FALSE(SceneManager::LoadScene("bad"));
    EXPECT_FALSE(SceneManager::LoadScene("missing"));
    // Followed as a path, this would lead back to the existing good.json; it is refused for the
    // form of its name.
    EXPECT_FALSE(SceneManager::LoadScene("../scenes/good"));
    RemoveLogListener(listener);
    EXPECT_TRUE(g_hooks.empty());  // nothing of the bad scene ever ran
    EXPECT_EQ(SceneManager::ActiveSceneName(), "good");
    EXPECT_NE(Find("Good"), nullptr);
    // One error line for each failed load, in the order of the calls; the indexes below count on
    // that.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("data/scenes/bad.json: object 'Bad', component 'SerHooks', field 'child': dangling reference"),
              std::string::npos);
    EXPECT_NE(errors[1].find("data/scenes/missing.json: no such file"), std::string::npos);
    EXPECT_NE(errors[2].find("not a valid scene name"), std::string::npos);
}

TEST_F(SerializeTest, InstancesCopyTheirTemplateAndApplySettings) {
    TempDataDir dir("ser-instance");
    // The template has its own ids: "child" refers to its object 2, Body. These ids do not clash
    // with those of a scene that uses the template.
    dir.Write("resources/Prefabs/car.json", R"({"objects": [{"name": "Car", "id": 1,
        "components": [{"type": "SerHooks", "label": "car", "child": {"ref": 2}}],
        "children": [{"name": "Body", "id": 2, "position": [1, 0],
                      "children": [{"name": "Wheel", "components": [{"type": "SerProbe", "speed": 1}]}]}]}]})");
    // A key in "set" is a path below the instance, a colon, then type and field; without a path it
    // means the instance's own root. The {"ref": 7} in a setting is an id of the scene file, so it
    // finds Road, outside the instance.
    auto r = LoadSceneFromString(R"({"objects": [
        {"name": "Road", "id": 7},
        {"template": "Prefabs/car", "id": 9, "name": "Player", "position": [3, 1, 0],
         "set": {"Body/Wheel:SerProbe.speed": 2.5, "Body/Wheel:SerProbe.target": {"ref": 7}, "SerHooks.label": "player"}},
        {"template": "Prefabs/car"}]})",
                                 "data/scenes/road.json", "road");
    // The streamed part is evaluated only if the assertion fails. That matters because the fault
    // list of a good load may be empty, and then faults[0] does not exist.
    ASSERT_TRUE(r.scene) << r.faults[0];
    auto roots = r.scene->GetRootGameObjects();
    // The roots keep the order of the file: Road, Player, and the second car, which was given no
    // name.
    ASSERT_EQ(roots.size(), 3u);
    GameObject* player = roots[1];
    EXPECT_EQ(player->name(), "Player");
    EXPECT_EQ(player->transform().localPosition(), (Vec3{3, 1, 0}));
    auto* wheel = player->FindChild("Body/Wheel")->GetComponent<SerProbe>();
    EXPECT_EQ(wheel->speed, 2.5f);
    EXPECT_EQ(wheel->target.get(), roots[0]);
    EXPECT_EQ(player->GetComponent<SerHooks>()->child.get(), player->FindChild("Body"));  // remapped to the copy
    EXPECT_EQ(FieldText(*player->GetComponent<SerHooks>(), "label"), "player");
    // An instance without a "name" of its own takes that of the template's root.
    EXPECT_EQ(roots[2]->name(), "Car");
    EXPECT_EQ(roots[2]->FindChild("Body/Wheel")->GetComponent<SerProbe>()->speed, 1.0f);  // the template is untouched

    struct Case {
        const char* set;
        const char* fault;
    };
    // In the last case both keys mean the same field, since an empty path before the colon is the
    // instance itself. ':' sorts before 'S', so ":SerHooks.child" is applied first and the other
    // key is the one reported, although the text has it first.
    const Case cases[] = {
        {R"("Body/Tyre:SerProbe.speed": 1)", "object 'P': setting 'Body/Tyre:SerProbe.speed': template 'Prefabs/car' has no object 'Body/Tyre'"},
        {R"("Body:SerProbe.speed": 1)", "object 'P/Body', component 'SerProbe': setting 'Body:SerProbe.speed': no such component there"},
        {R"("Body/Wheel:SerProbe.sped": 1)", "object 'P/Body/Wheel', component 'SerProbe', field 'sped': unknown field"},
        {R"("Body/Wheel:SerProbe.speed": "x")", "object 'P/Body/Wheel', component 'SerProbe', field 'speed': expected a number, got \"x\""},
        {R"("speed": 1)", "object 'P': a setting is \"Path/Below:Type.field\", \"Type.field\" or \"Path/Below:key\" "
                          "(key one of tag, layer, active, position, rotation, scale), got 'speed'"},
        {R"("SerHooks.child": {"ref": 1}, ":SerHooks.child": null)",
         "object 'P', component 'SerHooks', field 'child': setting 'SerHooks.child': this field is already set by another setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        auto bad = LoadSceneFromString(R"({"objects": [{"template": "Prefabs/car", "name": "P", "set": {)" + std::string(c.set) + "}}]}",
                                       "data/scenes/s.json", "s");
        EXPECT_EQ(bad.scene, nullptr);
        EXPECT_EQ(bad.faults, Strings{"data/scenes/s.json: " + std::string(c.fault)});
    }
}

TEST_F(SerializeTest, InstancesSetObjectKeysBelowAndTheNthComponentOfAType) {
    TempDataDir dir("ser-instance-keys");
    // Two components of one type with different speeds, so the test can tell which of them a
    // setting reached.
    dir.Write("resources/Prefabs/car.json", R"({"objects": [{"name": "Car",
        "components": [{"type": "SerProbe", "speed": 1}, {"type": "SerProbe", "speed": 2}],
        "children": [{"name": "Body", "position": [1, 0], "children": [{"name": "Wheel", "position": [0, -1, 0.5]}]},
                     {"name": "Cab", "scale": [2, 2]}]}]})");
    // "#N" picks the Nth component of the type, counted from 0; the plain type name means the same
    // as "#0". A path followed by a key such as position sets a property of the object itself, not
    // a component field.
    auto r = LoadSceneFromString(R"({"objects": [{"template": "Prefabs/car", "name": "P", "set": {
        "SerProbe#1.speed": 5, "SerProbe#0.label": "first",
        "Body:position": [2, 3], "Body/Wheel:rotation": 90, "Body/Wheel:scale": [0.5, 0.5], "Cab:active": false,
        "Body:tag": "Player", "Body:layer": 3}}]})",
                                 "data/scenes/s.json", "s");
    ASSERT_TRUE(r.scene) << r.faults[0];
    GameObject* p = r.scene->GetRootGameObjects()[0];
    auto probes = p->GetComponents<SerProbe>();
    ASSERT_EQ(probes.size(), 2u);
    // The first probe was given just a label, so its speed is still the template's 1; the 5 went
    // to the second.
    EXPECT_EQ(probes[0]->speed, 1.0f);
    EXPECT_EQ(probes[0]->label, "first");
    EXPECT_EQ(probes[1]->speed, 5.0f);
    GameObject* body = p->FindChild("Body");
    EXPECT_EQ(body->transform().localPosition(), (Vec3{2, 3, 0}));  // [x, y]: z 0, as in an object
    EXPECT_EQ(body->tag(), "Player");
    EXPECT_EQ(body->layer(), 3);
    GameObject* wheel = p->FindChild("Body/Wheel");
    EXPECT_EQ(wheel->transform().localPosition(), (Vec3{0, -1, 0.5f}));  // what is not set stays
    // A single number is an angle about z. The comparison has a tolerance because of rounding in
    // the stored rotation.
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(wheel->transform().localScale(), (Vec3{0.5f, 0.5f, 1}));
    EXPECT_FALSE(p->FindChild("Cab")->activeSelf());
    EXPECT_EQ(p->FindChild("Cab")->transform().localScale(), (Vec3{2, 2, 1}));
    // the template is untouched, and a copy saved is written out in full
    auto t = Resources::Load<Template>("Prefabs/car");
    EXPECT_EQ(t->root().FindChild("Body")->transform().localPosition(), (Vec3{1, 0, 0}));
    // Looks at the second probe, the one whose speed was set to 5 on the instance: a setting that
    // leaked into the shared template would show up here as 5.
    EXPECT_EQ(t->root().GetComponents<SerProbe>()[1]->speed, 2.0f);
    json saved = SaveToJson(*p);
    EXPECT_EQ(saved["objects"][0]["children"][0]["position"], json::array({2, 3, 0}));
    EXPECT_EQ(saved["objects"][0]["components"][1]["speed"], 5);

    struct Case {
        const char* set;
        const char* fault;
    };
    // The template has two probes, so "#2" is one past the end. "SerProbe.speed" and
    // "SerProbe#0.speed" are the same field; '#' sorts before '.', so the indexed key is applied
    // first and the plain one is reported as the repeat. Faults about the form of a key name the
    // instance 'P', while those about a value name the object it was meant for, such as 'P/Body'.
    const Case cases[] = {
        {R"("SerProbe#2.speed": 1)", "object 'P', component 'SerProbe': setting 'SerProbe#2.speed': no such component there"},
        {R"("SerProbe#x.speed": 1)", "object 'P': a component in a setting is \"Type\" or \"Type#N\" (N from 0), got 'SerProbe#x.speed'"},
        {R"("#1.speed": 1)", "object 'P': a component in a setting is \"Type\" or \"Type#N\" (N from 0), got '#1.speed'"},
        {R"("SerProbe.speed": 1, "SerProbe#0.speed": 2)",
         "object 'P', component 'SerProbe', field 'speed': setting 'SerProbe.speed': this field is already set by another setting"},
        {R"("Body:positon": [1, 1])", "object 'P': a setting is \"Path/Below:Type.field\", \"Type.field\" or \"Path/Below:key\" "
                                      "(key one of tag, layer, active, position, rotation, scale), got 'Body:positon'"},
        // the instance's own keys are its own: "position", not a setting
        {R"(":position": [1, 1])", "object 'P': a setting is \"Path/Below:Type.field\", \"Type.field\" or \"Path/Below:key\" "
                                   "(key one of tag, layer, active, position, rotation, scale), got ':position'"},
        {R"("Body:name": "B")", "object 'P': a setting is \"Path/Below:Type.field\", \"Type.field\" or \"Path/Below:key\" "
                                "(key one of tag, layer, active, position, rotation, scale), got 'Body:name'"},
        {R"("Tail:position": [1, 1])", "object 'P': setting 'Tail:position': template 'Prefabs/car' has no object 'Tail'"},
        {R"("Body:position": "x")", "object 'P/Body', field 'position': expected [x, y, z], got \"x\""},
        {R"("Body:layer": 40)", "object 'P/Body': a layer is a whole number 0..31, got 40"},
        {R"("Cab:active": 1)", "object 'P/Cab': \"active\" is true or false, got 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        auto bad = LoadSceneFromString(R"({"objects": [{"template": "Prefabs/car", "name": "P", "set": {)" + std::string(c.set) + "}}]}",
                                       "data/scenes/s.json", "s");
        EXPECT_EQ(bad.scene, nullptr);
        EXPECT_EQ(bad.faults, Strings{"data/scenes/s.json: " + std::string(c.fault)});
    }
}

TEST_F(SerializeTest, InstancesLeaveOutTheObjectsTheyRemove) {
    TempDataDir dir("ser-instance-remove");
    // The references decide what may be removed. Car's hook points at Body, Car's probe at Body
    // and Lamp, and Cab's probe at Wheel. Wheel can therefore go if Cab goes with it, while Lamp
    // and Body are held by Car itself.
    dir.Write("resources/Prefabs/car.json", R"({"objects": [{"name": "Car", "id": 1,
        "components": [{"type": "SerHooks", "label": "car", "child": {"ref": 2}},
                       {"type": "SerProbe", "targets": [{"ref": 2}, {"ref": 5}]}],
        "children": [{"name": "Body", "id": 2, "children": [{"name": "Wheel", "id": 3}]},
                     {"name": "Cab", "id": 4, "components": [{"type": "SerProbe", "target": {"ref": 3}}],
                      "children": [{"name": "Seat"}]},
                     {"name": "Lamp", "id": 5}]}]})");
    // Removes Cab and Wheel together: the one reference to Wheel sits in Cab and disappears with
    // it. The second instance has an empty list, which is allowed and removes nothing.
    auto r = LoadSceneFromString(R"({"objects": [
        {"template": "Prefabs/car", "name": "Open", "remove": ["Cab", "Body/Wheel"], "set": {"Lamp:active": false}},
        {"template": "Prefabs/car", "remove": []}]})",
                                 "data/scenes/s.json", "s");
    ASSERT_TRUE(r.scene) << r.faults[0];
    GameObject* open = r.scene->GetRootGameObjects()[0];
    // Of Body, Cab and Lamp two are left, and they move up: Lamp is now child 1.
    ASSERT_EQ(open->childCount(), 2);
    EXPECT_EQ(open->GetChild(0)->name(), "Body");
    EXPECT_EQ(open->GetChild(0)->childCount(), 0);
    EXPECT_EQ(open->GetChild(1)->name(), "Lamp");
    EXPECT_FALSE(open->GetChild(1)->activeSelf());
    EXPECT_EQ(open->GetComponent<SerHooks>()->child.get(), open->FindChild("Body"));  // what stays is remapped
    EXPECT_EQ(FieldText(*open->GetComponent<SerProbe>(), "targets"), "[Body, Lamp]");
    EXPECT_EQ(r.scene->GetRootGameObjects()[1]->childCount(), 3);  // nothing removed, the template untouched
    EXPECT_EQ(Resources::Load<Template>("Prefabs/car")->root().childCount(), 3);
    json saved = SaveToJson(*open);  // written out in full: no trace of what was left out
    EXPECT_EQ(saved["objects"][0]["children"].size(), 2u);

    struct Case {
        const char* keys;
        const char* fault;
    };
    // In the last case the removal comes before the settings, so a setting for Cab finds no such
    // object, just as if the template had been written without it.
    const Case cases[] = {
        {R"("remove": ["Lamp"])", "object 'P': \"remove\" leaves out an object that stays referred to: "
                                  "'Car', component 'SerProbe', field 'targets'"},
        {R"("remove": ["Nope"])", "object 'P': remove 'Nope': template 'Prefabs/car' has no object 'Nope'"},
        {R"("remove": ["Cab", "Cab"])", "object 'P': remove 'Cab': listed twice"},
        {R"("remove": "Cab")", "object 'P': \"remove\" is a list of object paths below the instance, got \"Cab\""},
        {R"("remove": [""])", "object 'P': \"remove\" lists object paths below the instance, got \"\""},
        {R"("remove": ["Cab"], "set": {"Cab:SerProbe.speed": 1})",
         "object 'P': setting 'Cab:SerProbe.speed': template 'Prefabs/car' has no object 'Cab'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto bad = LoadSceneFromString(R"({"objects": [{"template": "Prefabs/car", "name": "P", )" + std::string(c.keys) + "}]}",
                                       "data/scenes/s.json", "s");
        EXPECT_EQ(bad.scene, nullptr);
        EXPECT_EQ(bad.faults, Strings{"data/scenes/s.json: " + std::string(c.fault)});
    }
    // every reference to what is left out, or to what is below it, is named
    auto body = LoadSceneFromString(R"({"objects": [{"template": "Prefabs/car", "name": "P", "remove": ["Body"]}]})",
                                    "data/scenes/s.json", "s");
    EXPECT_EQ(body.scene, nullptr);
    const std::string f = "data/scenes/s.json: object 'P': \"remove\" leaves out an object that stays referred to: ";
    // Two of the references point at Body; the third, from Cab, points at Wheel, which goes with
    // Body. The paths start with the template's root name 'Car', although the fault itself is
    // placed at the instance 'P'.
    EXPECT_EQ(body.faults, (Strings{f + "'Car', component 'SerHooks', field 'child'", f + "'Car', component 'SerProbe', field 'targets'",
                                    f + "'Car/Cab', component 'SerProbe', field 'target'"}));
    // "remove" belongs to instances: an object of its own has nothing to remove
    auto plain = LoadSceneFromString(R"({"objects": [{"name": "A", "remove": ["B"]}]})", "data/scenes/s.json", "s");
    EXPECT_EQ(plain.faults, Strings{"data/scenes/s.json: object 'A': unknown key 'remove' in an object"});
}

TEST_F(SerializeTest, ATemplateIncludingItselfIsAFault) {
    TempDataDir dir("ser-cycle");
    // The shortest cycle: the template has an instance of itself as a child.
    dir.Write("resources/Prefabs/self.json", R"({"objects": [{"name": "S", "children": [{"template": "Prefabs/self"}]}]})");
    dir.Write("resources/Prefabs/a.json", R"({"objects": [{"name": "A", "children": [{"template": "Prefabs/b"}]}]})");
    // Closes the cycle with an asset field where a.json uses a child instance. Loading has to
    // follow both kinds of link to notice it.
    dir.Write("resources/Prefabs/b.json", R"({"objects": [{"name": "B", "components": [{"type": "SerProbe", "prefab": "Prefabs/a"}]}]})");
    std::string error;
    EXPECT_EQ(Resources::TryLoad("Prefabs/self", typeid(Template), error), nullptr);
    // The child instance has no name, so the fault names it by its position among the children,
    // '#0'. The chain at the end lists the paths from the first load to the repeated one.
    EXPECT_EQ(error, "data/resources/Prefabs/self.json: object 'S/#0': template 'Prefabs/self': it includes itself: "
                     "Prefabs/self → Prefabs/self");
    // through another template, and through an asset field
    EXPECT_EQ(Resources::TryLoad("Prefabs/a", typeid(Template), error), nullptr);
    // Just the part about the cycle is looked for: the fault arises while b is being loaded for a,
    // so it comes wrapped in further locations.
    EXPECT_NE(error.find("asset 'Prefabs/a': it includes itself: Prefabs/a → Prefabs/b → Prefabs/a"), std::string::npos);
    auto faults = ValidateAll();
    // Three files, three faults: the cycle between a and b is reported for both, because each file
    // is checked in its own right. They come in the order of their paths.
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].rfind("data/resources/Prefabs/a.json: ", 0), 0u);
    EXPECT_EQ(faults[1].rfind("data/resources/Prefabs/b.json: ", 0), 0u);
    EXPECT_EQ(faults[2].rfind("data/resources/Prefabs/self.json: ", 0), 0u);
}

TEST_F(SerializeTest, LoadSaveLoadKeepsObjectsAndFields) {
    TempDataDir dir("ser-roundtrip");
    dir.Write("resources/Prefabs/wheel.json", R"({"objects": [{"name": "Wheel", "components": [{"type": "SerProbe", "speed": 3}]}]})");
    dir.Write("resources/Jsons/notes.json", R"({"any": "text"})");
    // Sets every SerProbe field to something other than its default, since a field that the save
    // dropped would otherwise come back equal by chance. The references cover an object, a named
    // component, a list with a null in it and the root itself.
    const std::string text = R"({"objects": [
        {"name": "Root", "id": 1, "tag": "Player", "layer": 3, "rotation": [0, 180, 90], "scale": [2, 2],
         "components": [
            {"type": "SerProbe", "flag": true, "count": -4, "speed": 2.9, "precise": 0.1, "label": "é and \"q\"",
             "mood": "Wild", "v2": [4.5, -2], "v3": [1, 2, 3], "tint": "#336699", "target": {"ref": 2},
             "peer": {"ref": 3, "component": "SerProbe"}, "prefab": "Prefabs/wheel", "counts": [1, 2],
             "targets": [{"ref": 1}, null, {"ref": 3}]},
            {"type": "SerDerived", "enabled": false, "baseValue": 2, "extra": "e"}],
         "children": [
            {"name": "Off", "id": 2, "active": false, "position": [0.5, 0.25, -1]},
            {"template": "Prefabs/wheel", "id": 3, "rotation": 45, "set": {"SerProbe.label": "front"}}]}]})";
    auto first = LoadSceneFromString(text, "data/scenes/rt.json", "rt");
    ASSERT_TRUE(first.scene) << first.faults[0];
    // The save has to give the objects ids again, so that the references in the saved text can be
    // resolved when it is loaded.
    json saved = SaveToJson(first.scene->GetRootGameObjects());
    auto second = LoadSceneFromString(saved.dump(2), "saved.json", "rt");
    ASSERT_TRUE(second.scene) << second.faults[0];
    // Compares the second save with the first and not with the text above, which differs in form:
    // the wheel is an instance there, while a save writes it out in full.
    EXPECT_EQ(SaveToJson(second.scene->GetRootGameObjects()), saved);

    GameObject* root = second.scene->GetRootGameObjects()[0];
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 3);
    EXPECT_FALSE(root->FindChild("Off")->activeSelf());
    EXPECT_FALSE(root->GetComponent<SerDerived>()->enabled());
    auto* probe = root->GetComponent<SerProbe>();
    // Takes the names from the registry, so a field added to SerProbe later is compared here
    // without a change to this test.
    for (const std::string& field : ComponentRegistry::FieldNames("SerProbe"))
        EXPECT_EQ(FieldText(*probe, field), FieldText(*first.scene->GetRootGameObjects()[0]->GetComponent<SerProbe>(), field))
            << field;
    // After the second load the reference must lead to the new wheel within the new scene, not to
    // the one from the first load, which is still alive.
    EXPECT_EQ(probe->peer.get(), root->FindChild("Wheel")->GetComponent<SerProbe>());
    // The null between the two references keeps its place and reads as empty text.
    EXPECT_EQ(FieldText(*probe, "targets"), "[Root, , Wheel]");
    EXPECT_EQ(probe->prefab, Resources::Load<Template>("Prefabs/wheel"));  // assets are shared, not copied
    Vec3 e = root->FindChild("Wheel")->transform().localEulerAngles();
    // The angle was given on the instance and has to survive although the saved file holds a plain
    // object in its place.
    EXPECT_NEAR(e.z, 45, 1e-3);
}

TEST_F(SerializeTest, ValidateAllReportsEveryFileAndFault) {
    TempDataDir dir("ser-validate");
    dir.Write("scenes/good.json", R"({"objects": [{"name": "G"}]})");
    // Two faults in one component, to show that checking a file goes on after the first.
    dir.Write("scenes/bad.json", R"({"objects": [{"name": "B", "components": [{"type": "SerProbe", "count": true, "v2": 1}]}]})");
    dir.Write("resources/Prefabs/two.json", R"({"objects": [{"name": "X"}, {"name": "Y"}]})");
    dir.Write("resources/Jsons/broken.json", "{");
    // The file is under Jsons but has another extension, so its text is not parsed; the list below
    // has no entry for it.
    dir.Write("resources/Jsons/plain.txt", "not json, and fine");
    // The scenes come first, then the resources in the order of their paths. good.json adds
    // nothing, and `true` does not count as a whole number. For broken.json the fault says no more
    // than "bad JSON", without the position that loading a scene gives.
    EXPECT_EQ(ValidateAll(), (Strings{
        "data/scenes/bad.json: object 'B', component 'SerProbe', field 'count': expected a whole number, got true",
        "data/scenes/bad.json: object 'B', component 'SerProbe', field 'v2': expected [x, y], got 1",
        "data/resources/Jsons/broken.json: bad JSON",
        "data/resources/Prefabs/two.json: a template holds exactly one root object, found 2",
    }));
}

}  // namespace
}  // namespace tt
