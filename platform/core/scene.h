#pragma once
// Scenes: a named set of root objects. One scene is active at a time; the persistent scene holds what
// was kept across switches. Loading builds the new scene from data/scenes/NAME.json (or a scene bundle),
// synchronously or over several frames with progress and held activation.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tt {

class GameObject;

class Scene {
 public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return m_name; }
    // Root objects in order (alive ones only).
    std::vector<GameObject*> GetRootGameObjects() const;
    bool isLoaded() const { return m_loaded; }

    // Takes ownership of a root object built for this scene.
    GameObject* AddRoot(std::unique_ptr<GameObject> object);

 private:
    friend class World;
    friend class GameObject;
    friend class SceneManager;
    friend struct SceneAccess;
    std::string m_name;
    std::vector<std::unique_ptr<GameObject>> m_roots;
    bool m_loaded = false;
};

// A scene being loaded in the background. The new scene is built while progress runs to 0.9; it becomes
// active (progress 1, isDone) in the first frame in which allowSceneActivation is true.
class AsyncOperation {
 public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool allowSceneActivation = true;
    bool failed() const { return m_failed; }
    const std::string& sceneName() const { return m_sceneName; }

 private:
    friend class SceneManager;
    std::string m_sceneName;
    float m_progress = 0;
    bool m_done = false;
    bool m_failed = false;
    int m_framesLeft = 0;
    std::unique_ptr<Scene> m_built;
};

// Builds a scene's objects by name (the data loader installs it). Returns null and fills `error` when
// the scene does not exist or its data is faulty.
using SceneBuilder = std::function<std::unique_ptr<Scene>(const std::string& name, std::string& error)>;

class SceneManager {
 public:
    // Unloads the active scene and builds and activates `name` now. False (and an error logged) when the
    // scene cannot be built; the current scene then stays.
    static bool LoadScene(const std::string& name);
    // Starts a background load; poll the operation. Never null.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene& GetActiveScene();
    static Scene& PersistentScene();
    static std::string ActiveSceneName();
    static bool SceneExists(const std::string& name);

    // Called after each scene has become active, with its name.
    static int AddSceneLoadedListener(std::function<void(const std::string&)> listener);
    static void RemoveSceneLoadedListener(int handle);

    static void SetBuilder(SceneBuilder builder, std::function<bool(const std::string&)> exists = {});
    // Advances background loads (the main loop calls it once a frame).
    static void Tick();
    // Drops every scene, including the persistent one (tests, shutdown).
    static void Reset();
};

}  // namespace tt
