#pragma once
// Choosing the tow truck: the conveyor brings the four trucks in to machine sounds, then they can be
// tapped. A tap honks that truck's horn, remembers it under "CarName" and goes on to the map choice.
#include <vector>

#include "menus/gear.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace tt {

class SelectReliefCar : public Component {
    TT_COMPONENT(SelectReliefCar)
 public:
    // each with a collider, off until the trucks have arrived, and a sprite renderer
    Ref<GameObject> greenReliefCar, blueReliefCar, redReliefCar, orangeReliefCar;
    std::vector<Ref<Gear>> _gear;  // the belts that run while the trucks come in

    void OnStart() override;

 private:
    Sequence CarComeIn();
    void ChooseCar(int index);
    void SetCarsTappable(bool on);
};

}  // namespace tt
