#pragma once
// The autoplay bot: a patient child who plays a whole run of the real game, so that every truck, map
// and wreck is played and checked on every build.
//
//   tinkertow --headless --autoplay relief --car redreliefcar --map e_03 --wreck 0 [--seed N] [--fidget]
//             [--report FILE] [--shots DIR]
//   tinkertow --headless --autoplay newcar --map e_03
//
// It plays only with fingers and the back key (Input::InjectPointer / InjectKey): at most two fingers,
// each down for at least a frame, always inside the screen. It decides from what a child sees — where
// the truck, the wreck and the hint are on the screen, whether the camera moves with the truck, whether
// the truck moves under its finger — and never from the game's own flags. A watcher beside it reads
// anything it likes to check the run and time its phases; it never touches the game either.
//
// A relief run starts on the truck choice: the truck, then the map's picture, drive to the wreck, let
// the game take over, tap the wreck once the hint shows, wait for the machine, drive on to the
// maintenance station. It ends when the game is on its way to the repair shop ("repair"; while that
// scene does not exist, its one "could not be loaded" error is that end). A new-car run starts on the
// map with "CarName" naming a rebuilt car, as the repair shop leaves it: drive to the finish, hold a
// finger once during the victory display (the car must not move), and it ends on the truck choice.
//
// Exit 0 when the run reached its end with every check held; 1 with the report of what failed (an
// unreached phase names itself, the time and where the truck and the wreck were); 2 for bad options;
// 3 from the watchdog when a frame hangs.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tt {

struct AutoplayOptions {
    enum class Run { None, Relief, NewCar };
    Run run = Run::None;
    std::string truck;          // a relief truck's "CarName" (relief runs)
    std::string map;            // the map scene
    int wreck = 1;              // which of the map's two wrecks: the saved run counter is set for it
    std::uint64_t seed = 1;     // the bot's touches and the game's random draws
    bool fidget = false;        // a child's extra touches on the way; the run must end the same
    std::string reportFile;     // one TSV row appended per run
    std::string shotsDir;       // one screenshot per phase reached
    // Phase time limits replacing those of the table ("tapped" = 2): for the bot's own tests.
    std::vector<std::pair<std::string, float>> phaseLimits;
    // The back key at this session time, with the dialog left open (a test: no progress, no driving).
    float backKeyAt = -1;
    float hangSeconds = 5;      // real time one frame may take before it counts as hung
};

// One command-line argument at argv[i], if it is one of the bot's (i then stands on its last word).
enum class AutoplayArg { NotMine, Taken, Bad };
AutoplayArg ParseAutoplayArg(int argc, char** argv, int& i, AutoplayOptions& options, std::string& problem);

// Checks the options against the game's tables once data is loaded; empty when fine, else a message
// that names the bad value and lists the valid ones.
std::string CheckAutoplayOptions(const AutoplayOptions& options);

// Before the first scene: the saved game a returning player would have (the map's run counter for the
// asked-for wreck; "CarName" and "Scene" for a new-car run) and the seed. Returns the scene to start in.
std::string PrepareAutoplay(const AutoplayOptions& options);

// Plays the run. `step` runs one frame of the game and says whether the game still runs. Prints one
// line, appends the report row, and returns the exit status (0 or 1).
int RunAutoplay(const std::function<bool()>& step, float frameSeconds, const AutoplayOptions& options);

// The phases of each kind of run, in order, with the game time each may take from the one before.
struct AutoplayPhase {
    const char* name;
    float limit;
};
const std::vector<AutoplayPhase>& AutoplayPhases(AutoplayOptions::Run run);

}  // namespace tt
