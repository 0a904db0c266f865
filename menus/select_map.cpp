#include "menus/select_map.h"
#include "core/clips.h"

#include <iterator>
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

struct MapChoice {
    Ref<GameObject> SelectMap::*button;
    const char* scene;
};
constexpr MapChoice kMaps[] = {
    {&SelectMap::mapA, "e_01"},
    {&SelectMap::mapB, "e_02"},
    {&SelectMap::mapC, "e_03"},
    {&SelectMap::mapD, "e_04"},
};

constexpr MgrLevel::LoadType kSwitch = MgrLevel::LoadType::LoadingCacheStreamFadeAsync;

}  // namespace

void SelectMap::OnStart() {
    Ref<SelectMap> self(this);
    for (int i = 0; i < static_cast<int>(std::size(kMaps)); ++i) {
        GameObject* button = (this->*kMaps[i].button).get();
        if (!button) {
            LogWarning(std::string("SelectMap: no button for map '") + kMaps[i].scene + "'");
            continue;
        }
        UIEventListener::Get(*button)->onClick.push_back([self, i](GameObject*) {
            if (self) self->ChooseMap(i);
        });
    }
    App::MgrAudio()->Play(clips::loop2_tamsel, true, 1, 1);
}

void SelectMap::ChooseMap(int index) {
    GameObject* button = (this->*kMaps[index].button).get();
    if (!button) return;
    App::MgrTool()->TweenShake(button, 0);
    App::MgrAudio()->Play(clips::click_touch_cartoon, false, 1, 1);
    SetButtonsEnabled(false);

    // From the built-in resources the template is here before PreLoad returns; from a bundle it comes
    // a few frames later and the switch does not wait for it.
    std::string carName = Settings::GetString("CarName");
    auto missing = std::make_shared<bool>(carName.empty());
    if (!carName.empty()) {
        App::MgrPrefab()->PreLoad(carName, [missing](TemplateRef car) {
            if (!car) *missing = true;
            if (MgrData* data = App::MgrData()) data->car = car;
        });
    }
    if (*missing) {
        // a map without a truck cannot be played: let the child pick one first
        LogWarning("SelectMap: no template for the truck '" + carName + "'; back to choosing a truck");
        App::MgrLevel()->Load("selectcar", 1, kSwitch);
        return;
    }
    App::MgrLevel()->Load(kMaps[index].scene, 1, kSwitch);
}

void SelectMap::SetButtonsEnabled(bool on) {
    for (const MapChoice& map : kMaps)
        if (GameObject* button = (this->*map.button).get())
            if (auto* collider = button->GetComponent<Collider2D>()) collider->SetEnabled(on);
}

TT_REGISTER_COMPONENT(SelectMap) {
    t.Field("mapA", &SelectMap::mapA);
    t.Field("mapB", &SelectMap::mapB);
    t.Field("mapC", &SelectMap::mapC);
    t.Field("mapD", &SelectMap::mapD);
}

}  // namespace tt
