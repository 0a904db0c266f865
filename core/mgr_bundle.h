#pragma once
// Reads bundle files from the read-only data folder, holds them by name, and loads named objects out
// of them for its callers. Every request is a timed sequence the caller starts (the template manager
// starts them on itself); the level loader empties the table before each scene switch.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/data/resources.h"
#include "platform/core/sequence.h"

namespace tt {

class Bundle;

class MgrBundle : public Component {
    TT_COMPONENT(MgrBundle)
 public:
    using Handler = std::function<void(std::shared_ptr<Asset>)>;

    std::map<std::string, std::shared_ptr<Bundle>> m_Bundlers;
    static constexpr const char* m_FileSuffix = ".ttb";
    std::string m_URL;

    void OnCreate() override;

    bool Contains(const std::string& bundleName) const;
    void Unload(const std::string& bundleName, bool force);
    void Clear(bool force);

    Sequence IE_LoadBundle(std::string bundleName);
    Sequence IE_LoadCacheBundle(std::string bundleName);

    // The asset loaders: plain or cached bundle read, object load at once or awaited, any kind or T.
    Sequence IE_LoadAsset(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload);
    Sequence IE_LoadCacheAsset(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload);
    Sequence IE_LoadAssetAsync(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload);
    Sequence IE_LoadCacheAssetAsync(std::string bundleName, std::string objectName, Handler initHandler,
                                    bool autoUnload);
    template <class T>
    Sequence IE_LoadAsset(std::string bundleName, std::string objectName,
                          std::function<void(std::shared_ptr<T>)> initHandler, bool autoUnload) {
        return Load(std::move(bundleName), std::move(objectName), Typed<T>(std::move(initHandler)), autoUnload,
                    false, false);
    }
    template <class T>
    Sequence IE_LoadCacheAsset(std::string bundleName, std::string objectName,
                               std::function<void(std::shared_ptr<T>)> initHandler, bool autoUnload) {
        return Load(std::move(bundleName), std::move(objectName), Typed<T>(std::move(initHandler)), autoUnload,
                    true, false);
    }
    template <class T>
    Sequence IE_LoadAssetAsync(std::string bundleName, std::string objectName,
                               std::function<void(std::shared_ptr<T>)> initHandler, bool autoUnload) {
        return Load(std::move(bundleName), std::move(objectName), Typed<T>(std::move(initHandler)), autoUnload,
                    false, true);
    }
    template <class T>
    Sequence IE_LoadCacheAssetAsync(std::string bundleName, std::string objectName,
                                    std::function<void(std::shared_ptr<T>)> initHandler, bool autoUnload) {
        return Load(std::move(bundleName), std::move(objectName), Typed<T>(std::move(initHandler)), autoUnload,
                    true, true);
    }

    // The file of a bundle: m_URL + name + m_FileSuffix.
    std::string BundleUrl(const std::string& bundleName) const;

 private:
    // A typed request asks for an object of its kind: another kind counts as not found.
    template <class T> static Handler Typed(std::function<void(std::shared_ptr<T>)> handler) {
        if (!handler) return {};
        return [handler](std::shared_ptr<Asset> a) {
            if (auto t = std::dynamic_pointer_cast<T>(a)) handler(std::move(t));
        };
    }
    Sequence ReadBundle(std::string bundleName, bool cached);
    Sequence Load(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload, bool cached,
                  bool async);
    Sequence LoadHeld(std::string bundleName, std::string objectName, Handler initHandler, bool autoUnload,
                      bool async);
};

}  // namespace tt
