// Every reader of outside data meets a file nested tens of thousands deep (a 40 KB file) with a clear
// refusal: none of them may recurse until the stack runs out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/play_script.h"
#include "platform/anim/animation_clip.h"
#include "platform/data/bundle.h"
#include "platform/data/serialize.h"
#include "platform/fixtures/data_dir.h"

namespace tt {
namespace {

// With one character to open and one to close, 20000 levels make 40000 characters. The scenes of
// nested children are longer, at 29 characters a level.
constexpr int kDepth = 20000;

// Repeats the opening text, puts the inner text in the middle and repeats the closing text; two
// levels of "(" and ")" around "1" would give "((1))". The closing text must undo the opening one
// in reverse, as "]}" does for an object holding a list. The result is then balanced, and its
// depth is what a reader has to refuse.
std::string Nested(const char* open, const char* close, const char* inner = "") {
    std::string s;
    for (int i = 0; i < kDepth; ++i) s += open;
    s += inner;
    for (int i = 0; i < kDepth; ++i) s += close;
    return s;
}

// A scene whose one object holds a deep value in a component field, and one made of deep children.
std::string DeepFieldScene() {
    return R"({"objects": [{"name": "A", "components": [{"type": "Transform", "x": )" + Nested("[", "]") + "}]}]}";
}
// Each level is a named object with a list of children, and the innermost list is empty, so the
// nesting follows the scene's own structure instead of sitting inside a field's value.
std::string DeepChildrenScene() {
    return R"({"objects": [)" + Nested(R"({"name": "A", "children": [)", "]}") + "]}";
}

TEST(DeepData, EveryReaderRefusesADeepFileWithAFault) {
    struct Case {
        const char* reader;
        // The text is built and read only when this is called, inside the loop's trace, so a
        // failure is reported under the reader's name.
        std::function<std::string()> read;  // the faults or error, joined; empty when it read the file
    };
    // A newline follows each fault, so the result is empty only when the list of faults is empty.
    auto joined = [](const std::vector<std::string>& faults) {
        std::string all;
        for (auto& f : faults) all += f + "\n";
        return all;
    };
    const Case cases[] = {
        {"scene, deep field", [&] { return joined(LoadSceneFromString(DeepFieldScene(), "data/scenes/s.json", "s").faults); }},
        {"scene, deep children", [&] { return joined(LoadSceneFromString(DeepChildrenScene(), "data/scenes/s.json", "s").faults); }},
        {"template", [&] { return joined(LoadTemplateFromString(DeepChildrenScene(), "data/resources/T.json").faults); }},
        {"animation clip", [&] {
             return joined(ValidateAnimationFile("Animations/deep", R"({"length": 1, "curves": )" + Nested("[", "]") + "}",
                                                 "data/resources/Animations/deep.json"));
         }},
        {"skeleton", [&] {
             return joined(ValidateAnimationFile("Skeletons/deep", R"({"animations": )" + Nested(R"({"a": )", "}", "1") + "}",
                                                 "data/resources/Skeletons/deep.json"));
         }},
        {"bundle", [&] {
             // The bundle is encoded and decoded in memory, and the deep template may be refused
             // at either step: decoding may give no bundle, with an error, or the bundle may open
             // and LoadTemplate() give nothing. A template that does load returns the empty
             // string, which fails the check.
             auto read = DecodeBundle(EncodeBundle(Bundle::Kind::Template, "A", DeepChildrenScene()), "A.ttb");
             if (!read.bundle) return read.error;
             return read.bundle->LoadTemplate("A") ? std::string() : std::string("the template inside is refused");
         }},
        {"play script", [&] {
             std::string error;
             auto script = ParsePlayScript("wait " + Nested("(", ")", "1") + "\n", "deep.play", error);
             // A refusal has to say why: no script together with an empty error also counts as a
             // failure.
             return script ? std::string() : error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        EXPECT_FALSE(c.read().empty()) << "a deep file must be refused with a fault";
    }
}

TEST(DeepData, TheValidatorReportsDeepFilesAndGoesOn) {
    TempDataDir dir("deepdata");
    // The files must be written before ValidateAll(), which takes no path. Three of them are deep
    // in different places, and the fourth is an ordinary scene.
    dir.Write("scenes/deep.json", DeepChildrenScene());
    dir.Write("resources/Deep.json", DeepFieldScene());
    dir.Write("resources/Animations/deep.json", R"({"length": 1, "curves": )" + Nested("[", "]") + "}");
    dir.Write("scenes/fine.json", R"({"objects": [{"name": "Fine"}]})");
    auto faults = ValidateAll();
    std::string all;
    for (auto& f : faults) all += f + "\n";
    // The faults are searched for file paths, not wording, so messages may change as long as they
    // name the file. The joined text is printed when a check fails.
    EXPECT_NE(all.find("scenes/deep.json"), std::string::npos) << all;
    EXPECT_NE(all.find("resources/Deep.json"), std::string::npos) << all;
    EXPECT_NE(all.find("Animations/deep.json"), std::string::npos) << all;
    EXPECT_EQ(all.find("fine.json"), std::string::npos) << all;
    // The data directories are static state, so they are pointed back at the real data for the
    // tests that run after this one.
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
}

}  // namespace
}  // namespace tt
