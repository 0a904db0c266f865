// The autoplay matrix as a measurement: every relief run (each truck on each map with both wrecks) and
// each map's new-car run, headless, one process each. For every run: its result, the wall time, the
// mean and 99th-percentile real time of a frame, and the process's peak memory. Compare two builds by
// running this in each; nothing here is a pass or a fail of the build.
//
//   bench_autoplay [--only TEXT]   (runs whose name contains TEXT)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driving/cars_and_maps.h"

namespace fs = std::filesystem;

namespace {

struct Measured {
    int status = -1;
    double wall = 0, meanMs = 0, p99Ms = 0, peakMb = 0;
};

Measured RunOne(const std::string& game, const std::vector<std::string>& args, const fs::path& tmp) {
    fs::path times = tmp / "frames.txt";
    fs::remove(times);
    Measured m;
    auto began = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("TT_AUTOPLAY_FRAME_TIMES", times.c_str(), 1);
        setenv("TINKERTOW_BUNDLE_CACHE", (tmp / "cache").c_str(), 1);
        std::vector<std::string> all = {game, "--headless", "--fresh-prefs", "--prefs", (tmp / "p.db").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(127);
        execv(game.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m.peakMb = usage.ru_maxrss / 1024.0;
    std::ifstream in(times);
    long frames = 0;
    in >> frames >> m.meanMs >> m.p99Ms;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    std::string only = argc == 3 && std::string(argv[1]) == "--only" ? argv[2] : "";
    fs::path game = fs::canonical("/proc/self/exe").parent_path() / "tinkertow";
    std::ifstream file(fs::path(TT_SOURCE_DATA_DIR) / "resources/Jsons/CarsAndMaps.json");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> faults;
    tt::CarsAndMaps table = tt::CarsAndMaps::Read(text.str(), "CarsAndMaps.json", faults);
    fs::path tmp = fs::temp_directory_path() / ("tt-bench-autoplay-" + std::to_string(getpid()));
    fs::create_directories(tmp);

    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
    for (const auto& map : table.maps) {
        for (const auto& truck : table.reliefCars)
            for (const char* wreck : {"0", "1"})
                runs.push_back({truck.name + "." + map.scene + "." + wreck,
                                {"--autoplay", "relief", "--car", truck.name, "--map", map.scene, "--wreck", wreck}});
        runs.push_back({"newcar." + map.scene, {"--autoplay", "newcar", "--map", map.scene}});
    }
    std::printf("%-32s %6s %8s %10s %10s %8s\n", "run", "exit", "wall s", "mean ms", "p99 ms", "peak MB");
    std::fflush(stdout);  // before the first fork: a child would print what is still buffered
    double total = 0;
    for (auto& [name, args] : runs) {
        if (!only.empty() && name.find(only) == std::string::npos) continue;
        Measured m = RunOne(game.string(), args, tmp);
        total += m.wall;
        std::printf("%-32s %6d %8.2f %10.3f %10.3f %8.1f\n", name.c_str(), m.status, m.wall, m.meanMs, m.p99Ms, m.peakMb);
        std::fflush(stdout);
    }
    std::printf("total wall time %.1f s\n", total);
    fs::remove_all(tmp);
    return 0;
}
