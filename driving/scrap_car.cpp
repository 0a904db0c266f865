#include "driving/scrap_car.h"
#include "platform/data/registry.h"

namespace tt {

TT_REGISTER_COMPONENT(ScrapCar) {
    t.Field("sCarBody", &ScrapCar::sCarBody);
    t.Field("sPoint", &ScrapCar::sPoint);
    t.Field("sWheel", &ScrapCar::sWheel);
}

}  // namespace tt
