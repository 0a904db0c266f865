// The cross-promotion panel's costs: decoding a 1024 × 512 JPEG as a download hands it over, and the
// process's memory over 50 openings and closings of the panel (it must stay flat).
//
//   bench_store_web
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/app.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/host/web.h"
#include "platform/render/texture.h"
#include "platform/ui/ui.h"
#include "store/ad_button.h"
#include "store/ad_message.h"
#include "store/ad_view.h"

using namespace tt;

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(TT_SOURCE_DATA_DIR) + "/../tests/fixtures/ad/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

long ResidentKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void DecodeJpeg1024x512(benchmark::State& state) {
    const std::string jpeg = Fixture("Texture/big_20.jpg");
    std::string error;
    for (auto _ : state) {
        auto t = Web::DecodePicture(jpeg, Web::kMaxPictureSide, error);
        if (!t) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(DecodeJpeg1024x512)->Unit(benchmark::kMillisecond);

// The panel laid out from the fixed configuration, offline (its pictures stay placeholders): what it
// keeps after it closes is what a child opening it again and again would pile up.
void PanelOpenedAndClosed50Times(benchmark::State& state) {
    SetLogEchoLevel(LogLevel::Error);  // the offline panel warns about every picture
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
    InstallDataLoaders();
    Settings::Open("/tmp/bench-store-web.db");
    SceneManager::LoadScene("test_level_a");
    World::Frame(1.0f / 60);
    Web::SetReachabilityOverride(false);
    AdMessage m;
    std::string error;
    ad::Read(Fixture("AdConfig.json"), m, error);
    AdButton::Message = m;
    auto view = Resources::Load<Template>(AdButton::kAdView);
    long before = 0, after = 0;
    for (auto _ : state) {
        for (int round = 0; round < 50; ++round) {
            if (round == 5) before = ResidentKiB();  // after the first openings filled the caches
            GameObject* panel = UI::AddChild(&UIRoot::Get()->gameObject(), *view);
            for (int f = 0; f < 60; ++f) World::Frame(1.0f / 60);
            panel->GetComponent<AdView>()->Close();
            for (int f = 0; f < 5; ++f) World::Frame(1.0f / 60);
        }
        after = ResidentKiB();
    }
    state.counters["rss_growth_KiB"] = static_cast<double>(after - before);
    World::Reset();
}
BENCHMARK(PanelOpenedAndClosed50Times)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
