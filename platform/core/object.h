#pragma once
// Game objects and components.
//
// Ownership: a Scene owns its root objects, an object owns its children and its components. Nobody else
// keeps a raw pointer across a frame: use Ref<T>, which reads as empty once its target is destroyed.
// Destroying an object (now or at the end of the frame) runs OnDisable / OnDestroy, empties every Ref to
// it and its components, and frees its memory only at the end of the frame, so code already running
// with a raw pointer in this frame stays memory-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/transform.h"

namespace tt {

class GameObject;
class Component;
class Scene;
class Collider2D;
struct Collision2D;
class Sequence;

// The life token of an object or component: Refs hold a weak_ptr to it.
using LifeToken = std::shared_ptr<char>;

// A weak handle to a GameObject or a Component (or any class derived from one).
template <class T>
class Ref {
 public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_ptr(other.m_ptr), m_life(other.m_life) {}

    void Reset(T* target = nullptr) {
        m_ptr = target;
        if (target) m_life = target->Life(); else m_life.reset();
    }
    T* get() const { return (m_ptr && !m_life.expired()) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // True when it was set to something that has since been destroyed.
    bool IsDangling() const { return m_ptr && m_life.expired(); }

 private:
    template <class U> friend class Ref;
    T* m_ptr = nullptr;
    std::weak_ptr<char> m_life;
};

// Base of every component. Hooks are called by the engine in this order: OnCreate (when the component
// is added to an active live object, or when its object first becomes active; for a copied template
// during the copy, before Instantiate returns), OnEnable, OnStart (before the first fixed step or update
// after creation), then every frame OnFixedStep / OnUpdate / OnLateUpdate / OnOverlay, and at the end
// OnDisable, OnDestroy.
class Component {
 public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // --- lifecycle hooks
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnOverlay() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // contacts (delivered after each physics step) and visibility
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    // Called on every component after a template copy has been made, before OnCreate: lets a
    // component copy state that is not a data field (rare).
    virtual void OnCopied(const Component& /*source*/) {}

    // --- identity
    virtual const char* TypeName() const { return "Component"; }
    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const;
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    // --- enabled state (a disabled component gets no frame hooks; its sequences keep running)
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool alive() const { return m_life != nullptr; }

    // --- component lookup, forwarded to the object
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // --- timed sequences owned by this component (see sequence.h). A sequence ends when this component
    // is destroyed or its object is deactivated or destroyed.
    int StartSequence(Sequence sequence);
    int StartSequence(const std::string& name, Sequence sequence);
    void StopSequence(const std::string& name);
    void StopSequence(int id);
    void StopAllSequences();
    bool IsSequenceRunning(const std::string& name) const;

    // --- delayed and repeating calls of an operation by name; cancelled when this component goes.
    void CallLater(const std::string& name, float delay, std::function<void()> operation);
    void CallRepeating(const std::string& name, float delay, float rate, std::function<void()> operation);
    void CancelCall(const std::string& name);  // every pending call of that name
    void CancelAllCalls();
    bool IsCallPending(const std::string& name) const;
    bool IsAnyCallPending() const;

    const LifeToken& Life() const { return m_life; }

 private:
    friend class GameObject;
    friend class World;
    GameObject* m_object = nullptr;
    LifeToken m_life;
    bool m_enabled = true;
    bool m_created = false;   // OnCreate has run
    bool m_started = false;   // OnStart has run
    bool m_enabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool m_startQueued = false;
};

// Names a component type for the registry, for find-by-type and for "the plain type name".
#define TT_COMPONENT(Type)                                     \
 public:                                                       \
    static constexpr const char* kTypeName = #Type;            \
    const char* TypeName() const override { return kTypeName; }

class GameObject {
 public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object in the active scene (root, at the origin).
    static GameObject* Create(const std::string& name = "GameObject");

    // --- identity
    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const;
    // The path from the root: "App/MgrLevel".
    std::string Path() const;

    // --- activity
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    // Part of a loaded scene (not a template, not being built).
    bool live() const { return m_live; }
    bool alive() const { return m_life != nullptr; }

    // --- components
    template <class T, class... Args> T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponentByTypeName(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // --- children, in order
    int childCount() const { return static_cast<int>(m_children.size()); }
    GameObject* GetChild(int index) const;
    // A child by name, or a path of names below this object ("Body/Wheel").
    GameObject* FindChild(const std::string& path) const;
    GameObject* parent() const { return m_parent; }
    // Moves this object under `parent` (null: to the root of its scene). keepWorld keeps the world pose.
    void SetParent(GameObject* parent, bool keepWorld = true);
    // Adopts a detached object as the last child, keeping its local pose. For building trees that are
    // not live yet (templates, scenes being loaded, copies): no hooks run; awaken the tree yourself.
    GameObject* AddChild(std::unique_ptr<GameObject> child);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    const LifeToken& Life() const { return m_life; }

 private:
    friend class World;
    friend class Scene;
    friend class Transform;
    friend class Component;
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    void RunCreateAndEnable(Component& c);
    // Takes this object out of its parent's children (or its scene's roots).
    std::unique_ptr<GameObject> Detach();
    // Puts a detached object under `parent`, or at the root of `scene` when parent is null.
    void Attach(std::unique_ptr<GameObject> self, GameObject* parent, Scene* scene);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_live = false;
    bool m_destroying = false;
    Transform m_transform;
    GameObject* m_parent = nullptr;
    Scene* m_scene = nullptr;  // for roots; children ask their root
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
    LifeToken m_life;
};

// --- destruction and persistence (free functions, as the game calls them)
// Destroy at the end of this frame, or `delay` seconds of game time later.
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
// Destroy now: hooks run before this returns; memory is freed at the end of the frame.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
// Keep a root object (and everything below it) across scene switches.
void DontDestroyOnLoad(GameObject* object);

// --- finding objects in the loaded scenes (active objects only, persistent scene included)
// A name, or a path "Root/Child/Grandchild" whose first element is a root object.
GameObject* Find(const std::string& nameOrPath);
GameObject* FindWithTag(const std::string& tag);
std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
// Every root object of every loaded scene, persistent scene first.
std::vector<GameObject*> AllRootObjects();

// ------------------------------------------------------------------------------------------------
// template implementations

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : m_components)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !m_activeSelf) return;
    for (auto& c : m_components)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
    for (auto& child : m_children) {
        if (!child->alive()) continue;
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return m_object->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_object->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return m_object->GetComponentInParent<T>(); }

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* root : AllRootObjects()) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (GameObject* root : AllRootObjects())
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace tt
