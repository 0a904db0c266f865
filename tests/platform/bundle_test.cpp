// Bundle files: names, the round trip, damaged files refused, unloading, scene bundles, the versioned
// cache and the build-time packer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/bundle.h"
#include "platform/fixtures/data_dir.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Small JSON objects are packed with EncodeBundle and read back from memory, from a file or
// through the cache, and the tests then look at the template, the scene or the error that comes
// out. The label of a BunMark travels inside that JSON, which lets a test tell which content an
// object was built from. The fixture gives each of its tests a temporary directory and clears the
// world and the loaded resources before and after, because both are shared static state.
struct BunMark : Component {
    TT_COMPONENT(BunMark)
    std::string label;
};

}  // namespace

TT_REGISTER_COMPONENT(BunMark) { t.Field("label", &BunMark::label); }

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The root object's name is separate from the bundle's: the packing test stores this same text as
// "blue car" and loads it under that name.
const std::string kCar = R"({"objects": [{"name": "bluecar", "components": [{"type": "BunMark", "label": "blue"}]}]})";
const std::string kScene = R"({"objects": [{"name": "Ground", "components": [{"type": "BunMark", "label": "from the bundle"}]}]})";

class BundleTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Resources::Clear();
        InstallDataLoaders();
    }
    // Runs before the fixture's members are destroyed, so objects and resources are dropped while
    // the temporary directory still exists.
    void TearDown() override {
        World::Reset();
        Resources::Clear();
    }
    // The bytes are written unchecked, which also allows a file that is no bundle; the returned
    // path is what the readers take.
    std::string WriteBundle(const std::string& file, const std::string& bytes) {
        return TempDataDir::WriteAt(dir.cooked(), "bundles/" + file, bytes);
    }
    TempDataDir dir{"bundles"};
};

TEST(BundleNames, UrlEncodedWithoutPercentSigns) {
    struct Case {
        const char* name;
        const char* bundle;
    };
    // A byte outside the plain set becomes two uppercase hex digits: a space is 20, and the
    // accented letter is two bytes in UTF-8, hence C3B3. Without the percent sign the mapping is
    // not unique, as "red car" and "red20car" both give "red20car", so the packer has to look for
    // clashes.
    const Case cases[] = {
        {"redreliefcar", "redreliefcar"},
        {"Blue_car-2.v~1", "Blue_car-2.v~1"},
        {"red car", "red20car"},
        {"cars/red", "cars2Fred"},
        {"camión", "camiC3B3n"},
        {"100%", "10025"},
    };
    for (const Case& c : cases) EXPECT_EQ(BundleNameFor(c.name), c.bundle) << c.name;
}

TEST_F(BundleTest, ATemplateBundleRoundTrips) {
    std::string file = WriteBundle("bluecar.ttb", EncodeBundle(Bundle::Kind::Template, "bluecar", kCar));
    // The same file has to open both as a file URL and as a bare path.
    for (const std::string& url : {"file://" + file, file}) {
        BundleReadResult r = ReadBundleFile(url);
        ASSERT_TRUE(r.bundle) << r.error;
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.bundle->Contains("bluecar"));
        EXPECT_FALSE(r.bundle->Contains("redcar"));
        EXPECT_EQ(r.bundle->SceneName(), "");
        TemplateRef t = r.bundle->LoadTemplate("bluecar");
        ASSERT_TRUE(t);
        EXPECT_EQ(r.bundle->LoadAsset("bluecar"), t);  // built once, then shared
        GameObject* copy = Instantiate(*t);
        // The label is read from an instance, so this covers the whole way from encoded JSON to a
        // copy in the world.
        EXPECT_EQ(FieldText(*copy->GetComponent<BunMark>(), "label"), "blue");
    }
    EXPECT_NE(ReadBundleFile("http://example.com/bluecar.ttb").error, "");
    EXPECT_NE(ReadBundleFile(file + ".missing").error, "");
}

