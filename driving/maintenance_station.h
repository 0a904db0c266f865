#pragma once
// The maintenance station at the end of a relief run: its first zone takes the truck over and drives it
// in at speed 6, its second loads the repair shop. Each zone acts once (an articulated truck brings two
// "Player" bodies through it).
#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"

namespace tt {

class ScenePrepareManage;

class MaintenanceStation : public Component {
    TT_COMPONENT(MaintenanceStation)
 public:
    Ref<GameObject> leftTrigger;  // in front of the door: the truck is driven in
    Ref<GameObject> m_Trigger;    // inside: the repair shop loads

    void OnStart() override;

    bool drivenIn() const { return m_drivenIn; }
    bool leaving() const { return m_leaving; }

 private:
    void OnLeft(Collider2D& other);
    void OnInside(Collider2D& other);
    Ref<ScenePrepareManage> m_scenePrepare;
    bool m_drivenIn = false;
    bool m_leaving = false;
};

}  // namespace tt
