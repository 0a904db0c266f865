#pragma once
// The host: the window (or none, headless) around the frame loop. app/main.cpp opens it, steps it once
// a frame and closes it; the game never sees which backend runs.
//
// The view fills the window at any shape from 4:3 to 21:9: the world's cameras see more at the sides
// of a wider window and the UI keeps its height (768 units) and widens. Only a window narrower than 4:3
// or wider than 21:9 gets black bars, top and bottom or left and right; a touch on a bar still counts,
// at the nearest edge of the view. The screen of input and cameras is the view. Headless: no window and
// no device, a fixed frame time, and nothing is drawn until a screenshot asks for it, so headless runs
// are fast and repeatable.
#include <memory>
#include <string>

#include "platform/core/math.h"

struct SDL_Surface;

namespace tt {

struct FrameList;

struct HostOptions {
    bool headless = false;
    bool fullscreen = false;  // full-screen desktop mode; F11 toggles it
    int width = 1024, height = 768;  // the window in points (headless: the screen in pixels)
    bool fitDisplay = true;           // a window too big for the display is made smaller, same shape
    std::string title;
    float frameSeconds = 1.0f / 60.0f;  // the headless frame time
};

class Host {
 public:
    // False, with an error logged, when the window (or the headless canvas) cannot be made.
    static bool Init(const HostOptions& options);
    static void Shutdown();
    // One frame: events into Input, World::Frame(dt), draw, present. False once the window was closed
    // or the game asked to quit.
    static bool Step();
    // Writes the frame as it is now drawn (headless too) as a PNG; false, with an error, on failure.
    static bool SaveScreenshot(const std::string& pngPath);
    // The game's view area in pixels (1024 × 768 before Init).
    static Vec2 ScreenSize();
    static bool headless();
    // A real window is open (false before Init, after Shutdown and headless).
    static bool windowed();
    static void RequestQuit();
    static bool quitRequested();
    // Takes back a request to quit (a test harness that starts the game over instead).
    static void CancelQuit();
    // Game time stands still while the window has lost focus or is minimised (the audio pauses too).
    // The backends set it; the game's own time scale is restored on resume.
    static bool paused();
    static void SetPaused(bool on);
};

// A rectangle of whole pixels.
struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const ViewRect&) const = default;
};
// The shapes the view may take, as width over height.
constexpr float kNarrowestView = 4.0f / 3.0f;
constexpr float kWidestView = 21.0f / 9.0f;
// The view inside a width × height drawable: all of it when its shape lies between the narrowest and
// the widest view, else the largest centred area of the nearest of those two shapes.
ViewRect ViewArea(int width, int height);
// The size of a first window that asked for width × height on a display whose free area (without
// task bars) is usableWidth × usableHeight: the size asked for when it fits, else the largest one of
// the same shape that does. An unknown display (a size of 0) leaves the size alone.
struct WindowSize {
    int width = 0, height = 0;
    constexpr bool operator==(const WindowSize&) const = default;
};
WindowSize FitWindow(int width, int height, int usableWidth, int usableHeight);

// What a backend does for the host (platform/sdl, platform/headless).
class HostBackend {
 public:
    virtual ~HostBackend() = default;
    virtual bool Open(const HostOptions& options, std::string& error) = 0;
    // Feeds the events that arrived to Input; false once the window was closed.
    virtual bool Pump() = 0;
    // The length of the frame about to run.
    virtual float FrameSeconds() = 0;
    virtual void Present(const FrameList& frame) = 0;
    // `frame` drawn into a new RGBA surface of the view's size (the caller frees it); null with `error`.
    virtual SDL_Surface* Capture(const FrameList& frame, std::string& error) = 0;
    // The game's view area in drawable pixels.
    virtual ViewRect View() const = 0;
};
std::unique_ptr<HostBackend> MakeWindowBackend();
std::unique_ptr<HostBackend> MakeHeadlessBackend();

}  // namespace tt
