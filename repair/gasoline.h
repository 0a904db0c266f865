#pragma once
// The fuel pump, the last station. It comes in once the wheels are on and the car's fuel cap opens; a
// swiping finger shows the child to drag the nozzle to the car. As soon as the nozzle touches the
// filler port it locks in and pumps (counters run, blobs run along the hose, bubbling), then comes
// out, drips, goes back to the pump, the cap closes, the pump leaves and the car drives off.
#include <cstdint>
#include <memory>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"

namespace tt {

class Animator;
class Collider2D;
class FingerTipSlide;
class Hose;
class ReoairShopManage;
class Sprite;
class SpriteRenderer;
class TweenPosition;
class TweenRotation;

class GasolineControl : public Component {
    TT_COMPONENT(GasolineControl)
 public:
    enum class GripState : int32_t { Free = 0, Work = 1 };

    Ref<GameObject> grip;                       // the nozzle: touch target, port sensor, drag
    Ref<SpriteRenderer> mouth;
    std::shared_ptr<Sprite> mouthO, mouthT;     // at rest, while pumping
    Ref<TweenRotation> pointerTween;            // the gauge needle
    Ref<Animator> scoreIndicator_1, scoreIndicator_2, scoreIndicator_3;
    Ref<GameObject> oil;                        // the spill after pumping
    Ref<GameObject> dropOil;                    // a drop from the nozzle
    Ref<Hose> _hose;
    Ref<FingerTipSlide> _fingerTipSlide;

    void OnStart() override;
    void OnUpdate() override;

    // Started by the director once the wheels are on.
    Sequence GasolineCome();
    Sequence GripReturn();
    Sequence GripFillOil(Ref<GameObject> other);

    GripState state() const { return _gripState; }

 private:
    void OnGripPress(bool down);
    void SetGripTouchable(bool on);
    Sequence CountersRun(float speed);

    GripState _gripState = GripState::Free;
    Ref<TweenPosition> _tweenPosition;
    Ref<ReoairShopManage> _reoairShopManage;
    bool onPressGrip = false;
    bool tipShow = false;
};

TT_ENUM(GasolineControl::GripState, Free, Work)

}  // namespace tt
