#include "driving/frontier_restriction.h"

#include "core/app.h"
#include "core/mgr_tool.h"
#include "driving/car.h"
#include "driving/scene_prepare_manage.h"
#include "platform/data/registry.h"

namespace tt {

void FrontierRestriction::OnStart() {
    if (GameObject* go = Find("ScenePrepareManage")) m_scenePrepare = Ref<ScenePrepareManage>(go->GetComponent<ScenePrepareManage>());
}

void FrontierRestriction::OnTriggerEnter2D(Collider2D& other) {
    Car* car = PlayerCar(other);
    if (!car) return;
    m_inside.emplace_back(&other);
    car->isFrontier = true;
    car->frontierSide = EdgeSide(other);
    car->_controlState = Car::ControlState::LoseControl;
    car->OnBrake(false);
    App::MgrTool()->YieldMethod(0.5f, *car, [car] { car->CarRecoverControl(); });
}

void FrontierRestriction::OnTriggerExit2D(Collider2D& other) {
    Car* car = PlayerCar(other);
    if (!car) return;
    std::erase_if(m_inside, [&other](const Ref<Collider2D>& c) { return !c || c.get() == &other; });
    if (m_inside.empty()) car->isFrontier = false;
}

// Which way this zone's map edge lies: beyond the zone, seen from the side the vehicle came in from.
int FrontierRestriction::EdgeSide(const Collider2D& other) const {
    const Collider2D* own = GetComponent<Collider2D>();
    float zone = own ? own->bounds().center().x : transform().position().x;
    return other.bounds().center().x <= zone ? 1 : -1;
}

// The vehicle of the run; a zone in a scene without the map set-up (a test track) takes the Car of
// the body that drove in.
Car* FrontierRestriction::PlayerCar(Collider2D& other) const {
    if (!other.gameObject().CompareTag("Player")) return nullptr;
    if (m_scenePrepare && m_scenePrepare->playerTarget) {
        if (Car* car = m_scenePrepare->playerTarget->GetComponent<Car>()) return car;
    }
    return other.gameObject().GetComponentInParent<Car>();
}

TT_REGISTER_COMPONENT(FrontierRestriction) {}

}  // namespace tt
