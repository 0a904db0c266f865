// The window backend: an SDL window with the OpenGL renderer (software when there is none), vsync,
// resizable and aware of high-density screens; the view fills it (host.h says how).
#include <SDL.h>

#include <cstring>

#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/host/sdl/sdl_events.h"
#include "platform/render/texture.h"

namespace tt {
namespace {

// A stall (a dragged window, a debugger) must not throw the game a huge step.
constexpr float kMaxFrameSeconds = 0.1f;

// Finds the index of a render driver by name, or -1.
int RenderDriverIndex(const char* name) {
    // Returns an index because SDL_CreateRenderer asks for one. The caller must test for -1, which
    // SDL would take as leave to pick a driver itself.
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

// The picture shown while the first scene is built: sky, a hill and the sun.
FrameList SplashFrame() {
    // Corners are fractions of the view with y pointing up, so the picture fits a window of any
    // size.
    FrameList f;
    f.background = {0.53f, 0.81f, 0.95f, 1};
    auto quad = [&f](Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
        DrawQuad q;
        q.corner = {a, b, c, d};
        q.color = color;
        f.quads.push_back(q);
    };
    quad({0, 0.3f}, {1, 0.22f}, {1, 0}, {0, 0}, {0.42f, 0.75f, 0.33f, 1});
    // The sun is a diamond around (0.78, 0.80), reaching 0.06 to each side.
    quad({0.78f, 0.86f}, {0.84f, 0.80f}, {0.78f, 0.74f}, {0.72f, 0.80f}, {1, 0.85f, 0.2f, 1});
    return f;
}

// Owns the window, the renderer and its hold on SDL's video. m_map is shared by input and drawing,
// so a touch lands on what is drawn at that spot; it has to be refreshed whenever the sizes
// change.
class WindowBackend : public HostBackend {
 public:
    // Each member tells whether its step in Open succeeded, so a backend that failed halfway is
    // taken down correctly. Things go in reverse order of creation, with the textures letting go
    // of the renderer before it is destroyed.
    ~WindowBackend() override {
        if (m_renderer) {
            Texture::ForgetRenderer(m_renderer);
            SDL_DestroyRenderer(m_renderer);
        }
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const HostOptions& options, std::string& error) override {
        // one pointer stream: we merge mouse and touch ourselves, SDL must not copy one into the other
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // Makes Android deliver the back button as a key event, which KeyFromSdl turns into
        // Escape, instead of leaving the app.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video (run with --headless where there is no display): ") + SDL_GetError();
            return false;
        }
        // Set only after success, because SDL counts the starts of a subsystem and each quit must
        // match one of them.
        m_video = true;
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        int w = options.width > 0 ? options.width : 1024, h = options.height > 0 ? options.height : 768;
        SDL_Rect usable{};
        // If the free area of the first display cannot be read, the size asked for is kept.
        if (options.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            WindowSize fit = FitWindow(w, h, usable.w, usable.h);
            w = fit.width;
            h = fit.height;
        }
        m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    flags);
        if (!m_window) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(m_window, 320, 240);
        // OpenGL scales sprites cheaply; the software renderer is the fallback
        int gl = RenderDriverIndex("opengl");
        if (gl >= 0) m_renderer = SDL_CreateRenderer(m_window, gl, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Covers both ways to get here without a renderer: no OpenGL driver in the list, or one
        // that could not be created.
        if (!m_renderer) {
            LogWarning(std::string("no OpenGL renderer, drawing in software: ") + SDL_GetError());
            m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!m_renderer) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(m_renderer, &info) == 0) Log(std::string("renderer: ") + info.name);
        // Not the pace of the window, which comes from the clock; FrameSeconds uses this value
        // only when its measurement is unusable.
        m_frameSeconds = options.frameSeconds > 0 ? options.frameSeconds : 1.0f / 60.0f;
        UpdateMapping();
        Present(SplashFrame());
        // The clock starts after the splash is shown, so the time spent opening the window is not
        // part of the first frame.
        m_last = SDL_GetPerformanceCounter();
        return true;
    }

