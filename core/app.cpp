/*
 * Builds the application object on first demand and keeps references to it and its managers in one
 * registry, which the static getters read. A getter first goes through MgrConfig, which
 * instantiates the "App" template or a fallback; App's creation step then registers the App,
 * creates the managers in a fixed order and runs the start-up checks. The scene manager goes the
 * other way: it registers itself when created and is replaced as scenes change. The rest forwards
 * logging, reports analytics events and registers component fields.
 */
#include "core/app.h"

#include <stdexcept>

#include "core/mgr_audio.h"
#include "core/mgr_bundle.h"
#include "core/mgr_level.h"
#include "core/mgr_prefab.h"
#include "core/mgr_resource.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/host/system.h"
#include "platform/render/texture.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// References rather than owning pointers: an entry whose object has been destroyed tests as empty.
// The creating flag is up while MgrConfig builds the App, so a getter called from inside that work
// does not start a second one.
struct Registry {
    Ref<App> app;
    Ref<tt::MgrTool> tool;
    Ref<tt::MgrData> data;
    Ref<tt::MgrResource> resource;
    Ref<tt::MgrBundle> bundle;
    Ref<tt::MgrAudio> audio;
    Ref<tt::MgrPrefab> prefab;
    Ref<tt::MgrLevel> level;
    Ref<tt::MgrScene> scene;
    bool creating = false;
};
// Held in a function so that it is constructed on first use, whatever order the static objects of
// other files are initialised in.
Registry& R() {
    static Registry r;
    return r;
}

// Without its template the core cannot be configured; rather than leave every caller with nothing,
// build the bare minimum (an App with its MgrData child) and say loudly what is missing.
GameObject* BuildFallbackApp() {
    App::LogError("the template \"App\" is missing or faulty: starting with default settings");
    auto root = std::make_unique<GameObject>("App");
    auto data = std::make_unique<GameObject>("MgrData");
    data->AddComponent<MgrData>();
    GameObject* rawData = data.get();
    GameObject* raw = SceneManager::GetActiveScene().AddRoot(std::move(root));
    SceneManager::GetActiveScene().AddRoot(std::move(data));
    rawData->SetParent(raw, false);
    raw->AddComponent<App>();  // not live yet: its creation step runs in Awaken, after MgrData exists
    // Awaken runs App::OnCreate, whose InitMgr looks for the "MgrData" child; that is why the
    // child is attached before this call.
    World::Awaken(*raw);
    return raw;
}

}  // namespace

// Returns null only while the App is still being built and has not yet registered itself.
App* App::MgrConfig() {
    Registry& r = R();
    if (!r.app && !r.creating) {
        r.creating = true;
        auto tmpl = Resources::Load<Template>("App");
        GameObject* copy = nullptr;
        // A template that loads but has no App on its root counts as faulty too, and takes the
        // fallback.
        if (tmpl && tmpl->root().GetComponent<App>()) copy = Instantiate(*tmpl);
        else copy = BuildFallbackApp();
        copy->SetName("App");
        // OnCreate normally has registered the App by now; this covers a copy whose creation step
        // has not run yet.
        if (!r.app) r.app = copy->GetComponent<App>();
        r.creating = false;
    }
    return r.app.get();
}

bool App::CheckPreExist() { return MgrConfig() != nullptr; }

// These getters read the registry after making sure the core exists. During start-up a manager not
// yet made still comes back null: code running while MgrAudio is created gets null from MgrLevel,
// which is assigned last.
tt::MgrTool* App::MgrTool() { CheckPreExist(); return R().tool.get(); }
tt::MgrData* App::MgrData() { CheckPreExist(); return R().data.get(); }
tt::MgrResource* App::MgrResource() { CheckPreExist(); return R().resource.get(); }
tt::MgrBundle* App::MgrBundle() { CheckPreExist(); return R().bundle.get(); }
tt::MgrAudio* App::MgrAudio() { CheckPreExist(); return R().audio.get(); }
tt::MgrPrefab* App::MgrPrefab() { CheckPreExist(); return R().prefab.get(); }
tt::MgrLevel* App::MgrLevel() { CheckPreExist(); return R().level.get(); }

tt::MgrScene* App::MgrScene() {
    Registry& r = R();
    if (r.scene) return r.scene.get();
    GameObject* holder = GameObject::Create("MgrScene");
    // AddComponent leads through MgrScene::OnCreate to SetMgrScene, which fills r.scene before the
    // return below reads it.
    holder->AddComponent<tt::MgrScene>();  // registers itself as it is created
    return r.scene.get();
}

void App::SetMgrScene(tt::MgrScene* value) {
    // A null or dead manager is refused and the earlier registration stays.
    if (!value || !value->alive()) {
        LogError("MgrScene Error!");
        return;
    }
    CheckPreExist();
    R().scene = value;
}

void App::OnCreate() {
    Registry& r = R();
    // Must come before InitMgr: a manager that calls an App getter while being created then finds
    // this App. An App that did not come through MgrConfig has no creating flag to protect it, so
    // only this entry prevents a second build.
    if (!r.app) r.app = this;
    // The managers hang below this object, so they survive scene switches along with it.
    DontDestroyOnLoad(&gameObject());
    InitPlugins();
    InitMgr();
    InitFPS();
    CheckFirstRun();
    CheckUpdate();
}

