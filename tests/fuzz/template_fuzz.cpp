// Template files from arbitrary bytes, through the loader behind Resources::Load<Template>. An accepted
// template is copied (what Instantiate does first) and saved and read back, which must succeed.
#include "tests/fuzz/fuzz_support.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::fuzz::Prepare();
    auto r = tt::LoadTemplateFromString(tt::fuzz::Bytes(data, size), "data/resources/Prefabs/fuzz.json",
                                        "Prefabs/fuzz");
    if (!r.tmpl || r.tmpl->empty()) return 0;
    auto copy = tt::CopyTree(r.tmpl->root());
    std::string saved = tt::SaveToJson(r.tmpl->root()).dump();
    auto again = tt::LoadTemplateFromString(saved, "saved.json", "Prefabs/fuzz");
    if (!again.tmpl) __builtin_trap();  // a template the game itself wrote is refused on reading
    return 0;
}
