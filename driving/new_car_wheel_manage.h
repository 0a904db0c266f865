#pragma once
// A wheel of the rebuilt car in a map scene: it dresses itself in the wheel fitted in the repair shop
// (the picture the map's scene manager holds for that wheel, at this car's size for it).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class SpriteRenderer;

class NewCarWheelManage : public Component {
    TT_COMPONENT(NewCarWheelManage)
 public:
    enum class WheelKind : int32_t { Front = 0, Back = 1 };

    WheelKind _wheelKind = WheelKind::Front;
    Ref<SpriteRenderer> _spriteRenderer;  // the wheel's picture
    std::vector<float> wheelScale;        // this car's size for each wheel, by wheel index

    void OnStart() override;

    // "JPWheel" ... "SPCWheel" by wheel index (the order of the wreck kinds); -1 for another name.
    static int WheelIndex(const std::string& wheelName);

 private:
    std::string wheelName;
};

TT_ENUM(NewCarWheelManage::WheelKind, Front, Back)

}  // namespace tt
