// Play scripts from arbitrary bytes: the parser must refuse a bad line with a message, never crash.
#include <string>

#include "app/play_script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = tt::ParsePlayScript(std::string(tt::fuzz::Bytes(data, size)), "fuzz.play", error);
    if (!script && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