TEST_F(BundleTest, DamagedFilesAreRefused) {
    const std::string good = EncodeBundle(Bundle::Kind::Template, "bluecar", kCar);
    // Overwrites 4 bytes, lowest first, and leaves the checksum as it was. The rows still expect
    // the message for the field itself, so the decoder has to check the header fields before the
    // checksum. Offsets used are 8 for the format, 12 for the kind, 16 for the name length and 20
    // for the JSON length.
    auto patched = [&](size_t at, uint32_t value) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return b;
    };
    std::string flipped = good;
    // Byte 40 lies beyond the header fields, which end at byte 24, so the lengths still fit and
    // only the checksum can notice the changed bit.
    flipped[40] ^= 0x20;
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // The huge JSON length is close to the 32-bit limit on purpose: 0xFFFFFFF0 plus 24 header
    // bytes wraps round to 8, so a total worked out in 32 bits would look small enough to fit.
    const Case cases[] = {
        {"empty", "", "not a bundle file"},
        {"wrong magic", "XX" + good.substr(2), "not a bundle file"},
        {"cut in the header", good.substr(0, 20), "truncated bundle (20 bytes)"},
        {"cut in the JSON", good.substr(0, good.size() / 2), "truncated bundle: its header promises"},
        {"no checksum", good.substr(0, good.size() - 4), "truncated bundle: its header promises"},
        {"trailing bytes", good + "xyz", "3 stray bytes after the bundle"},
        {"a flipped byte", flipped, "checksum mismatch"},
        {"a newer format", patched(8, 2), "bundle format 2 is not supported"},
        {"an older format (a download cached by an earlier build)", patched(8, 0), "bundle format 0 is not supported"},
        {"an unknown kind", patched(12, 7), "unknown bundle kind 7"},
        {"a huge name length", patched(16, 0xFFFFFFFFu), "bundle name length 4294967295 is out of range"},
        {"a huge JSON length", patched(20, 0xFFFFFFF0u), "truncated bundle: its header promises"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BundleReadResult r = DecodeBundle(c.bytes, "b.ttb");
        EXPECT_EQ(r.bundle, nullptr);
        // rfind with position 0 matches only at the start, so the message must begin with the
        // label passed to DecodeBundle, followed by the reason.
        EXPECT_EQ(r.error.rfind(std::string("b.ttb: ") + c.error, 0), 0u) << r.error;
    }
}

TEST_F(BundleTest, UnloadingWithObjectsEmptiesTheTemplatesHandedOut) {
    auto kept = DecodeBundle(EncodeBundle(Bundle::Kind::Template, "bluecar", kCar), "kept.ttb").bundle;
    auto wiped = DecodeBundle(EncodeBundle(Bundle::Kind::Template, "bluecar", kCar), "wiped.ttb").bundle;
    TemplateRef keptCar = kept->LoadTemplate("bluecar"), wipedCar = wiped->LoadTemplate("bluecar");
    // The reference does not keep the object alive; it turns false once the object is destroyed,
    // which is how the test sees that the root really went.
    Ref<GameObject> wipedRoot(&wipedCar->root());
    // With false the bundle gives up its own content but a template already handed out stays
    // usable; with true that template is emptied too, even though a TemplateRef still holds it.
    kept->Unload(false);
    wiped->Unload(true);
    EXPECT_FALSE(keptCar->empty());
    EXPECT_NE(Instantiate(*keptCar), nullptr);
    EXPECT_TRUE(wipedCar->empty());
    EXPECT_FALSE(wipedRoot);
    EXPECT_TRUE(kept->unloaded());
    EXPECT_FALSE(kept->Contains("bluecar"));
    EXPECT_EQ(kept->LoadTemplate("bluecar"), nullptr);  // the content is gone with the bundle
}

TEST_F(BundleTest, ASceneBundleIsWhatLoadSceneBuildsFrom) {
    std::string file = WriteBundle("meadow.ttb", EncodeBundle(Bundle::Kind::Scene, "meadow", kScene));
    // Shows that no scene of this name is known beforehand, so the later load can only come from
    // the bundle. Reading the bundle is enough to make the name known.
    EXPECT_FALSE(SceneManager::SceneExists("meadow"));
    BundleReadResult r = ReadBundleFile("file://" + file);
    ASSERT_TRUE(r.bundle) << r.error;
    EXPECT_EQ(r.bundle->SceneName(), "meadow");
    EXPECT_EQ(r.bundle->LoadTemplate("meadow"), nullptr);  // a scene is not a template
    EXPECT_TRUE(SceneManager::SceneExists("meadow"));
    ASSERT_TRUE(SceneManager::LoadScene("meadow"));
    EXPECT_EQ(FieldText(*Find("Ground")->GetComponent<BunMark>(), "label"), "from the bundle");

    auto op = SceneManager::LoadSceneAsync("meadow");
    // The limit of ten frames makes a load that never finishes fail the test instead of hanging
    // it.
    for (int i = 0; i < 10 && !op->isDone(); ++i) World::Frame(1.0f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());

    r.bundle->Unload(false);
    EXPECT_FALSE(SceneManager::SceneExists("meadow"));
    EXPECT_FALSE(SceneManager::LoadScene("meadow"));
}

