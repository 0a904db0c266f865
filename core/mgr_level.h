#pragma once
// Scene switches. Every change of scene in the game goes through MgrLevel::Load, which refuses a
// second request while a switch is under way and then runs one of the switching sequences below on
// the persistent App object, so the sequence carries on across the switch it causes. Before the old
// scene goes, Deallocate empties the other managers' per-scene pools so nothing of the old scene is
// called back in the new one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/data/bundle.h"
#include "platform/ui/input.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class AsyncOperation;

// A callback list keyed by the handle Add returns (std::function cannot be compared, so a
// subscriber keeps its handle to unsubscribe).
class LevelEvent {
 public:
    using Callback = std::function<void(const std::string&)>;
    int Add(Callback callback);
    void Remove(int handle) { m_callbacks.erase(handle); }
    bool empty() const { return m_callbacks.empty(); }
    // Calls every subscriber, in the order they subscribed; one that unsubscribes meanwhile is skipped.
    void Invoke(const std::string& levelName);

 private:
    std::map<int, Callback> m_callbacks;
    int m_next = 1;
};

// A bundle file being read: done once the read has finished, with its bundle or its error text.
struct BundleRead {
    bool done = false;
    BundleReadResult result;
};

class MgrLevel : public Component {
    TT_COMPONENT(MgrLevel)
 public:
    enum class LoadType : int32_t {
        Default = 0,
        FadeAsync = 1,
        StreamAsync = 2,
        StreamFadeAsync = 3,
        LoadingFadeAsync = 4,
        LoadingStreamFadeAsync = 5,
        LoadingCacheStreamFadeAsync = 6,
        LoadingCacheStreamFadeInAsync = 7,
    };

    LevelEvent Event_PreLoad;     // during the clean-up, with the name of the scene about to come
    LevelEvent Event_BeforeLoad;  // at the start of an accepted Load, with the requested name
    std::string m_URL;            // where scene bundle files are, ending in "/"
    bool m_Loading = false;       // busy from an accepted Load until 0.3 s after the next scene loaded
    std::shared_ptr<BundleRead> m_Stream;     // the bundle read of the running sequence
    std::shared_ptr<AsyncOperation> m_Asy;    // the held-back load of the held-activation sequence
    std::string m_LevelName;      // the scene asked for last

    // How long the loader stays busy after a scene has finished loading, and how long the white screen
    // is held before and after the scene underneath changes.
    static constexpr float kBusyRelease = 0.3f;
    static constexpr float kFadeHold = 0.3f;
    // How long the "Loading" scene shows before the target is loaded (without bundles).
    static constexpr float kLoadingShow = 1;
    // The held-back load is let through once it gets this far.
    static constexpr float kHeldProgress = 0.85f;
    static constexpr const char* kLoadingScene = "Loading";
    // Where a switch that failed behind the "Loading" scene takes the child: the truck choice.
    static constexpr const char* kFallbackScene = "selectcar";

    // --- hooks
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- operations
    // Asks for a switch to `levelName` after `delay` seconds; false (and nothing else happens) while a
    // switch is under way.
    bool Load(const std::string& levelName, float delay, LoadType levelType);
    // The clean-up run just before the old scene is replaced.
    void Deallocate();
    // The file a scene's bundle is read from.
    std::string SceneBundleUrl(const std::string& levelName) const;

    // --- the switching sequences
    Sequence IE_Default(std::string levelName, float delay);
    Sequence IE_FadeAsync(std::string levelName, float delay);
    Sequence IE_StreamAsync(std::string levelName, float delay);
    Sequence IE_StreamFadeAsync(std::string levelName, float delay);
    Sequence IE_LoadingFadeAsync(std::string levelName, float delay, bool autoFadeIn);
    Sequence IE_LoadingStreamFadeAsync(std::string levelName, float delay);
    Sequence IE_LoadingCacheStreamFadeAsync(std::string levelName, float delay, bool autoFadeIn);

 private:
    // Starts reading the scene's bundle into m_Stream (plainly or through the versioned cache).
    void StartRead(const std::string& levelName, bool cached);
    Sequence IE_Read(std::shared_ptr<BundleRead> read, std::string url, bool cached);
    // Awaits m_Stream; false (the error logged, the read released) when it failed.
    Sequence AwaitRead(std::shared_ptr<bool> ok);
    // After `delay`: fades to white, cleans up and shows the "Loading" scene.
    Sequence FadeToLoading(float delay);
    // FadeToLoading while the scene bundle is read, then waits for the read.
    Sequence ShowLoadingWhileReading(std::string levelName, float delay, bool cached, std::shared_ptr<bool> ok);
    void ReleaseRead();
    // A scene that could not be built leaves the current one up; the loader must not stay busy for
    // good, or every later switch (and the back key) would be refused.
    void ReleaseAfterFailure();
    // After a failed read or load behind the "Loading" scene: out of it to the truck choice, faded in.
    Sequence LeaveLoadingAfterFailure();
    Sequence LoadAsyncAndWait(std::string levelName);
    void OnSceneLoaded(const std::string& sceneName);
    static void ReleaseUnusedAssets();
    static void ClearDownloadCache();

    int m_sceneListener = 0;
    std::shared_ptr<Bundle> m_bundle;  // the scene bundle taken from the read
};

// Asks the level loader for a switch when a key goes down: how test scenes and debug builds reach
// every load type without a button of their own. Logs whether the request was taken.
class LoadOnKey : public Component {
    TT_COMPONENT(LoadOnKey)
 public:
    std::string key = "n";  // a key name as the input facility reads it ("a".."z", "0".."9", "space")
    std::string levelName;
    float delay = 0;
    MgrLevel::LoadType loadType = MgrLevel::LoadType::LoadingCacheStreamFadeAsync;

    void OnStart() override;  // warns about a key name that names no key
    void OnUpdate() override;
};

TT_ENUM(MgrLevel::LoadType, Default, FadeAsync, StreamAsync, StreamFadeAsync, LoadingFadeAsync,
        LoadingStreamFadeAsync, LoadingCacheStreamFadeAsync, LoadingCacheStreamFadeInAsync)

}  // namespace tt
