#pragma once
// Choosing the map: a big picture per map. A tap shakes the picture, fetches the template of the truck
// chosen before (into App.MgrData.car, where the map scene picks it up) and goes to that map. Which
// maps there are, and which picture shows each, is the table "Jsons/CarsAndMaps".
#include <cstddef>
#include <vector>

#include "driving/cars_and_maps.h"
#include "platform/core/object.h"

namespace tt {

class SelectMap : public Component {
    TT_COMPONENT(SelectMap)
 public:
    void OnStart() override;

 private:
    // A map of the table and its picture (a collider and a sprite renderer).
    struct Choice {
        MapEntry map;
        Ref<GameObject> button;
    };

    void ChooseMap(size_t index);
    void SetButtonsEnabled(bool on);

    std::vector<Choice> m_choices;
};

}  // namespace tt
