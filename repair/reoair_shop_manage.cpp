#include "repair/reoair_shop_manage.h"

#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "driving/cars_and_maps.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/data/settings.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui_tween.h"
#include "repair/cleaner.h"
#include "repair/gasoline.h"
#include "repair/paint_brush.h"
#include "repair/robot_arm.h"
#include "repair/suckers.h"
#include "repair/wheel_change.h"

namespace tt {
namespace {

struct Placement {
    Vec2 start, raised;  // world positions of the wreck before and after the lift rises
};
constexpr Placement kPlacements[kScrapCarKinds] = {
    {{-0.54f, 0.608f}, {-0.54f, 1.89f}},  // Jeep
    {{-0.22f, -0.007f}, {-0.22f, 1.24f}}, // LuxuryCarA
    {{-0.09f, -0.57f}, {-0.09f, 0.68f}},  // LuxuryCarB
    {{0, 0.57f}, {0, 1.79f}},             // PickUp
    {{-0.22f, 0.69f}, {-0.22f, 1.93f}},   // SedanCar
    {{-0.42f, 0.25f}, {-0.42f, 1.49f}},   // SportsCarA
    {{-0.22f, 0.05f}, {-0.22f, 1.3f}},    // SportsCarB
    {{0.29f, 0.08f}, {0.29f, 1.31f}},     // SportsCarC
};

bool IsMap(const std::string& scene) { return !scene.empty() && CarsAndMaps::Get().FindMap(scene) != nullptr; }

}  // namespace

// --------------------------------------------------------------------------------------------- start

// The stations read the kind when they start, so it is settled while the scene is being made.
void ReoairShopManage::OnCreate() { ChooseKind(); }

void ReoairShopManage::ChooseKind() {
    const std::string carName = Settings::GetString("CarName");
    int kind = ScrapCarKindOf(carName);
    if (kind >= 0) {
        _scrapCarName = static_cast<ScrapCarName>(kind);
        return;
    }
    // Without a new car's name the map behind the shop would start a relief run with no vehicle: the
    // shop builds its default car and says so, so the way back holds a car to drive.
    _scrapCarName = ScrapCarName::PickUp;
    LogWarning("ReoairShopManage: \"CarName\" is \"" + carName + "\", not a new car: the shop rebuilds a " +
               "PickUp and stores \"NewPickup\"");
    Settings::SetString("CarName", kNewCarNames[static_cast<int>(ScrapCarName::PickUp)]);
}

void ReoairShopManage::OnStart() { PlaceWreck(); }

void ReoairShopManage::PlaceWreck() {
    const int kind = static_cast<int>(_scrapCarName);
    const TemplateRef wreck = kind < static_cast<int>(m_ScrapCar.size()) ? m_ScrapCar[kind] : nullptr;
    if (!wreck || wreck->empty()) {
        LogError("ReoairShopManage '" + gameObject().Path() + "', field 'm_ScrapCar': no wreck template for " +
                 Codec<ScrapCarName>::Text(_scrapCarName) + " (entry " + std::to_string(kind) + ")");
        return;
    }
    const Placement& at = kPlacements[kind];
    // posed before it comes to life, so its body is made where it stands
    std::unique_ptr<GameObject> posed = CopyTree(wreck->root());
    posed->transform().SetPosition({at.start.x, at.start.y, 0});
    posed->transform().SetRotation(Quat{});
    GameObject* car = Instantiate(*posed);
    if (!car) return;
    targetScrapCar.Reset(car);
    TweenPosition::Begin(*car, 1, {at.raised.x, at.raised.y, car->transform().localPosition().z});

    _scrapCarMessages.Reset(car->GetComponent<ScrapCarMessages>());
    if (!_scrapCarMessages)
        LogError("ReoairShopManage: the wreck '" + wreck->path() + "' has no ScrapCarMessages on its root");
    switch (_scrapCarName) {
        case ScrapCarName::Jeep:
            StartSequence("JeepSetting", TwoArmSetting(_scrapCarMessages ? _scrapCarMessages->glassPoint : nullptr,
                                                       _scrapCarMessages ? _scrapCarMessages->doorPoint : nullptr));
            break;
        case ScrapCarName::PickUp:
            StartSequence("PickUpSetting", TwoArmSetting(_scrapCarMessages ? _scrapCarMessages->glassPoint : nullptr,
                                                         _scrapCarMessages ? _scrapCarMessages->lightPoint : nullptr));
            break;
        case ScrapCarName::SedanCar:
        case ScrapCarName::SportsCarA:
            StartSequence("CoverAndLightSetting",
                          TwoArmSetting(_scrapCarMessages ? _scrapCarMessages->coverPoint : nullptr,
                                        _scrapCarMessages ? _scrapCarMessages->lightPoint : nullptr));
            break;
        case ScrapCarName::LuxuryCarA:
        case ScrapCarName::SportsCarB:
            StartSequence("JamSetting",
                          JamSetting(_scrapCarMessages ? (_scrapCarName == ScrapCarName::LuxuryCarA
                                                              ? _scrapCarMessages->coverPoint
                                                              : _scrapCarMessages->lightPoint)
                                                       : nullptr));
            break;
        case ScrapCarName::LuxuryCarB:
        case ScrapCarName::SportsCarC:
            StartSequence("RoofSetting", RoofSetting());
            break;
    }
    if (Rigidbody2D* body = car->GetComponent<Rigidbody2D>()) body->SetBodyType(RigidbodyType2D::Kinematic);
    if (strut) TweenPosition::Begin(*strut, 1, {0, 1.1f, strut->transform().localPosition().z});
    App::MgrAudio()->Play(clips::machine_up, false, 1, 0.5f);
}

// ------------------------------------------------------------------------------------------ removal

// The kinds served by the left and right arms: both jobs open, the right arm comes, then the left.
Sequence ReoairShopManage::TwoArmSetting(Ref<GameObject> first, Ref<GameObject> second) {
    co_await Wait(0.5f);
    if (first) first->SetActive(true);
    if (second) second->SetActive(true);
    if (rightArm) rightArm->StartSequence("RobotArmRefresh", rightArm->RobotArmRefresh());
    co_await Wait(1);
    if (leftArm) leftArm->StartSequence("RobotArmRefresh", leftArm->RobotArmRefresh());
    CallRepeating("BrushCome", 1, 1, [this] { BrushCome(); });
}

// The kinds with jam: the left arm takes the old part while the cleaner sucks the jam away.
Sequence ReoairShopManage::JamSetting(Ref<GameObject> part) {
    co_await Wait(0.5f);
    if (part) part->SetActive(true);
    if (_scrapCarMessages && _scrapCarMessages->jamPoint) _scrapCarMessages->jamPoint->SetActive(true);
    if (leftArm) leftArm->StartSequence("RobotArmRefresh", leftArm->RobotArmRefresh());
    co_await Wait(1);
    if (cleaner) cleaner->SetActive(true);
    if (hose) hose->SetActive(true);
    co_await Wait(0.5f);
    if (Cleaner* machine = cleaner ? cleaner->GetComponent<Cleaner>() : nullptr) machine->CleanerCome();
    else LogError("ReoairShopManage: field 'cleaner' has no Cleaner; the jam stays and the car is never painted");
    CallRepeating("BrushCome", 1, 1, [this] { BrushCome(); });
}

// The kinds with a flowerpot and a roof: the flowerpot arm takes the pot, the lifter pulls the roof
// off, then the right arm takes the last old part.
Sequence ReoairShopManage::RoofSetting() {
    co_await Wait(0.5f);
    if (_scrapCarMessages && _scrapCarMessages->flowerPoint) _scrapCarMessages->flowerPoint->SetActive(true);
    co_await Wait(0.01f);
    if (flowerPotArm) flowerPotArm->StartSequence("RobotArmRefresh", flowerPotArm->RobotArmRefresh());
    CallRepeating("SuckersCome", 1, 1, [this] { SuckersCome(); });
}

void ReoairShopManage::SuckersCome() {
    if (!_scrapCarMessages || _scrapCarMessages->flowerPoint) return;
    CancelCall("SuckersCome");
    if (SuckersControl* lifter = suckers ? suckers->GetComponent<SuckersControl>() : nullptr)
        lifter->StartSequence("SuckersComeIn", lifter->SuckersComeIn());
    else LogError("ReoairShopManage: field 'suckers' has no SuckersControl; the roof stays and the car is never painted");
    if (_scrapCarMessages->roofPoint) _scrapCarMessages->roofPoint->SetActive(true);
    CallRepeating("RightArmCome", 1, 1, [this] { RightArmCome(); });
}

void ReoairShopManage::RightArmCome() {
    if (!_scrapCarMessages || _scrapCarMessages->roofPoint) return;
    CancelCall("RightArmCome");
    CallLater("RightArmDelayCome", 2, [this] {
        if (rightArm) rightArm->StartSequence("RobotArmRefresh", rightArm->RobotArmRefresh());
        if (_scrapCarMessages) {
            Ref<GameObject>& last = _scrapCarName == ScrapCarName::SportsCarC ? _scrapCarMessages->doorPoint
                                                                              : _scrapCarMessages->coverPoint;
            if (last) last->SetActive(true);
        }
        CallRepeating("BrushCome", 1, 1, [this] { BrushCome(); });
    });
}

bool ReoairShopManage::RemovalDone() const {
    const ScrapCarMessages* m = _scrapCarMessages.get();
    if (!m) return false;
    switch (_scrapCarName) {
        case ScrapCarName::Jeep: return !m->glassPoint && !m->doorPoint;
        case ScrapCarName::PickUp: return !m->glassPoint && !m->lightPoint;
        case ScrapCarName::SedanCar:
        case ScrapCarName::SportsCarA: return !m->lightPoint && !m->coverPoint;
        case ScrapCarName::LuxuryCarA: return !m->jamPoint && !m->coverPoint;
        case ScrapCarName::SportsCarB: return !m->jamPoint && !m->lightPoint;
        case ScrapCarName::LuxuryCarB: return !m->coverPoint;
        case ScrapCarName::SportsCarC: return !m->doorPoint;
    }
    return false;
}

void ReoairShopManage::BrushCome() {
    if (!RemovalDone()) return;
    CancelCall("BrushCome");
    if (brush) brush->StartSequence("PaintBrushWork", brush->PaintBrushWork());
}

// ------------------------------------------------------------------------------------ wheels, fuel

void ReoairShopManage::WheelDockCome() {
    App::MgrAudio()->Play(clips::machine_wheels_up, false, 1, 1);
    if (wheelDock) TweenPosition::Begin(wheelDock->gameObject(), 0.8f, {0, 4.6f, wheelDock->transform().localPosition().z});
    if (_scrapCarMessages)
        for (const Ref<GameObject>& point : _scrapCarMessages->wheelPoint)
            if (point) point->SetActive(true);
    CallRepeating("WheelDockLeave", 1, 1, [this] { WheelDockLeave(); });
}

void ReoairShopManage::WheelDockLeave() {
    if (!_scrapCarMessages || !_scrapCarMessages->WheelsDone()) return;
    CancelCall("WheelDockLeave");
    if (wheelDock) TweenPosition::Begin(wheelDock->gameObject(), 0.8f, {0, 0, wheelDock->transform().localPosition().z});
    StartSequence("GasolineCome", GasolineCome());
    App::MgrAudio()->Play(clips::machine_wheels_up, false, 1, 1);
}

Sequence ReoairShopManage::GasolineCome() {
    co_await Wait(1.5f);
    if (gasoline) gasoline->StartSequence("GasolineCome", gasoline->GasolineCome());
    co_await Wait(1.5f);
    if (_scrapCarMessages && _scrapCarMessages->fillerPoint) _scrapCarMessages->fillerPoint->SetActive(true);
}

// ---------------------------------------------------------------------------------------- departure

Sequence ReoairShopManage::NewCarGo() {
    GameObject* car = targetScrapCar.get();
    if (!car) co_return;
    car->SetParent(strut.get(), true);
    co_await Wait(1);
    if (strut) TweenPosition::Begin(*strut, 1, {0, -0.4f, strut->transform().localPosition().z});
    App::MgrAudio()->Play(clips::factory_conveyor2, false, 1, 1);
    const bool quick = _scrapCarName == ScrapCarName::Jeep || _scrapCarName == ScrapCarName::PickUp ||
                       _scrapCarName == ScrapCarName::SedanCar;
    co_await Wait(quick ? 0.5f : 0.9f);
    if (!targetScrapCar) co_return;
    if (Rigidbody2D* body = targetScrapCar->GetComponent<Rigidbody2D>()) body->SetBodyType(RigidbodyType2D::Dynamic);
    App::MgrAudio()->Play(clips::engine_start_.Pick(), false, 1, 1);
    co_await Wait(1);
    if (_scrapCarMessages) {
        _scrapCarMessages->CarGo();
        _scrapCarMessages->GetWheelName();
    }
    App::MgrLevel()->Load(ReturnScene(), 2.5f, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
}

std::string ReoairShopManage::ReturnScene() const {
    const std::string scene = Settings::GetString("Scene");
    if (IsMap(scene)) return scene;
    // An empty or odd "Scene" would leave the game on the loading screen for good: go to the map that
    // offers this car instead, where the new-car run can start.
    const int kind = static_cast<int>(_scrapCarName);
    std::string map = kind < static_cast<int>(returnMaps.size()) ? returnMaps[kind] : "";
    if (!IsMap(map)) map = CarsAndMaps::Get().maps.empty() ? "e_01" : CarsAndMaps::Get().maps.front().scene;
    LogWarning("ReoairShopManage: \"Scene\" is \"" + scene + "\", not a map: going back to \"" + map + "\"");
    return map;
}

ReoairShopManage* ReoairShopManage::Find(const Component& station) {
    GameObject* holder = tt::Find("ReoairShopManage");
    ReoairShopManage* found = holder ? holder->GetComponent<ReoairShopManage>() : nullptr;
    if (!found)
        LogWarning(std::string(station.TypeName()) + " on '" + station.gameObject().Path() +
                   "': no object 'ReoairShopManage' with the shop's director in this scene");
    return found;
}

TT_REGISTER_COMPONENT(ReoairShopManage) {
    t.Field("leftArm", &ReoairShopManage::leftArm);
    t.Field("rightArm", &ReoairShopManage::rightArm);
    t.Field("flowerPotArm", &ReoairShopManage::flowerPotArm);
    t.Field("brush", &ReoairShopManage::brush);
    t.Field("cleaner", &ReoairShopManage::cleaner);
    t.Field("suckers", &ReoairShopManage::suckers);
    t.Field("hose", &ReoairShopManage::hose);
    t.Field("wheelDock", &ReoairShopManage::wheelDock);
    t.Field("gasoline", &ReoairShopManage::gasoline);
    t.Field("strut", &ReoairShopManage::strut);
    t.Field("m_ScrapCar", &ReoairShopManage::m_ScrapCar);
    t.Field("returnMaps", &ReoairShopManage::returnMaps);
    t.Field("_scrapCarName", &ReoairShopManage::_scrapCarName);
    t.Field("targetScrapCar", &ReoairShopManage::targetScrapCar);
    t.Field("_scrapCarMessages", &ReoairShopManage::_scrapCarMessages);
}

}  // namespace tt
