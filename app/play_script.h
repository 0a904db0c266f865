#pragma once
// Play scripts: the way we and the tests drive the real game. One command per line, '#' starts a
// comment:
//   wait SECONDS               advance game time, frame by frame at the fixed frame time
//   until CONDITION [SECONDS]  advance until CONDITION holds; fail after SECONDS (default 30)
//   tap TARGET                 pointer down and up at TARGET's screen point, one frame apart
//   down TARGET | move TARGET | up
//   drag TARGET TO [SECONDS]   down on TARGET, move to TO over SECONDS (default 0.5), up
//   key NAME                   press and release a key (escape is the back key)
//   set KEY VALUE              write a persistent setting now (an integer if VALUE is one, else a string)
//   load SCENE                 switch to SCENE at once, as --scene does (the settings set before count)
//   expect CONDITION           fail unless CONDITION holds now
//   screenshot FILE            write what the screen shows as PNG
// TARGET: an object path from a root ("App/MgrLevel"), a bare name (the first active object so named),
// "@Type.field" (the object a reference field of the first active component of that type points at),
// or "X Y" in fractions of the screen (0 0 is the bottom left, 1 1 the top right).
// CONDITION: scene NAME | exists TARGET | active TARGET | children TARGET N1,N2,... | setting KEY VALUE
//   | playing CLIP | field @Type.field VALUE | x TARGET < N | x TARGET > N | y TARGET < N | y TARGET > N
//   | tilt TARGET < N | tilt TARGET > N (degrees from upright, 0..180) | anim TARGET PARAM N (a parameter of
//   TARGET's Animator, booleans as 0/1) | log TEXT | opened ADDRESS (handed to the browser or store;
//   headless runs only record it) | opened none | not CONDITION
// "until x TARGET > N SECONDS" (and y, tilt, with or without "not") takes a time limit after the number.
//
// One script can play several cases, a run each: before its first command it names the columns of a
// table and gives a row per case; "$COLUMN" in any later line is the chosen case's value.
//   cases truck         | offset
//   case blue  bluereliefcar  | (0, 2.7)
//   case red   redreliefcar   | (4.5, 2.9)
//   set CarName $truck
// A value is what stands between the bars, spaces inside it kept. A script with cases runs one of
// them (`tinkertow --play FILE --case NAME`; ctest runs each as its own test); a script without cases
// runs as it is.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tt {

class GameObject;

struct PlayCommand {
    int line = 0;
    std::string text;               // the line as written, for messages
    std::string verb;               // wait, until, tap, ...
    std::vector<std::string> args;  // the rest, split on spaces
};

struct PlayScript {
    std::string file;
    std::string caseName;           // the case it plays; empty for a script without cases
    std::vector<PlayCommand> commands;  // with the case's values in place
};

// Parses a script, for the case `caseName` if it has cases. A line with an unknown command or bad
// arguments is an error naming the line; a script with cases needs one of them named, one without
// none.
std::optional<PlayScript> ParsePlayScript(const std::string& text, const std::string& file, std::string& error,
                                          const std::string& caseName = "");

class PlayRunner {
 public:
    // Runs one frame of the game; the runner calls it whenever game time must advance.
    using StepFn = std::function<void()>;
    PlayRunner(StepFn step, float frameSeconds);
    ~PlayRunner();

    // Runs every command; false with `failure` set to "FILE:LINE: command: why" at the first that fails.
    bool Run(const PlayScript& script, std::string& failure);

    // Whether a sound of that clip is playing; the sound facility installs it.
    static void SetPlayingProbe(std::function<bool(const std::string&)> probe);
    // Where on the screen an object is touched, for objects the main camera does not show (UI widgets);
    // the UI toolkit installs it. Returning nothing falls back to the main camera.
    static void SetPointLocator(std::function<std::optional<Vec2>(GameObject&)> locator);

    // What the runner checks after every frame: empty when all is well, otherwise why the run fails.
    // The vehicle's sanity (app/vehicle_sanity.h) by default; null checks nothing.
    using FrameCheck = std::function<std::string()>;
    void SetFrameCheck(FrameCheck check) { m_frameCheck = std::move(check); }

    // --- pieces the monkey and tests use too
    // The object a TARGET names (null if none).
    static GameObject* ResolveObject(const std::string& target, std::string& why);
    // The screen point (pixels, origin bottom left) of a TARGET given as its words.
    static std::optional<Vec2> ResolvePoint(const std::vector<std::string>& words, std::string& why);
    // Evaluates a CONDITION given as its words.
    bool Holds(const std::vector<std::string>& words, std::string& why) const;

 private:
    bool Execute(const PlayCommand& c, std::string& why);
    // One frame, then the frame check; false once a check has failed (no frame runs after that).
    bool Step();
    void Frames(int n);
    int FramesFor(float seconds) const;

    StepFn m_step;
    float m_frameSeconds;
    FrameCheck m_frameCheck;
    std::string m_fault;  // what the frame check found, once it found anything
    int m_logListener = 0;
    std::vector<std::string> m_logLines;
};

}  // namespace tt
