// tinkertow: the game. Opens at the splash scene in a window; see --help for the rest.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <limits>
#include <string>
#include <thread>

#include "app/autoplay.h"
#include "app/monkey.h"
#include "app/version.h"
#include "app/play_script.h"
#include "core/app.h"
#include "driving/cars_and_maps.h"
#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/data/bundle.h"
#include "platform/core/random.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/host/system.h"
#include "platform/host/web.h"
#include "platform/host/web_cache.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace {

// One literal serves both --help and Usage, which append nothing to it but print it through a "%s"
// format, so a percent sign in the text would come out as it is. The options are matched by hand
// in main, so a new one has to be added in both places.
constexpr const char* kHelp =
    "usage: tinkertow [options]\n"
    "  --scene NAME        start in scene NAME instead of the splash scene\n"
    "  --car NAME          the vehicle for a scene started with --scene: a truck for a map\n                      (bluereliefcar), the car a wreck becomes for the repair shop (NewSedan)\n"
    "  --headless          no window, no sound device, fixed frame time\n"
    "  --seconds S         run S seconds of game time, then exit\n"
    "  --screenshot FILE   write a PNG of the screen (at the end, or --at S seconds)\n"
    "  --at S              when to take the screenshot\n"
    "  --play FILE         run a play script; exit 0 if every expectation held\n"
    "  --case NAME         the case to play, for a play script with cases\n"
    "  --lang CODE         system language (en, zh-Hans, zh-Hant, ja, ko, ...)\n"
    "  --platform KIND     desktop, android or ios (the phone rules, for testing)\n"
    "  --seed N            seed of the random generator (and of the monkey)\n"
    "  --monkey N          send N random touches, drags and back-key presses; exit 0 if the game\n"
    "                      neither crashed, hung nor logged an error\n"
    "  --autoplay relief|newcar  play a whole run as a child would (--car, --map, --wreck 0|1, --fidget,\n"
    "                      --report FILE, --shots DIR; app/autoplay.h); exit 0 if it reached its end\n"
    "  --prefs FILE        the settings file to use (downloads are kept beside it)\n"
    "  --fresh-prefs       start with an empty settings file and no kept downloads\n"
    "  --network STATE     online or offline (headless runs are offline unless told)\n"
    "  --ad-url URL        the cross-promotion server's base address, for every store\n"
    "  --country CODE      the country the build is for (CN: the Apple store's Chinese server)\n"
    "  --fullscreen        start full screen (F11 toggles)\n"
    "  --size WxH          the window's size in points, or the headless screen's in pixels\n"
    "                      (default: 1024x768, made smaller to fit the display)\n"
    "  --validate          load every scene and template, report every fault, exit 1 if any\n"
    "  --version           the version, and the commit it was built from\n"
    "  --help              this text\n";

// What the command line asked for, before anything acts on it. A negative number or an empty
// string means the option was not given, which lets 0 be a real request: --seconds 0 is a run with
// no frames, while -1 is no timed run at all.
struct Options {
    std::string scene = "splash";
    std::string car;
    bool headless = false;
    float seconds = -1;
    std::string screenshot;
    float at = -1;
    std::string play;
    std::string playCase;
    int monkey = -1;
    std::string lang;
    std::string platform;
    // Kept as typed until the whole line is read. main checks it with ParseWhole before it seeds
    // the generator, and the monkey later turns the same text into its own seed.
    std::string seed;
    // Separate from the text, so that an empty --seed value still reaches ParseWhole and is
    // refused instead of passing as no seed.
    bool seedGiven = false;
    std::string prefs;
    bool freshPrefs = false;
    std::string network;
    std::string adUrl;
    // Optional rather than empty by default: an absent option leaves the app's own country code
    // alone, while a given one replaces it, even with empty text.
    std::optional<std::string> country;
    bool fullscreen = false;
    int width = 0, height = 0;  // 0: the host's default
    bool validate = false;
};

