#pragma once
// Resources by path: "App", "Prefabs/car", "Jsons/...", "Textures/...", "Audios/...",
// "Animations/...". A path names a file under data/resources/ (or the build's cooked resources, where
// the art is cooked) without its extension; the loader that
// claims the extension makes the asset. Loaded assets are cached by path and shared; UnloadUnusedAssets
// drops the ones only the cache still holds. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace tt {

class GameObject;

class Asset {
 public:
    virtual ~Asset() = default;
    const std::string& path() const { return m_path; }
    // The last path element: "Prefabs/car" → "car".
    std::string name() const;
    // Set by the cache when it loads the asset (and by bundles for the templates they hold).
    void SetPath(std::string path) { m_path = std::move(path); }

 private:
    std::string m_path;
};

// A text or JSON file ("Jsons/...").
class TextAsset : public Asset {
 public:
    explicit TextAsset(std::string text) : text(std::move(text)) {}
    std::string text;
};

// An object template: an inert tree of objects (never updated, never in a scene) that Instantiate
// copies into the world. Editing the template edits every later copy. A template can be emptied (a
// bundle unloaded with its objects): its root is then destroyed and Refs to it read empty.
class Template : public Asset {
 public:
    explicit Template(std::unique_ptr<GameObject> root);
    ~Template() override;
    GameObject& root() const { return *m_root; }
    bool empty() const;
    void DestroyContent();

 private:
    std::unique_ptr<GameObject> m_root;
};
using TemplateRef = std::shared_ptr<Template>;

class Resources {
 public:
    // A loader makes an asset from a file's bytes; it returns null and fills `error` on a bad file.
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, const std::string& bytes,
                                                        std::string& error)>;
    // Registers the loader for files with these extensions (".json", ".png", ".wav"...) making assets of
    // type `type`. Facilities register their own (textures by the renderer, clips by the audio).
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);

    // Loads (or returns the cached) asset at `path`; null with one warning if it does not exist or is bad.
    static std::shared_ptr<Asset> Load(const std::string& path);
    template <class T> static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(path, typeid(T)));
    }
    // As Load, without the warning: null with the reason in `error` (data loaders report it themselves).
    // `type` is the asked asset type; typeid(Asset) takes whatever the path holds.
    static std::shared_ptr<Asset> TryLoad(const std::string& path, std::type_index type, std::string& error);
    static bool Exists(const std::string& path);
    // Forget assets that nothing outside the cache holds.
    static void UnloadUnusedAssets();
    // Every resource path under data/resources (for --validate and tests).
    static std::vector<std::string> AllPaths();

    // The folders: data/ (source) and the build's cooked data (bundles, cooked art and sound). The
    // source folder is the one set with SetDataDirs, else the source tree's data/.
    static std::string DataDir();
    static std::string CookedDir();
    // Also empties the cache: the same paths now name other files.
    static void SetDataDirs(std::string dataDir, std::string cookedDir);

    // Reads a whole file (at most kMaxFileBytes); false with `error` when it is missing or too big.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static bool ReadFile(const std::string& file, std::string& out, std::string& error);

    // Tests put assets in the cache by hand.
    static void Inject(const std::string& path, std::shared_ptr<Asset> asset);
    static void Clear();

    // A load of `path` is starting: false with `error` when it is already being loaded further up (a
    // template that includes itself) or loads nest too deep. Pair every true with EndLoading.
    static bool BeginLoading(const std::string& path, std::string& error);
    static void EndLoading(const std::string& path);

 private:
    static std::shared_ptr<Asset> LoadTyped(const std::string& path, std::type_index type);
};

// Copies a template (or any live object) into the active scene, or under `parent` keeping its local
// pose. The copy's OnCreate steps run before this returns. Null (and an error) for an emptied template
// or a destroyed original.
GameObject* Instantiate(const Template& original, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);

}  // namespace tt
