/*
 * Takes the truck from the child at the station door and then changes the scene to the repair
 * shop. OnStart subscribes one handler to each of two trigger zones; a zone missing from the scene
 * only costs its own step and a warning. The two handlers keep separate flags, so the inner zone
 * loads the shop even if the outer one never took the truck over.
 */
#include "driving/maintenance_station.h"

#include "components/collider2d_event.h"
#include "core/app.h"
#include "core/clips.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "driving/car.h"
#include "driving/scene_prepare_manage.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"

namespace tt {

void MaintenanceStation::OnStart() {
    if (GameObject* go = Find("ScenePrepareManage")) m_scenePrepare.Reset(go->GetComponent<ScenePrepareManage>());
    Ref<MaintenanceStation> self(this);
    if (leftTrigger) {
        Collider2DEvent::Get(leftTrigger.get())->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& o) {
            if (self) self->OnLeft(o);
        });
    } else {
        LogWarning("MaintenanceStation '" + gameObject().Path() + "': no leftTrigger; the truck is not driven in");
    }
    if (m_Trigger) {
        Collider2DEvent::Get(m_Trigger.get())->Event_TriggerEnter2D.push_back([self](GameObject&, Collider2D& o) {
            if (self) self->OnInside(o);
        });
    } else {
        LogWarning("MaintenanceStation '" + gameObject().Path() + "': no m_Trigger; the repair shop never loads");
    }
}

void MaintenanceStation::OnLeft(Collider2D& other) {
    if (m_drivenIn || !other.gameObject().CompareTag("Player")) return;
    // The scene's player truck comes first; the touching collider's parents are searched only when
    // that truck is not known.
    Car* car = m_scenePrepare && m_scenePrepare->playerTarget ? m_scenePrepare->playerTarget->GetComponent<Car>()
                                                                : other.gameObject().GetComponentInParent<Car>();
    if (!car) return;
    // Set only once a Car is found, so a touch that finds none leaves the zone ready for the next.
    m_drivenIn = true;
    car->systemSpeed = 6;
    car->_controlState = Car::ControlState::SystemControl;
    App::MgrAudio()->Play(clips::small_win_1, false, 1, 1);
}

void MaintenanceStation::OnInside(Collider2D& other) {
    if (m_leaving || !other.gameObject().CompareTag("Player")) return;
    // Set before the load starts, so a second "Player" body cannot request it again.
    m_leaving = true;
    Resources::UnloadUnusedAssets();
    App::MgrLevel()->Load("repair", 0.5f, MgrLevel::LoadType::LoadingCacheStreamFadeAsync);
    App::MgrAudio()->Play(clips::small_win_1, false, 1, 1);
}

TT_REGISTER_COMPONENT(MaintenanceStation) {
    t.Field("leftTrigger", &MaintenanceStation::leftTrigger);
    t.Field("m_Trigger", &MaintenanceStation::m_Trigger);
}

}  // namespace tt
