#pragma once
// Choosing the tow truck: the conveyor brings the trucks in to machine sounds, then they can be tapped.
// A tap honks that truck's horn, remembers it under "CarName" and goes on to the map choice. Which
// trucks there are, and which picture on the conveyor shows each, is the table "Jsons/CarsAndMaps".
#include <cstddef>
#include <vector>

#include "driving/cars_and_maps.h"
#include "menus/gear.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace tt {

class SelectReliefCar : public Component {
    TT_COMPONENT(SelectReliefCar)
 public:
    std::vector<Ref<Gear>> belts;  // the belts that run while the trucks come in

    void OnStart() override;

 private:
    // A truck of the table and its picture on the conveyor (a collider, off until the trucks have
    // arrived, and a sprite renderer).
    struct Choice {
        ReliefCarEntry truck;
        Ref<GameObject> picture;
    };

    Sequence CarComeIn();
    void ChooseCar(size_t index);
    void SetCarsTappable(bool on);

    std::vector<Choice> m_choices;
};

}  // namespace tt
