// A settings file damaged in any way: opening it must give a working store (the damaged file moved
// aside), and reading keys must give values of the asked type or the default, never a crash.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// Memory-backed when the machine has it: every write is synced to the disk, which would make a run crawl.
fs::path FuzzDir() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

const std::string& DbPath() {
    static const std::string path =
        (FuzzDir() / ("tt-fuzz-settings-" + std::to_string(::getpid()) + ".db")).string();
    return path;
}

void RemoveFiles() {
    std::error_code ec;
    for (const char* s : {"", "-wal", "-shm", "-journal", ".corrupt"}) fs::remove(DbPath() + s, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::fuzz::Prepare();
    RemoveFiles();
    {
        std::ofstream out(DbPath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        tt::SettingsStore store(DbPath());
        // keys the game reads at start-up, with each type
        for (const char* key : {"CarName", "FirstRun", "BundleVersion", "MusicVolume", ""}) {
            (void)store.HasKey(key);
            (void)store.GetInt(key, -1);
            (void)store.GetFloat(key, -1.0f);
            (void)store.GetString(key, "none");
        }
        // and a write must work (or be kept in memory) on whatever was opened
        store.SetInt("FirstRun", 1);
        if (store.GetInt("FirstRun") != 1) __builtin_trap();
    }
    RemoveFiles();
    return 0;
}
