// Input: what the game sees frame by frame for a sequence of events, the merging of SDL's mouse and
// touch events into one pointer stream, and the pointer listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/host/sdl/sdl_events.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// One event to inject: a pointer, a key, or "the window lost focus".
struct Ev {
    // The underscore in Key_ matters: an enumerator called Key would hide the enum type that the
    // key field below needs.
    enum { Pointer, Key_, Cancel } kind = Pointer;
    int id = 0;
    PointerPhase phase = PointerPhase::Began;
    Vec2 pos;
    Key key = Key::Unknown;
    bool down = false;
};
Ev B(int id, float x, float y) { return {Ev::Pointer, id, PointerPhase::Began, {x, y}}; }
Ev M(int id, float x, float y) { return {Ev::Pointer, id, PointerPhase::Moved, {x, y}}; }
Ev E(int id, float x, float y) { return {Ev::Pointer, id, PointerPhase::Ended, {x, y}}; }
// The id, phase and position are only fillers to reach the last two fields; the loop that injects
// events ignores them for keys.
Ev KD(Key k) { return {Ev::Key_, 0, PointerPhase::Began, {}, k, true}; }
Ev KU(Key k) { return {Ev::Key_, 0, PointerPhase::Began, {}, k, false}; }
Ev Cancel() { return {Ev::Cancel}; }

// There is no default case, so a compiler that checks switches over enums can warn when a phase is
// added.
const char* PhaseName(PointerPhase p) {
    switch (p) {
        case PointerPhase::Began: return "Began";
        case PointerPhase::Moved: return "Moved";
        case PointerPhase::Stationary: return "Stationary";
        case PointerPhase::Ended: return "Ended";
        case PointerPhase::Canceled: return "Canceled";
    }
    return "?";
}

// Fractions are cut off, so the expected strings can be written with whole numbers.
std::string Num(float v) { return std::to_string(static_cast<int>(v)); }

// This frame's input in one line: pointers in order (moves with their delta), the mouse button, the
// edges of a few keys, and "any" when anything went down.
std::string Describe() {
    std::vector<std::string> parts;
    for (const Pointer& p : Input::pointers()) {
        std::string s = std::to_string(p.id) + ":" + PhaseName(p.phase);
        // Only moves print their delta, so a position that is clamped at the start of a contact
        // shows up in the text of the following move.
        if (p.phase == PointerPhase::Moved) s += "(" + Num(p.delta.x) + "," + Num(p.delta.y) + ")";
        parts.push_back(s);
    }
    // The edges are asked for before the held state, so a button that has just gone down is
    // described as "down" even if it also counts as held.
    if (Input::GetMouseButtonDown(0)) parts.push_back("mouse:down");
    else if (Input::GetMouseButtonUp(0)) parts.push_back("mouse:up");
    else if (Input::GetMouseButton(0)) parts.push_back("mouse:held");
    // Only these three keys are described. A case using another key would show "any" at most,
    // until the key is added here.
    for (auto [key, name] : {std::pair{Key::Escape, "Escape"}, {Key::Space, "Space"}, {Key::A, "A"}}) {
        if (Input::GetKeyDown(key)) parts.push_back(std::string(name) + ":down");
        else if (Input::GetKeyUp(key)) parts.push_back(std::string(name) + ":up");
        else if (Input::GetKey(key)) parts.push_back(std::string(name) + ":held");
    }
    // This covers fingers as well as keys: a second finger coming down gives "any" while the mouse
    // button is merely held.
    if (Input::anyKeyDown()) parts.push_back("any");
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

class InputTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
    }
    void TearDown() override { Input::Reset(); }
    void Frame() { World::Frame(1.0f / 60.0f); }
};

// The two lists run in parallel, one entry a frame. An empty list of events is a frame in which
// nothing new happens, and an empty string is a frame in which nothing is seen.
struct SequenceCase {
    const char* name;
    std::vector<std::vector<Ev>> frames;  // injected before each frame
    std::vector<std::string> seen;        // Describe() after each frame
};

