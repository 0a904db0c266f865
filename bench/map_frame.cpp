// One frame of the first map, headless: the blue truck driving right with a finger held down, the
// scenery, the depth zones and the props — fixed steps, physics, logic and the draw list. The truck is
// first driven a few seconds so the measured frames are ones of an ordinary run, and it is driven again
// from the start whenever it nears the wreck, so every frame is one of open road.
//
//   bench_map_frame [--benchmark_* flags]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/app.h"
#include "driving/car.h"
#include "driving/scene_prepare_manage.h"
#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/core/world.h"

using namespace tt;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

GameObject* LoadMapWithTruck() {
    Settings::SetString("CarName", "bluereliefcar");
    App::MgrData()->car = Resources::Load<Template>("Prefabs/bluereliefcar");
    if (!SceneManager::LoadScene("e_01")) return nullptr;
    World::Frame(kFrame);
    GameObject* spm = Find("ScenePrepareManage");
    auto* prepare = spm ? spm->GetComponent<ScenePrepareManage>() : nullptr;
    if (!prepare || !prepare->playerTarget) return nullptr;
    // a finger held at the right of the screen, as the touch-down detector hands it to the truck
    Vec2 screen = Host::ScreenSize();
    FingerDownEvent touch;
    touch.finger = 1;
    touch.position = {screen.x * 0.95f, screen.y * 0.45f};
    if (Car* car = prepare->playerTarget->GetComponent<Car>()) car->OnFingerDown(touch);
    for (int i = 0; i < 180; ++i) World::Frame(kFrame);
    return prepare->playerTarget->FindChild("HeadBody");
}

void BM_MapFrame(benchmark::State& state) {
    SetLogEchoLevel(LogLevel::Error);
    std::string prefs = (std::filesystem::temp_directory_path() / ("tt-bench-map-" + std::to_string(::getpid()) + ".db")).string();
    Settings::Open(prefs);
    InstallDataLoaders();
    Ref<GameObject> head(LoadMapWithTruck());
    if (!head) {
        state.SkipWithError("e_01 did not load with the blue truck");
        return;
    }
    for (auto _ : state) {
        World::Frame(kFrame);
        if (!head || head->transform().position().x > 180) {
            state.PauseTiming();
            head.Reset(LoadMapWithTruck());
            state.ResumeTiming();
            if (!head) break;
        }
    }
    state.counters["truck_x"] = head ? head->transform().position().x : 0;
    Settings::Close();
    std::error_code ec;
    std::filesystem::remove(prefs, ec);
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
