#include "menus/select_relief_car.h"

#include <iterator>
#include <string>

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/ui/ui.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// What each truck is called as a choice (also the name of its template), its horn, and how long the
// horn is given before the switch begins (the orange crane gets a moment longer).
struct ReliefCarChoice {
    Ref<GameObject> SelectReliefCar::*car;
    const char* carName;
    const char* horn;
    float loadDelay;
};
constexpr ReliefCarChoice kChoices[] = {
    {&SelectReliefCar::greenReliefCar, "greenreliefcar", "car_horn_3", 0.8f},
    {&SelectReliefCar::blueReliefCar, "bluereliefcar", "car_horn_4", 0.8f},
    {&SelectReliefCar::redReliefCar, "redreliefcar", "car_horn_7", 0.8f},
    {&SelectReliefCar::orangeReliefCar, "orangereliefcar", "car_horn_1", 1.0f},
};

}  // namespace

void SelectReliefCar::OnStart() {
    // nothing can be chosen while the trucks are still riding in, whatever the scene data says
    SetCarsTappable(false);
    StartSequence("CarComeIn", CarComeIn());
    Ref<SelectReliefCar> self(this);
    for (int i = 0; i < static_cast<int>(std::size(kChoices)); ++i) {
        GameObject* car = (this->*kChoices[i].car).get();
        if (!car) {
            LogWarning("SelectReliefCar: no object for '" + std::string(kChoices[i].carName) + "'");
            continue;
        }
        UIEventListener::Get(*car)->onClick.push_back([self, i](GameObject*) {
            if (self) self->ChooseCar(i);
        });
    }
}

Sequence SelectReliefCar::CarComeIn() {
    App::MgrAudio()->Play("machine_start", false, 1, 1);
    co_await Wait(0.2f);
    App::MgrAudio()->Play("machine_move", false, 1, 0.9f);
    co_await Wait(2.5f);
    App::MgrAudio()->Play("machine_over", false, 1, 1);
    co_await Wait(0.3f);
    for (Ref<Gear>& belt : _gear)
        if (belt) belt->SetEnabled(false);
    SetCarsTappable(true);
}

void SelectReliefCar::ChooseCar(int index) {
    const ReliefCarChoice& choice = kChoices[index];
    GameObject* car = (this->*choice.car).get();
    if (!car) return;
    App::MgrTool()->TweenPress(car, 0.2f, 1.2f);
    App::MgrAudio()->Play(choice.horn, false, 1, 1);
    Settings::SetString("CarName", choice.carName);
    App::MgrLevel()->Load("selectmap", choice.loadDelay, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
    // one truck per visit: the others stop answering at once
    SetCarsTappable(false);
}

void SelectReliefCar::SetCarsTappable(bool on) {
    for (const ReliefCarChoice& choice : kChoices)
        if (GameObject* car = (this->*choice.car).get())
            if (auto* collider = car->GetComponent<Collider2D>()) collider->SetEnabled(on);
}

TT_REGISTER_COMPONENT(SelectReliefCar) {
    t.Field("greenReliefCar", &SelectReliefCar::greenReliefCar);
    t.Field("blueReliefCar", &SelectReliefCar::blueReliefCar);
    t.Field("redReliefCar", &SelectReliefCar::redReliefCar);
    t.Field("orangeReliefCar", &SelectReliefCar::orangeReliefCar);
    t.Field("_gear", &SelectReliefCar::_gear);
}

}  // namespace tt
