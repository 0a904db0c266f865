// The headless backend: no window, no device, a fixed frame time. The frame is drawn only for a
// screenshot, by the same drawing code into a software renderer on an off-screen surface.
#include <SDL.h>

#include <cmath>

#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/texture.h"

namespace tt {
namespace {

// The canvas and its renderer are made together by the first Capture and kept for later ones, so a
// run without screenshots never creates them. Either both pointers are set or both are null.
class HeadlessBackend : public HostBackend {
 public:
    // The order matters: textures let go of the renderer first, then the renderer goes, then the
    // surface it draws on. SDL_FreeSurface accepts null.
    ~HeadlessBackend() override {
        if (m_renderer) {
            Texture::ForgetRenderer(m_renderer);
            SDL_DestroyRenderer(m_renderer);
        }
        SDL_FreeSurface(m_canvas);
    }

    bool Open(const HostOptions& options, std::string& error) override {
        // Written as a negated test so that NaN is refused too; isfinite then refuses infinity.
        if (!(options.frameSeconds > 0) || !std::isfinite(options.frameSeconds)) {
            error = "the frame time must be a positive number of seconds";
            return false;
        }
        if (options.width <= 0 || options.height <= 0 || options.width > Texture::kMaxSide ||
            options.height > Texture::kMaxSide) {
            error = "a canvas of " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                    " pixels cannot be made";
            return false;
        }
        m_frameSeconds = options.frameSeconds;
        // A size outside the allowed shapes is cut down rather than given bars: 1600x600 becomes a
        // view of 1400x600, and its offset of 100 is dropped.
        m_view = ViewArea(options.width, options.height);
        m_view.x = m_view.y = 0;  // the canvas is the view
        return true;
    }

    // No events arrive here, so a headless run ends through Host::RequestQuit, not by closing.
    bool Pump() override { return true; }
    float FrameSeconds() override { return m_frameSeconds; }
    void Present(const FrameList&) override {}
    ViewRect View() const override { return m_view; }

    SDL_Surface* Capture(const FrameList& frame, std::string& error) override {
        if (!m_canvas) {
            m_canvas = SDL_CreateRGBSurfaceWithFormat(0, m_view.w, m_view.h, 32, SDL_PIXELFORMAT_RGBA32);
            m_renderer = m_canvas ? SDL_CreateSoftwareRenderer(m_canvas) : nullptr;
            if (!m_renderer) {
                error = std::string("no off-screen canvas: ") + SDL_GetError();
                // After a failure the surface is freed and the pointer cleared, so the next
                // Capture tries again from the start.
                SDL_FreeSurface(m_canvas);
                m_canvas = nullptr;
                return nullptr;
            }
        }
        Render::Draw(m_renderer, frame, m_view.w, m_view.h);
        // SDL may hold drawing commands back in a batch; without the flush the copy could miss
        // some of them.
        SDL_RenderFlush(m_renderer);
        // The caller frees what it gets, so it receives a duplicate and the canvas stays for the
        // next screenshot.
        SDL_Surface* copy = SDL_DuplicateSurface(m_canvas);
        if (!copy) error = std::string("out of memory for the screenshot: ") + SDL_GetError();
        return copy;
    }

 private:
    float m_frameSeconds = 1.0f / 60.0f;
    ViewRect m_view;
    SDL_Surface* m_canvas = nullptr;
    SDL_Renderer* m_renderer = nullptr;
};

}  // namespace

std::unique_ptr<HostBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace tt
