/*
 * Runs scene switches as sequences picked by load type. Load marks the loader busy and starts one;
 * it waits out the delay, runs Deallocate and loads the scene, with fades, the "Loading" scene or
 * a bundle read around that. The sequences do not clear the busy flag themselves: OnSceneLoaded or
 * ReleaseAfterFailure schedules that through the tool manager. The streamed sequences share
 * m_Stream and m_bundle, and the bundle has to stay held until its scene has loaded. LoadOnKey
 * turns a key press into a Load call.
 */
#include "core/mgr_level.h"

#include <filesystem>
#include <system_error>

#include "core/app.h"
#include "core/fade_scene.h"
#include "core/mgr_audio.h"
#include "core/mgr_bundle.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/host/system.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/data/registry.h"

namespace tt {

TT_REGISTER_COMPONENT(MgrLevel) {
    t.Field("m_URL", &MgrLevel::m_URL);
    t.Field("m_Loading", &MgrLevel::m_Loading);
    t.Field("m_LevelName", &MgrLevel::m_LevelName);
}

TT_REGISTER_COMPONENT(LoadOnKey) {
    t.Field("key", &LoadOnKey::key);
    t.Field("levelName", &LoadOnKey::levelName);
    t.Field("delay", &LoadOnKey::delay);
    t.Field("loadType", &LoadOnKey::loadType);
}

namespace {

// Every sprite, texture and event listener of the UI toolkit goes at each switch, even on persistent
// objects, so no widget of the old scene is drawn or called back in the new one.
template <class T>
void DestroyAllOf() {
    // Destroyed at once rather than with Destroy, because the sequences go on to load the next
    // scene right after the clean-up.
    for (T* part : FindObjectsOfType<T>(true)) DestroyImmediate(part);
}
void DestroyUiToolkitParts() {
    DestroyAllOf<UISprite>();
    DestroyAllOf<UITexture>();
    DestroyAllOf<UIEventListener>();
}

}  // namespace

// ------------------------------------------------------------------------------------------ LevelEvent

int LevelEvent::Add(Callback callback) {
    // Handles start at 1 and only grow, so the map's key order is the order of subscribing, and 0
    // is free to mean "no subscription".
    int handle = m_next++;
    m_callbacks[handle] = std::move(callback);
    return handle;
}

void LevelEvent::Invoke(const std::string& levelName) {
    // The handles are copied first so that callbacks may add or remove subscribers without
    // upsetting the loop. With handles 1, 2 and 3, if 1 removes 2, then 1 and 3 run. A subscriber
    // added during the round waits for the next Invoke.
    std::vector<int> handles;
    for (auto& [handle, fn] : m_callbacks) handles.push_back(handle);
    for (int handle : handles) {
        auto it = m_callbacks.find(handle);
        if (it == m_callbacks.end() || !it->second) continue;
        Callback fn = it->second;  // a copy: the callback may unsubscribe itself
        fn(levelName);
    }
}

// ------------------------------------------------------------------------------------------ MgrLevel

void MgrLevel::OnCreate() {
    std::string folder = Resources::CookedDir() + "/bundles";
    m_URL = System::platform() == RuntimePlatform::Android ? folder + "/" : "file://" + folder + "/";
}

void MgrLevel::OnEnable() {
    // The listener's handle doubles as the "already listening" flag, so enabling twice does not
    // register twice.
    if (m_sceneListener) return;
    // The listener captures a Ref instead of the bare pointer, so a scene that loads after this
    // component has gone finds nothing to call.
    Ref<MgrLevel> self(this);
    m_sceneListener = SceneManager::AddSceneLoadedListener([self](const std::string& name) {
        if (MgrLevel* level = self.get()) level->OnSceneLoaded(name);
    });
}

void MgrLevel::OnDisable() {
    if (m_sceneListener) SceneManager::RemoveSceneLoadedListener(m_sceneListener);
    // Back to 0, or the next OnEnable would take the old handle for a live one and never listen
    // again.
    m_sceneListener = 0;
}

bool MgrLevel::Load(const std::string& levelName, float delay, LoadType levelType) {
    if (m_Loading) return false;
    // Set before the event and before the delay starts, so a subscriber that calls Load from
    // Event_BeforeLoad is refused, as is a request made while the delay runs.
    m_Loading = true;
    m_LevelName = levelName;
    Event_BeforeLoad.Invoke(levelName);

    // Streamed types need scene bundles. Without them each falls back to its unstreamed
    // counterpart, so StreamFadeAsync, for example, runs IE_FadeAsync.
    bool bundles = App::MgrConfig() && App::MgrConfig()->_AssetType == AssetType::Bundle;
    Sequence sequence;
    switch (levelType) {
        case LoadType::Default: sequence = IE_Default(levelName, delay); break;
        case LoadType::FadeAsync: sequence = IE_FadeAsync(levelName, delay); break;
        case LoadType::StreamAsync:
            sequence = bundles ? IE_StreamAsync(levelName, delay) : IE_Default(levelName, delay);
            break;
        case LoadType::StreamFadeAsync:
            sequence = bundles ? IE_StreamFadeAsync(levelName, delay) : IE_FadeAsync(levelName, delay);
            break;
        case LoadType::LoadingFadeAsync: sequence = IE_LoadingFadeAsync(levelName, delay, true); break;
        case LoadType::LoadingStreamFadeAsync:
            sequence = bundles ? IE_LoadingStreamFadeAsync(levelName, delay)
                               : IE_LoadingFadeAsync(levelName, delay, true);
            break;
        case LoadType::LoadingCacheStreamFadeAsync:
            sequence = bundles ? IE_LoadingCacheStreamFadeAsync(levelName, delay, true)
                               : IE_LoadingFadeAsync(levelName, delay, true);
            break;
        case LoadType::LoadingCacheStreamFadeInAsync:
            // The false is autoFadeIn: after a successful load this type does not call FadeIn
            // itself, which leaves lifting the white to other code.
            sequence = bundles ? IE_LoadingCacheStreamFadeAsync(levelName, delay, false)
                               : IE_LoadingFadeAsync(levelName, delay, false);
            break;
        default:
            // a number from data that names no load type: switch plainly rather than hang busy
            LogWarning("MgrLevel: unknown load type " + std::to_string(static_cast<int>(levelType)) +
                       " for '" + levelName + "': loading it plainly");
            sequence = IE_Default(levelName, delay);
            break;
    }
    StartSequence(std::move(sequence));
    return true;
}

void MgrLevel::Deallocate() {
    if (MgrAudio* audio = App::MgrAudio()) audio->Clear();
    if (MgrBundle* bundle = App::MgrBundle()) bundle->Clear(true);
    // Drops the pending delayed calls, so a busy release has to be scheduled after Deallocate, not
    // before it. Event_PreLoad also comes later, which lets its subscribers schedule calls that
    // survive the switch.
    if (MgrTool* tool = App::MgrTool()) tool->Clear();
    if (!m_LevelName.empty()) Event_PreLoad.Invoke(m_LevelName);
    DestroyUiToolkitParts();
    // Last, once the managers and the widgets have let go of the assets they held.
    ReleaseUnusedAssets();
}

std::string MgrLevel::SceneBundleUrl(const std::string& levelName) const {
    return m_URL + levelName + kBundleSuffix;
}

// ------------------------------------------------------------------------------------ the sequences

Sequence MgrLevel::IE_Default(std::string levelName, float delay) {
    co_await Wait(delay);
    Deallocate();
    // Only a failure is handled here; after a successful load OnSceneLoaded releases the loader.
    if (!SceneManager::LoadScene(levelName)) ReleaseAfterFailure();
}

Sequence MgrLevel::IE_FadeAsync(std::string levelName, float delay) {
    co_await Wait(delay);
    FadeScene::FadeOut();
    // The clean-up destroys the old scene's widgets, so the white is held for 0.3 s first to hide
    // them vanishing.
    co_await Wait(kFadeHold);
    Deallocate();
    co_await LoadAsyncAndWait(levelName);
    // Also reached when the load failed, so the screen does not stay white over the old scene.
    FadeScene::FadeIn();
}

Sequence MgrLevel::IE_StreamAsync(std::string levelName, float delay) {
    // The read starts before the delay, so the two overlap: with a delay of 1 s and a read of 0.4
    // s, the read adds no waiting.
    StartRead(levelName, false);
    co_await Wait(delay);
    Deallocate();
    // The result comes back through a shared flag, which stays valid for both sequences however
    // many frames the wait takes.
    auto ok = std::make_shared<bool>(false);
    co_await AwaitRead(ok);
    if (!*ok) co_return;
    co_await LoadAsyncAndWait(levelName);
    // Only now may the bundle go, as the scene was loaded with it held. Passing false leaves the
    // objects already loaded from it alive.
    if (m_bundle) m_bundle->Unload(false);
    ReleaseRead();
}

Sequence MgrLevel::IE_StreamFadeAsync(std::string levelName, float delay) {
    StartRead(levelName, false);
    co_await Wait(delay);
    FadeScene::FadeOut();
    co_await Wait(kFadeHold);
    Deallocate();
    auto ok = std::make_shared<bool>(false);
    co_await AwaitRead(ok);
    if (!*ok) {
        FadeScene::FadeIn();  // back to the scene that asked, which still stands
        co_return;
    }
    co_await LoadAsyncAndWait(levelName);
    FadeScene::FadeIn();
    if (m_bundle) m_bundle->Unload(false);
    ReleaseRead();
}

// Leaves the "Loading" scene visible, with the white lifting. Deallocate runs here, so the
// sequences built on this step do not run it again before the target scene.
Sequence MgrLevel::FadeToLoading(float delay) {
    co_await Wait(delay);
    FadeScene::FadeOut();
    co_await Wait(kFadeHold);
    Deallocate();
    co_await LoadAsyncAndWait(kLoadingScene);
    FadeScene::FadeIn();
}

Sequence MgrLevel::IE_LoadingFadeAsync(std::string levelName, float delay, bool autoFadeIn) {
    co_await FadeToLoading(delay);
    // With no delay, the target starts loading after at least 1.6 s: 0.3 s of white, 1 s of the
    // "Loading" scene and 0.3 s of white again.
    co_await Wait(kLoadingShow);
    FadeScene::FadeOut();
    co_await Wait(kFadeHold);
    co_await LoadAsyncAndWait(levelName);
    if (autoFadeIn) FadeScene::FadeIn();
    ReleaseUnusedAssets();
}

// The read and the way to the "Loading" scene run side by side, so the wait is the longer of the
// two, not their sum.
Sequence MgrLevel::ShowLoadingWhileReading(std::string levelName, float delay, bool cached,
                                           std::shared_ptr<bool> ok) {
    StartRead(levelName, cached);
    co_await FadeToLoading(delay);
    co_await AwaitRead(ok);
}

Sequence MgrLevel::IE_LoadingStreamFadeAsync(std::string levelName, float delay) {
    auto ok = std::make_shared<bool>(false);
    co_await ShowLoadingWhileReading(levelName, delay, false, ok);
    // AwaitRead has already logged the error and released the read, so only the way out of the
    // "Loading" scene remains.
    if (!*ok) co_return co_await LeaveLoadingAfterFailure();
    FadeScene::FadeOut();
    co_await LoadAsyncAndWait(levelName);
    FadeScene::FadeIn();
    if (m_bundle) m_bundle->Unload(false);
    ReleaseRead();
}

Sequence MgrLevel::IE_LoadingCacheStreamFadeAsync(std::string levelName, float delay, bool autoFadeIn) {
    auto ok = std::make_shared<bool>(false);
    co_await ShowLoadingWhileReading(levelName, delay, true, ok);
    if (!*ok) co_return co_await LeaveLoadingAfterFailure();

    m_Asy = SceneManager::LoadSceneAsync(levelName);
    // Holds the new scene back while it loads, so that it cannot replace the "Loading" scene
    // before the white is up.
    m_Asy->allowSceneActivation = false;
    // The loop below cannot wait for isDone alone, because a held-back load does not finish until
    // it is let through. At progress 0.84 it waits another frame; at 0.85 it goes on.
    std::shared_ptr<AsyncOperation> held = m_Asy;
    while (!held->isDone() && held->progress() < kHeldProgress) co_await NextFrame();
    FadeScene::FadeOut();
    co_await Wait(kFadeHold);
    // Let through only after the white has been held, so the scenes change behind it.
    held->allowSceneActivation = true;
    co_await Wait(kFadeHold);
    // Unlike a failed read, a failed load still has its bundle held, so it is unloaded and
    // released here before leaving for the fallback scene.
    if (held->failed()) {
        m_Asy.reset();
        if (m_bundle) m_bundle->Unload(false);
        ReleaseRead();
        co_return co_await LeaveLoadingAfterFailure();
    }
    m_Asy.reset();
    if (autoFadeIn) FadeScene::FadeIn();
    if (m_bundle) m_bundle->Unload(false);
    ReleaseRead();
}

// ------------------------------------------------------------------------------------------ helpers

void MgrLevel::StartRead(const std::string& levelName, bool cached) {
    // Each read gets its own object, which IE_Read holds as well, so an earlier read that is still
    // running cannot write its result into this one.
    m_Stream = std::make_shared<BundleRead>();
    m_bundle.reset();
    StartSequence(IE_Read(m_Stream, SceneBundleUrl(levelName), cached));
}

Sequence MgrLevel::IE_Read(std::shared_ptr<BundleRead> read, std::string url, bool cached) {
    // a file read takes at least a frame, as it would on a phone
    co_await NextFrame();
    read->result = cached ? ReadCachedBundle(url, 0) : ReadBundleFile(url);
    // A read that gives neither a bundle nor an error is turned into an error, so AwaitRead has
    // one thing to test and its success always means a bundle.
    if (read->result.error.empty() && !read->result.bundle) read->result.error = "no bundle in " + url;
    read->done = true;
}

// Sets ok only on success, so callers must pass it in as false.
Sequence MgrLevel::AwaitRead(std::shared_ptr<bool> ok) {
    std::shared_ptr<BundleRead> read = m_Stream;
    if (!read) co_return;
    while (!read->done) co_await NextFrame();
    if (!read->result.error.empty()) {
        LogError(read->result.error);
        ReleaseRead();
        ReleaseAfterFailure();
        co_return;
    }
    m_bundle = read->result.bundle;
    *ok = true;
}

// Only drops the references; a caller that wants the bundle unloaded does that first.
void MgrLevel::ReleaseRead() {
    m_Stream.reset();
    m_bundle.reset();
}

void MgrLevel::ReleaseAfterFailure() {
    if (MgrTool* tool = App::MgrTool()) tool->YieldMethod(kBusyRelease, *this, [this] { m_Loading = false; });
}

Sequence MgrLevel::LeaveLoadingAfterFailure() {
    // The error is logged; a child must never be left on the loading screen or under the white fade.
    FadeScene::FadeOut();
    co_await Wait(kFadeHold);
    // If the fallback scene loads, OnSceneLoaded ends the busy state; if it fails too,
    // LoadAsyncAndWait does.
    co_await LoadAsyncAndWait(kFallbackScene);
    FadeScene::FadeIn();
}

// Gives its caller no result: after a failure it schedules the busy release and the caller's next
// step still runs.
Sequence MgrLevel::LoadAsyncAndWait(std::string levelName) {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(levelName);
    while (!op->isDone()) co_await NextFrame();
    if (op->failed()) ReleaseAfterFailure();
}

void MgrLevel::OnSceneLoaded(const std::string&) {
    if (MgrTool* tool = App::MgrTool()) tool->YieldMethod(kBusyRelease, *this, [this] { m_Loading = false; });
    ClearDownloadCache();
    ReleaseUnusedAssets();
}

void MgrLevel::ReleaseUnusedAssets() {
    // memory is freed as the last holder lets go, so the collection after it has nothing left to do
    Resources::UnloadUnusedAssets();
}

void MgrLevel::ClearDownloadCache() {
    // The error_code overloads report through ec instead of throwing, so a missing folder or an
    // entry that cannot be deleted does not break off the scene change.
    std::error_code ec;
    std::filesystem::path dir = BundleCacheDir();
    if (!std::filesystem::is_directory(dir, ec)) return;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry.path(), ec);
}

// ----------------------------------------------------------------------------------------- LoadOnKey

void LoadOnKey::OnStart() {
    if (!KeyFromName(key)) LogWarning(gameObject().Path() + ": LoadOnKey: no key called '" + key + "'; it never asks");
}

void LoadOnKey::OnUpdate() {
    // Looked up every frame, so a key name changed while running takes effect at once.
    std::optional<Key> which = KeyFromName(key);
    if (!which || !Input::GetKeyDown(*which)) return;
    MgrLevel* level = App::MgrLevel();
    // A press during a switch is refused and logged, not queued; the key has to be pressed again.
    bool taken = level && level->Load(levelName, delay, loadType);
    Log(std::string("LoadOnKey: ") + levelName + (taken ? " taken" : " refused"));
}

}  // namespace tt
