// Bundle files from arbitrary bytes: the header, lengths and checksum checks of DecodeBundle, and then
// the scene or template inside, loaded the way the game loads it from a bundle.
//
// Random changes almost never keep the checksum right, so the mutator below repairs it in half of the
// inputs it makes: that lets the fuzzer reach the lengths and the content, while the other half keeps
// testing the checksum check itself.
#include <cstring>
#include <string>

#include "platform/data/bundle.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if ((seed & 1) && size >= 28) {
        uint32_t crc = Crc32(data, size - 4);
        for (int i = 0; i < 4; ++i) data[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::fuzz::Prepare();
    tt::BundleReadResult r = tt::DecodeBundle(tt::fuzz::Bytes(data, size), "fuzz.ttb");
    if (!r.bundle) return 0;
    if (r.bundle->kind() == tt::Bundle::Kind::Template) {
        r.bundle->LoadTemplate(r.bundle->name());
    } else {
        // the bundle's scene is registered while the bundle lives: build it the way LoadScene does
        auto scene = tt::LoadSceneFile(r.bundle->SceneName());
        (void)scene;
    }
    r.bundle->Unload(true);
    return 0;
}