    // Empties the whole queue even after a quit event, so a release that arrived behind it still
    // reaches Input.
    bool Pump() override {
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: open = false; break;
                case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
                case SDL_APP_WILLENTERBACKGROUND: m_background = true; Refocus(); break;
                case SDL_APP_DIDENTERFOREGROUND: m_background = false; Refocus(); break;
                // The drawable may have another size after a reset, so the mapping is read anew.
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET: UpdateMapping(); break;
                case SDL_KEYDOWN:
                    // F11 is handled here and still passed on, so the game sees the key as well.
                    if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
                    sdl::FeedInput(e, m_map);
                    break;
                default: sdl::FeedInput(e, m_map); break;
            }
        }
        // a hidden window gets no vsync to pace it
        if (m_minimised) SDL_Delay(30);
        return open;
    }

    // Measures the time since the previous call, so it must be called once a frame: a second call
    // would return nearly 0 and shorten the next frame. A stall of 2.5 seconds comes out as 0.1.
    float FrameSeconds() override {
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - m_last) / SDL_GetPerformanceFrequency());
        m_last = now;
        // The negated test also catches NaN, which a plain dt < 0 would let through.
        if (!(dt >= 0)) dt = m_frameSeconds;
        return dt > kMaxFrameSeconds ? kMaxFrameSeconds : dt;
    }

    void Present(const FrameList& frame) override {
        DrawFrame(frame);
        SDL_RenderPresent(m_renderer);
    }

    SDL_Surface* Capture(const FrameList& frame, std::string& error) override {
        // drawn again into the back buffer and read before any present
        DrawFrame(frame);
        const ViewRect& v = m_map.view;
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, v.w, v.h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot) {
            error = std::string("out of memory for the screenshot: ") + SDL_GetError();
            return nullptr;
        }
        // DrawFrame leaves the viewport on the view. It is set back to the whole drawable so that
        // area, given in drawable pixels, picks out the view without the bars.
        SDL_RenderSetViewport(m_renderer, nullptr);
        SDL_Rect area{v.x, v.y, v.w, v.h};
        if (SDL_RenderReadPixels(m_renderer, &area, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
            error = std::string("cannot read the window's pixels: ") + SDL_GetError();
            SDL_FreeSurface(shot);
            return nullptr;
        }
        return shot;
    }

    ViewRect View() const override { return m_map.view; }

 private:
    // Clears the whole drawable to black and then narrows the viewport to the view, so whatever
    // lies outside stays black as bars. The mapping is refreshed first, so a size change is picked
    // up even before its event has been handled.
    void DrawFrame(const FrameList& frame) {
        UpdateMapping();
        SDL_RenderSetViewport(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);  // the bars
        const ViewRect& v = m_map.view;
        SDL_Rect area{v.x, v.y, v.w, v.h};
        SDL_RenderSetViewport(m_renderer, &area);
        Render::Draw(m_renderer, frame, v.w, v.h);
    }

    void UpdateMapping() {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(m_window, &ww, &wh);
        // Without an output size a pixel counts as a point, which makes the scale in FromWindow 1.
        if (SDL_GetRendererOutputSize(m_renderer, &dw, &dh) != 0) {
            dw = ww;
            dh = wh;
        }
        m_map = sdl::ViewMapping::For({static_cast<float>(ww), static_cast<float>(wh)},
                                      {static_cast<float>(dw), static_cast<float>(dh)});
    }

    void OnWindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateMapping(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: m_focused = false; Refocus(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: m_focused = true; Refocus(); break;
            case SDL_WINDOWEVENT_MINIMIZED: m_minimised = true; Refocus(); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: m_minimised = false; Refocus(); break;
            // Closing is turned into SDL_QUIT, so Pump has one place that ends the run. The event
            // joins the queue that Pump is still emptying.
            case SDL_WINDOWEVENT_CLOSE: {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                break;
            }
            default: break;
        }
    }

    // Pauses the game while the player cannot see it; fingers held when it went away are cancelled.
    void Refocus() {
        // All three reasons must be gone before the game resumes. A window that was minimised and
        // lost focus stays paused after it is restored, until the focus comes back too.
        bool away = !m_focused || m_minimised || m_background;
        // Must come before SetPaused, which changes what paused() returns. The test limits
        // cancelling to the moment the game goes away, so a minimise following a lost focus does
        // not cancel again.
        if (away && !Host::paused()) Input::CancelAll();
        Host::SetPaused(away);
    }

    void ToggleFullscreen() {
        // SDL's desktop flag includes the plain full-screen bit, so either full-screen mode counts
        // as full and is left by the toggle.
        bool full = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            LogWarning(std::string("cannot switch full screen: ") + SDL_GetError());
        // Runs after a failed switch too, where it just reads the same sizes again.
        UpdateMapping();
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_video = false;
    sdl::ViewMapping m_map;
    // In ticks of SDL's performance counter, not seconds; FrameSeconds divides by the counter's
    // frequency.
    Uint64 m_last = 0;
    float m_frameSeconds = 1.0f / 60.0f;
    // The starting values describe a visible window with focus, so the game runs until an event
    // says otherwise.
    bool m_focused = true, m_minimised = false, m_background = false;
};

}  // namespace

// Creates only the object; the window and renderer come with Open, which can report a failure
// where a constructor could not return one.
std::unique_ptr<HostBackend> MakeWindowBackend() { return std::make_unique<WindowBackend>(); }

}  // namespace tt
