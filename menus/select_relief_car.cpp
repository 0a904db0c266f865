/*
 * Builds the choice of tow trucks from the table and keeps it locked while they arrive. OnStart
 * pairs the table's rows with scene objects, turns their colliders off, starts CarComeIn and adds
 * the click listeners. CarComeIn unlocks the colliders as its last step, and a tap then runs
 * ChooseCar, which stores the name, requests the next scene and locks them again. The listeners
 * address m_choices by index, so its order must not change after OnStart.
 */
#include "menus/select_relief_car.h"

#include <string>

#include "core/app.h"
#include "core/clips.h"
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

void SelectReliefCar::OnStart() {
    for (const ReliefCarEntry& truck : CarsAndMaps::Get().reliefCars) {
        GameObject* picture = Find(truck.conveyorObject);
        if (!picture) {
            LogError(std::string(CarsAndMaps::kFile) + ": reliefCars '" + truck.name +
                     "', field 'conveyorObject': no object '" + truck.conveyorObject + "' in the scene");
            continue;
        }
        // Rows without a picture are left out, so an index counts the entries here and not the
        // rows of the table.
        m_choices.push_back({truck, Ref<GameObject>(picture)});
    }
    // nothing can be chosen while the trucks are still riding in, whatever the scene data says
    SetCarsTappable(false);
    StartSequence("CarComeIn", CarComeIn());
    Ref<SelectReliefCar> self(this);
    for (size_t i = 0; i < m_choices.size(); ++i) {
        UIEventListener::Get(*m_choices[i].picture)->onClick.push_back([self, i](GameObject*) {
            if (self) self->ChooseCar(i);
        });
    }
}

Sequence SelectReliefCar::CarComeIn() {
    App::MgrAudio()->Play(clips::machine_start, false, 1, 1);
    co_await Wait(0.2f);
    App::MgrAudio()->Play(clips::machine_move, false, 1, 0.9f);
    co_await Wait(2.5f);
    App::MgrAudio()->Play(clips::machine_over, false, 1, 1);
    co_await Wait(0.3f);
    for (Ref<Gear>& belt : belts)
        if (belt) belt->SetEnabled(false);
    // The waits before this add up to 0.2 + 2.5 + 0.3 = 3 seconds.
    SetCarsTappable(true);
}

void SelectReliefCar::ChooseCar(size_t index) {
    const Choice& choice = m_choices[index];
    GameObject* picture = choice.picture.get();
    // The picture may have been destroyed since OnStart; then nothing is stored or loaded.
    if (!picture) return;
    App::MgrTool()->TweenPress(picture, 0.2f, 1.2f);
    App::MgrAudio()->Play(choice.truck.hornSound, false, 1, 1);
    Settings::SetString("CarName", choice.truck.name);
    App::MgrLevel()->Load("selectmap", choice.truck.loadDelay, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
    // one truck per visit: the others stop answering at once
    SetCarsTappable(false);
}

void SelectReliefCar::SetCarsTappable(bool on) {
    for (const Choice& choice : m_choices)
        if (GameObject* picture = choice.picture.get())
            if (auto* collider = picture->GetComponent<Collider2D>()) collider->SetEnabled(on);
}

TT_REGISTER_COMPONENT(SelectReliefCar) {
    t.Field("_gear", &SelectReliefCar::belts);
}

}  // namespace tt
