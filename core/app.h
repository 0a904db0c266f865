#pragma once
// The application object: the one object that lives for the whole run. It is made from the template
// "App" the first time anything asks for it, survives every scene switch, and owns the managers.
#include <cstdint>
#include <string>

#include "platform/core/object.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"

namespace tt {

class MgrTool;
class MgrData;
class MgrResource;
class MgrBundle;
class MgrAudio;
class MgrPrefab;
class MgrLevel;
class MgrScene;

// The distribution channel of a build; the rating prompts and the cross-promotion panel read it.
enum class ExportType : int32_t {
    GoogleFree = 0, GooglePaid = 1, AmazonFree = 2, AmazonPaid = 3, HuaWeiFree = 4, HuaWeiPaid = 5, ApplePay = 6
};
// Whether scenes and templates come from the built-in resources or from bundle files.
enum class AssetType : int32_t { Resource = 0, Bundle = 1 };

class App : public Component {
    TT_COMPONENT(App)
 public:
    // --- set on the "App" template
    TemplateRef _GestureRoot;
    ExportType _ExportType = ExportType::GoogleFree;
    AssetType _AssetType = AssetType::Resource;
    int32_t _AppID = 0;
    std::string _RateUrlApplePay, _RateUrlGoogleFree, _RateUrlAmazonFree, _RateUrlHuaWeiFree;
    std::string _RateUrlGooglePaid, _RateUrlAmazonPaid, _RateUrlHuaWeiPaid;
    // The cross-promotion server's base addresses, each ending in "/": for the Google and Amazon
    // stores, the Huawei store, the Apple store in China and elsewhere, and the one used before a button
    // has chosen; and the country the build is for ("CN" picks the Apple store's Chinese server).
    std::string _AdUrlGoogleAmazon, _AdUrlHuaWei, _AdUrlAppleCN, _AdUrlApple, _AdUrlDefault;
    std::string _CountryCode;

    // true only in the run that first found no "FirstRun" setting
    static inline bool FirstRun = false;

    void OnCreate() override;

    // --- the registry: asking for any of these brings the whole core into being
    static App* MgrConfig();
    static bool CheckPreExist();
    static tt::MgrTool* MgrTool();
    static tt::MgrData* MgrData();
    static tt::MgrResource* MgrResource();
    static tt::MgrBundle* MgrBundle();
    static tt::MgrAudio* MgrAudio();
    static tt::MgrPrefab* MgrPrefab();
    static tt::MgrLevel* MgrLevel();
    // The current scene's manager; one is made in the current scene if it has none.
    static tt::MgrScene* MgrScene();
    static void SetMgrScene(tt::MgrScene* value);

    // Find-or-create a manager below the App object.
    template <class T> T* CreateMgr(GameObject& parent);

    static void Log(const std::string& value);
    static void LogError(const std::string& value);
    static void LogWarning(const std::string& value);

    // Forgets the registered App and managers (tests that reset the world between cases).
    static void ResetForTests();

 private:
    void InitPlugins();
    void InitMgr();
    void InitFPS();
    void CheckFirstRun();
    void CheckUpdate();
};

template <class T>
T* App::CreateMgr(GameObject& parent) {
    // a manager already on the template is reused, not duplicated (own object first, then below)
    if (T* found = gameObject().GetComponentInChildren<T>(true)) return found;
    GameObject* holder = GameObject::Create(T::kTypeName);
    T* made = holder->AddComponent<T>();
    holder->SetParent(&parent, false);
    return made;
}

// Data that crosses from map selection into the map: the chosen vehicle's template.
class MgrData : public Component {
    TT_COMPONENT(MgrData)
 public:
    TemplateRef car;
};

// The current scene's manager: every scene has at most one, registered when it is created.
class MgrScene : public Component {
    TT_COMPONENT(MgrScene)
 public:
    void OnCreate() override;
};

class Sprite;
// The map scenes' manager: the wheel pictures the wheel-change station offers, by index.
class MS_EXP : public MgrScene {
    TT_COMPONENT(MS_EXP)
 public:
    std::vector<std::shared_ptr<Sprite>> _wheelSprites;
};

// Sends analytics events; a failing service never reaches the caller.
class AnalyticsBridge {
 public:
    static void LogEvent(const std::string& eventName);
    static constexpr const char* kServiceName = "Analytics";
};

// Reports the visits of the scene it sits in: "Enter_" + scene when enabled, "Exit_" + scene when gone.
class SceneAnalyticsLog : public Component {
    TT_COMPONENT(SceneAnalyticsLog)
 public:
    void OnEnable() override;
    void OnDestroy() override;
};

TT_ENUM(ExportType, GoogleFree, GooglePaid, AmazonFree, AmazonPaid, HuaWeiFree, HuaWeiPaid, ApplePay)
TT_ENUM(AssetType, Resource, Bundle)

}  // namespace tt
