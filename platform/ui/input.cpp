/*
 * Collects contact, hover and key events in one queue and turns them into a per-frame picture of
 * pointers, a mouse and keys. The Feed and Inject calls only append to the queue; nothing a game
 * can query changes until Update runs from the World input hook. Update drops last frame's
 * endings, applies the queue, rebuilds the pointer list, derives the mouse from one pointer and
 * then calls the listeners. An event that would give a pointer or key a second edge in one frame
 * goes back in the queue for the next Update. All of this shares the one InputState returned by
 * S().
 */
#include "platform/ui/input.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <utility>

#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// The kind decides which fields count: Pointer uses id, phase and position, Key uses key and down,
// Hover uses position, and CancelAll uses none.
struct Event {
    enum class Kind { Pointer, Key, Hover, CancelAll } kind;
    int id = 0;
    PointerPhase phase = PointerPhase::Moved;
    Vec2 position;
    Key key = Key::Unknown;
    bool down = false;
};

struct Tracked {
    int id = 0;
    Vec2 position, previous;
    // Empty while the pointer is merely held; Update then tells Moved from Stationary by comparing
    // position with previous.
    std::optional<PointerPhase> edge;  // Began, Ended or Canceled this frame
};

struct InputState {
    // Deferred events are put back before anything new arrives, so the queue stays in order of
    // arrival.
    std::vector<Event> queue;
    std::vector<Tracked> tracked;  // in the order they went down
    std::map<std::pair<std::int64_t, std::int64_t>, int> contacts;  // real contact → pointer id
    std::vector<Pointer> frame;
    std::set<Key> held, down, up;
    std::optional<int> mouseId;  // the pointer the mouse follows
    bool mouseDown = false, mouseHeld = false, mouseUp = false;
    Vec2 mouse;
    std::map<int, Input::PointerListener> listeners;
    int nextListener = 1;
    // Zero means Update is not hooked yet.
    int hook = 0;
};
// Built on first use, so other static objects can feed or install input during their own
// construction.
InputState& S() {
    static InputState s;
    return s;
}

bool Ends(PointerPhase p) { return p == PointerPhase::Ended || p == PointerPhase::Canceled; }

Vec2 ClampToScreen(Vec2 p) {
    Vec2 size = Host::ScreenSize();
    return {Clamp(p.x, 0, size.x), Clamp(p.y, 0, size.y)};
}

// The result points into the tracked vector: adding or erasing an entry invalidates it.
Tracked* FindTracked(int id) {
    for (auto& t : S().tracked)
        if (t.id == id) return &t;
    return nullptr;
}

// Applies one pointer event to this frame; false when it must wait for the next frame (the pointer
// already began or ended in this one).
bool ApplyPointer(const Event& e) {
    InputState& s = S();
    Tracked* t = FindTracked(e.id);
    if (t && t->edge && Ends(*t->edge)) return false;  // ended this frame: anything more is next frame's
    switch (e.phase) {
        case PointerPhase::Began:
            if (t) t->position = ClampToScreen(e.position);  // a repeated down of a held pointer is a move
            else s.tracked.push_back({e.id, ClampToScreen(e.position), ClampToScreen(e.position), PointerPhase::Began});
            return true;
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            // A move in the frame of the press keeps the Began edge and only shifts the position.
            if (t) t->position = ClampToScreen(e.position);
            return true;
        case PointerPhase::Ended:
        case PointerPhase::Canceled:
            // The end of an unknown pointer is used up here, not deferred, or it would circle in
            // the queue forever.
            if (!t) return true;
            if (t->edge == PointerPhase::Began) return false;  // seen down for one frame first
            t->position = ClampToScreen(e.position);
            t->edge = e.phase;
            return true;
    }
    return true;
}

// Follows ApplyPointer's contract: false means the event must wait. A key changes state at most
// once a frame, so it is never in both down and up.
bool ApplyKey(const Event& e) {
    InputState& s = S();
    if (e.key == Key::Unknown) return true;
    if (e.down) {
        if (s.held.count(e.key)) return true;  // auto-repeat or a duplicate
        if (s.up.count(e.key)) return false;
        s.held.insert(e.key);
        s.down.insert(e.key);
    } else {
        if (!s.held.count(e.key)) return true;
        if (s.down.count(e.key)) return false;
        s.held.erase(e.key);
        s.up.insert(e.key);
    }
    return true;
}

// Installing here lets a backend or test feed events without any set-up call.
void Enqueue(Event e) {
    Input::Install();
    S().queue.push_back(e);
}

