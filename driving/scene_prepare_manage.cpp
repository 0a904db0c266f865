#include "driving/scene_prepare_manage.h"

#include <array>
#include <climits>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "driving/follow_target.h"
#include "platform/core/log.h"
#include "platform/data/settings.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

struct ReliefCarInfo {
    ScenePrepareManage::ReliefCarStyle style;
    bool multiple;   // articulated: the camera looks at its "HeadBody"
    Vec2 deviation;  // where the camera sits from what it follows
};
// index 0..3 of the vehicle name table
constexpr ReliefCarInfo kReliefCarInfo[] = {
    {ScenePrepareManage::ReliefCarStyle::BlueReliefCar, true, {0, 2.7f}},
    {ScenePrepareManage::ReliefCarStyle::GreenReliefCar, false, {5, 2.7f}},
    {ScenePrepareManage::ReliefCarStyle::OrangeReliefCar, true, {0, 2.7f}},
    {ScenePrepareManage::ReliefCarStyle::RedReliefCar, false, {4.5f, 2.9f}},
};

struct MapPair {
    ScenePrepareManage::ScrapCarStyle scrap;
    const char* newCar;
};
// the wreck and the car it becomes, per map and `count`
const std::unordered_map<std::string, std::array<MapPair, 2>>& MapPairs() {
    using S = ScenePrepareManage::ScrapCarStyle;
    static const std::unordered_map<std::string, std::array<MapPair, 2>> pairs = {
        {"e_01", {{{S::ScrapPickup, "NewPickup"}, {S::ScrapSportsA, "NewSportsA"}}}},
        {"e_02", {{{S::ScrapSedan, "NewSedan"}, {S::ScrapLuxuryA, "NewLuxuryA"}}}},
        {"e_03", {{{S::ScrapJeep, "NewJeep"}, {S::ScrapLuxuryB, "NewLuxuryB"}}}},
        {"e_04", {{{S::ScrapSportsC, "NewSportsC"}, {S::ScrapSportsB, "NewSportsB"}}}},
    };
    return pairs;
}

}  // namespace

int ScenePrepareManage::VehicleIndex(const std::string& carName) {
    // built once per process
    static const std::unordered_map<std::string, int> table = {
        {"bluereliefcar", 0}, {"greenreliefcar", 1}, {"orangereliefcar", 2}, {"redreliefcar", 3},
        {"NewJeep", 4}, {"NewLuxuryA", 5}, {"NewLuxuryB", 6}, {"NewPickup", 7},
        {"NewSedan", 8}, {"NewSportsA", 9}, {"NewSportsB", 10}, {"NewSportsC", 11},
    };
    auto it = table.find(carName);
    return it == table.end() ? -1 : it->second;
}

// The set-up runs while the scene is being created, so every start step of the map already finds the
// vehicle and the wreck here.
void ScenePrepareManage::OnCreate() {
    FindSceneParts();
    ReadCarName();
    if (_carKind == CarKind::NewCar) PrepareNewCarRun();
    else PrepareReliefRun();
    PointCameraAndTouches();
}

void ScenePrepareManage::FindSceneParts() {
    m_FingerEvent.Reset(Find("FingerEvent"));
    if (m_FingerEvent) {
        _fingerDown.Reset(m_FingerEvent->GetComponent<FingerDownDetector>());
        _fingerUp.Reset(m_FingerEvent->GetComponent<FingerUpDetector>());
    } else {
        LogWarning("ScenePrepareManage '" + gameObject().Path() + "': no object 'FingerEvent': touches will not drive");
    }
    GameObject* camera = FindWithTag("MainCamera");
    _followTarget.Reset(camera ? camera->GetComponent<FollowTarget>() : nullptr);
    if (!_followTarget)
        LogWarning("ScenePrepareManage '" + gameObject().Path() + "': the main camera has no FollowTarget");
}

void ScenePrepareManage::ReadCarName() {
    int index = VehicleIndex(Settings::GetString("CarName"));
    if (index < 0) return;  // unknown name: the scene's own values stand, a relief run by default
    if (index < kReliefCars) {
        const ReliefCarInfo& info = kReliefCarInfo[index];
        _reliefCarStyle = info.style;
        isMultiple = info.multiple;
        if (_followTarget) _followTarget->deviation = info.deviation;
        _carKind = CarKind::ReliefCar;
    } else {
        _carKind = CarKind::NewCar;
    }
}

void ScenePrepareManage::PrepareNewCarRun() {
    if (_followTarget) _followTarget->horizontalBorderForScene = {cameraBorder.z, cameraBorder.w};
    SetActive(environment_01, false);
    SetActive(environment_02, true);
    if (count == 0 || count == 1) {
        const TemplateRef car = count < static_cast<int>(_NewCars.size()) ? _NewCars[count] : nullptr;
        playerTarget.Reset(Place(car, newCarTransform, "_NewCars"));
    }
}

void ScenePrepareManage::PrepareReliefRun() {
    if (_followTarget) _followTarget->horizontalBorderForScene = {cameraBorder.x, cameraBorder.y};
    PlaceScrapCar();
    SetActive(environment_01, true);
    SetActive(environment_02, false);
    MgrData* data = App::MgrData();
    if (!data->car) {
        LogWarning("ScenePrepareManage '" + gameObject().Path() +
                   "': no relief vehicle was chosen (App.MgrData.car is empty): the map has no player");
        return;
    }
    TemplateRef chosen = data->car;
    playerTarget.Reset(Place(chosen, reliefCarTransform, "App.MgrData.car"));
    data->car.reset();
}

