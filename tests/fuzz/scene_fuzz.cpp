// Scene files from arbitrary bytes, through the loader the game uses for data/scenes/NAME.json. A built
// scene is also saved and loaded again: whatever the loader accepts, the saver must write back in a form
// it accepts too.
#include "tests/fuzz/fuzz_support.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::fuzz::Prepare();
    auto first = tt::LoadSceneFromString(tt::fuzz::Bytes(data, size), "data/scenes/fuzz.json", "fuzz");
    if (!first.scene) return 0;
    std::string saved = tt::SaveToJson(first.scene->GetRootGameObjects()).dump();
    auto second = tt::LoadSceneFromString(saved, "saved.json", "fuzz");
    if (!second.scene) {
        // a scene the game itself wrote is refused on reading: a saver/loader mismatch
        __builtin_trap();
    }
    return 0;
}
