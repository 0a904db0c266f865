#pragma once
// A conveyor belt: it slides its pieces (slats, arrows, rivets, or the trucks riding it) along local x
// at a steady speed, and a piece that has run off one end comes back in at the other. Disabling the
// component stops the belt where it stands.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class Gear : public Component {
    TT_COMPONENT(Gear)
 public:
    enum class MoveDirection : int32_t { Left = 0, Right = 1 };

    MoveDirection _moveDirection = MoveDirection::Right;
    float leftPositionX = 0;   // the belt's ends, local x of its pieces
    float rightPositionX = 0;
    float speed = 0.3f;        // units per second
    std::vector<Ref<GameObject>> gears;

    void OnUpdate() override;
};

TT_ENUM(Gear::MoveDirection, Left, Right)

}  // namespace tt
