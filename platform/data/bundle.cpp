/*
 * Turns the JSON of one scene or template into a checksummed binary file and back, keeps local
 * copies of files it has read, and packs a data folder into such files. Reading goes from a url to
 * a path, to bytes, through the checks of DecodeBundle, and ends in a Bundle. A scene's Bundle
 * registers its JSON with the scene loader while it is constructed; a template is built when first
 * asked for. Packing loads its sources to check them and starts writing once no fault was found.
 * The cache folder is one setting shared by the whole process.
 */
#include "platform/data/bundle.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"

namespace tt {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'T', 'T', 'B', 'U', 'N', 'D', 'L', 'E'};
// 8 bytes of magic plus four 32-bit numbers make 24; DecodeBundle reads those numbers at offsets
// 8, 12, 16 and 20.
constexpr size_t kHeaderBytes = 24;  // magic, version, kind, name length, JSON length
constexpr size_t kTrailerBytes = 4;  // CRC-32 of everything before it

// The common reflected CRC-32, one table lookup per byte. The table is built on the first call and
// kept.
uint32_t Crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads the little-endian form PutU32 writes. There is no bounds check: the caller makes sure four
// bytes exist at `at`. Without the cast to unsigned char, a byte such as 0x80 could be
// sign-extended and set the upper bits too.
uint32_t GetU32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// "file:///folder/name.ttb" or a plain path → the path.
bool PathOfUrl(const std::string& url, std::string& path, std::string& error) {
    constexpr std::string_view kFile = "file://";
    if (url.rfind(kFile, 0) == 0) path = url.substr(kFile.size());
    else if (url.find("://") != std::string::npos) {
        error = url + ": only file:// addresses and plain paths can be read";
        return false;
    } else path = url;
    if (path.empty()) {
        error = "'" + url + "': no file named";
        return false;
    }
    return true;
}