void App::InitPlugins() {
    if (_GestureRoot) Instantiate(*_GestureRoot);
}

void App::InitMgr() {
    Registry& r = R();
    GameObject* dataHolder = gameObject().FindChild("MgrData");
    r.data = dataHolder ? dataHolder->GetComponent<tt::MgrData>() : nullptr;
    if (!r.data) {
        // the template must carry it; a build without it still runs, with nothing to carry between scenes
        LogError("the App has no child \"MgrData\" with its MgrData component");
        GameObject* made = GameObject::Create("MgrData");
        r.data = made->AddComponent<tt::MgrData>();
        // Attached below the App so that the data persists with it and a later FindChild finds it.
        made->SetParent(&gameObject(), false);
    }
    // each manager may rely on those made before it
    r.tool = CreateMgr<tt::MgrTool>(gameObject());
    r.resource = CreateMgr<tt::MgrResource>(gameObject());
    r.bundle = CreateMgr<tt::MgrBundle>(gameObject());
    r.audio = CreateMgr<tt::MgrAudio>(gameObject());
    r.prefab = CreateMgr<tt::MgrPrefab>(gameObject());
    r.level = CreateMgr<tt::MgrLevel>(gameObject());
}

void App::InitFPS() {
    if (System::platform() == RuntimePlatform::Android || System::platform() == RuntimePlatform::IPhone)
        System::SetTargetFrameRate(60);
}

void App::CheckFirstRun() {
    // Only the key's presence counts; the stored text "false" is never read here. The first launch
    // finds no key, sets FirstRun and writes it, so the next launch takes the other branch.
    if (!Settings::HasKey("FirstRun")) {
        FirstRun = true;
        Settings::SetString("FirstRun", "false");
    } else {
        FirstRun = false;
    }
}

void App::CheckUpdate() {
    // the Huawei store's own update check runs in the Android host
    if (_ExportType == ExportType::HuaWeiFree) System::CallHost("HWCheckUpdate");
}

void App::Log(const std::string& value) { tt::Log(value); }
void App::LogError(const std::string& value) { tt::LogError(value); }
void App::LogWarning(const std::string& value) { tt::LogWarning(value); }

void App::ResetForTests() {
    // Drops the references without destroying the objects; the next getter call builds a new App.
    R() = Registry{};
    FirstRun = false;
}

// MS_EXP does not override this, so a map scene's manager registers through it as well.
void MgrScene::OnCreate() { App::SetMgrScene(this); }

void AnalyticsBridge::LogEvent(const std::string& eventName) {
    try {
        System::LogAnalyticsEvent(eventName);
    } catch (const std::exception& e) {
        // Both handlers log and swallow the failure, the second catching what does not derive from
        // std::exception, so scene hooks can call LogEvent without guarding it.
        App::Log(std::string(kServiceName) + " : " + e.what());
    } catch (...) {
        App::Log(std::string(kServiceName) + " : unknown error");
    }
}

void SceneAnalyticsLog::OnEnable() { AnalyticsBridge::LogEvent("Enter_" + SceneManager::ActiveSceneName()); }
void SceneAnalyticsLog::OnDestroy() { AnalyticsBridge::LogEvent("Exit_" + SceneManager::ActiveSceneName()); }

TT_REGISTER_COMPONENT(App) {
    t.Field("_GestureRoot", &App::_GestureRoot);
    t.Field("_ExportType", &App::_ExportType);
    t.Field("_AssetType", &App::_AssetType);
    t.Field("_AppID", &App::_AppID);
    t.Field("_RateUrlApplePay", &App::_RateUrlApplePay);
    t.Field("_RateUrlGoogleFree", &App::_RateUrlGoogleFree);
    t.Field("_RateUrlAmazonFree", &App::_RateUrlAmazonFree);
    t.Field("_RateUrlHuaWeiFree", &App::_RateUrlHuaWeiFree);
    t.Field("_RateUrlGooglePaid", &App::_RateUrlGooglePaid);
    t.Field("_RateUrlAmazonPaid", &App::_RateUrlAmazonPaid);
    t.Field("_RateUrlHuaWeiPaid", &App::_RateUrlHuaWeiPaid);
    t.Field("_AdUrlGoogleAmazon", &App::_AdUrlGoogleAmazon);
    t.Field("_AdUrlHuaWei", &App::_AdUrlHuaWei);
    t.Field("_AdUrlAppleCN", &App::_AdUrlAppleCN);
    t.Field("_AdUrlApple", &App::_AdUrlApple);
    t.Field("_AdUrlDefault", &App::_AdUrlDefault);
    t.Field("_CountryCode", &App::_CountryCode);
}
TT_REGISTER_COMPONENT(MgrData) { t.Field("car", &MgrData::car); }
TT_REGISTER_COMPONENT(MgrScene) {}
TT_REGISTER_COMPONENT_BASE(MS_EXP, MgrScene) { t.Field("_wheelSprites", &MS_EXP::_wheelSprites); }
TT_REGISTER_COMPONENT(SceneAnalyticsLog) {}

}  // namespace tt
