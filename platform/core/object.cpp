/*
 * Runs the object tree: components and their enable callbacks, parents and children, moves between
 * them, destruction requests and searches. A parent owns its children and a scene owns its roots,
 * so the raw pointers handed out here do not own anything. Callbacks run only for live objects
 * whose whole chain of parents is active; a change made elsewhere just sets a flag. Objects that
 * are no longer alive can still sit in the lists, so lookups skip them. Starting, delayed
 * destruction and tree activation are passed on to World, and timed work to Scheduler.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/sequence.h"
#include "platform/core/world.h"

namespace tt {

// ---------------------------------------------------------------------------------------- Component

Component::Component() : m_life(std::make_shared<char>(0)) {}
Component::~Component() = default;

Transform& Component::transform() const { return m_object->transform(); }
const std::string& Component::name() const { return m_object->name(); }
bool Component::CompareTag(const std::string& tag) const { return m_object->CompareTag(tag); }

void Component::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // A component that is dead, not live or under an inactive object only keeps the flag;
    // RunCreateAndEnable reads it later.
    if (!alive() || !m_object->live() || !m_object->activeInHierarchy()) return;
    if (on) m_object->RunCreateAndEnable(*this);
    else if (m_enabledCalled) {
        // OnDisable runs only to match an earlier OnEnable. The flag is cleared first, so a
        // callback that enables the component again gets a new OnEnable.
        m_enabledCalled = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return alive() && m_enabled && m_object->activeInHierarchy();
}

int Component::StartSequence(Sequence sequence) { return Scheduler::Start(*this, "", std::move(sequence)); }
int Component::StartSequence(const std::string& name, Sequence sequence) {
    return Scheduler::Start(*this, name, std::move(sequence));
}
void Component::StopSequence(const std::string& name) { Scheduler::Stop(*this, name); }
void Component::StopSequence(int id) { Scheduler::Stop(id); }
void Component::StopAllSequences() {
    // the delayed calls are not sequences: they stay
    Scheduler::StopSequencesOf(*this);
}
bool Component::IsSequenceRunning(const std::string& name) const { return Scheduler::IsRunning(*this, name); }

void Component::CallLater(const std::string& name, float delay, std::function<void()> op) {
    Scheduler::CallLater(*this, name, delay, -1, std::move(op));
}
void Component::CallRepeating(const std::string& name, float delay, float rate, std::function<void()> op) {
    // CallLater passes -1 as the rate of a call that happens once, so a negative rate is raised to
    // 0 to keep it apart from that.
    Scheduler::CallLater(*this, name, delay, rate < 0 ? 0 : rate, std::move(op));
}
void Component::CancelCall(const std::string& name) { Scheduler::CancelCall(*this, name); }
void Component::CancelAllCalls() { Scheduler::CancelAllCalls(*this); }
bool Component::IsCallPending(const std::string& name) const { return Scheduler::IsCallPending(*this, name); }
bool Component::IsAnyCallPending() const { return Scheduler::IsAnyCallPending(*this); }

// --------------------------------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name)
    : m_name(std::move(name)), m_transform(this), m_life(std::make_shared<char>(0)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name) {
    auto o = std::make_unique<GameObject>(name);
    // The scene takes ownership before World::Awaken, so the object already has its place in the
    // scene by then.
    GameObject* raw = SceneManager::GetActiveScene().AddRoot(std::move(o));
    World::Awaken(*raw);
    return raw;
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->m_parent) o = o->m_parent;
    // Only a root stores its scene; children have null there. The result is null inside a
    // template.
    return o->m_scene;
}

std::string GameObject::Path() const {
    std::string p = m_name;
    for (const GameObject* o = m_parent; o; o = o->m_parent) p = o->m_name + "/" + p;
    return p;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

// Runs callbacks only when the effective state changes. Under an inactive parent it is false
// before and after, so just the flag is stored.
void GameObject::SetActive(bool on) {
    if (m_activeSelf == on) return;
    // Has to be read before the flag changes.
    bool was = activeInHierarchy();
    m_activeSelf = on;
    if (!m_live || m_destroying) return;
    bool now = activeInHierarchy();
    if (was == now) return;
    if (now) World::ActivateTree(*this);
    else World::DeactivateTree(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner is set and the component listed before any callback, because OnCreate and OnEnable
    // may use the transform or look the component up.
    c->m_object = this;
    m_components.push_back(std::move(component));
    if (m_live && !m_destroying && activeInHierarchy()) RunCreateAndEnable(*c);
    return c;
}

// Brings a component as far as its state allows: OnCreate once, OnEnable if it is not already
// enabled, then the queue for its start. It is called again on later enabling, and the flags keep
// finished steps from repeating.
void GameObject::RunCreateAndEnable(Component& c) {
    if (!c.alive()) return;
    if (!c.m_created) {
        // Set before the call, so a SetEnabled inside OnCreate that leads back here does not
        // create it twice.
        c.m_created = true;
        c.OnCreate();
    }
    // OnCreate may have destroyed or disabled the component, or switched off its object, so
    // everything is checked again.
    if (c.alive() && c.m_enabled && !c.m_enabledCalled && activeInHierarchy() && !m_destroying) {
        c.m_enabledCalled = true;
        c.OnEnable();
    }
    // A component that switched itself off in OnEnable is not queued; the next enabling comes
    // through here again.
    if (c.alive() && !c.m_started && c.m_enabled) World::QueueStart(c);
}

Component* GameObject::GetComponentByTypeName(const std::string& typeName) const {
    for (auto& c : m_components)
        if (c->alive() && typeName == c->TypeName()) return c.get();
    return nullptr;
}

// The index counts living children only: with A, a dead B and C, index 1 is C. It is null past the
// end.
GameObject* GameObject::GetChild(int index) const {
    int i = 0;
    for (auto& c : m_children) {
        if (!c->alive()) continue;
        if (i++ == index) return c.get();
    }
    return nullptr;
}

// Goes down one level for each part of the path: "arm/hand" looks for "arm" among the children,
// then "hand" among the children of that one. Inactive children are found too, and the first
// living match at a level is taken, without going back to try a later one of the same name.
GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto& c : at->m_children)
            if (c->alive() && c->m_name == part) { next = c.get(); break; }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

// Counts the living siblings in front of this one.
int GameObject::GetSiblingIndex() const {
    if (!m_parent && !m_scene) return 0;  // a template's root: alone at its level
    const auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    int i = 0;
    for (auto& c : list) {
        if (c.get() == this) return i;
        if (c->alive()) ++i;
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    if (!m_parent && !m_scene) return;
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    // Held here while the list entry is erased, since the list is what owns this object.
    auto self = std::move(*it);
    list.erase(it);
    // Limited after the removal, so the list's size is the last valid place: of 3 siblings, index
    // 9 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(self));
}

// Only links the child in: the local transform stays as it is and no activation callbacks run,
// unlike in SetParent.
GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    if (!child) return nullptr;
    GameObject* raw = child.get();
    raw->Attach(std::move(child), this, nullptr);
    return raw;
}

// The caller becomes the owner; dropping the result deletes this object. It has neither parent nor
// scene until Attach.
std::unique_ptr<GameObject> GameObject::Detach() {
    if (!m_parent && !m_scene) return nullptr;  // a template's root belongs to its template
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    auto self = std::move(*it);
    list.erase(it);
    m_parent = nullptr;
    m_scene = nullptr;
    return self;
}

// The pointer passed in must own this very object. Either the parent or the scene is set, not
// both, and without a parent the scene must not be null.
void GameObject::Attach(std::unique_ptr<GameObject> self, GameObject* parent, Scene* scene) {
    if (parent) {
        m_parent = parent;
        m_scene = nullptr;
        parent->m_children.push_back(std::move(self));
    } else {
        m_parent = nullptr;
        m_scene = scene;
        scene->m_roots.push_back(std::move(self));
    }
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    // With a null parent this returns only for an object that is already a scene root.
    if (parent == m_parent && (parent || m_scene)) return;
    // The walk starts at the new parent itself, so making an object its own child is refused too.
    // A cycle would cut the tree off from its owner and make the loops over parents endless.
    for (GameObject* p = parent; p; p = p->m_parent)
        if (p == this) {
            LogError("SetParent: '" + m_name + "' cannot become a child of its own descendant");
            return;
        }
    if (parent && !parent->alive()) return;
    // World values and activity depend on the old parents, so they are read before Detach.
    Vec3 worldPos = m_transform.position();
    Quat worldRot = m_transform.rotation();
    Vec3 worldScale = m_transform.lossyScale();
    bool wasActive = activeInHierarchy();
    // An object that leaves its parent becomes a root of the same scene. Inside a template there
    // is none, so the active scene takes it.
    Scene* targetScene = parent ? nullptr : scene();
    if (!parent && !targetScene) targetScene = &SceneManager::GetActiveScene();
    auto self = Detach();
    // Null for a template's root, which stays where it is.
    if (!self) return;
    Attach(std::move(self), parent, targetScene);
    if (keepWorld) {
        m_transform.SetPosition(worldPos);
        m_transform.SetRotation(worldRot);
        // The local scale is the world scale divided by the parent's: 6 under a parent of 2
        // becomes 3. On an axis where the parent's scale is almost zero, the world value is used
        // as it is.
        Vec3 ps = parent ? parent->m_transform.lossyScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
        m_transform.SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // a live object moved into a template, or the reverse, keeps its own state
    if (!m_live || m_destroying) return;
    // Callbacks run only if the move changed whether the object is active in its tree.
    bool nowActive = activeInHierarchy();
    if (wasActive && !nowActive) {
        World::DeactivateTree(*this);
    } else if (!wasActive && nowActive) {
        World::ActivateTree(*this);
    }
}

// ------------------------------------------------------------------------------ destroy and finding

void Destroy(GameObject* object, float delay) {
    if (object && object->alive()) World::DestroyLater(object, delay);
}
void Destroy(Component* component, float delay) {
    if (component && component->alive()) World::DestroyLater(component, delay);
}
void DestroyImmediate(GameObject* object) { World::DestroyNow(object); }
void DestroyImmediate(Component* component) { World::DestroyNow(component); }

void DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->alive()) return;
    GameObject* root = object;
    while (root->parent()) root = root->parent();
    if (root != object) LogWarning("DontDestroyOnLoad: '" + object->name() + "' is not a root; keeping its root");
    // Scenes hold roots, so the whole tree around the object moves, siblings included.
    World::MoveToScene(*root, SceneManager::PersistentScene());
}

std::vector<GameObject*> AllRootObjects() {
    // Persistent objects come first, so the searches below prefer them when a name or tag occurs
    // in both scenes.
    std::vector<GameObject*> out = SceneManager::PersistentScene().GetRootGameObjects();
    auto active = SceneManager::GetActiveScene().GetRootGameObjects();
    out.insert(out.end(), active.begin(), active.end());
    return out;
}

namespace {
// Tests an object before its children and goes down one branch at a time. An inactive object hides
// its whole subtree, and because the walk starts at the roots, checking each object's own flag is
// enough.
GameObject* FindByName(GameObject& o, const std::string& name) {
    if (!o.activeSelf()) return nullptr;
    if (o.name() == name) return &o;
    for (int i = 0; i < o.childCount(); ++i)
        if (GameObject* f = FindByName(*o.GetChild(i), name)) return f;
    return nullptr;
}
void FindByTag(GameObject& o, const std::string& tag, std::vector<GameObject*>& out, bool firstOnly) {
    if (!o.activeSelf()) return;
    if (o.CompareTag(tag)) {
        out.push_back(&o);
        if (firstOnly) return;
    }
    for (int i = 0; i < o.childCount(); ++i) {
        FindByTag(*o.GetChild(i), tag, out, firstOnly);
        // Relies on the list being empty at the start when only the first match is wanted.
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

GameObject* Find(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    // A leading slash is only removed: "/hero" searches every depth, just like "hero".
    std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
    size_t slash = path.find('/');
    if (slash == std::string::npos) {
        for (GameObject* root : AllRootObjects())
            if (GameObject* f = FindByName(*root, path)) return f;
        return nullptr;
    }
    // With a slash inside, the first part must name a root: "a/b/c" looks for root "a" and then
    // for "b/c" below it.
    std::string first = path.substr(0, slash), rest = path.substr(slash + 1);
    for (GameObject* root : AllRootObjects()) {
        if (root->name() != first || !root->activeSelf()) continue;
        GameObject* f = root->FindChild(rest);
        // FindChild also returns inactive objects, so they are filtered here. A miss goes on to
        // the next root of the same name.
        if (f && f->activeInHierarchy()) return f;
    }
    return nullptr;
}

GameObject* FindWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* root : AllRootObjects()) {
        FindByTag(*root, tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* root : AllRootObjects()) FindByTag(*root, tag, out, false);
    return out;
}

}  // namespace tt