void ScenePrepareManage::PlaceScrapCar() {
    // The map's own counter of relief runs decides which wreck waits: the first run has count 1, the
    // next 0, and so on. A counter that went bad (negative, or at the end of the range) starts over
    // rather than picking a wreck that is not there.
    const int runs = Settings::GetInt(sceneName, 0);
    int next = runs < 0 ? 1 : (runs == INT_MAX ? 2 : runs + 1);
    Settings::SetInt(sceneName, next);
    count = Settings::GetInt(sceneName, next) % 2;
    if (count < 0) count = 0;

    auto pairs = MapPairs().find(sceneName);
    if (pairs != MapPairs().end()) {
        const MapPair& pair = pairs->second[count];
        _scrapCarStyle = pair.scrap;
        Settings::SetString("CarName", pair.newCar);
    }
    const TemplateRef wreck = count < static_cast<int>(m_ScrapCar.size()) ? m_ScrapCar[count] : nullptr;
    scrapTarget.Reset(Place(wreck, scrapCarTransform, "m_ScrapCar"));
    Settings::SetString("Scene", sceneName);  // the repair shop comes back to this map
}

void ScenePrepareManage::PointCameraAndTouches() {
    if (!playerTarget) return;
    GameObject* followed = playerTarget.get();
    if (isMultiple) {
        if (GameObject* head = playerTarget->FindChild("HeadBody")) followed = head;
        else LogWarning("ScenePrepareManage: vehicle '" + playerTarget->name() + "' has no child 'HeadBody'");
    }
    if (_followTarget) _followTarget->target.Reset(followed);
    if (_fingerDown) _fingerDown->messageTarget = playerTarget;
    if (_fingerUp) _fingerUp->messageTarget = playerTarget;
}

GameObject* ScenePrepareManage::Place(const TemplateRef& what, const Ref<GameObject>& spawn, const char* field) {
    const std::string at = "ScenePrepareManage '" + gameObject().Path() + "'";
    if (!what) {
        LogWarning(at + ", field '" + field + "': no template for entry " + std::to_string(count));
        return nullptr;
    }
    if (what->empty()) {
        LogWarning(at + ", field '" + field + "': the template '" + what->path() + "' has been emptied");
        return nullptr;
    }
    Vec3 position = spawn ? spawn->transform().position() : Vec3{};
    if (!spawn) LogWarning(at + ": no spawn point for '" + what->path() + "': placed at the origin");
    // Posed before it comes to life, so its bodies are made where it stands: a vehicle made at the
    // template's own place and moved afterwards would be dragged through the ground on the way.
    std::unique_ptr<GameObject> posed = CopyTree(what->root());
    posed->transform().SetPosition(position);
    posed->transform().SetRotation(Quat{});
    return Instantiate(*posed);
}

void ScenePrepareManage::SetActive(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

TT_REGISTER_COMPONENT(ScenePrepareManage) {
    t.Field("sceneName", &ScenePrepareManage::sceneName);
    t.Field("_carKind", &ScenePrepareManage::_carKind);
    t.Field("_reliefCarStyle", &ScenePrepareManage::_reliefCarStyle);
    t.Field("_scrapCarStyle", &ScenePrepareManage::_scrapCarStyle);
    t.Field("isMultiple", &ScenePrepareManage::isMultiple);
    t.Field("cameraBorder", &ScenePrepareManage::cameraBorder);
    t.Field("_followTarget", &ScenePrepareManage::_followTarget);
    t.Field("playerTarget", &ScenePrepareManage::playerTarget);
    t.Field("scrapTarget", &ScenePrepareManage::scrapTarget);
    t.Field("reliefCarTransform", &ScenePrepareManage::reliefCarTransform);
    t.Field("newCarTransform", &ScenePrepareManage::newCarTransform);
    t.Field("scrapCarTransform", &ScenePrepareManage::scrapCarTransform);
    t.Field("m_FingerEvent", &ScenePrepareManage::m_FingerEvent);
    t.Field("_fingerDown", &ScenePrepareManage::_fingerDown);
    t.Field("_fingerUp", &ScenePrepareManage::_fingerUp);
    t.Field("environment_01", &ScenePrepareManage::environment_01);
    t.Field("environment_02", &ScenePrepareManage::environment_02);
    t.Field("m_ScrapCar", &ScenePrepareManage::m_ScrapCar);
    t.Field("_NewCars", &ScenePrepareManage::_NewCars);
}

// ------------------------------------------------------------------------------- the border codec

bool Codec<CameraBorder>::Read(const nlohmann::json& in, CameraBorder& out, ReadContext& ctx) {
    if (!in.is_array() || in.size() != 4) {
        ctx.Fail("expected four numbers [left, right, left, right], got " + ReadContext::Describe(in));
        return false;
    }
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!in[i].is_number()) {
            ctx.Fail("expected four numbers [left, right, left, right], got " + ReadContext::Describe(in[i]) +
                     " as item " + std::to_string(i));
            return false;
        }
        v[i] = in[i].get<float>();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

void Codec<CameraBorder>::Write(const CameraBorder& b, WriteContext&, nlohmann::json& out) {
    out = [&]() -> nlohmann::json {
    return nlohmann::json::array({JsonNumber(b.x), JsonNumber(b.y), JsonNumber(b.z), JsonNumber(b.w)});
}();
}

std::string Codec<CameraBorder>::Text(const CameraBorder& b) {
    return "(" + FormatNumber(b.x) + ", " + FormatNumber(b.y) + ", " + FormatNumber(b.z) + ", " +
           FormatNumber(b.w) + ")";
}

}  // namespace tt
