// Test entry point: quiet logging (warnings and errors still show), no window, no sound device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/data/bundle.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // each test program (ctest runs every case as its own process) keeps its own bundle download cache
    std::string cache = "/tmp/tinkertow-test-cache-" + std::to_string(::getpid());
    tt::SetBundleCacheDir(cache);
    tt::SetLogEchoLevel(tt::LogLevel::Warning);
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    return status;
}
