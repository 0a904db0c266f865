#pragma once
// The wheel change. After painting the dock comes up with two new wheels stacked one before the other;
// the child drags each onto a wheel site of the car. Let go there, the wheel snaps in, the old one fades,
// sparks fly and the site's marker goes; let go anywhere else, it flies back onto the dock. The back
// wheel can be taken only once the front one is off the dock.
#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class ReoairShopManage;
class WheelDock;

class NewWheelManage : public Component {
    TT_COMPONENT(NewWheelManage)
 public:
    enum class WheelAround : int32_t { Front = 0, Behind = 1 };
    enum class NewWheelState : int32_t { OnDock = 0, OnFinger = 1, OnCar = 2 };

    std::string wheelName;    // stored for the map when the car leaves ("SPCWheel")
    float m_Scale = 1.3f;     // while held
    WheelAround _wheelAround = WheelAround::Front;
    // the fitted scale by wreck kind (LCnum serves both luxury cars and SportsCarC)
    float JPnum = 1, LCnum = 1, PUnum = 1, SEnum = 1, SPAnum = 1, SPBnum = 1;

    void OnStart() override;

    Sequence NewWheelOnCar();
    Sequence NewWheelReturn();
    void NewWheelOnCarScale();

    NewWheelState state() const { return _newWheelState; }
    float FittedScale() const;

 private:
    void OnWheelPress(bool down);
    void SetOrder(int order);
    void SetCollider(bool on);

    Vec3 m_scale{1, 1, 1};
    NewWheelState _newWheelState = NewWheelState::OnDock;
    int onDockOrder = 65;
    Vec2 onDockPosition{0.1f, 0};
    Ref<GameObject> spawn;
    Ref<WheelDock> _wheelDock;
    Ref<GameObject> oldWheel, spark;
    Ref<GameObject> targetPosition;
    Ref<ReoairShopManage> _reoairShopManage;
};

class WheelDock : public Component {
    TT_COMPONENT(WheelDock)
 public:
    Ref<GameObject> spawn;
    Ref<GameObject> frontWheel, backWheel;
    Ref<GameObject> wheelShadow;

    void OnStart() override;

    Sequence FrontWheelGo();
    Sequence FrontWheelReturn();

 private:
    void SetBackWheelTouchable(bool on);
};

TT_ENUM(NewWheelManage::WheelAround, Front, Behind)
TT_ENUM(NewWheelManage::NewWheelState, OnDock, OnFinger, OnCar)

}  // namespace tt
