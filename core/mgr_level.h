#pragma once
// Scene switches with fades and the loading scene. The manager exists from the start of the run; its
// switching operations come with the level loader.
#include "platform/object.h"

namespace tt {

class MgrLevel : public Component {
    TT_COMPONENT(MgrLevel)
};

}  // namespace tt
