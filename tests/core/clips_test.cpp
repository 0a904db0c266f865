// The sounds the game's code names: each has its recipe under data/audio/ and is cooked into a clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/clips.h"
#include "platform/audio/audio.h"
#include "platform/data/resources.h"

namespace tt {
namespace {

TEST(CodeClips, EverySoundTheCodeNamesHasARecipeAndACookedClip) {
    Resources::Clear();
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
    std::vector<std::string> names(std::begin(clips::kAll), std::end(clips::kAll));
    for (const clips::ClipFamily& family : clips::kFamilies)
        for (int i = family.first; i < family.first + family.count; ++i) names.push_back(family.prefix + std::to_string(i));
    for (const std::string& name : names) {
        EXPECT_TRUE(std::filesystem::exists(std::string(TT_SOURCE_DATA_DIR) + "/audio/" + name + ".recipe")) << name;
        EXPECT_NE(Resources::Load<AudioClip>("Audios/" + name), nullptr) << name;
    }
}

}  // namespace
}  // namespace tt
