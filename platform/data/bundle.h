#pragma once
// Bundles: when a build delivers content as bundle files, one file "<name>.ttb" holds one scene or one
// template (format in data/README.md). Reading checks every length against the file and a checksum, so a
// truncated or hostile file is an error, never a crash. A scene bundle, once read, is what
// SceneManager::LoadScene(its scene) builds from until it is unloaded.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/resources.h"

namespace tt {

constexpr const char* kBundleSuffix = ".ttb";

// The bundle name of a template: its name URL-encoded with every "%" deleted ("red car" → "red20car");
// plain lower-case names are unchanged.
std::string BundleNameFor(const std::string& name);

class Bundle {
 public:
    enum class Kind : uint32_t { Scene = 1, Template = 2 };
    static constexpr uint32_t kFormatVersion = 1;
    static constexpr size_t kMaxNameBytes = 255;

    // Made by the readers below (or by tests from their own JSON).
    Bundle(Kind kind, std::string name, std::string json, std::string fileName);
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    Kind kind() const { return m_kind; }
    // The scene's or the template's name.
    const std::string& name() const { return m_name; }
    // The scene a scene bundle holds; empty for a template bundle.
    std::string SceneName() const { return m_kind == Kind::Scene ? m_name : std::string(); }
    const std::string& fileName() const { return m_fileName; }
    bool unloaded() const { return m_json == nullptr; }

    bool Contains(const std::string& objectName) const;
    // The template named `objectName`, built on first use and owned by the bundle's content; null (with
    // an error logged) when the bundle has no such template, is unloaded, or the template is faulty.
    TemplateRef LoadTemplate(const std::string& objectName);
    std::shared_ptr<Asset> LoadAsset(const std::string& objectName) { return LoadTemplate(objectName); }
    // Frees the content. With destroyLoadedObjects the templates handed out are emptied too (their
    // roots destroyed, Refs to them empty); without, they stay usable by whoever holds them.
    void Unload(bool destroyLoadedObjects);

 private:
    Kind m_kind;
    std::string m_name, m_fileName;
    std::shared_ptr<const std::string> m_json;  // a scene bundle's registration watches this
    std::map<std::string, TemplateRef> m_loaded;
};

struct BundleReadResult {
    std::shared_ptr<Bundle> bundle;
    std::string error;  // empty when read
};

// The bytes of a bundle file.
std::string EncodeBundle(Bundle::Kind kind, const std::string& name, std::string_view json);
// Reads bundle bytes; `fileName` names them in errors. A scene bundle is registered with the scene loader.
BundleReadResult DecodeBundle(std::string_view bytes, const std::string& fileName);
// Reads "file://" + folder + "/" + name + ".ttb", or a plain path.
BundleReadResult ReadBundleFile(const std::string& url);
// As ReadBundleFile, keeping a copy in BundleCacheDir() keyed by name and version; a later read of the
// same version is served from the copy.
BundleReadResult ReadCachedBundle(const std::string& url, uint32_t version);
// The cache folder: the one set with SetBundleCacheDir, else one in the build's data folder.
std::string BundleCacheDir();
// Programs that run side by side (tests, tools) each keep their own cache; empty: the default.
void SetBundleCacheDir(std::string dir);

// Packs every data/scenes/*.json and every template under data/resources/Prefabs into
// <outDir>/bundles/*.ttb after checking each; writes nothing and returns the faults if one is bad.
std::vector<std::string> PackBundles(const std::string& dataDir, const std::string& outDir);

}  // namespace tt
