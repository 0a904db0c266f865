#pragma once
// Choosing the map: four big pictures. A tap shakes the picture, fetches the template of the truck
// chosen before (into App.MgrData.car, where the map scene picks it up) and goes to that map.
#include "platform/core/object.h"

namespace tt {

class SelectMap : public Component {
    TT_COMPONENT(SelectMap)
 public:
    // the four map buttons, each with a collider and a sprite renderer: "e_01" to "e_04"
    Ref<GameObject> mapA, mapB, mapC, mapD;

    void OnStart() override;

 private:
    void ChooseMap(int index);
    void SetButtonsEnabled(bool on);
};

}  // namespace tt
