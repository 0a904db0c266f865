/*
 * Ties the map table to the buttons of the scene and starts the map that is pressed. OnStart fills
 * m_choices and adds the listeners; ChooseMap then shuts the buttons, preloads the truck named in
 * the settings into MgrData and loads the map, or the truck choice when there is no truck.
 */
#include "menus/select_map.h"
#include "core/clips.h"

#include <memory>
#include <string>

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "core/mgr_prefab.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"
#include "platform/data/settings.h"
#include "platform/ui/ui.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

constexpr MgrLevel::LoadType kSwitch = MgrLevel::LoadType::LoadingCacheStreamFadeAsync;

}  // namespace

void SelectMap::OnStart() {
    for (const MapEntry& map : CarsAndMaps::Get().maps) {
        GameObject* button = Find(map.button);
        if (!button) {
            LogError(std::string(CarsAndMaps::kFile) + ": maps '" + map.scene + "', field 'button': no object '" +
                     map.button + "' in the scene");
            // A map without its button is left out and the others still work.
            continue;
        }
        m_choices.push_back({map, Ref<GameObject>(button)});
    }
    Ref<SelectMap> self(this);
    for (size_t i = 0; i < m_choices.size(); ++i) {
        // The index counts in m_choices, not in the table, which is longer when an entry was
        // skipped. The list is complete by now, so the indices stay right.
        UIEventListener::Get(*m_choices[i].button)->onClick.push_back([self, i](GameObject*) {
            if (self) self->ChooseMap(i);
        });
    }
    App::MgrAudio()->Play(clips::loop2_tamsel, true, 1, 1);
}

void SelectMap::ChooseMap(size_t index) {
    GameObject* button = m_choices[index].button.get();
    if (!button) return;
    App::MgrTool()->TweenShake(button, 0);
    App::MgrAudio()->Play(clips::click_touch_cartoon, false, 1, 1);
    // With the colliders off, a second tap cannot start another switch while this one runs.
    SetButtonsEnabled(false);

    // From the built-in resources the template is here before PreLoad returns; from a bundle it comes
    // a few frames later and the switch does not wait for it.
    std::string carName = Settings::GetString("CarName");
    // Shared, because the callback may run after ChooseMap has returned, when a plain local would
    // be gone.
    auto missing = std::make_shared<bool>(carName.empty());
    if (!carName.empty()) {
        App::MgrPrefab()->PreLoad(carName, [missing](TemplateRef car) {
            if (!car) *missing = true;
            // Stored even when null, so a failed load does not leave an earlier truck in place.
            if (MgrData* data = App::MgrData()) data->car = car;
        });
    }
    if (*missing) {
        // a map without a truck cannot be played: let the child pick one first
        LogWarning("SelectMap: no template for the truck '" + carName + "'; back to choosing a truck");
        App::MgrLevel()->Load("selectcar", 1, kSwitch);
        return;
    }
    App::MgrLevel()->Load(m_choices[index].map.scene, 1, kSwitch);
}

void SelectMap::SetButtonsEnabled(bool on) {
    for (const Choice& choice : m_choices)
        if (GameObject* button = choice.button.get())
            if (auto* collider = button->GetComponent<Collider2D>()) collider->SetEnabled(on);
}

TT_REGISTER_COMPONENT(SelectMap) {}

}  // namespace tt