// Game time asked for on the command line: at most a day, and a real number.
constexpr float kLongestRun = 24 * 60 * 60;

// The whole text has to be a number: "12s" stops at the s and is refused, and empty text moves the
// end pointer nowhere. Overflow becomes infinity and fails the finite test, as does "nan".
// Negative values are refused too, so the -1 that means "not given" can't be typed. The output is
// written even when the answer is false, so use it only after true.
bool ParseFloat(const char* s, float& out) {
    char* end = nullptr;
    out = std::strtof(s, &end);
    return end && end != s && *end == 0 && std::isfinite(out) && out >= 0 && out <= kLongestRun;
}

// A whole number of digits only, in [0, max].
bool ParseWhole(const char* s, unsigned long long max, unsigned long long& out) {
    // The digit loop passes empty text, so it is refused here.
    if (!*s) return false;
    // strtoull alone would skip leading spaces and accept a sign, turning "-1" into the largest
    // 64-bit number. Checking for digits first shuts both out.
    for (const char* c = s; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    // strtoull reports overflow only through errno and returns the largest value, which the range
    // test would let through when max is that same value, as it is for --seed. So
    // 18446744073709551616, one past the top, is caught by errno alone. It is cleared first
    // because a success leaves an older error standing.
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(s, &end, 10);
    return errno == 0 && *end == 0 && out <= max;
}

// Low enough to fit an int, which is what main casts the count to.
constexpr unsigned long long kMostMonkeyActions = 100000000;

// "1280x800" → 1280, 800; false for anything else.
bool ParseSize(const char* s, int& width, int& height) {
    // For "1280x800" the first number stops at the x and the second starts one past it and must
    // end the text. Text with no digits on one side, such as "x800" or "1280x", reads as 0 there
    // and fails the range test below. The upper bound also keeps the casts to int from losing
    // anything.
    char* end = nullptr;
    long w = std::strtol(s, &end, 10);
    if (!end || (*end != 'x' && *end != 'X')) return false;
    long h = std::strtol(end + 1, &end, 10);
    if (!end || *end || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Returns the exit status for bad options, so main can report and leave in one statement. Once the
// host is up, call Shutdown before this.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "tinkertow: %s\n%s", problem.c_str(), kHelp);
    return 2;
}

// A headless frame takes far less than its game time, while a download takes real time: with
// transfers under way a headless run gives the network a millisecond after each frame, so a script's
// "until ... 5" means about what it says. The frame itself never waits.
bool Step() {
    // The frame runs first, so a transfer it started already counts in the test below, and its
    // answer is kept until after the wait.
    bool going = tt::Host::Step();
    if (tt::Host::headless() && tt::Web::activeCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return going;
}

// Gathers both sets of faults before printing, so one run shows them all. The data loaders must be
// installed first; main calls it before settings are opened or a window is made.
int Validate() {
    auto faults = tt::ValidateAll();
    for (auto& fault : tt::CarsAndMaps::Validate()) faults.push_back(fault);
    for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (!faults.empty()) {
        std::fprintf(stderr, "validate: %zu fault(s) in %s\n", faults.size(), tt::Resources::DataDir().c_str());
        return 1;
    }
    std::printf("validate: every scene, template and table loads (%s)\n", tt::Resources::DataDir().c_str());
    return 0;
}

}  // namespace

// Reads the options, finds the data and installs its loaders, then opens the settings, brings up
// the host, loads the first scene and plays in one mode. When several modes are asked for, the
// first in this order wins: autoplay, monkey, play script, timed run, then open-ended play. Bad
// options give 2 and failures 1, and most bad options are refused before the host exists. From
// Host::Init on, each way out has to shut the host down.
int main(int argc, char** argv) {
    Options o;
    tt::AutoplayOptions autoplay;
    std::string problem;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following word as the option's value and moves the loop past it, or gives null
        // when the line ends. Callers test for null before they use it.
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") { std::printf("%s", kHelp); return 0; }
        else if (a == "--version") {
            // The space is printed only when there is a commit to follow it.
            std::printf("tinkertow %s%s%s\n", TT_VERSION, *TT_GIT_COMMIT ? " " : "", TT_GIT_COMMIT);
            return 0;
        }
        else if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--validate") o.validate = true;
        else if (a == "--fresh-prefs") o.freshPrefs = true;
        else if (a == "--scene") { if (!(v = next("NAME"))) return Usage("--scene needs a NAME"); o.scene = v; }
        else if (a == "--car") { if (!(v = next("NAME"))) return Usage("--car needs a NAME"); o.car = v; }
        else if (a == "--play") { if (!(v = next("FILE"))) return Usage("--play needs a FILE"); o.play = v; }
        else if (a == "--case") { if (!(v = next("NAME"))) return Usage("--case needs a NAME"); o.playCase = v; }
        else if (a == "--screenshot") { if (!(v = next("FILE"))) return Usage("--screenshot needs a FILE"); o.screenshot = v; }
        else if (a == "--lang") { if (!(v = next("CODE"))) return Usage("--lang needs a CODE"); o.lang = v; }
        else if (a == "--platform") { if (!(v = next("KIND"))) return Usage("--platform needs a KIND"); o.platform = v; }
        else if (a == "--seed") { if (!(v = next("N"))) return Usage("--seed needs N"); o.seed = v; o.seedGiven = true; }
        else if (a == "--prefs") { if (!(v = next("FILE"))) return Usage("--prefs needs a FILE"); o.prefs = v; }
        else if (a == "--network") {
            if (!(v = next("STATE")) || (std::string(v) != "online" && std::string(v) != "offline"))
                return Usage("--network is online or offline");
            o.network = v;
        } else if (a == "--ad-url") {
            if (!(v = next("URL")) || !tt::Web::IsFetchAllowed(v) || std::string(v).back() != '/')
                return Usage("--ad-url needs an https (or local http) address ending in /");
            o.adUrl = v;
        } else if (a == "--country") { if (!(v = next("CODE"))) return Usage("--country needs a CODE"); o.country = v; }
        else if (a == "--monkey") {
            unsigned long long n = 0;
            // A missing value leaves v null, and building a string from null is undefined, hence
            // the fallback to empty text in the message.
            if (!(v = next("N")) || !ParseWhole(v, kMostMonkeyActions, n))
                return Usage("--monkey needs a whole number from 0 to " + std::to_string(kMostMonkeyActions) +
                             ", not '" + std::string(v ? v : "") + "'");
            o.monkey = static_cast<int>(n);
        } else if (a == "--size") {
            if (!(v = next("WxH")) || !ParseSize(v, o.width, o.height)) return Usage("--size needs WxH, e.g. 1280x800");
        } else if (a == "--seconds") {
            if (!(v = next("S")) || !ParseFloat(v, o.seconds))
                return Usage("--seconds needs a number of seconds from 0 to 86400, not '" + std::string(v ? v : "") + "'");
        } else if (a == "--at") {
            if (!(v = next("S")) || !ParseFloat(v, o.at))
                return Usage("--at needs a number of seconds from 0 to 86400, not '" + std::string(v ? v : "") + "'");
        } else if (auto r = tt::ParseAutoplayArg(argc, argv, i, autoplay, problem); r != tt::AutoplayArg::NotMine) {
            // A word the bot has taken needs nothing more here, since the parser has moved i to
            // its last word. The bot is asked after main's own options, so --car and --seed land
            // in o and are handed over further down.
            if (r == tt::AutoplayArg::Bad) return Usage(problem);
        } else return Usage("unknown option '" + a + "'");
    }

    // Where this game's data lives: TINKERTOW_DATA when set; beside an installed game (PREFIX/bin and
    // PREFIX/share/tinkertow); else the source and build trees it was built in. And the bundle cache of
    // one of several games run side by side (the tests).
    if (const char* data = std::getenv("TINKERTOW_DATA"); data && *data) {
        // Only the data folder is replaced; the cooked folder is passed back unchanged.
        tt::Resources::SetDataDirs(data, tt::Resources::CookedDir());
    } else {
        std::error_code ec;
        // Two steps up from the program: /usr/local/bin/tinkertow gives /usr/local, and so
        // /usr/local/share/tinkertow.
        std::filesystem::path share = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
                                      "share" / "tinkertow";
        // If the link can't be read the path is a bare "share/tinkertow", relative to the current
        // folder. Testing ec first keeps a folder of that name there from being taken for the
        // installation.
        if (!ec && std::filesystem::is_directory(share / "data" / "scenes", ec))
            tt::Resources::SetDataDirs((share / "data").string(), (share / "cooked").string());
    }
    if (const char* cache = std::getenv("TINKERTOW_BUNDLE_CACHE"); cache && *cache) tt::SetBundleCacheDir(cache);
    // Checked before the loaders and everything that reads tables, so a missing folder gives one
    // clear message.
    if (!std::filesystem::is_directory(tt::Resources::DataDir() + "/scenes")) {
        std::fprintf(stderr,
                     "tinkertow: no game data in %s (it holds scenes/ and resources/); set TINKERTOW_DATA to the "
                     "folder that has them\n",
                     tt::Resources::DataDir().c_str());
        return 1;
    }
    // Has to come before Validate and the check of the bot's options, which both look into the
    // game's tables.
    tt::InstallDataLoaders();
    if (o.validate) return Validate();
    // the bot chooses its truck itself, on the truck choice
    if (autoplay.run != tt::AutoplayOptions::Run::None) std::swap(autoplay.truck, o.car);
    // Runs after the swap, so that the truck named by --car is checked along with the rest.
    if (problem = tt::CheckAutoplayOptions(autoplay); !problem.empty()) return Usage(problem);

    if (!o.lang.empty()) tt::System::SetLanguageOverride(o.lang);
    if (!o.platform.empty()) {
        if (o.platform == "desktop") tt::System::SetPlatformOverride(tt::RuntimePlatform::Desktop);
        else if (o.platform == "android") tt::System::SetPlatformOverride(tt::RuntimePlatform::Android);
        else if (o.platform == "ios") tt::System::SetPlatformOverride(tt::RuntimePlatform::IPhone);
        else return Usage("--platform is desktop, android or ios");
    }
    if (o.seedGiven) {
        unsigned long long seed = 0;
        // Checked only now, but before the bot takes its seed back from the generator.
        if (!ParseWhole(o.seed.c_str(), std::numeric_limits<uint64_t>::max(), seed))
            return Usage("--seed needs a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                         ", not '" + o.seed + "'");
        tt::Random::Seed(seed);
    }
    std::string prefs = o.prefs.empty() ? tt::Settings::DefaultPath() : o.prefs;
    // The empty suffix is the settings file itself; the others are the names SQLite gives its side
    // files. All four are checked before --fresh-prefs may delete them. A file that does not exist
    // passes.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        // a folder (or anything but a file) there is somebody's: neither read, renamed nor deleted
        std::error_code ec;
        auto status = std::filesystem::status(prefs + suffix, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return Usage("the settings path '" + prefs + suffix + "' is not a file");
    }
    // Beside the settings file, with the extension swapped: /tmp/run.db gives /tmp/run.web-cache.
    const std::string webCache = std::filesystem::path(prefs).replace_extension(".web-cache").string();
    if (o.freshPrefs) {
        std::error_code ec;
        // The side files go with the main one, before it is opened: a journal left from the old
        // database could otherwise be applied to the new one. Errors are ignored, since a file
        // that is not there is no trouble.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(prefs + suffix, ec);
        std::filesystem::remove_all(webCache, ec);
    }
    // Must come before PrepareAutoplay and chooseCar, which write the saved game through it.
    tt::Settings::Open(prefs);
    tt::WebCache::SetFolder(webCache);
    // headless runs are repeatable: no network unless asked for
    if (!o.network.empty()) tt::Web::SetReachabilityOverride(o.network == "online");
    else if (o.headless) tt::Web::SetReachabilityOverride(false);
    if (autoplay.run != tt::AutoplayOptions::Run::None) {
        // Without --seed the bot keeps the default from its own options, 1.
        if (o.seedGiven) autoplay.seed = tt::Random::seed();
        // The scene the bot needs replaces any given with --scene.
        o.scene = tt::PrepareAutoplay(autoplay);
    }

    std::optional<tt::PlayScript> script;
    if (!o.play.empty()) {
        std::ifstream in(o.play, std::ios::binary);
        // Opening a folder as a stream can succeed on Linux, so a good stream alone does not prove
        // a readable file. The script is read and parsed before the host starts, so a bad one
        // opens no window.
        if (!std::filesystem::is_regular_file(o.play) || !in)
            return Usage("cannot read the play script '" + o.play + "' (not a readable file)");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        script = tt::ParsePlayScript(text.str(), o.play, error, o.playCase);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    tt::HostOptions host;
    host.title = "Tinkertow";
    host.headless = o.headless;
    host.fullscreen = o.fullscreen;
    // ParseSize accepts only two positive numbers, so testing the width covers both. A size asked
    // for by hand is not fitted to the display.
    if (o.width > 0) {
        host.width = o.width;
        host.height = o.height;
        host.fitDisplay = false;
    }
    if (!tt::Host::Init(host)) return 1;

    int errors = 0;
    // Counts from here on, so errors logged while the first scene loads are included. Only the
    // monkey's branch looks at the total.
    tt::AddLogListener([&errors](tt::LogLevel level, const std::string&) {
        if (level == tt::LogLevel::Error) ++errors;
    });

    if (!o.car.empty()) {
        const tt::CarsAndMaps& table = tt::CarsAndMaps::Get();
        if (!table.FindReliefCar(o.car) && !table.IsNewCar(o.car)) {
            std::string valid;
            for (auto& c : table.reliefCars) valid += (valid.empty() ? "" : ", ") + c.name;
            for (auto& c : table.newCars) valid += ", " + c;
            // The host is already up, so it is closed before the usage error leaves main.
            tt::Host::Shutdown();
            return Usage("--car '" + o.car + "' is none of the vehicles: " + valid);
        }
    }
    // a map started directly: as if map selection had chosen this vehicle
    auto chooseCar = [&o] {
        // Without --car the saved "CarName" stays as it is.
        if (o.car.empty()) return;
        tt::Settings::SetString("CarName", o.car);
        // The choice is kept in two places, the saved name and the loaded template, and both are
        // set together so that they agree.
        tt::App::MgrData()->car = tt::Resources::Load<tt::Template>("Prefabs/" + o.car);
    };
    // Before the scene loads, so that its scripts find the vehicle already chosen.
    chooseCar();
    if (!tt::SceneManager::LoadScene(o.scene)) {
        tt::Host::Shutdown();
        return 1;
    }
    // Every scene's scripts reach for the core sooner or later; the first scene may hold none (a plain
    // picture), so the core is brought up here at the latest, before the first frame.
    tt::App::CheckPreExist();
    // The addresses and the country belong to the app object, so they can be replaced only once it
    // exists.
    if (tt::App* app = tt::App::MgrConfig()) {
        if (!o.adUrl.empty())
            for (std::string* base : {&app->_AdUrlGoogleAmazon, &app->_AdUrlHuaWei, &app->_AdUrlAppleCN, &app->_AdUrlApple,
                                      &app->_AdUrlDefault})
                *base = o.adUrl;
        if (o.country) app->_CountryCode = *o.country;
    }

    int status = 0;
    if (autoplay.run != tt::AutoplayOptions::Run::None) {
        // A request to quit counts as the game having stopped, so the bot's run doesn't go on past
        // it.
        status = tt::RunAutoplay([] { return tt::Host::Step() && !tt::Host::quitRequested(); }, host.frameSeconds, autoplay);
    } else if (o.monkey >= 0) {
        tt::MonkeyOptions mo;
        mo.actions = o.monkey;
        // The text has already passed ParseWhole, so this conversion can't fail.
        mo.seed = o.seed.empty() ? 1 : std::strtoull(o.seed.c_str(), nullptr, 10);
        // the back key on the title quits the game: the child starts it again, as on a phone
        mo.restart = [&o, &chooseCar] {
            // Cleared first: the monkey's step answers false for as long as a quit is requested,
            // so its run could not go on. The vehicle is then chosen again before the scene loads,
            // in the same order as at the start.
            tt::Host::CancelQuit();
            chooseCar();
            tt::SceneManager::LoadScene(o.scene);
        };
        std::printf("monkey: %d actions, seed %llu\n", mo.actions, static_cast<unsigned long long>(mo.seed));
        // Pushes the seed out now, so it is still known if the game crashes with text in the
        // buffer.
        std::fflush(stdout);
        tt::Monkey monkey([] { return Step() && !tt::Host::quitRequested(); }, host.frameSeconds, mo);
        std::string report;
        status = monkey.Run(report) ? 0 : 1;
        std::fprintf(status ? stderr : stdout, "monkey: %s\n", report.c_str());
        if (status == 0 && errors > 0) {
            // the monkey's own count starts with its first action: these came while the scene started
            std::fprintf(stderr, "monkey: %d error(s) logged while the game started\n", errors);
            status = 1;
        }
    } else if (script) {
        // The result of Step is dropped here, so a quit request does not reach the runner through
        // it.
        tt::PlayRunner runner([] { Step(); }, host.frameSeconds);
        std::string failure;
        if (!runner.Run(*script, failure)) {
            std::fprintf(stderr, "play: %s\n", failure.c_str());
            status = 1;
        } else {
            std::printf("play: %s%s: every expectation held\n", o.play.c_str(),
                        o.playCase.empty() ? "" : (" (case " + o.playCase + ")").c_str());
        }
    } else if (o.seconds >= 0 || o.at >= 0) {
        // --seconds sets the end when both are given. With --at alone the run stops at the
        // screenshot's time.
        float until = o.seconds >= 0 ? o.seconds : o.at;
        bool shot = false;
        // The small margin absorbs rounding in the summed frame times: with an end of 3, a clock
        // at 2.99995 counts as there and no extra frame runs.
        while (tt::Time::unscaledTime() + 1e-4f < until) {
            if (!Step()) break;
            if (!shot && !o.screenshot.empty() && o.at >= 0 && tt::Time::unscaledTime() + 1e-4f >= o.at) {
                // A failed save leaves shot false, so it is tried again after the next frame.
                shot = tt::Host::SaveScreenshot(o.screenshot);
            }
        }
        // Takes the picture at the end when none was made on the way: no --at, a time beyond the
        // end (--seconds 2 --at 5), --at 0, where the loop never runs, or a save that failed. Only
        // a failure here changes the exit status.
        if (!o.screenshot.empty() && !shot && !tt::Host::SaveScreenshot(o.screenshot)) status = 1;
    } else {
        // Open-ended play uses the host's step directly, without the pause for downloads, and goes
        // on until the host stops or a quit is requested.
        while (tt::Host::Step() && !tt::Host::quitRequested()) {
        }
        if (!o.screenshot.empty()) tt::Host::SaveScreenshot(o.screenshot);
    }
    // end the scenes and every sequence still waiting, so nothing is left behind at exit
    tt::World::Reset();
    tt::Host::Shutdown();
    (void)errors;
    return status;
}