// Handed out by reference for a bad index, so it has to outlive the call.
const Pointer kNoPointer{};

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    std::string n(name);
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, Key> named{
        {"escape", Key::Escape}, {"back", Key::Escape},   {"f11", Key::F11},   {"space", Key::Space},
        {"enter", Key::Enter},   {"return", Key::Enter},  {"backspace", Key::Backspace},
        {"tab", Key::Tab},       {"up", Key::Up},         {"down", Key::Down}, {"left", Key::Left},
        {"right", Key::Right},
    };
    if (auto it = named.find(n); it != named.end()) return it->second;
    // Relies on A to Z, and Num0 to Num9 below, being contiguous in Key: "c" gives Key::A + 2,
    // which is Key::C.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (n[0] - '0'));
    return std::nullopt;
}

// The reference shows the live list, which the next Update clears and refills; copy it to keep it.
const std::vector<Pointer>& Input::pointers() { return S().frame; }
int Input::pointerCount() { return static_cast<int>(S().frame.size()); }

const Pointer& Input::GetPointer(int index) {
    if (index < 0 || index >= pointerCount()) {
        LogError("Input::GetPointer(" + std::to_string(index) + "): only " + std::to_string(pointerCount()) +
                 " pointer(s) this frame");
        return kNoPointer;
    }
    return S().frame[index];
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && S().mouseDown; }
bool Input::GetMouseButton(int button) { return button == 0 && S().mouseHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().mouseUp; }
Vec2 Input::mousePosition() { return S().mouse; }
bool Input::GetKeyDown(Key key) { return S().down.count(key) > 0; }
bool Input::GetKey(Key key) { return S().held.count(key) > 0; }
bool Input::GetKeyUp(Key key) { return S().up.count(key) > 0; }

bool Input::anyKeyDown() {
    if (!S().down.empty()) return true;
    for (const Pointer& p : S().frame)
        if (p.phase == PointerPhase::Began) return true;
    return false;
}

// The position is clamped when the event is applied, so the screen size at that Update counts.
void Input::InjectPointer(int id, PointerPhase phase, Vec2 screenPos) {
    if (phase == PointerPhase::Stationary) return;
    Event e{Event::Kind::Pointer};
    e.id = id;
    e.phase = phase;
    e.position = screenPos;
    Enqueue(e);
}

void Input::InjectKey(Key key, bool down) {
    Event e{Event::Kind::Key};
    e.key = key;
    e.down = down;
    Enqueue(e);
}

void Input::FeedContact(std::int64_t device, std::int64_t finger, PointerPhase phase, Vec2 screenPos) {
    InputState& s = S();
    auto key = std::make_pair(device, finger);
    auto it = s.contacts.find(key);
    int id = 0;
    if (phase == PointerPhase::Began) {
        // A repeated Began keeps the contact's id, so it ends up as a move of the same pointer.
        if (it != s.contacts.end()) {
            id = it->second;
        } else {
            // the lowest id that no contact and no injected pointer uses
            std::set<int> used;
            // With ids 0 and 2 in use, a new contact gets 1.
            for (auto& [k, v] : s.contacts) used.insert(v);
            for (auto& t : s.tracked)
                if (!(t.edge && Ends(*t.edge))) used.insert(t.id);  // those that ended leave first
            // An id whose Ended still waits in the queue is not free yet; reusing it would mix two
            // contacts.
            for (auto& e : s.queue)
                if (e.kind == Event::Kind::Pointer) used.insert(e.id);
            while (used.count(id)) ++id;
            s.contacts[key] = id;
        }
    } else {
        if (it == s.contacts.end()) return;  // a contact we never saw begin (it began before focus)
        id = it->second;
        if (Ends(phase)) s.contacts.erase(it);
    }
    InjectPointer(id, phase, screenPos);
}

void Input::FeedHover(Vec2 screenPos) {
    Event e{Event::Kind::Hover};
    e.position = screenPos;
    Enqueue(e);
}

// Contacts are forgotten at once, so further moves of those fingers are ignored until they begin
// again. The pointers themselves are canceled in Update, after the events queued earlier.
void Input::CancelAll() {
    S().contacts.clear();
    Enqueue(Event{Event::Kind::CancelAll});
}

// Handles only grow and the map is ordered, so listeners run in the order they were added.
int Input::AddPointerListener(PointerListener listener) {
    Install();
    int id = S().nextListener++;
    S().listeners[id] = std::move(listener);
    return id;
}

void Input::RemovePointerListener(int handle) { S().listeners.erase(handle); }

void Input::Install() {
    if (S().hook) return;
    S().hook = World::AddHook(World::Hook::Input, [] { Input::Update(); });
}

