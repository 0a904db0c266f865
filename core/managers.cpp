// Registration of the managers whose operations live elsewhere.
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "platform/serialize.h"

namespace tt {

TT_REGISTER_COMPONENT(MgrAudio) {}
TT_REGISTER_COMPONENT(MgrLevel) {}

}  // namespace tt