// Written beside the target and renamed over it: a reader never sees half a file.
bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The suffix is added to the whole file name ("v3.ttb" becomes "v3.ttb.part"), so the
    // temporary file sits in the target's folder and the rename stays within one folder.
    fs::path tmp = file;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk shows up in the stream state tested next. A
        // file that could not be opened ends in the same branch.
        out.close();
        if (!out) {
            error = file.string() + ": cannot write";
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        error = file.string() + ": cannot write: " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

// ====================================================================================== bundle names

std::string BundleNameFor(const std::string& name) {
    // Flattens a nested name into one file name: "cars/red" becomes "cars2Fred". The result cannot
    // be decoded, and two names can meet in one: "red car" and "red20car" both give "red20car",
    // which Pack reports as a fault.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool unreserved = std::isalnum(c) && c < 0x80;
        if (unreserved || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {  // "%XX" with the "%" deleted
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

// ============================================================================================ Bundle

Bundle::Bundle(Kind kind, std::string name, std::string json, std::string fileName)
    : m_kind(kind),
      m_name(std::move(name)),
      m_fileName(std::move(fileName)),
      m_json(std::make_shared<const std::string>(std::move(json))) {
    if (m_kind == Kind::Scene) RegisterSceneSource(m_name, m_fileName, m_json);
}

Bundle::~Bundle() = default;

bool Bundle::Contains(const std::string& objectName) const { return m_json && objectName == m_name; }

// Repeated calls return the same template from m_loaded. A failed load is not remembered, so the
// next call tries again.
TemplateRef Bundle::LoadTemplate(const std::string& objectName) {
    if (!m_json) {
        LogError(m_fileName + ": the bundle has been unloaded; cannot load '" + objectName + "'");
        return nullptr;
    }
    if (m_kind != Kind::Template || objectName != m_name) {
        LogError(m_fileName + ": the bundle holds no template '" + objectName + "'");
        return nullptr;
    }
    if (auto it = m_loaded.find(objectName); it != m_loaded.end()) return it->second;
    std::string path = "Prefabs/" + objectName, error;
    if (!Resources::BeginLoading(path, error)) {
        LogError(m_fileName + ": " + error);
        return nullptr;
    }
    TemplateLoadResult r = LoadTemplateFromString(*m_json, m_fileName, path);
    // Must follow every successful BeginLoading, so it runs before the result is examined and a
    // faulty template ends its loading too.
    Resources::EndLoading(path);
    if (!r.tmpl) {
        for (auto& f : r.faults) LogError(f);
        return nullptr;
    }
    m_loaded[objectName] = r.tmpl;
    return r.tmpl;
}

void Bundle::Unload(bool destroyLoadedObjects) {
    // Has to come before the map is cleared, since the map is how the bundle reaches the templates
    // it handed out.
    if (destroyLoadedObjects)
        for (auto& [name, t] : m_loaded) t->DestroyContent();
    m_loaded.clear();
    m_json.reset();  // a scene registered from this bundle is gone with it
}

// ==================================================================================== file format

std::string EncodeBundle(Bundle::Kind kind, const std::string& name, std::string_view json) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, Bundle::kFormatVersion);
    PutU32(out, static_cast<uint32_t>(kind));
    PutU32(out, static_cast<uint32_t>(name.size()));
    PutU32(out, static_cast<uint32_t>(json.size()));
    out += name;
    out += json;
    // The checksum is computed from the header, name and JSON before PutU32 appends its own four
    // bytes. A 3-byte name with 10 bytes of JSON gives 24 + 3 + 10 + 4 = 41 bytes.
    PutU32(out, Crc32(out));
    return out;
}

// The Bundle is made after the last check has passed, because constructing one for a scene
// registers it; a damaged file therefore leaves no registration behind.
BundleReadResult DecodeBundle(std::string_view b, const std::string& fileName) {
    auto fail = [&](const std::string& why) { return BundleReadResult{nullptr, fileName + ": " + why}; };
    if (b.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, b.begin()))
        return fail("not a bundle file");
    // Guards the fixed-offset reads below: a file under 28 bytes cannot hold both the header and
    // the checksum.
    if (b.size() < kHeaderBytes + kTrailerBytes) return fail("truncated bundle (" + std::to_string(b.size()) + " bytes)");
    uint32_t version = GetU32(b, 8), kind = GetU32(b, 12), nameBytes = GetU32(b, 16), jsonBytes = GetU32(b, 20);
    if (version != Bundle::kFormatVersion)
        return fail("bundle format " + std::to_string(version) + " is not supported (this build reads " +
                    std::to_string(Bundle::kFormatVersion) + ")");
    if (kind != static_cast<uint32_t>(Bundle::Kind::Scene) && kind != static_cast<uint32_t>(Bundle::Kind::Template))
        return fail("unknown bundle kind " + std::to_string(kind));
    if (nameBytes == 0 || nameBytes > Bundle::kMaxNameBytes)
        return fail("bundle name length " + std::to_string(nameBytes) + " is out of range");
    // 64-bit sums: hostile lengths cannot wrap around
    uint64_t promised = uint64_t{kHeaderBytes} + nameBytes + jsonBytes + kTrailerBytes;
    if (promised > b.size())
        return fail("truncated bundle: its header promises " + std::to_string(promised) + " bytes, the file has " +
                    std::to_string(b.size()));
    if (promised < b.size()) return fail(std::to_string(b.size() - promised) + " stray bytes after the bundle");
    // The promised size now equals the real one, so the offsets of name, JSON and checksum lie
    // inside the bytes. The checksum covers the header as well as the content.
    size_t body = b.size() - kTrailerBytes;
    if (Crc32(b.substr(0, body)) != GetU32(b, body)) return fail("checksum mismatch: the bundle is damaged");
    std::string name(b.substr(kHeaderBytes, nameBytes));
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return fail("the bundle's name holds control characters");
    std::string json(b.substr(kHeaderBytes + nameBytes, jsonBytes));
    return {std::make_shared<Bundle>(static_cast<Bundle::Kind>(kind), std::move(name), std::move(json), fileName), ""};
}

BundleReadResult ReadBundleFile(const std::string& url) {
    std::string path, bytes, error;
    if (!PathOfUrl(url, path, error)) return {nullptr, error};
    if (!Resources::ReadFile(path, bytes, error)) return {nullptr, path + ": " + error};
    return DecodeBundle(bytes, path);
}

namespace {
// A static inside a function is created on first use, so code that runs during start-up can set or
// ask for the folder too.
std::string& OwnCacheDir() {
    static std::string dir;
    return dir;
}
}  // namespace

void SetBundleCacheDir(std::string dir) { OwnCacheDir() = std::move(dir); }

std::string BundleCacheDir() {
    if (!OwnCacheDir().empty()) return OwnCacheDir();
    return Resources::CookedDir() + "/bundle-cache";
}

BundleReadResult ReadCachedBundle(const std::string& url, uint32_t version) {
    std::string path, bytes, error;
    if (!PathOfUrl(url, path, error)) return {nullptr, error};
    std::string name = fs::path(path).filename().string();
    // "cars.ttb" becomes "cars". The length test keeps a file called just ".ttb" from ending up
    // with an empty name.
    if (name.size() > 4 && name.ends_with(kBundleSuffix)) name.resize(name.size() - 4);
    // The name becomes a folder inside the cache, and ".." would lead out of it. The test follows
    // the cut because "...ttb" turns into ".." there.
    if (name.empty() || name == "." || name == "..") return {nullptr, url + ": no bundle named"};
    fs::path copy = fs::path(BundleCacheDir()) / name / ("v" + std::to_string(version) + kBundleSuffix);

    std::error_code ec;
    if (fs::is_regular_file(copy, ec)) {
        if (Resources::ReadFile(copy.string(), bytes, error)) {
            BundleReadResult cached = DecodeBundle(bytes, copy.string());
            if (cached.bundle) return cached;
            error = cached.error;
        }
        // Reached when the copy could not be read or did not decode; `error` holds the reason in
        // both cases. The copy is removed and the source read instead, so a damaged cache costs
        // time but does not fail the call.
        LogWarning("cached bundle " + error + "; reading it again from " + path);
        fs::remove(copy, ec);
    }
    if (!Resources::ReadFile(path, bytes, error)) return {nullptr, path + ": " + error};
    // Decoded before it is stored, so bytes that fail the checks do not enter the cache.
    BundleReadResult read = DecodeBundle(bytes, path);
    if (!read.bundle) return read;
    if (!WriteFileAtomically(copy, bytes, error)) LogWarning("bundle cache: " + error);  // the read still stands
    return read;
}

// ========================================================================================== packing

namespace {
std::vector<std::string> Pack(const std::string& dataDir, const std::string& outDir) {
    struct Packed {
        Bundle::Kind kind;
        std::string name, source, text;
    };
    // Pack does not put the previous folders back: a caller that goes on using Resources works
    // with these.
    Resources::SetDataDirs(dataDir, outDir);
    std::vector<std::string> faults;
    std::map<std::string, Packed> bundles;  // by bundle name
    // Scenes and templates share one set of names because both end up as "<name>.ttb" in the same
    // folder. The first one keeps the name. `p` is copied into the map, not moved, since the fault
    // text still needs its source.
    auto take = [&](const std::string& bundleName, Packed p) {
        auto [it, added] = bundles.emplace(bundleName, p);
        if (!added) faults.push_back(p.source + ": its bundle name '" + bundleName + "' is taken by " + it->second.source);
    };
    // Sorting makes the order of faults, and which file wins a name clash, independent of the
    // order the file system lists them in. A missing folder gives an empty list.
    auto sorted = [](const fs::path& dir, bool recursive) {
        std::vector<fs::path> files;
        std::error_code ec;
        auto add = [&](const fs::directory_entry& e) {
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
        };
        if (recursive) for (auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
        else for (auto& e : fs::directory_iterator(dir, ec)) add(e);
        std::sort(files.begin(), files.end());
        return files;
    };

    for (auto& file : sorted(fs::path(dataDir) / "scenes", false)) {
        std::string name = file.stem().string(), source = "data/scenes/" + file.filename().string(), text, error;
        if (!Resources::ReadFile(file.string(), text, error)) {
            faults.push_back(source + ": " + error);
            continue;
        }
        auto r = LoadSceneFromString(text, source, name);
        faults.insert(faults.end(), r.faults.begin(), r.faults.end());
        if (r.scene) take(name, {Bundle::Kind::Scene, name, source, std::move(text)});
    }
    fs::path prefabs = fs::path(dataDir) / "resources" / "Prefabs";
    for (auto& file : sorted(prefabs, true)) {
        // "Prefabs/cars/red.json" gives "cars/red", with forward slashes on every platform.
        std::string name = fs::relative(file, prefabs).replace_extension().generic_string();
        std::string path = "Prefabs/" + name, source = "data/resources/" + path + ".json", text, error;
        // The order matters: BeginLoading runs only after a successful read, so the `continue`
        // below has no loading left to end.
        if (!Resources::ReadFile(file.string(), text, error) || !Resources::BeginLoading(path, error)) {
            faults.push_back(source + ": " + error);
            continue;
        }
        auto r = LoadTemplateFromString(text, source, path);
        Resources::EndLoading(path);
        faults.insert(faults.end(), r.faults.begin(), r.faults.end());
        if (r.tmpl) take(BundleNameFor(name), {Bundle::Kind::Template, name, source, std::move(text)});
    }
    // The gate between checking and writing: one fault in one source leaves the existing bundles
    // untouched.
    if (!faults.empty()) return faults;

    fs::path folder = fs::path(outDir) / "bundles";
    std::set<fs::path> written;
    for (auto& [bundleName, p] : bundles) {
        fs::path file = folder / (bundleName + kBundleSuffix);
        std::string error;
        if (WriteFileAtomically(file, EncodeBundle(p.kind, p.name, p.text), error)) written.insert(file);
        else faults.push_back(error);
    }
    // a bundle whose source has gone must not linger and be loaded by mistake
    std::error_code ec;
    // Files with other extensions are left alone. A bundle whose write has just failed is not in
    // `written`, so its older file goes as well and the returned fault tells of it.
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == kBundleSuffix && !written.count(e.path())) fs::remove(e.path(), ec);
    return faults;
}
}  // namespace

// An empty list means success. Some file system calls in Pack have no error code and throw
// instead; the catch turns that into one more fault for the caller.
std::vector<std::string> PackBundles(const std::string& dataDir, const std::string& outDir) {
    try {
        return Pack(dataDir, outDir);
    } catch (const std::exception& e) {
        return {"packing " + dataDir + ": " + e.what()};
    }
}

}  // namespace tt
