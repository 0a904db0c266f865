/*
 * Switches the game between scenes, keeping one active scene and one persistent scene in a shared
 * state created on first use. An immediate load and a queued background load both get a scene from
 * the installed builder and hand it to Activate, which swaps it in, wakes its roots, destroys the
 * old scene and then calls the listeners. Background loads advance only when Tick runs. SetBuilder
 * has to come before loading, because without a builder every load fails with a logged error.
 */
#include "platform/core/scene.h"

#include <map>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace tt {
namespace {

struct SceneState {
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> active;
    std::vector<std::shared_ptr<AsyncOperation>> loads;
    std::map<int, std::function<void(const std::string&)>> listeners;
    int nextListener = 1;
    SceneBuilder builder;
    std::function<bool(const std::string&)> exists;
};
SceneState& SS() {
    static SceneState s;
    return s;
}

// The pointer is taken by reference and reset only after the roots' last hooks have run, so during
// Reset those hooks still get this scene from GetActiveScene.
void DestroyScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    for (GameObject* root : scene->GetRootGameObjects()) World::DestroyNow(root);
    scene.reset();
}

}  // namespace

Scene::~Scene() {
    // roots still here were never made live (a built scene dropped unused): free them quietly
    for (auto& r : m_roots) World::Bury(std::move(r));
}

// Returns a snapshot without destroyed roots, so callers can run hooks that add or remove roots
// while they loop.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : m_roots)
        if (r->alive()) out.push_back(r.get());
    return out;
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    raw->Attach(std::move(object), nullptr, this);
    return raw;
}

struct SceneAccess {
    static void SetLoaded(Scene& s) { s.m_loaded = true; }
};

namespace {
void Activate(std::unique_ptr<Scene> scene) {
    SceneState& s = SS();
    // the new scene is active and awake before the old one goes: the old objects' last hooks already
    // see the new scene, and nothing of the old scene can be found any more
    std::unique_ptr<Scene> old = std::move(s.active);
    s.active = std::move(scene);
    SceneAccess::SetLoaded(*s.active);
    for (GameObject* root : s.active->GetRootGameObjects()) World::Awaken(*root);
    DestroyScene(old);
    // Name and listeners are copied because a listener may load another scene or change the
    // listener map during the loop. A listener removed in this round is still called once.
    std::string name = s.active->name();
    auto listeners = s.listeners;
    for (auto& [id, fn] : listeners) fn(name);
}
}  // namespace

bool SceneManager::LoadScene(const std::string& name) {
    SceneState& s = SS();
    std::string error;
    // Building comes before any teardown, so a failed load leaves the current scene running.
    std::unique_ptr<Scene> built = s.builder ? s.builder(name, error) : nullptr;
    if (!built) {
        LogError("scene '" + name + "' could not be loaded: " + (error.empty() ? "no such scene" : error));
        return false;
    }
    Activate(std::move(built));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->m_sceneName = name;
    op->m_framesLeft = 2;  // a short stretch of frames in which progress visibly climbs
    SS().loads.push_back(op);
    return op;
}

void SceneManager::Tick() {
    SceneState& s = SS();
    // one background load at a time, in the order asked
    while (!s.loads.empty()) {
        auto op = s.loads.front();
        if (op->m_done) { s.loads.erase(s.loads.begin()); continue; }
        if (op->m_framesLeft > 0) {
            --op->m_framesLeft;
            // With two waiting frames, progress reads 0.3 after the first tick and 0.6 after the
            // second; the third tick builds and sets 0.9, and the fourth can activate.
            op->m_progress = 0.9f * (2 - op->m_framesLeft) / 3.0f;
            return;
        }
        if (!op->m_built && !op->m_failed) {
            std::string error;
            op->m_built = s.builder ? s.builder(op->m_sceneName, error) : nullptr;
            if (!op->m_built) {
                LogError("scene '" + op->m_sceneName + "' could not be loaded: " +
                         (error.empty() ? "no such scene" : error));
                op->m_failed = true;
                op->m_done = true;
                s.loads.erase(s.loads.begin());
                // A failed load doesn't use up the tick: the next one in the queue starts at once.
                continue;
            }
            op->m_progress = 0.9f;
            return;  // built this frame; it may become active from the next frame on
        }
        // A finished scene held back here stays at 0.9 and blocks all loads queued behind it.
        if (!op->allowSceneActivation) return;
        auto built = std::move(op->m_built);
        op->m_progress = 1.0f;
        op->m_done = true;
        // The load is marked done and leaves the queue before activation, since hooks and
        // listeners run there may queue further loads.
        s.loads.erase(s.loads.begin());
        Activate(std::move(built));
        return;
    }
}

Scene& SceneManager::GetActiveScene() {
    SceneState& s = SS();
    if (!s.active) {
        s.active = std::make_unique<Scene>("Untitled");
        s.active->m_loaded = true;
    }
    return *s.active;
}

Scene& SceneManager::PersistentScene() {
    SceneState& s = SS();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
        s.persistent->m_loaded = true;
    }
    return *s.persistent;
}

std::string SceneManager::ActiveSceneName() { return GetActiveScene().name(); }

bool SceneManager::SceneExists(const std::string& name) {
    SceneState& s = SS();
    return s.exists ? s.exists(name) : false;
}

// Handles count up from 1 and aren't reused, even after Reset, so an old handle can't remove a
// newer listener. Listeners run in the order they were added.
int SceneManager::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
    int id = SS().nextListener++;
    SS().listeners[id] = std::move(listener);
    return id;
}
void SceneManager::RemoveSceneLoadedListener(int handle) { SS().listeners.erase(handle); }

void SceneManager::SetBuilder(SceneBuilder builder, std::function<bool(const std::string&)> exists) {
    SS().builder = std::move(builder);
    SS().exists = std::move(exists);
}

// Pending loads are dropped without activation. The builder and the exists check stay installed,
// so scenes can be loaded again afterwards.
void SceneManager::Reset() {
    SceneState& s = SS();
    s.loads.clear();
    DestroyScene(s.active);
    DestroyScene(s.persistent);
    World::FlushGraveyard();
    s.listeners.clear();
}

}  // namespace tt
