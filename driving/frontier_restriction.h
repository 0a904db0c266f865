#pragma once
// The zone at the outer edge of a map: a vehicle that drives in brakes (no smoke), is out of the
// player's hands for half a second and may not drive further toward that edge until it has left the
// zone; driving back into the map is always allowed.
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"

namespace tt {

class Car;
class ScenePrepareManage;

class FrontierRestriction : public Component {
    TT_COMPONENT(FrontierRestriction)
 public:
    void OnStart() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

 private:
    Car* PlayerCar(Collider2D& other) const;
    int EdgeSide(const Collider2D& other) const;  // +1: the map's right edge, -1: its left
    Ref<ScenePrepareManage> m_scenePrepare;  // on the scene object "ScenePrepareManage"
    // the vehicle's "Player" colliders inside: an articulated truck is still at the edge while its
    // rear body is in the zone, though the cab has left it
    std::vector<Ref<Collider2D>> m_inside;
};

}  // namespace tt
