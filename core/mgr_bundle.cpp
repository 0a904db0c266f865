/*
 * Holds opened bundles in a table by name and hands assets out of them to callbacks. The public
 * asset loaders only choose two flags, cached read and awaited load, and pass them to Load, which
 * reads the bundle if the table lacks it and leaves the rest to LoadHeld. These sequences pause
 * for frames, during which other requests or Clear may change the table, so it is checked again
 * after a pause.
 */
#include "core/mgr_bundle.h"

#include "platform/data/bundle.h"
#include "platform/core/log.h"
#include "platform/data/serialize.h"
#include "platform/host/system.h"
#include "platform/data/registry.h"

namespace tt {

void MgrBundle::OnCreate() {
    std::string folder = Resources::CookedDir() + "/bundles";
    m_URL = System::platform() == RuntimePlatform::Android ? folder + "/" : "file://" + folder + "/";
}

std::string MgrBundle::BundleUrl(const std::string& bundleName) const { return m_URL + bundleName + m_FileSuffix; }

bool MgrBundle::Contains(const std::string& bundleName) const { return m_Bundlers.count(bundleName) > 0; }

// The entry leaves the table before the bundle is unloaded, and the local pointer keeps the bundle
// alive for that call. An unknown name does nothing.
void MgrBundle::Unload(const std::string& bundleName, bool force) {
    auto it = m_Bundlers.find(bundleName);
    if (it == m_Bundlers.end()) return;
    auto bundle = it->second;
    m_Bundlers.erase(it);
    bundle->Unload(force);
}

void MgrBundle::Clear(bool force) {
    auto held = std::move(m_Bundlers);
    // A moved-from map is only guaranteed to be valid, not empty, so it is cleared explicitly
    // before the unloading starts.
    m_Bundlers.clear();
    for (auto& [name, bundle] : held) bundle->Unload(force);
}

// The name is taken by value because the sequence outlives the call that made it. A failure is
// only logged here; callers find out by asking Contains afterwards.
Sequence MgrBundle::ReadBundle(std::string bundleName, bool cached) {
    if (Contains(bundleName)) co_return;
    std::string url = BundleUrl(bundleName);
    // the read takes a frame, as a file read on a phone would
    co_await NextFrame();
    BundleReadResult read = cached ? ReadCachedBundle(url, 0) : ReadBundleFile(url);
    if (!read.error.empty()) {
        LogError(read.error);
    } else if (read.bundle && !Contains(bundleName)) {
        // another request may have added it meanwhile: the first to finish is kept
        m_Bundlers[bundleName] = read.bundle;
    }
}

Sequence MgrBundle::IE_LoadBundle(std::string bundleName) { return ReadBundle(std::move(bundleName), false); }
Sequence MgrBundle::IE_LoadCacheBundle(std::string bundleName) { return ReadBundle(std::move(bundleName), true); }

Sequence MgrBundle::LoadHeld(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload,
                             bool async) {
    auto it = m_Bundlers.find(bundleName);
    if (it == m_Bundlers.end()) co_return;
    auto bundle = it->second;
    if (async) {
        co_await NextFrame();
        // the bundle may have been cleared while the load ran
        if (!Contains(bundleName)) co_return;
    }
    std::shared_ptr<Asset> object = bundle->LoadAsset(objectName);
    // An object that is not in the bundle means the handler is not called, but autoUnload still
    // applies.
    if (object && initHandler) initHandler(object);
    // the bundle goes; the object just handed out stays valid
    if (autoUnload) Unload(bundleName, false);
}

Sequence MgrBundle::Load(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload,
                         bool cached, bool async) {
    if (!Contains(bundleName)) {
        co_await ReadBundle(bundleName, cached);
        if (!Contains(bundleName)) co_return;  // the read failed and was logged
    }
    co_await LoadHeld(std::move(bundleName), std::move(objectName), std::move(initHandler), autoUnload, async);
}

Sequence MgrBundle::IE_LoadAsset(std::string b, std::string o, Handler h, bool u) {
    return Load(std::move(b), std::move(o), std::move(h), u, false, false);
}
Sequence MgrBundle::IE_LoadCacheAsset(std::string b, std::string o, Handler h, bool u) {
    return Load(std::move(b), std::move(o), std::move(h), u, true, false);
}
Sequence MgrBundle::IE_LoadAssetAsync(std::string b, std::string o, Handler h, bool u) {
    return Load(std::move(b), std::move(o), std::move(h), u, false, true);
}
Sequence MgrBundle::IE_LoadCacheAssetAsync(std::string b, std::string o, Handler h, bool u) {
    return Load(std::move(b), std::move(o), std::move(h), u, true, true);
}

TT_REGISTER_COMPONENT(MgrBundle) {}

}  // namespace tt
