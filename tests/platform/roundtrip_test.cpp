// Every scene and template in data/ survives load → save → load unchanged: the same objects in the same
// order, with the same names, tags, layers, activity, poses, components and field values. The files are
// listed when the test runs, so new data is covered the day it is added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "support/game_fixture.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// Number fields that may hold what JSON cannot spell: a joint's breakForce is infinite by default.
struct RoundTripNumbers : Component {
    TT_COMPONENT(RoundTripNumbers)
    float single = 0;
    // A double and a vector are tried besides the float, because each type has to carry infinity
    // through saving and loading.
    double precise = 0;
    Vec2 pair;
};

std::string ReadText(const fs::path& file) {
    // Binary mode keeps the bytes as they are, without newline translation. A file that can't be
    // opened yields an empty string, not an error here.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses local values, so a moved parent is reported once and not again for each of its descendants.
// Comparing text also makes a failure print both poses in readable form.
std::string Pose(const GameObject& o) {
    const Transform& t = o.transform();
    return Codec<Vec3>::Text(t.localPosition()) + " " + Codec<Vec3>::Text(t.localEulerAngles()) + " " +
           Codec<Vec3>::Text(t.localScale());
}

// Walks both trees side by side and reports the first difference with its object path.
void ExpectSameTree(const GameObject& a, const GameObject& b) {
    // Traces nest with the recursion, so a failure deep in the tree also lists the objects above
    // it.
    SCOPED_TRACE("object " + a.Path());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.tag(), b.tag());
    EXPECT_EQ(a.layer(), b.layer());
    EXPECT_EQ(a.activeSelf(), b.activeSelf());
    EXPECT_EQ(Pose(a), Pose(b));
    // Must be an ASSERT: the loop indexes b by a's count. It leaves only this call, so the caller
    // still goes on to the sibling objects.
    ASSERT_EQ(a.components().size(), b.components().size());
    for (size_t i = 0; i < a.components().size(); ++i) {
        const Component& ca = *a.components()[i];
        const Component& cb = *b.components()[i];
        // The types have to match before the fields are compared, since the field names are looked
        // up for ca's type and then read from cb as well.
        ASSERT_STREQ(ca.TypeName(), cb.TypeName());
        EXPECT_EQ(ca.enabled(), cb.enabled()) << ca.TypeName();
        // Covers registered fields only; a member without a Field entry is not compared.
        for (const std::string& field : ComponentRegistry::FieldNames(ca.TypeName()))
            EXPECT_EQ(FieldText(ca, field), FieldText(cb, field)) << ca.TypeName() << "." << field;
    }
    ASSERT_EQ(a.childCount(), b.childCount());
    // Children are paired by index, so a changed order counts as a difference.
    for (int i = 0; i < a.childCount(); ++i) ExpectSameTree(*a.GetChild(i), *b.GetChild(i));
}

void ExpectSameRoots(const std::vector<GameObject*>& a, const std::vector<GameObject*>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ExpectSameTree(*a[i], *b[i]);
}

// Throws if dir doesn't exist, because the directory iterators are built without an error code.
std::vector<fs::path> JsonFiles(const fs::path& dir, bool recursive) {
    std::vector<fs::path> files;
    auto add = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    };
    if (recursive) for (auto& e : fs::recursive_directory_iterator(dir)) add(e);
    else for (auto& e : fs::directory_iterator(dir)) add(e);
    // Directory iteration has no specified order; sorting makes the files run in the same order
    // each time.
    std::sort(files.begin(), files.end());
    return files;
}

class RoundTripTest : public GameTest {};

