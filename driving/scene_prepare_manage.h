#pragma once
// Sets up a map scene on creation: which of the two runs this is (the relief vehicle off to fetch a
// wreck, or the rebuilt new car on its way to the terminal station), which scenery shows, where the
// player's vehicle and the wreck stand, what the camera follows and where touches go. Every other script
// of the map finds the player's vehicle and the wreck here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gesture.h"
#include "platform/core/object.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"

namespace tt {

class FollowTarget;

// The camera's horizontal limits of both runs: (x, y) for the relief run, (z, w) for the new-car run.
struct CameraBorder {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const CameraBorder&) const = default;
};

class ScenePrepareManage : public Component {
    TT_COMPONENT(ScenePrepareManage)
 public:
    enum class CarKind : int32_t { ReliefCar = 0, NewCar = 1 };
    enum class ReliefCarStyle : int32_t { BlueReliefCar = 0, GreenReliefCar = 1, OrangeReliefCar = 2, RedReliefCar = 3 };
    enum class ScrapCarStyle : int32_t {
        ScrapJeep = 0, ScrapLuxuryA = 1, ScrapLuxuryB = 2, ScrapPickup = 3,
        ScrapSedan = 4, ScrapSportsA = 5, ScrapSportsB = 6, ScrapSportsC = 7
    };

    // --- scene data (the files keep their own keys, registered at the end of the .cpp)
    std::string sceneName;                     // "e_01" ... "e_04"; also the key of the map's run counter
    CameraBorder cameraBorder;
    Ref<GameObject> reliefCarSpawn, newCarSpawn, wreckSpawn;
    Ref<GameObject> reliefRunScenery;          // shown while the tow truck fetches the wreck
    Ref<GameObject> newCarRunScenery;          // shown while the rebuilt car drives back
    std::vector<TemplateRef> wreckTemplates;   // the map's two wrecks, by `pairIndex`
    std::vector<TemplateRef> newCarTemplates;  // what each becomes in the repair shop, by `pairIndex`

    // --- filled in by the set-up
    CarKind _carKind = CarKind::ReliefCar;
    ReliefCarStyle _reliefCarStyle = ReliefCarStyle::BlueReliefCar;
    ScrapCarStyle _scrapCarStyle = ScrapCarStyle::ScrapJeep;
    bool followsHeadBody = false;              // articulated truck: the camera follows its "HeadBody"
    Ref<FollowTarget> _followTarget;
    Ref<GameObject> playerTarget;
    Ref<GameObject> scrapTarget;
    Ref<GameObject> fingerEvents;              // the object holding the two touch detectors
    Ref<FingerDownDetector> fingerDown;
    Ref<FingerUpDetector> fingerUp;

    // Which of the map's two wreck / new-car pairs is in play: set by the relief run, kept for the
    // new-car run after the repair shop (the process keeps it, a restart does not).
    static inline int pairIndex = 0;

    void OnCreate() override;

    // The style of a wreck is the name of its template ("Prefabs/ScrapPickup" is ScrapPickup); none for
    // a template named after no style.
    static std::optional<ScrapCarStyle> WreckStyleNamed(const std::string& templateName);

 private:
    void FindSceneParts();
    void ReadCarName();
    void PrepareNewCarRun();
    void PrepareReliefRun();
    void PlaceScrapCar();
    void PointCameraAndTouches();
    // Entry `pairIndex` of a pair list; null when the list is too short.
    static TemplateRef PairEntry(const std::vector<TemplateRef>& templates);
    std::string Where(const char* field) const;  // "ScenePrepareManage 'Path', field 'm_ScrapCar'"
    GameObject* Place(const TemplateRef& what, const Ref<GameObject>& spawn, const char* field);
    static void SetActive(const Ref<GameObject>& object, bool on);
};

TT_ENUM(ScenePrepareManage::CarKind, ReliefCar, NewCar)
TT_ENUM(ScenePrepareManage::ReliefCarStyle, BlueReliefCar, GreenReliefCar, OrangeReliefCar, RedReliefCar)
TT_ENUM(ScenePrepareManage::ScrapCarStyle, ScrapJeep, ScrapLuxuryA, ScrapLuxuryB, ScrapPickup, ScrapSedan,
        ScrapSportsA, ScrapSportsB, ScrapSportsC)

// [left, right, left, right] in scene data.
template <>
struct Codec<CameraBorder> {
    static bool Read(const nlohmann::json& in, CameraBorder& out, ReadContext& ctx);
    static void Write(const CameraBorder& value, WriteContext& ctx, nlohmann::json& out);
    static std::string Text(const CameraBorder& value);
};

}  // namespace tt
