/*
 * Finds, loads and caches assets by path, and copies object trees into the world. TryLoad does the
 * work behind the Load calls: it checks the path, looks in the cache, then runs the first
 * candidate loader whose extension matches an existing file, between BeginLoading and EndLoading.
 * Loaders, cache, folders and the stack of running loads share one ResourceState behind S(),
 * without a lock. Instantiate works apart from the cache: it copies a tree, attaches the copy,
 * then wakes it if its surroundings are live.
 */
#include "platform/data/resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"
#include "platform/core/world.h"

#ifndef TT_SOURCE_DATA_DIR
// Fallbacks for a build that defines no folders; being relative, they resolve against the working
// directory.
#define TT_SOURCE_DATA_DIR "data"
#endif
#ifndef TT_BUILD_DATA_DIR
#define TT_BUILD_DATA_DIR "build/data"
#endif

namespace tt {

namespace fs = std::filesystem;

// ========================================================================================== assets

std::string Asset::name() const {
    size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

// A null root is replaced by a fresh object, so m_root can be dereferenced without a test.
Template::Template(std::unique_ptr<GameObject> root)
    : m_root(root ? std::move(root) : std::make_unique<GameObject>()) {}

// Defined here because the header only forward-declares GameObject, and unique_ptr needs the
// complete type to delete it.
Template::~Template() = default;

bool Template::empty() const { return !m_root->alive(); }

// m_root keeps its pointer afterwards, since empty() asks that same object whether it is alive.
void Template::DestroyContent() { World::DestroyNow(m_root.get()); }

// ======================================================================================= the cache

namespace {

constexpr size_t kMaxLoadDepth = 32;

struct LoaderEntry {
    std::type_index type;
    std::string extension;
    Resources::Loader loader;
};

// Three faults give the first one followed by "(and 2 more)".
std::string Summary(const std::vector<std::string>& faults) {
    if (faults.empty()) return "faulty";
    return faults.size() == 1 ? faults.front()
                              : faults.front() + " (and " + std::to_string(faults.size() - 1) + " more)";
}

struct ResourceState {
    std::vector<LoaderEntry> loaders;
    // The type is part of the key, so one path can be cached both as a Template and as a
    // TextAsset.
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Asset>> cache;
    std::vector<std::string> loading;  // paths being loaded, outermost first
    // Unset means the compile-time folder.
    std::optional<std::string> dataDir, cookedDir;

    // Order matters: an untyped request tries loaders front to back, so outside "Jsons/" a .json
    // file becomes a Template before the text loader is considered.
    ResourceState() {
        // the engine's own kinds; facilities add theirs with RegisterLoader
        loaders.push_back({typeid(Template), ".json",
                           [](const std::string& path, const std::string& bytes, std::string& error) {
                               auto r = LoadTemplateFromString(bytes, "data/resources/" + path + ".json", path);
                               if (!r.tmpl) error = Summary(r.faults);
                               return std::static_pointer_cast<Asset>(r.tmpl);
                           }});
        auto text = [](const std::string&, const std::string& bytes, std::string&) {
            return std::static_pointer_cast<Asset>(std::make_shared<TextAsset>(bytes));
        };
        loaders.push_back({typeid(TextAsset), ".json", text});
        loaders.push_back({typeid(TextAsset), ".txt", text});
    }
};

// Built on first use, so a static initialiser in another file can register a loader whatever the
// initialisation order.
ResourceState& S() {
    static ResourceState s;
    return s;
}

// A resource path names a file below data/resources and nothing else: no "..", no absolute paths.
bool ValidPath(const std::string& path) {
    if (path.empty() || path.size() > 400 || path.front() == '/') return false;
    // The explicit length 2 keeps the NUL in the search set; as a plain C string it would end
    // after the backslash.
    if (path.find_first_of(std::string("\\\0", 2)) != std::string::npos) return false;
    size_t start = 0;
    // `<=` lets a trailing slash through to one more round: for "a/" start becomes 2, the size,
    // the part is empty and the path is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

bool IsTextPath(const std::string& path) { return path.rfind("Jsons/", 0) == 0; }

// The loaders that may answer a request for `type`, in the order to try them.
std::vector<const LoaderEntry*> Candidates(const std::string& path, std::type_index type) {
    // For an untyped "Jsons/" request the stable partition moves text loaders to the front and
    // keeps the registration order within both groups. The returned pointers point into
    // S().loaders, so registering a loader invalidates them.
    bool any = type == std::type_index(typeid(Asset));
    std::vector<const LoaderEntry*> out;
    for (auto& e : S().loaders)
        if (any || e.type == type) out.push_back(&e);
    // "Jsons/..." is text unless a template is asked for by name; elsewhere .json is a template
    if (any && IsTextPath(path))
        std::stable_partition(out.begin(), out.end(),
                              [](const LoaderEntry* e) { return e->type == std::type_index(typeid(TextAsset)); });
    return out;
}

std::shared_ptr<Asset> Cached(const std::string& path, std::type_index type) {
    auto& cache = S().cache;
    // A typed lookup needs the exact type; asking for a base class other than Asset does not find
    // a derived asset.
    if (type != std::type_index(typeid(Asset))) {
        auto it = cache.find({path, type});
        return it == cache.end() ? nullptr : it->second;
    }
    // Same order as loading, so a path cached under several types gives the one a fresh load would
    // prefer.
    for (const LoaderEntry* e : Candidates(path, type))
        if (auto it = cache.find({path, e->type}); it != cache.end()) return it->second;
    // Catches assets put in by Inject whose type has no loader.
    for (auto& [key, asset] : cache)
        if (key.first == path) return asset;
    return nullptr;
}

// Hand-made files live in data/resources; the build cooks art (PNGs from SVGs) into its own resources
// folder. The source folder wins when both hold a file.
std::vector<std::string> ResourceDirs() { return {Resources::DataDir() + "/resources", Resources::CookedDir() + "/resources"}; }

// The first file for `path` with `extension` in the resource folders, or empty.
std::string FileFor(const std::string& path, const std::string& extension) {
    // With an error code the check does not throw; a file that cannot be examined counts as
    // absent.
    std::error_code ec;
    for (auto& dir : ResourceDirs())
        if (std::string file = dir + "/" + path + extension; fs::is_regular_file(file, ec)) return file;
    return {};
}

}  // namespace

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    auto& loaders = S().loaders;
    for (auto& ext : extensions) {
        // registering again replaces: a facility may install its loaders more than once
        std::erase_if(loaders, [&](const LoaderEntry& e) { return e.type == type && e.extension == ext; });
        // A replaced loader goes to the back of the list, which also changes its turn in untyped
        // requests.
        loaders.push_back({type, ext, loader});
    }
}

std::shared_ptr<Asset> Resources::TryLoad(const std::string& path, std::type_index type, std::string& error) {
    if (!ValidPath(path)) {
        error = "not a valid resource path";
        return nullptr;
    }
    if (auto hit = Cached(path, type)) return hit;
    auto candidates = Candidates(path, type);
    if (candidates.empty()) {
        error = "no loader makes assets of this kind";
        return nullptr;
    }
    // Only a missing file moves on to the next loader. Once a file is found, a failure to read or
    // load it ends the request.
    for (const LoaderEntry* e : candidates) {
        std::string file = FileFor(path, e->extension);
        if (file.empty()) continue;
        std::string bytes;
        if (!ReadFile(file, bytes, error)) return nullptr;
        // A path enters the cache only after its loader returns, so a template that includes
        // itself misses the cache and is stopped here.
        if (!BeginLoading(path, error)) return nullptr;
        // Copied along with the loader, because registering during the call can leave `e`
        // dangling; the loop returns before using `e` again.
        std::type_index made = e->type;
        Loader loader = e->loader;  // a loader may register others while it runs
        std::shared_ptr<Asset> asset;
        // A std::exception becomes an ordinary error, so EndLoading still runs and the path does
        // not stay marked as loading.
        try {
            asset = loader(path, bytes, error);
        } catch (const std::exception& ex) {
            error = std::string("loading failed: ") + ex.what();
            asset = nullptr;
        }
        EndLoading(path);
        if (!asset) {
            if (error.empty()) error = "the file could not be loaded";
            return nullptr;
        }
        asset->SetPath(path);
        // Filed under the loader's type, not the requested one, so a later typed request finds
        // what an untyped one loaded.
        S().cache[{path, made}] = asset;
        return asset;
    }
    error = "no such resource";
    return nullptr;
}

std::shared_ptr<Asset> Resources::LoadTyped(const std::string& path, std::type_index type) {
    std::string error;
    auto asset = TryLoad(path, type, error);
    if (!asset) LogWarning("resource '" + path + "': " + error);
    return asset;
}

std::shared_ptr<Asset> Resources::Load(const std::string& path) { return LoadTyped(path, typeid(Asset)); }

// Looks for a file without loading it, so true does not promise that Load succeeds.
bool Resources::Exists(const std::string& path) {
    if (!ValidPath(path)) return false;
    if (Cached(path, typeid(Asset))) return true;
    for (auto& e : S().loaders)
        if (!FileFor(path, e.extension).empty()) return true;
    return false;
}

void Resources::UnloadUnusedAssets() {
    auto& cache = S().cache;
    // dropping a template can leave the assets it held unused in turn
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of one means the cache is the sole owner.
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
}

std::vector<std::string> Resources::AllPaths() {
    // Sets sort the result and merge duplicates: a path found in both folders, or with two
    // extensions, is listed once.
    std::set<std::string> extensions, paths;
    for (auto& e : S().loaders) extensions.insert(e.extension);
    for (fs::path root : ResourceDirs()) {
        std::error_code ec;
        // A missing folder sets `ec` and is skipped; an error midway ends the walk of that folder
        // only.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code one;
            if (!it->is_regular_file(one) || !extensions.count(it->path().extension().string())) continue;
            // data/resources/Prefabs/car.json becomes "Prefabs/car", with forward slashes on any
            // platform.
            fs::path rel = fs::relative(it->path(), root, one);
            if (!one) paths.insert(rel.replace_extension().generic_string());
        }
    }
    return {paths.begin(), paths.end()};
}

std::string Resources::DataDir() {
    if (S().dataDir) return *S().dataDir;
    return TT_SOURCE_DATA_DIR;
}

std::string Resources::CookedDir() { return S().cookedDir ? *S().cookedDir : std::string(TT_BUILD_DATA_DIR); }

void Resources::SetDataDirs(std::string dataDir, std::string cookedDir) {
    S().dataDir = std::move(dataDir);
    S().cookedDir = std::move(cookedDir);
    // Assets held elsewhere stay alive; the cache merely stops handing them out.
    S().cache.clear();
}

bool Resources::ReadFile(const std::string& file, std::string& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    auto size = fs::file_size(file, ec);
    if (ec) {
        error = "cannot read the file: " + ec.message();
        return false;
    }
    // Checked before the buffer is allocated; a file of exactly kMaxFileBytes is still accepted.
    if (size > kMaxFileBytes) {
        error = "the file is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    out.assign(static_cast<size_t>(size), '\0');
    in.read(out.data(), static_cast<std::streamsize>(size));
    // Reaching the end early is no error: if the file shrank since its size was taken, the resize
    // below keeps the bytes actually read. A file that failed to open has no eof flag and is
    // reported.
    if (!in && !in.eof()) {
        error = "cannot read the file";
        return false;
    }
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

void Resources::Inject(const std::string& path, std::shared_ptr<Asset> asset) {
    if (!asset) return;
    asset->SetPath(path);
    const Asset& a = *asset;
    // typeid on a reference gives the dynamic type, so a TextAsset passed as an Asset is found by
    // Load<TextAsset>. The path is not checked here, but TryLoad refuses an invalid one before it
    // looks in the cache.
    S().cache[{path, std::type_index(typeid(a))}] = std::move(asset);
}

// Loaders, folders and the stack of running loads are kept.
void Resources::Clear() { S().cache.clear(); }

bool Resources::BeginLoading(const std::string& path, std::string& error) {
    auto& loading = S().loading;
    // Compares paths alone, so a loader cannot load its own path as another type either. With App,
    // A and B loading, a request for A reports "A → B → A".
    auto it = std::find(loading.begin(), loading.end(), path);
    if (it != loading.end()) {
        std::string chain;
        for (; it != loading.end(); ++it) chain += *it + " → ";
        error = "it includes itself: " + chain + path;
        return false;
    }
    // With 32 loads running, the 33rd is refused.
    if (loading.size() >= kMaxLoadDepth) {
        error = "loads nest more than " + std::to_string(kMaxLoadDepth) + " deep";
        return false;
    }
    loading.push_back(path);
    return true;
}

void Resources::EndLoading(const std::string& path) {
    auto& loading = S().loading;
    auto it = std::find(loading.rbegin(), loading.rend(), path);
    // Searches from the innermost load outwards. A reverse iterator's base() lies one past its
    // element, hence the std::next before erasing. An unknown path is ignored.
    if (it != loading.rend()) loading.erase(std::next(it).base());
}

// ===================================================================================== Instantiate

namespace {
GameObject* Place(std::unique_ptr<GameObject> copy, GameObject* parent) {
    // Taken before ownership moves into the parent or the scene.
    GameObject* raw = copy.get();
    if (parent && !parent->alive()) {
        LogWarning("Instantiate: the parent of '" + raw->name() + "' has been destroyed; placing it at the root");
        parent = nullptr;
    }
    if (parent) parent->AddChild(std::move(copy));
    else SceneManager::GetActiveScene().AddRoot(std::move(copy));
    // under a parent that is not live (a template, a scene being built) the copy waits with it
    if (!parent || parent->live()) World::Awaken(*raw);
    return raw;
}
}  // namespace

GameObject* Instantiate(const Template& original, GameObject* parent) {
    if (original.empty()) {
        LogError("Instantiate: the template '" + original.path() + "' has been emptied");
        return nullptr;
    }
    return Place(CopyTree(original.root()), parent);
}

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    if (!original.alive()) {
        LogError("Instantiate: '" + original.name() + "' has been destroyed");
        return nullptr;
    }
    return Place(CopyTree(original), parent);
}

}  // namespace tt