TEST_F(RoundTripTest, InfiniteNumbersSurviveSavingAndLoading) {
    // The infinities are written as strings because JSON has no number for them. The pair mixes
    // one with a plain 2, so each element has to be read by its own form.
    const char* text = R"({"objects": [{"name": "Joint", "components": [
        {"type": "RoundTripNumbers", "single": "inf", "precise": "-inf", "pair": ["-inf", 2]}]}]})";
    auto first = LoadSceneFromString(text, "data/scenes/inf.json", "inf");
    ASSERT_TRUE(first.scene) << first.faults.front();
    nlohmann::json saved = SaveToJson(first.scene->GetRootGameObjects());
    auto second = LoadSceneFromString(saved.dump(), "saved inf.json", "inf");
    ASSERT_TRUE(second.scene) << second.faults.front() << "\nsaved as: " << saved.dump();
    auto* numbers = second.scene->GetRootGameObjects()[0]->GetComponent<RoundTripNumbers>();
    // Checked against fixed text instead of against the first load, since two loads that both
    // misread the value would still agree with each other.
    EXPECT_EQ(FieldText(*numbers, "single"), "inf");
    EXPECT_EQ(FieldText(*numbers, "precise"), "-inf");
    EXPECT_EQ(FieldText(*numbers, "pair"), "(-inf, 2)");
    // other text is still refused
    auto bad = LoadSceneFromString(R"({"objects": [{"components": [{"type": "RoundTripNumbers", "single": "infinity"}]}]})",
                                   "data/scenes/bad.json", "bad");
    ASSERT_FALSE(bad.scene);
    // The message has to name the field, what was expected and the text that was found.
    EXPECT_NE(bad.faults.front().find("'single': expected a number, got \"infinity\""), std::string::npos)
        << bad.faults.front();
}

TEST_F(RoundTripTest, EverySceneLoadsSavesAndLoadsTheSame) {
    auto files = JsonFiles(fs::path(TT_SOURCE_DATA_DIR) / "scenes", false);
    // Without this an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(files.empty()) << "no scenes under " << TT_SOURCE_DATA_DIR;
    for (const fs::path& file : files) {
        std::string source = "data/scenes/" + file.filename().string(), name = file.stem().string();
        SCOPED_TRACE(source);
        auto first = LoadSceneFromString(ReadText(file), source, name);
        ASSERT_TRUE(first.scene) << first.faults.front();
        nlohmann::json saved = SaveToJson(first.scene->GetRootGameObjects());
        // Goes through text rather than handing over the JSON value, so writing and parsing are
        // part of the trip. The "saved " prefix tells faults in the saved form from faults in the
        // file on disk.
        auto second = LoadSceneFromString(saved.dump(2), "saved " + source, name);
        ASSERT_TRUE(second.scene) << second.faults.front() << "\nsaved as:\n" << saved.dump(2);
        // Reads the first scene's objects after the second load, so both scenes have to be alive
        // at this point.
        ExpectSameRoots(first.scene->GetRootGameObjects(), second.scene->GetRootGameObjects());
        // and saving again writes the very same file
        EXPECT_EQ(SaveToJson(second.scene->GetRootGameObjects()), saved);
    }
}

TEST_F(RoundTripTest, EveryTemplateLoadsSavesAndLoadsTheSame) {
    const fs::path resources = fs::path(TT_SOURCE_DATA_DIR) / "resources";
    auto files = JsonFiles(resources, true);
    ASSERT_FALSE(files.empty()) << "no templates under " << resources;
    for (const fs::path& file : files) {
        // Turns a file such as resources/Prefabs/car.json into "Prefabs/car". generic_string gives
        // forward slashes on every platform, which the prefix checks below rely on.
        std::string path = fs::relative(file, resources).replace_extension().generic_string();
        // plain text, animation clips and controllers, skeletons: not object trees
        if (path.starts_with("Jsons/") || path.starts_with("Animations/") || path.starts_with("Skeletons/"))
            continue;
        std::string source = "data/resources/" + path + ".json";
        SCOPED_TRACE(source);
        auto first = LoadTemplateFromString(ReadText(file), source, path);
        ASSERT_TRUE(first.tmpl) << first.faults.front();
        // A template has a single root, so this passes one object where the scene test passes a
        // list.
        nlohmann::json saved = SaveToJson(first.tmpl->root());
        auto second = LoadTemplateFromString(saved.dump(2), "saved " + source, path);
        ASSERT_TRUE(second.tmpl) << second.faults.front() << "\nsaved as:\n" << saved.dump(2);
        ExpectSameTree(first.tmpl->root(), second.tmpl->root());
        // Also catches differences in the written form that the tree walk doesn't look at.
        EXPECT_EQ(SaveToJson(second.tmpl->root()), saved);
    }
}

}  // namespace

TT_REGISTER_COMPONENT(RoundTripNumbers) {
    // These names serve both as the JSON keys in the test above and as the names passed to
    // FieldText.
    t.Field("single", &RoundTripNumbers::single);
    t.Field("precise", &RoundTripNumbers::precise);
    t.Field("pair", &RoundTripNumbers::pair);
}

}  // namespace tt