void Input::Update() {
    InputState& s = S();
    // last frame's endings leave; edges are this frame's only
    std::erase_if(s.tracked, [](const Tracked& t) { return t.edge && Ends(*t.edge); });
    // The mouse keeps its pointer through the frame in which that pointer ends, so mouseUp can be
    // reported, and lets go only here.
    if (s.mouseId && !FindTracked(*s.mouseId)) s.mouseId.reset();
    for (auto& t : s.tracked) {
        t.previous = t.position;
        t.edge.reset();
    }
    s.down.clear();
    s.up.clear();

    // events of a pointer (or key) that must wait hold back that pointer's (key's) later events too
    std::vector<Event> later;
    // Two quick taps of pointer 0 in one frame take four: Began, Ended, Began, Ended. Each Update
    // applies one edge and defers the rest in order.
    std::set<int> heldIds;
    std::set<Key> heldKeys;
    auto pointerEvent = [&](const Event& e) {
        if (heldIds.count(e.id) || !ApplyPointer(e)) {
            heldIds.insert(e.id);
            later.push_back(e);
        }
    };
    auto keyEvent = [&](const Event& e) {
        if (heldKeys.count(e.key) || !ApplyKey(e)) {
            heldKeys.insert(e.key);
            later.push_back(e);
        }
    };
    std::vector<Event> queue = std::move(s.queue);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    s.queue.clear();
    for (const Event& e : queue) {
        switch (e.kind) {
            case Event::Kind::Pointer: pointerEvent(e); break;
            case Event::Kind::Key: keyEvent(e); break;
            case Event::Kind::Hover:
                if (!s.mouseId) s.mouse = e.position;
                break;
            case Event::Kind::CancelAll: {
                std::vector<int> ids;
                for (auto& t : s.tracked) ids.push_back(t.id);
                for (int id : ids) {
                    Event c{Event::Kind::Pointer};
                    c.id = id;
                    c.phase = PointerPhase::Canceled;
                    c.position = FindTracked(id)->position;
                    // Uses the normal path, so a pointer that began in this frame shows Began now
                    // and Canceled in the next.
                    pointerEvent(c);
                }
                // Iterates over a copy because ApplyKey erases from held.
                for (Key k : std::vector<Key>(s.held.begin(), s.held.end())) {
                    Event u{Event::Kind::Key};
                    u.key = k;
                    u.down = false;
                    keyEvent(u);
                }
                break;
            }
        }
    }
    s.queue = std::move(later);

    s.frame.clear();
    for (auto& t : s.tracked) {
        Pointer p;
        p.id = t.id;
        p.position = t.position;
        p.delta = t.position - t.previous;
        if (t.edge) p.phase = *t.edge;
        else p.phase = (p.delta == Vec2{}) ? PointerPhase::Stationary : PointerPhase::Moved;
        // A press at (10,10) moved to (14,10) within the same frame is Began at (14,10) with zero
        // delta.
        if (p.phase == PointerPhase::Began) p.delta = {};
        s.frame.push_back(p);
    }

    // Only a fresh press can take the mouse: when its finger lifts, another finger already held
    // does not inherit it.
    if (!s.mouseId)
        for (const Pointer& p : s.frame)
            if (p.phase == PointerPhase::Began) {
                s.mouseId = p.id;
                break;
            }
    s.mouseDown = s.mouseHeld = s.mouseUp = false;
    if (s.mouseId)
        for (const Pointer& p : s.frame)
            if (p.id == *s.mouseId) {
                s.mouse = p.position;
                s.mouseDown = p.phase == PointerPhase::Began;
                s.mouseUp = Ends(p.phase);
                // Held is already true in the frame of the press and false in the frame of the
                // release.
                s.mouseHeld = !s.mouseUp;
            }

    if (s.listeners.empty()) return;
    // a listener may add or remove listeners: call those present before, unless removed meanwhile
    std::vector<int> handles;
    for (auto& [h, fn] : s.listeners) handles.push_back(h);
    // A copy, since a listener may call Reset or otherwise change the frame list during the loop.
    std::vector<Pointer> frame = s.frame;
    for (const Pointer& p : frame)
        for (int h : handles) {
            auto it = s.listeners.find(h);
            if (it == s.listeners.end()) continue;
            PointerListener fn = it->second;  // the listener may remove itself while it runs
            fn(p);
        }
}

void Input::Reset() {
    InputState& s = S();
    int hook = s.hook;
    s = InputState{};
    // World still holds the hook. Forgetting it would make the next Install add a second one, and
    // Update would run twice a frame.
    s.hook = hook;
}

}  // namespace tt
