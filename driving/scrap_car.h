#pragma once
// A wreck waiting to be towed: its body, the point the machine grips it by, and its wheels.
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class ScrapCar : public Component {
    TT_COMPONENT(ScrapCar)
 public:
    Ref<GameObject> sCarBody;
    Ref<GameObject> sPoint;
    std::vector<Ref<GameObject>> sWheel;
};

}  // namespace tt
