#pragma once
// Input: one stream of pointers from fingers and the mouse, and the keys.
//
// A pointer is one contact: a finger on the glass or the left mouse button held. Each frame every
// contact appears once, in the order it went down: Began in its first frame, Ended (or Canceled, when
// the window lost focus) in its last, Moved or Stationary in between. Nothing is lost between frames:
// a contact that goes down and up within one frame is Began in this frame and Ended in the next, a
// key pressed and released within one frame is down in this frame and up in the next.
//
// Positions are screen pixels of the game's view area, origin at the bottom left, y up. A contact
// outside the view area (on a bar beside it, or the mouse dragged out of the window) is clamped to the
// nearest edge: a touch anywhere in the window counts, and moves and ends where the player can see.
//
// Real and injected events enter the same queue and become this frame's state in the frame's input
// phase: an injected tap is down in one frame and up in the next, exactly like a real one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace tt {

enum class PointerPhase { Began, Moved, Stationary, Ended, Canceled };

struct Pointer {
    int id = 0;
    PointerPhase phase = PointerPhase::Canceled;
    Vec2 position;
    Vec2 delta;  // since the previous frame; zero when it began
};

// Escape is the back key: the phone's back button arrives as Escape too.
enum class Key {
    Unknown, Escape, F11, Space, Enter, Backspace, Tab, Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
};
// "escape" (also "back"), "f11", "space", "enter", "backspace", "tab", "up", "down", "left", "right",
// "a".."z", "0".."9"; case does not matter.
std::optional<Key> KeyFromName(std::string_view name);

class Input {
 public:
    using PointerListener = std::function<void(const Pointer&)>;

    // --- this frame
    static const std::vector<Pointer>& pointers();
    static int pointerCount();
    static const Pointer& GetPointer(int index);  // out of range: an error and a Canceled pointer
    // The mouse follows one pointer at a time: the one that began while it followed none. Button 0 only.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    // Anything went down this frame: a pointer began or a key went down.
    static bool anyKeyDown();

    // --- play scripts, the monkey, tests (Stationary is never injected: it is what no event means)
    static void InjectPointer(int id, PointerPhase phase, Vec2 screenPos);
    static void InjectKey(Key key, bool down);

    // Called in the input phase for every pointer of the frame, after the state above is updated.
    static int AddPointerListener(PointerListener listener);
    static void RemovePointerListener(int handle);

    // --- for the backends
    // A real contact, named by its device and finger; it gets the lowest free pointer id when it begins.
    static void FeedContact(std::int64_t device, std::int64_t finger, PointerPhase phase, Vec2 screenPos);
    static void FeedHover(Vec2 screenPos);  // the mouse moved with no button held
    static void FeedKey(Key key, bool down) { InjectKey(key, down); }
    // The window lost focus: every contact is Canceled and every held key released.
    static void CancelAll();
    // Hooks Update into the frame's input phase (idempotent; feeding does it too).
    static void Install();
    // The input phase: the queued events become this frame's state.
    static void Update();
    // Forgets every event, contact, key and listener (tests).
    static void Reset();
};

}  // namespace tt