// A pointer shows one phase a frame. A press and release injected together are therefore spread
// over two frames, and a new touch in the frame the old one ended begins in the next. Moves within
// a frame add up: from (110,100) by way of (105,120) to (110,130) is a delta of (0,30). Deltas use
// clamped positions: a press at x = -5 counts as 0, so moving to 100 gives 100, not 105. The mouse
// follows the first finger and does not pass to the second when the first is lifted.
TEST_F(InputTest, InjectedSequencesGiveTheseFrames) {
    // the screen is 1024 × 768 (no host running)
    const std::vector<SequenceCase> cases = {
        {"tap", {{B(0, 100, 100)}, {E(0, 100, 100)}, {}},
         {"0:Began mouse:down any", "0:Ended mouse:up", ""}},
        {"tap within one frame is still down one frame, up the next", {{B(0, 100, 100), E(0, 100, 100)}, {}, {}},
         {"0:Began mouse:down any", "0:Ended mouse:up", ""}},
        {"drag", {{B(0, 100, 100)}, {M(0, 110, 100)}, {}, {M(0, 105, 120), M(0, 110, 130)}, {E(0, 110, 130)}},
         {"0:Began mouse:down any", "0:Moved(10,0) mouse:held", "0:Stationary mouse:held",
          "0:Moved(0,30) mouse:held", "0:Ended mouse:up"}},
        {"a second finger does not take the mouse", {{B(0, 10, 10)}, {B(1, 20, 20)}, {E(0, 10, 10)}, {E(1, 20, 20)}},
         {"0:Began mouse:down any", "0:Stationary 1:Began mouse:held any", "0:Ended 1:Stationary mouse:up",
          "1:Ended"}},
        {"begun on a bar: counts, at the view's edge",
         {{B(0, -5, 100)}, {M(0, 100, 100)}, {E(0, 100, 100)}},
         {"0:Began mouse:down any", "0:Moved(100,0) mouse:held", "0:Ended mouse:up"}},
        {"strays off the view: clamped to its edge", {{B(0, 100, 100)}, {M(0, -40, 900)}, {E(0, -40, 900)}},
         {"0:Began mouse:down any", "0:Moved(-100,668) mouse:held", "0:Ended mouse:up"}},
        {"touched again in the frame it ended", {{B(0, 10, 10)}, {E(0, 10, 10), B(0, 30, 30)}, {}, {E(0, 30, 30)}},
         {"0:Began mouse:down any", "0:Ended mouse:up", "0:Began mouse:down any", "0:Ended mouse:up"}},
        {"moves and ends of an unknown pointer do nothing", {{M(3, 10, 10)}, {E(3, 10, 10)}}, {"", ""}},
        {"back key", {{KD(Key::Escape)}, {}, {KU(Key::Escape)}}, {"Escape:down any", "Escape:held", "Escape:up"}},
        {"key pressed and released within one frame", {{KD(Key::Space), KU(Key::Space)}, {}},
         {"Space:down any", "Space:up"}},
        {"auto-repeat and a release never pressed do nothing", {{KD(Key::A)}, {KD(Key::A)}, {KU(Key::A)}, {KU(Key::A)}},
         {"A:down any", "A:held", "A:up", ""}},
        {"losing focus cancels contacts and releases keys", {{B(0, 10, 10), KD(Key::A)}, {Cancel()}, {}},
         {"0:Began mouse:down A:down any", "0:Canceled mouse:up A:up", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one static input state, so a finger or key left over from one would change
        // the frames of the next.
        Input::Reset();
        // Stops the test on a mismatch, because the loop below indexes the expected strings by the
        // frame number.
        ASSERT_EQ(c.frames.size(), c.seen.size());
        for (size_t f = 0; f < c.frames.size(); ++f) {
            // The events of a frame are injected in order before the single Frame() call, which is
            // what makes "within one frame" cases possible.
            for (const Ev& e : c.frames[f]) {
                if (e.kind == Ev::Pointer) Input::InjectPointer(e.id, e.phase, e.pos);
                else if (e.kind == Ev::Key_) Input::InjectKey(e.key, e.down);
                else Input::CancelAll();
            }
            Frame();
            EXPECT_EQ(Describe(), c.seen[f]) << "frame " << f;
        }
    }
}

TEST_F(InputTest, PositionsAndMouseFollowThePointer) {
    Input::InjectPointer(0, PointerPhase::Began, {100, 200});
    Frame();
    Input::InjectPointer(0, PointerPhase::Moved, {-40, 900});
    Frame();
    ASSERT_EQ(Input::pointerCount(), 1);
    // Both coordinates are clamped on their own, -40 to 0 and 900 to 768. The upper edge itself is
    // a possible position.
    EXPECT_EQ(Input::GetPointer(0).position, (Vec2{0, 768}));
    EXPECT_EQ(Input::mousePosition(), (Vec2{0, 768}));
    // a bad index is an error, not a crash
    EXPECT_EQ(Input::GetPointer(5).phase, PointerPhase::Canceled);
}

TEST_F(InputTest, KeyNames) {
    EXPECT_EQ(KeyFromName("escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("Back"), Key::Escape);
    EXPECT_EQ(KeyFromName("F11"), Key::F11);
    EXPECT_EQ(KeyFromName("z"), Key::Z);
    EXPECT_EQ(KeyFromName("7"), Key::Num7);
    // An unknown name gives no value at all, not Key::Unknown, so a caller can tell a misspelt
    // name from a key.
    EXPECT_EQ(KeyFromName("hyperspace"), std::nullopt);
    EXPECT_EQ(sdl::KeyFromSdl(SDLK_AC_BACK), Key::Escape);  // the phone's back button
    // The keypad's Enter and the main one become the same key, so the game need not ask for both.
    EXPECT_EQ(sdl::KeyFromSdl(SDLK_KP_ENTER), Key::Enter);
}

// SDL gives mouse positions in window points, with y counted down from the top. The which field
// names the device and carries SDL_TOUCH_MOUSEID when SDL made the event from a touch.
SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, with y counted down from the top,
// unlike the points of a mouse event. The touch id is SDL_MOUSE_TOUCHID when SDL made the event
// from the mouse.
SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(InputTest, SdlTouchAndMouseMergeWithoutDuplicates) {
    // a high-density window of 512 × 384 points, 1024 × 768 pixels: all of it is the view
    auto map = sdl::ViewMapping::For({512, 384}, {1024, 768});
    // The view is measured in pixels, so a mouse position in points is doubled here.
    EXPECT_EQ(map.view, (ViewRect{0, 0, 1024, 768}));

    // The finger is at pixel (512,192) from the top left, which becomes y = 768 - 192 = 576 from
    // the bottom. The copy below, at (256,96) points, is the same spot and must not add a pointer.
    sdl::FeedInput(Finger(SDL_FINGERDOWN, 5, 1, 0.5f, 0.25f), map);
    sdl::FeedInput(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 256, 96), map);  // SDL's copy of it
    // A real mouse, at point (256,192) or pixel (512,384), which is the middle of the view. It
    // counts as a second contact next to the finger.
    sdl::FeedInput(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 256, 192), map);
    sdl::FeedInput(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f), map);  // SDL's copy of the mouse
    Frame();
    // Four events leave two pointers, numbered in the order they arrived. The test stops here if
    // that fails, since the lines below read both by index.
    ASSERT_EQ(Describe(), "0:Began 1:Began mouse:down any");
    EXPECT_EQ(Input::GetPointer(0).position, (Vec2{512, 576}));  // y up from the bottom of the view
    EXPECT_EQ(Input::GetPointer(1).position, (Vec2{512, 384}));

    sdl::FeedInput(Finger(SDL_FINGERUP, 5, 1, 0.5f, 0.25f), map);
    sdl::FeedInput(MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 256, 96), map);
    Frame();
    // The mouse button is up although the real mouse is still pressed: the game's mouse follows
    // pointer 0, the finger that has just been lifted.
    EXPECT_EQ(Describe(), "0:Ended 1:Stationary mouse:up");

    // the freed id goes to the next contact, which the mouse now follows
    sdl::FeedInput(Finger(SDL_FINGERDOWN, 5, 3, 0.5f, 0.5f), map);
    sdl::FeedInput(MouseButton(SDL_MOUSEBUTTONUP, 0, 256, 192), map);
    Frame();
    // Pointer 1 is listed before the new pointer 0, so the list keeps the order in which contacts
    // began and is not sorted by id.
    EXPECT_EQ(Describe(), "1:Ended 0:Began mouse:down any");

    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_AC_BACK;
    sdl::FeedInput(back, map);
    // The same event is sent again, marked as auto-repeat, within the frame. The press must still
    // show as a fresh one afterwards.
    back.key.repeat = 1;
    sdl::FeedInput(back, map);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
}

TEST_F(InputTest, ListenersSeeEveryPointerAndMayLeaveWhileCalled) {
    std::vector<std::string> heard;
    Input::AddPointerListener([&](const Pointer& p) { heard.push_back("a" + std::to_string(p.id)); });
    // The listener's id is known only once AddPointerListener() has returned, so the lambda
    // captures this variable by reference and reads it when called, in a later frame.
    int once = 0;
    once = Input::AddPointerListener([&](const Pointer& p) {
        heard.push_back("b" + std::to_string(p.id));
        // The listener removes itself while the input is going through its listeners, so that loop
        // has to cope with an entry leaving halfway.
        Input::RemovePointerListener(once);
    });
    Input::InjectPointer(0, PointerPhase::Began, {10, 10});
    Input::InjectPointer(1, PointerPhase::Began, {20, 20});
    Frame();
    Frame();
    // Listeners are called pointer by pointer, in the order they were added. The second one hears
    // pointer 0 and is already gone for pointer 1 of the same frame. In the second frame nothing
    // was injected, yet the first listener is called for both resting fingers.
    EXPECT_EQ(heard, (std::vector<std::string>{"a0", "b0", "a1", "a0", "a1"}));
}

}  // namespace
}  // namespace tt