TEST_F(BundleTest, TheCacheServesTheSameVersionFromItsCopy) {
    std::string file = WriteBundle("bluecar.ttb", EncodeBundle(Bundle::Kind::Template, "bluecar", kCar));
    // ASSERT macros return void and cannot be used in a lambda that returns a string, so a failed
    // read is recorded and gives an empty label, which then fails the comparison too.
    auto label = [](BundleReadResult r) {
        EXPECT_TRUE(r.bundle) << r.error;
        if (!r.bundle) return std::string();
        TemplateRef t = r.bundle->LoadTemplate("bluecar");
        return t ? *FieldText(*t->root().GetComponent<BunMark>(), "label") : std::string();
    };
    EXPECT_EQ(label(ReadCachedBundle("file://" + file, 1)), "blue");
    std::string green = kCar;
    // The closing quote in the search skips "bluecar" and finds the label's value; four letters
    // are replaced and the quote stays.
    green.replace(green.find("blue\""), 4, "green");
    WriteBundle("bluecar.ttb", EncodeBundle(Bundle::Kind::Template, "bluecar", green));
    EXPECT_EQ(label(ReadCachedBundle("file://" + file, 1)), "blue");   // the kept copy
    EXPECT_EQ(label(ReadCachedBundle("file://" + file, 2)), "green");  // a new version reads the file
    EXPECT_EQ(label(ReadBundleFile(file)), "green");

    // a damaged copy is dropped and read again
    fs::path copy = fs::path(BundleCacheDir()) / "bluecar" / "v1.ttb";
    // Makes sure the damage below hits the copy the cache really uses; with a wrong path the junk
    // would go unnoticed.
    ASSERT_TRUE(fs::exists(copy));
    TempDataDir::WriteAt(copy.parent_path().string(), "v1.ttb", "junk");
    // Version 1 was "blue" in the cache and the source file is "green" by now, so "green" proves
    // that the file was read again.
    EXPECT_EQ(label(ReadCachedBundle("file://" + file, 1)), "green");
}

TEST_F(BundleTest, PackingChecksEveryFileAndWritesOneBundleEach) {
    dir.Write("scenes/meadow.json", kScene);
    dir.Write("resources/Prefabs/blue car.json", kCar);
    dir.Write("resources/Prefabs/trucks/tow.json", R"({"objects": [{"name": "tow"}]})");
    // A leftover from before, which must be gone after packing; the exact file list below would
    // show it.
    WriteBundle("stale.ttb", "left from an earlier build");
    EXPECT_EQ(PackBundles(dir.data(), dir.cooked()), Strings{});
    Strings files;
    for (auto& e : fs::directory_iterator(dir.cooked() + "/bundles")) files.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Strings{"blue20car.ttb", "meadow.ttb", "trucks2Ftow.ttb"}));
    BundleReadResult car = ReadBundleFile(dir.cooked() + "/bundles/blue20car.ttb");
    ASSERT_TRUE(car.bundle) << car.error;
    EXPECT_TRUE(car.bundle->LoadTemplate("blue car"));

    // one bad file: every fault, nothing written
    dir.Write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    dir.Write("resources/Prefabs/blue20car.json", kCar);  // good alone, but its bundle name is taken
    // Clears the output of the first run, so that a bundles directory found at the end could only
    // come from the failed one.
    fs::remove_all(dir.cooked() + "/bundles");
    // Both faults are expected from a single run, so packing has to go on checking after the
    // first. The clash is blamed on "blue20car.json" and names "blue car.json" as the holder of
    // the bundle name.
    EXPECT_EQ(PackBundles(dir.data(), dir.cooked()),
              (Strings{"data/scenes/broken.json: object 'X', component 'Nope': unknown component type",
                       "data/resources/Prefabs/blue20car.json: its bundle name 'blue20car' is taken by "
                       "data/resources/Prefabs/blue car.json"}));
    EXPECT_FALSE(fs::exists(dir.cooked() + "/bundles"));
}

}  // namespace
}  // namespace tt
