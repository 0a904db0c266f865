#include "driving/scene_prepare_manage.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "driving/cars_and_maps.h"
#include "driving/follow_target.h"
#include "platform/core/log.h"
#include "platform/data/settings.h"
#include "platform/data/registry.h"

namespace tt {

std::optional<ScenePrepareManage::ScrapCarStyle> ScenePrepareManage::WreckStyleNamed(const std::string& templateName) {
    auto value = EnumTraits<ScrapCarStyle>::Table().ValueOf(templateName);
    if (!value) return std::nullopt;
    return static_cast<ScrapCarStyle>(*value);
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
    fingerEvents.Reset(Find("FingerEvent"));
    if (fingerEvents) {
        fingerDown.Reset(fingerEvents->GetComponent<FingerDownDetector>());
        fingerUp.Reset(fingerEvents->GetComponent<FingerUpDetector>());
    } else {
        LogWarning("ScenePrepareManage '" + gameObject().Path() + "': no object 'FingerEvent': touches will not drive");
    }
    GameObject* camera = FindWithTag("MainCamera");
    _followTarget.Reset(camera ? camera->GetComponent<FollowTarget>() : nullptr);
    if (!_followTarget)
        LogWarning("ScenePrepareManage '" + gameObject().Path() + "': the main camera has no FollowTarget");
}

// "CarName" says which run this is: a tow truck of the table fetches a wreck, a new car of the table
// drives back from the repair shop; a name the table does not know leaves the scene's own values.
void ScenePrepareManage::ReadCarName() {
    const CarsAndMaps& table = CarsAndMaps::Get();
    const std::string carName = Settings::GetString("CarName");
    if (const ReliefCarEntry* truck = table.FindReliefCar(carName)) {
        _reliefCarStyle = truck->style;
        followsHeadBody = truck->cameraFollowsHeadBody;
        if (_followTarget) _followTarget->deviation = truck->cameraOffset;
        _carKind = CarKind::ReliefCar;
    } else if (table.IsNewCar(carName)) {
        _carKind = CarKind::NewCar;
    }
}

void ScenePrepareManage::PrepareNewCarRun() {
    if (_followTarget) _followTarget->horizontalBorderForScene = {cameraBorder.z, cameraBorder.w};
    SetActive(reliefRunScenery, false);
    SetActive(newCarRunScenery, true);
    // The car just rebuilt is the one "CarName" names when it is one of this map's two: after a restart,
    // or a repair shop run of its own, `pairIndex` no longer says which that was.
    const std::string carName = Settings::GetString("CarName");
    for (int i = 0; i < static_cast<int>(newCarTemplates.size()) && i < 2; ++i)
        if (newCarTemplates[i] && newCarTemplates[i]->name() == carName) pairIndex = i;
    if (pairIndex == 0 || pairIndex == 1)
        playerTarget.Reset(Place(PairEntry(newCarTemplates), newCarSpawn, "_NewCars"));
}

void ScenePrepareManage::PrepareReliefRun() {
    if (_followTarget) _followTarget->horizontalBorderForScene = {cameraBorder.x, cameraBorder.y};
    PlaceScrapCar();
    SetActive(reliefRunScenery, true);
    SetActive(newCarRunScenery, false);
    MgrData* data = App::MgrData();
    if (!data->car) {
        // a map without its player tests nothing and plays nothing: a fault, not a footnote
        LogError("ScenePrepareManage '" + gameObject().Path() +
                 "': no relief vehicle was chosen (App.MgrData.car is empty): the map has no player");
        return;
    }
    TemplateRef chosen = data->car;
    playerTarget.Reset(Place(chosen, reliefCarSpawn, "App.MgrData.car"));
    data->car.reset();
}

void ScenePrepareManage::PlaceScrapCar() {
    // The map's own counter of relief runs decides which wreck waits: the first run has pair 1, the
    // next 0, and so on. A counter that went bad (negative, or at the end of the range) starts over
    // rather than picking a wreck that is not there.
    const int runs = Settings::GetInt(sceneName, 0);
    int next = runs < 0 ? 1 : (runs == INT_MAX ? 2 : runs + 1);
    Settings::SetInt(sceneName, next);
    pairIndex = Settings::GetInt(sceneName, next) % 2;
    if (pairIndex < 0) pairIndex = 0;

    const TemplateRef wreck = PairEntry(wreckTemplates);
    // Only the maps of the table hand their wreck on to the repair shop; a test scene keeps its own.
    if (CarsAndMaps::Get().FindMap(sceneName)) {
        if (wreck) {
            if (auto style = WreckStyleNamed(wreck->name())) _scrapCarStyle = *style;
            else
                LogWarning(Where("m_ScrapCar") + ": the wreck '" + wreck->path() + "' is named after no ScrapCarStyle");
        }
        // the car this wreck becomes: the repair shop builds it, and the map is driven again with it
        if (const TemplateRef newCar = PairEntry(newCarTemplates)) Settings::SetString("CarName", newCar->name());
        else LogWarning(Where("_NewCars") + ": no new car for entry " + std::to_string(pairIndex));
    }
    scrapTarget.Reset(Place(wreck, wreckSpawn, "m_ScrapCar"));
    Settings::SetString("Scene", sceneName);  // the repair shop comes back to this map
}

void ScenePrepareManage::PointCameraAndTouches() {
    if (!playerTarget) return;
    GameObject* followed = playerTarget.get();
    if (followsHeadBody) {
        if (GameObject* head = playerTarget->FindChild("HeadBody")) followed = head;
        else LogWarning("ScenePrepareManage: vehicle '" + playerTarget->name() + "' has no child 'HeadBody'");
    }
    if (_followTarget) _followTarget->target.Reset(followed);
    if (fingerDown) fingerDown->messageTarget = playerTarget;
    if (fingerUp) fingerUp->messageTarget = playerTarget;
}

TemplateRef ScenePrepareManage::PairEntry(const std::vector<TemplateRef>& templates) {
    return pairIndex >= 0 && pairIndex < static_cast<int>(templates.size()) ? templates[pairIndex] : nullptr;
}

std::string ScenePrepareManage::Where(const char* field) const {
    return "ScenePrepareManage '" + gameObject().Path() + "', field '" + field + "'";
}

GameObject* ScenePrepareManage::Place(const TemplateRef& what, const Ref<GameObject>& spawn, const char* field) {
    if (!what) {
        LogWarning(Where(field) + ": no template for entry " + std::to_string(pairIndex));
        return nullptr;
    }
    if (what->empty()) {
        LogWarning(Where(field) + ": the template '" + what->path() + "' has been emptied");
        return nullptr;
    }
    Vec3 position = spawn ? spawn->transform().position() : Vec3{};
    if (!spawn)
        LogWarning("ScenePrepareManage '" + gameObject().Path() + "': no spawn point for '" + what->path() +
                   "': placed at the origin");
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
    t.Field("isMultiple", &ScenePrepareManage::followsHeadBody);
    t.Field("cameraBorder", &ScenePrepareManage::cameraBorder);
    t.Field("_followTarget", &ScenePrepareManage::_followTarget);
    t.Field("playerTarget", &ScenePrepareManage::playerTarget);
    t.Field("scrapTarget", &ScenePrepareManage::scrapTarget);
    t.Field("reliefCarTransform", &ScenePrepareManage::reliefCarSpawn);
    t.Field("newCarTransform", &ScenePrepareManage::newCarSpawn);
    t.Field("scrapCarTransform", &ScenePrepareManage::wreckSpawn);
    t.Field("m_FingerEvent", &ScenePrepareManage::fingerEvents);
    t.Field("_fingerDown", &ScenePrepareManage::fingerDown);
    t.Field("_fingerUp", &ScenePrepareManage::fingerUp);
    t.Field("environment_01", &ScenePrepareManage::reliefRunScenery);
    t.Field("environment_02", &ScenePrepareManage::newCarRunScenery);
    t.Field("m_ScrapCar", &ScenePrepareManage::wreckTemplates);
    t.Field("_NewCars", &ScenePrepareManage::newCarTemplates);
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
