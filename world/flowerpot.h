#pragma once
// The flowerpot on a wreck in the repair shop. When the robot arm grabs it the flower gives a little
// start, the soil spills out of the bottom and a petal comes loose and sways down to the floor.
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class Animator;

class Flowerpot : public Component {
    TT_COMPONENT(Flowerpot)
 public:
    Ref<GameObject> flower;
    Ref<GameObject> petal;     // animated, drawn, with a body that falls once it comes loose
    Ref<Animator> soilAnim;    // the spilling soil
    bool isDrop = false;       // the petal is falling
    bool isRight = false;      // and drifting to the right

    void OnStart() override;
    void OnUpdate() override;

    // The arm has grabbed the pot.
    void FlowerpotChange();
    void SoilDropOut();
    Sequence PetalDropOut();

    static constexpr float kSway = 2;  // sideways drift of the falling petal, per second

 private:
    Ref<Animator> petalAnim;
    bool m_changed = false;  // a pot is grabbed once: the soil and the petal go only once
};

}  // namespace tt
