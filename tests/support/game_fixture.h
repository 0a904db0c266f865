#pragma once
// A clean world for game-level tests: no scenes, no App, a fresh settings file, data loaders on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/host/system.h"
#include "platform/core/world.h"

namespace tt {

class GameTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        App::ResetForTests();
        Resources::Clear();
        Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
        System::ResetForTests();
        InstallDataLoaders();
        // parameterised tests are named "Case/param": keep the file in the temporary folder itself
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        prefs = (std::filesystem::temp_directory_path() /
                 ("tt-" + std::to_string(::getpid()) + "-" + test + ".db")).string();
        RemovePrefs();
        Settings::Open(prefs);
        logListener = AddLogListener([this](LogLevel level, const std::string& line) {
            logs.push_back(line);
            if (level == LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        RemoveLogListener(logListener);
        World::Reset();
        App::ResetForTests();
        Resources::Clear();
        Settings::Close();
        RemovePrefs();
    }
    void RemovePrefs() {
        std::error_code ec;
        for (const char* s : {"", "-wal", "-shm", "-journal", ".corrupt"}) std::filesystem::remove(prefs + s, ec);
    }
    void Frame() { World::Frame(1.0f / 60.0f); }
    // A finger down and up at a screen point (pixels), a frame each, the way a child taps.
    void TapAt(Vec2 point, int finger = 0) {
        Input::InjectPointer(finger, PointerPhase::Began, point);
        Frame();
        Input::InjectPointer(finger, PointerPhase::Ended, point);
        Frame();
    }
    void Run(float seconds) { World::Run(seconds); }
    int CountLogs(const std::string& text) const {
        int n = 0;
        for (auto& l : logs) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    std::string prefs;
    std::vector<std::string> logs, errors;
    int logListener = 0;
};

}  // namespace tt
