#pragma once
// What every fuzz target shares: the game's data loaders installed once, over the real data folder, and
// the log kept quiet so a run is not slowed down by printing every refused input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"

namespace tt::fuzz {

// Called at the top of each target's LLVMFuzzerTestOneInput; does its work on the first call only.
inline void Prepare() {
    static const bool ready = [] {
        // Nothing is echoed: the targets only care whether a refused input is refused safely.
        SetLogEchoLevel(static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1));
        Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
        InstallDataLoaders();
        return true;
    }();
    (void)ready;
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tt::fuzz
