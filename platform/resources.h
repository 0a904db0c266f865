#pragma once
// Resources by path: "App", "Prefabs/redreliefcar", "Jsons/...", "Textures/...", "Audios/...",
// "Animations/...". A path names a file under data/resources/ without its extension; the loader that
// claims the extension makes the asset. Loaded assets are cached by path and shared; UnloadUnusedAssets
// drops the ones only the cache still holds.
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
    // The last path element: "Prefabs/redreliefcar" → "redreliefcar".
    std::string name() const;

 private:
    friend class Resources;
    std::string m_path;
};

// A text or JSON file ("Jsons/...").
class TextAsset : public Asset {
 public:
    explicit TextAsset(std::string text) : text(std::move(text)) {}
    std::string text;
};

// An object template: an inert tree of objects (never updated, never in a scene) that Instantiate
// copies into the world. Editing the template edits every later copy.
class Template : public Asset {
 public:
    explicit Template(std::unique_ptr<GameObject> root);
    ~Template() override;
    GameObject& root() const { return *m_root; }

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
    static bool Exists(const std::string& path);
    // Forget assets that nothing outside the cache holds.
    static void UnloadUnusedAssets();
    // Every resource path under data/resources (for --validate and tests).
    static std::vector<std::string> AllPaths();

    // The folders: data/ (source) and the build's cooked data (bundles, cooked art and sound).
    static std::string DataDir();
    static std::string CookedDir();
    static void SetDataDirs(std::string dataDir, std::string cookedDir);

    // Tests put assets in the cache by hand.
    static void Inject(const std::string& path, std::shared_ptr<Asset> asset);
    static void Clear();

 private:
    static std::shared_ptr<Asset> LoadTyped(const std::string& path, std::type_index type);
};

// Copies a template (or any live object) into the active scene, or under `parent`. The copy's OnCreate
// steps run before this returns.
GameObject* Instantiate(const Template& original, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);

}  // namespace tt
