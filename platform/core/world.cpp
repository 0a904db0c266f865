/*
 * Runs the frame loop and the life cycle of object trees. Frame calls hooks, component steps, the
 * scheduler and due destroys in a fixed order. Destroying has two stages: DestroyNow runs the
 * callbacks and ends the life tokens at once, while the memory goes to a graveyard that Frame
 * empties last, so raw pointers collected earlier in the frame stay readable.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"

namespace tt {
namespace {

struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    float due = 0;
    bool endOfFrame = true;  // no delay: at the end of the frame it was asked in
};

struct WorldState {
    std::map<int, std::pair<World::Hook, std::function<void()>>> hooks;
    int nextHook = 1;
    std::vector<PendingDestroy> pending;
    std::vector<Ref<Component>> startQueue;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    float fixedAccumulator = 0;
    bool inFrame = false;
};
WorldState& W() {
    static WorldState w;
    return w;
}

void RunHooks(World::Hook hook) {
    // Copied first, so a hook may add or remove hooks without disturbing the loop. One removed by
    // an earlier hook of this run is still called this time.
    std::vector<std::function<void()>> fns;
    for (auto& [id, h] : W().hooks)
        if (h.first == hook) fns.push_back(h.second);
    for (auto& fn : fns) fn();
}

void CollectActive(GameObject& o, std::vector<Component*>& out) {
    if (!o.activeSelf() || !o.alive()) return;
    for (auto& c : o.components())
        if (c->alive() && c->enabled()) out.push_back(c.get());
    for (int i = 0; i < o.childCount(); ++i) CollectActive(*o.GetChild(i), out);
}

void Subtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i) Subtree(*o.GetChild(i), out);
}

}  // namespace

int World::AddHook(Hook hook, std::function<void()> fn) {
    int id = W().nextHook++;
    W().hooks[id] = {hook, std::move(fn)};
    return id;
}
void World::RemoveHook(int handle) { W().hooks.erase(handle); }
bool World::inFrame() { return W().inFrame; }

void World::QueueStart(Component& c) {
    if (c.m_startQueued) return;
    c.m_startQueued = true;
    W().startQueue.emplace_back(&c);
}

void World::RunStarts() {
    // OnStart may queue more components and move the queue's storage, so the loop goes by index
    // and reads the size anew.
    auto& q = W().startQueue;
    // starts may create objects whose starts then run in this same pass
    for (size_t i = 0; i < q.size(); ++i) {
        Component* c = q[i].get();
        if (!c) continue;
        if (!c->isActiveAndEnabled()) {
            // not yet: it starts when it is next enabled
            c->m_startQueued = false;
            continue;
        }
        c->m_startQueued = false;
        if (c->m_started) continue;
        c->m_started = true;
        c->OnStart();
    }
    q.clear();
}

void World::ForEachActiveComponent(const std::function<void(Component&)>& fn) {
    // Collected before the first callback, then each entry is checked again, because an earlier
    // callback may have destroyed or disabled it. Components whose OnStart has not run are
    // skipped.
    std::vector<Component*> list;
    for (GameObject* root : AllRootObjects()) CollectActive(*root, list);
    for (Component* c : list)
        if (c->alive() && c->m_started && c->isActiveAndEnabled()) fn(*c);
}

void World::Awaken(GameObject& root) {
    std::vector<GameObject*> all;
    Subtree(root, all);
    // The whole tree is live before the first component is created and enabled, so none of them
    // finds a relative still not live.
    for (GameObject* o : all) o->m_live = true;
    for (GameObject* o : all) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        // a component added by another's OnCreate is handled by AddComponent itself
        size_t n = o->m_components.size();
        for (size_t i = 0; i < n && i < o->m_components.size(); ++i) o->RunCreateAndEnable(*o->m_components[i]);
    }
}

void World::ActivateTree(GameObject& object) {
    std::vector<GameObject*> all;
    Subtree(object, all);
    for (GameObject* o : all) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        size_t n = o->m_components.size();
        for (size_t i = 0; i < n && i < o->m_components.size(); ++i) o->RunCreateAndEnable(*o->m_components[i]);
    }
}

// m_enabledCalled pairs each OnDisable with an earlier enable, and is cleared first so a nested
// call does not repeat it. Delayed calls stay pending; only sequences end.
void World::DeactivateTree(GameObject& object) {
    std::vector<GameObject*> all;
    Subtree(object, all);
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            if (!c.alive()) continue;
            if (c.m_enabledCalled) {
                c.m_enabledCalled = false;
                c.OnDisable();
            }
            // an inactive object's sequences end where they stand
            Scheduler::StopSequencesOf(c);
        }
    }
}

void World::DestroyNow(Component* c) {
    if (!c || !c->alive()) return;
    GameObject& o = *c->m_object;
    if (c->m_enabledCalled) {
        c->m_enabledCalled = false;
        c->OnDisable();
    }
    if (c->m_created) c->OnDestroy();
    // Must come before the life token is reset: StopGuards run in here and may still use the
    // component.
    Scheduler::StopAll(*c);
    c->m_life.reset();
    auto it = std::find_if(o.m_components.begin(), o.m_components.end(), [c](auto& p) { return p.get() == c; });
    if (it != o.m_components.end()) {
        auto owned = std::move(*it);
        o.m_components.erase(it);
        // Kept in memory until the graveyard is flushed, since the component may be destroying
        // itself from one of its own methods.
        Bury(std::move(owned));
    }
}

// Works in passes over the whole tree: every OnDisable runs before the first OnDestroy, and the
// objects' own life tokens end after those of all components. m_destroying makes a repeated call
// return at once.
void World::DestroyNow(GameObject* object) {
    if (!object || !object->alive() || object->m_destroying) return;
    std::vector<GameObject*> all;
    // mark first, so a hook that destroys a relative does not run anyone's hooks twice
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        if (o.m_destroying) return;
        o.m_destroying = true;
        all.push_back(&o);
        for (auto& ch : o.m_children) mark(*ch);
    };
    mark(*object);
    for (GameObject* o : all)
        for (size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            if (c.alive() && c.m_enabledCalled) {
                c.m_enabledCalled = false;
                c.OnDisable();
            }
        }
    for (GameObject* o : all)
        for (size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            if (!c.alive()) continue;
            if (c.m_created) c.OnDestroy();
            Scheduler::StopAll(c);
            c.m_life.reset();
        }
    for (GameObject* o : all) o->m_life.reset();
    // Only the top object is detached; its descendants stay attached below it and go to the
    // graveyard with it.
    if (object->m_parent || object->m_scene) {
        auto owned = object->Detach();
        if (owned) Bury(std::move(owned));
    }
}

void World::MoveToScene(GameObject& root, Scene& scene) {
    if (root.parent() || root.m_scene == &scene || !root.m_scene) return;
    auto owned = root.Detach();
    if (owned) root.Attach(std::move(owned), nullptr, &scene);
}

void World::DestroyLater(GameObject* object, float delay) {
    PendingDestroy p;
    p.object = object;
    // Due in game time, so a delayed destroy stands still while timeScale is 0. A delay of 1.5
    // asked at time 10 falls due at 11.5.
    p.due = Time::time() + delay;
    p.endOfFrame = delay <= 0;
    W().pending.push_back(std::move(p));
}

void World::DestroyLater(Component* component, float delay) {
    PendingDestroy p;
    p.component = component;
    p.due = Time::time() + delay;
    p.endOfFrame = delay <= 0;
    W().pending.push_back(std::move(p));
}

void World::Bury(std::unique_ptr<GameObject> object) { W().deadObjects.push_back(std::move(object)); }
void World::Bury(std::unique_ptr<Component> component) { W().deadComponents.push_back(std::move(component)); }

void World::FlushGraveyard() {
    WorldState& w = W();
    // freeing may run destructors that bury more: loop until quiet
    while (!w.deadObjects.empty() || !w.deadComponents.empty()) {
        auto objects = std::move(w.deadObjects);
        auto components = std::move(w.deadComponents);
        w.deadObjects.clear();
        w.deadComponents.clear();
        // Components go before objects, so one buried on its own is freed while an object buried
        // in the same pass still exists.
        components.clear();
        objects.clear();
    }
}

namespace {
void RunDueDestroys() {
    auto& pending = W().pending;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> keep;
    for (auto& p : pending) {
        bool ready = p.endOfFrame || Time::time() >= p.due - Time::kEpsilon;
        (ready ? due : keep).push_back(std::move(p));
    }
    // Put back before anything is destroyed: callbacks may call DestroyLater, and those new
    // requests then wait for the next frame's pass.
    pending = std::move(keep);
    for (auto& p : due) {
        if (GameObject* o = p.object.get()) World::DestroyNow(o);
        if (Component* c = p.component.get()) World::DestroyNow(c);
    }
}
}  // namespace

void World::Frame(float realSeconds) {
    WorldState& w = W();
    w.inFrame = true;
    Time::BeginFrame(realSeconds);
    SceneManager::Tick();
    RunHooks(Hook::Input);

    // fixed steps catch up with game time; a long stall runs at most a few
    w.fixedAccumulator += Time::deltaTime();
    int steps = 0;
    // With 1/60 s frames and 0.02 s steps, the first frame runs no step (0.0167 is too little),
    // the second holds 0.0333, runs one and carries 0.0133 over. Six such frames give five steps.
    while (w.fixedAccumulator >= Time::fixedDeltaTime() - Time::kEpsilon && steps < 8) {
        w.fixedAccumulator -= Time::fixedDeltaTime();
        ++steps;
        RunStarts();
        Time::SetInFixedStep(true);
        ForEachActiveComponent([](Component& c) { c.OnFixedStep(); });
        RunHooks(Hook::Physics);
        Time::SetInFixedStep(false);
        Time::AdvanceFixed();
    }
    // Drops the backlog, so slow frames do not pile up work for later ones. A frame of 1/3 s runs
    // 0.16 s of steps and forgets about 0.17 s.
    if (steps == 8) w.fixedAccumulator = 0;

    RunStarts();
    ForEachActiveComponent([](Component& c) { c.OnUpdate(); });
    Scheduler::Tick(Scheduler::Phase::Update);
    RunHooks(Hook::Tweens);
    ForEachActiveComponent([](Component& c) { c.OnLateUpdate(); });
    RunHooks(Hook::Render);
    ForEachActiveComponent([](Component& c) { c.OnOverlay(); });
    RunHooks(Hook::Present);
    Scheduler::Tick(Scheduler::Phase::EndOfFrame);
    // After the end-of-frame sequences, so they can still use objects marked for destruction in
    // this frame; FrameEnd hooks then run before the memory is freed.
    RunDueDestroys();
    RunHooks(Hook::FrameEnd);
    FlushGraveyard();
    w.inFrame = false;
}

void World::Run(float seconds, float frameSeconds) {
    // Adding 0.5 rounds to the nearest count, so a quotient of 59.99 still gives 60 frames.
    int frames = static_cast<int>(seconds / frameSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) Frame(frameSeconds);
}

void World::Reset() {
    // Ends sequences before the scenes go, so their StopGuards do not run. The second reset clears
    // whatever was started while the scenes were being dropped. Registered hooks are kept.
    Scheduler::Reset();
    SceneManager::Reset();
    Scheduler::Reset();
    WorldState& w = W();
    w.pending.clear();
    w.startQueue.clear();
    FlushGraveyard();
    w.fixedAccumulator = 0;
    Time::Reset();
}

}  // namespace tt
