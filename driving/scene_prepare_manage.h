#pragma once
// Sets up a map scene on creation: which of the two runs this is (the relief vehicle off to fetch a
// wreck, or the rebuilt new car on its way to the terminal station), which scenery shows, where the
// player's vehicle and the wreck stand, what the camera follows and where touches go. Every other script
// of the map finds the player's vehicle and the wreck here.
#include <cstdint>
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

    // --- scene data
    std::string sceneName;                // "e_01" ... "e_04"; also the key of the map's run counter
    CameraBorder cameraBorder;
    Ref<GameObject> reliefCarTransform, newCarTransform, scrapCarTransform;  // spawn points
    Ref<GameObject> environment_01;       // scenery of the relief run
    Ref<GameObject> environment_02;       // scenery of the new-car run
    std::vector<TemplateRef> m_ScrapCar;  // the map's two wrecks, by `count`
    std::vector<TemplateRef> _NewCars;    // the map's two new cars, by `count`

    // --- filled in by the set-up
    CarKind _carKind = CarKind::ReliefCar;
    ReliefCarStyle _reliefCarStyle = ReliefCarStyle::BlueReliefCar;
    ScrapCarStyle _scrapCarStyle = ScrapCarStyle::ScrapJeep;
    bool isMultiple = false;              // articulated vehicle: the camera follows its "HeadBody"
    Ref<FollowTarget> _followTarget;
    Ref<GameObject> playerTarget;
    Ref<GameObject> scrapTarget;
    Ref<GameObject> m_FingerEvent;
    Ref<FingerDownDetector> _fingerDown;
    Ref<FingerUpDetector> _fingerUp;

    // Which of the map's two wreck / new-car pairs is in play: set by the relief run, kept for the
    // new-car run after the repair shop (the process keeps it, a restart does not).
    static inline int count = 0;

    void OnCreate() override;

    // --- the vehicle name table ("CarName" values)
    static constexpr int kReliefCars = 4;
    // 0..3 the relief vehicles, 4..11 the new cars; -1 for a name outside the table.
    static int VehicleIndex(const std::string& carName);

 private:
    void FindSceneParts();
    void ReadCarName();
    void PrepareNewCarRun();
    void PrepareReliefRun();
    void PlaceScrapCar();
    void PointCameraAndTouches();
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
