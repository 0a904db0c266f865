/*
 * Translates SDL's pointer and key events into calls to Input, with positions in pixels of the
 * view and y pointing up. The window backend builds a ViewMapping from the current window and
 * drawable sizes and hands it in with each event. FeedInput picks the conversion that suits the
 * event's units. Nothing is remembered between events.
 */
#include "platform/host/sdl/sdl_events.h"

namespace tt::sdl {

ViewMapping ViewMapping::For(Vec2 windowPoints, Vec2 drawablePixels) {
    ViewMapping m;
    m.window = windowPoints;
    m.drawable = drawablePixels;
    m.view = ViewArea(static_cast<int>(drawablePixels.x), static_cast<int>(drawablePixels.y));
    return m;
}

// Scales points to pixels, takes off the bar and flips y. With a window of 1280x480 points and
// 2560x960 pixels the view is 2240 wide at x = 160, so the mouse at (640, 120) gives (1120, 720).
// A window side of 0 uses a scale of 1 instead of dividing by it.
Vec2 ViewMapping::FromWindow(float x, float y) const {
    float sx = window.x > 0 ? drawable.x / window.x : 1;
    float sy = window.y > 0 ? drawable.y / window.y : 1;
    float px = x * sx - view.x, py = y * sy - view.y;
    return {px, view.h - py};
}

// Fractions need no window size: (0.5, 0.25) in the same window also gives (1120, 720). A touch at
// the left edge gives x = -160, which is not clamped here.
Vec2 ViewMapping::FromTouch(float nx, float ny) const {
    float px = nx * drawable.x - view.x, py = ny * drawable.y - view.y;
    return {px, view.h - py};
}

Key KeyFromSdl(SDL_Keycode k) {
    // Counts on the letters and digits being consecutive in Key as they are in SDL: SDLK_c becomes
    // Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;  // the phone's back button
        case SDLK_F11: return Key::F11;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        default: return Key::Unknown;
    }
}

void FeedInput(const SDL_Event& e, const ViewMapping& m) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            Input::FeedContact(kMouseDevice, 0,
                               e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Began : PointerPhase::Ended,
                               m.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            Vec2 p = m.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // Only the left button makes a contact, so moving with just the right button held is
            // still hovering.
            if (e.motion.state & SDL_BUTTON_LMASK) Input::FeedContact(kMouseDevice, 0, PointerPhase::Moved, p);
            else Input::FeedHover(p);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            PointerPhase phase = e.type == SDL_FINGERDOWN   ? PointerPhase::Began
                                 : e.type == SDL_FINGERUP ? PointerPhase::Ended
                                                          : PointerPhase::Moved;
            // Device and finger together identify a contact, which keeps equal finger numbers on
            // two touch devices apart.
            Input::FeedContact(e.tfinger.touchId, e.tfinger.fingerId, phase, m.FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats are dropped, so holding a key gives one press and one release.
            if (e.key.repeat) return;
            Input::FeedKey(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            return;
        default: return;
    }
}

}  // namespace tt::sdl
