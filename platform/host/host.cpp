/*
 * Runs the frame loop around one backend at a time and works out the sizes of view and window.
 * Init opens the backend and hooks its Present into the world's frame; each Step then pumps
 * events, runs the world and so presents through that hook, until Shutdown undoes it. The
 * functions of Host share a single state, in which a set backend pointer means running. Pausing
 * works by setting the time scale to 0 and keeping the old one for later.
 */
#include "platform/host/host.h"
#include "platform/host/web.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/texture.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// quit is a request that CancelQuit can take back; closed is set when the backend reports its
// window gone and is cleared only by the next Init. savedTimeScale has meaning only while paused
// is true.
struct HostState {
    HostOptions options;
    std::unique_ptr<HostBackend> backend;
    int presentHook = 0;
    bool quit = false;
    bool closed = false;
    bool paused = false;
    float savedTimeScale = 1;
};
HostState& H() {
    static HostState h;
    return h;
}

}  // namespace

// Cuts the side that is too long and centres the rest. 2560x1080 is wider than 21:9, so the width
// becomes 2520 with x = 20; 600x800 is narrower than 4:3, so the height becomes 450 with y = 175.
// An empty drawable gives an empty view.
ViewRect ViewArea(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    ViewRect r{0, 0, width, height};
    double shape = static_cast<double>(width) / height;
    // The small tolerance keeps a window of exactly the limiting shape from being cut because of
    // float rounding.
    if (shape > kWidestView + 1e-6) r.w = std::max(1, static_cast<int>(std::lround(height * double(kWidestView))));
    else if (shape < kNarrowestView - 1e-6) r.h = std::max(1, static_cast<int>(std::lround(width / double(kNarrowestView))));
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// Takes the smaller of the two ratios so that both sides fit: 2000x1500 on 1920x750 has ratios
// 0.96 and 0.5 and becomes 1000x750. Casting rounds down, so the result does not grow past the
// free area.
WindowSize FitWindow(int width, int height, int usableWidth, int usableHeight) {
    if (width <= 0 || height <= 0 || usableWidth <= 0 || usableHeight <= 0) return {width, height};
    if (width <= usableWidth && height <= usableHeight) return {width, height};
    double scale = std::min(static_cast<double>(usableWidth) / width, static_cast<double>(usableHeight) / height);
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

bool Host::Init(const HostOptions& options) {
    HostState& h = H();
    if (h.backend) {
        LogWarning("Host::Init: already running; starting again");
        Shutdown();
    }
    h.options = options;
    h.quit = h.closed = h.paused = false;
    auto backend = options.headless ? MakeHeadlessBackend() : MakeWindowBackend();
    std::string error;
    // On failure the local backend is destroyed on return and h.backend stays null, so Step and
    // SaveScreenshot treat the host as not running.
    if (!backend->Open(options, error)) {
        LogError(std::string(options.headless ? "headless host" : "window") + ": " + error);
        return false;
    }
    h.backend = std::move(backend);
    Input::Install();
    Render::Install();
    Texture::RegisterLoaders();
    h.presentHook = World::AddHook(World::Hook::Present, [] {
        if (H().backend) H().backend->Present(Render::frame());
    });
    return true;
}

void Host::Shutdown() {
    HostState& h = H();
    if (!h.backend) return;
    // Unpausing first gives the game's time scale back; otherwise it would stay at 0 after the
    // host is gone.
    SetPaused(false);
    World::RemoveHook(h.presentHook);
    h.presentHook = 0;
    h.backend.reset();
    Web::Shutdown();
}

bool Host::Step() {
    HostState& h = H();
    if (!h.backend || h.quit || h.closed) return false;
    if (!h.backend->Pump()) {
        h.closed = true;
        return false;
    }
    if (h.paused && Time::timeScale() != 0) {
        // the game chose a new time scale while in the background: it is the one to restore
        h.savedTimeScale = Time::timeScale();
        Time::SetTimeScale(0);
    }
    // The world's frame runs while paused too, so drawing goes on; only game time is held by the
    // time scale of 0.
    World::Frame(h.backend->FrameSeconds());
    return !h.quit && !h.closed;
}

bool Host::SaveScreenshot(const std::string& pngPath) {
    HostState& h = H();
    if (!h.backend) {
        LogError("screenshot '" + pngPath + "': the host is not running");
        return false;
    }
    std::string error;
    SDL_Surface* shot = h.backend->Capture(Render::frame(), error);
    if (!shot) {
        LogError("screenshot '" + pngPath + "': " + error);
        return false;
    }
    std::error_code ec;
    auto dir = std::filesystem::path(pngPath).parent_path();
    // An error here is not reported on its own, since saving into a folder that is still missing
    // fails and is logged below.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    bool ok = IMG_SavePNG(shot, pngPath.c_str()) == 0;
    if (!ok) LogError("screenshot '" + pngPath + "': " + IMG_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

Vec2 Host::ScreenSize() {
    HostState& h = H();
    ViewRect v = h.backend ? h.backend->View() : ViewRect{0, 0, 1024, 768};
    return {static_cast<float>(std::max(1, v.w)), static_cast<float>(std::max(1, v.h))};
}

bool Host::headless() { return H().backend ? H().options.headless : false; }
bool Host::windowed() { return H().backend && !H().options.headless; }
void Host::RequestQuit() { H().quit = true; }
bool Host::quitRequested() { return H().quit; }
void Host::CancelQuit() { H().quit = false; }
bool Host::paused() { return H().paused; }

void Host::SetPaused(bool on) {
    HostState& h = H();
    // A repeated pause must change nothing: it would save the 0 set by the first one, and resuming
    // would leave the game frozen.
    if (on == h.paused) return;
    h.paused = on;
    if (on) {
        h.savedTimeScale = Time::timeScale();
        Time::SetTimeScale(0);
    } else {
        Time::SetTimeScale(h.savedTimeScale);
    }
}

}  // namespace tt
