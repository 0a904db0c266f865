#pragma once
// SDL's events into the game's input. Mouse events come in window points, touches in fractions of the
// window, drawing in drawable pixels (more of them on a high-density screen): ViewMapping takes each
// to the game's screen, the view area in pixels with the origin at the bottom left.
#include <SDL.h>

#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "platform/core/math.h"

namespace tt::sdl {

// The device number the mouse's contact goes by (touch devices have their own).
constexpr std::int64_t kMouseDevice = INT64_MIN;

struct ViewMapping {
    Vec2 window{1024, 768};    // window size in points
    Vec2 drawable{1024, 768};  // window size in pixels
    ViewRect view{0, 0, 1024, 768};

    static ViewMapping For(Vec2 windowPoints, Vec2 drawablePixels);
    Vec2 FromWindow(float x, float y) const;  // a mouse position → screen pixels (may lie outside)
    Vec2 FromTouch(float nx, float ny) const;  // a touch position → screen pixels (may lie outside)
};

Key KeyFromSdl(SDL_Keycode key);

// Feeds one pointer or key event to Input (others are ignored). Mouse events that SDL made up from a
// touch, and touches made up from the mouse, are dropped: every contact counts once.
void FeedInput(const SDL_Event& event, const ViewMapping& mapping);

}  // namespace tt::sdl
