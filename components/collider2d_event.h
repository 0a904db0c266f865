#pragma once
// Relays that let a script react to what happens to another object without putting a script on it:
// a bridge fetches the relay of its trigger zone with Collider2DEvent::Get and appends its handlers.
// Handlers run in the order they were added; none is ever removed (they die with the relay's object).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics2d.h"

namespace tt {

// (go, collision): go carries the relay; the collision names the other object, collider and body.
using Collider2DDelegate = std::function<void(GameObject& go, const Collision2D& collision)>;
// (go, other): go carries the relay; other is the collider that touched it.
using Trigger2DDelegate = std::function<void(GameObject& go, Collider2D& other)>;

// Forwards the six contact notifications of its object (the object that owns the collider).
class Collider2DEvent : public Component {
    TT_COMPONENT(Collider2DEvent)
 public:
    std::vector<Collider2DDelegate> Event_ColliderEnter2D;
    std::vector<Collider2DDelegate> Event_ColliderStay2D;
    std::vector<Collider2DDelegate> Event_ColliderExit2D;
    std::vector<Trigger2DDelegate> Event_TriggerEnter2D;
    std::vector<Trigger2DDelegate> Event_TriggerStay2D;
    std::vector<Trigger2DDelegate> Event_TriggerExit2D;

    void OnCollisionEnter2D(const Collision2D& c) override { Run(Event_ColliderEnter2D, c); }
    void OnCollisionStay2D(const Collision2D& c) override { Run(Event_ColliderStay2D, c); }
    void OnCollisionExit2D(const Collision2D& c) override { Run(Event_ColliderExit2D, c); }
    void OnTriggerEnter2D(Collider2D& other) override { Run(Event_TriggerEnter2D, other); }
    void OnTriggerStay2D(Collider2D& other) override { Run(Event_TriggerStay2D, other); }
    void OnTriggerExit2D(Collider2D& other) override { Run(Event_TriggerExit2D, other); }

    // The relay on `go`, attached on first use: every subscriber of an object shares one.
    static Collider2DEvent* Get(GameObject* go);

 private:
    template <class List, class Arg>
    void Run(const List& list, Arg& arg);
};

// Forwards its object's renderer becoming visible or invisible. Switched off once the game quits.
class VisibleEvent : public Component {
    TT_COMPONENT(VisibleEvent)
 public:
    std::vector<std::function<void()>> Event_BecameVisible;
    std::vector<std::function<void()>> Event_BecameInvisible;

    void OnUpdate() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    static VisibleEvent* Get(GameObject* go);

 private:
    void Run(const std::vector<std::function<void()>>& list);
};

// Keeps far-away scenery asleep: switches `_Target` (or, when empty, the parent it had at start) on
// while this object's renderer is on screen and off while it is not. The range itself moves under the
// shared "Visible Root" so that it keeps hearing about its visibility while its target is off.
class VisibleRange : public Component {
    TT_COMPONENT(VisibleRange)
 public:
    Ref<GameObject> _Target;
    std::string m_StartName;

    void OnStart() override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    // The parent of every range of the running scene; made on demand.
    static inline Ref<GameObject> VisibleRoot;
    static constexpr const char* kVisiblePrefix = "( 0 0 )   ";
    static constexpr const char* kInvisiblePrefix = "( -  - )   ";

 private:
    void Rename(bool visible);
    Ref<GameObject> m_target;
};

template <class List, class Arg>
void Collider2DEvent::Run(const List& list, Arg& arg) {
    GameObject& go = gameObject();
    // a handler may subscribe more: those run from the next notification on
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        auto handler = list[i];  // a copy: appending may move the list while this one runs
        if (handler) handler(go, arg);
    }
}

}  // namespace tt
