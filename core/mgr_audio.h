#pragma once
// Named sounds. The manager exists from the start of the run; its playing operations come with the
// sound facility.
#include "platform/object.h"

namespace tt {

class MgrAudio : public Component {
    TT_COMPONENT(MgrAudio)
};

}  // namespace tt
