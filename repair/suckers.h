#pragma once
// The suction-cup lifter for the wrecks with a roof to pull off. A carriage comes down from the top of
// the shop with a cup on a telescopic bar. The child pulls the cup down onto the roof and lets go: the
// lifter moves over its working spot, presses the cup on, pulls the roof off in a cloud of dust and
// rises out of the shop. A cup let go elsewhere springs back. Held far from the pivot, the finger moves
// the whole carriage up and down instead. A tap on the roof does the job by itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/ui/gesture.h"

namespace tt {

class Animator;
class DragObject;
class ReoairShopManage;
class Sprite;
class SpriteRenderer;

class SuckersControl : public Component, public LongPressHandler {
    TT_COMPONENT(SuckersControl)
 public:
    enum class SuckersState : int32_t { Hide = 0, Free = 1, Work = 2 };

    // --- scene data
    SuckersState _suckersState = SuckersState::Hide;
    Ref<GameObject> suckers;                       // the cup: touch target, roof sensor, drag
    Ref<GameObject> extensionBar;                  // stretched to follow the cup
    Ref<GameObject> dot;                           // the pivot, with the long-press recognizer
    std::vector<Ref<Animator>> suckersDust;
    std::vector<std::shared_ptr<Sprite>> suckersSprite;  // 0 pulled to the limit, 1-2 springing, 3 resting

    void OnStart() override;
    void OnLateUpdate() override;
    void OnLongPress(const LongPressGesture& gesture) override;

    // Started by the director once the flowerpot is gone.
    Sequence SuckersComeIn();
    // The tap on the roof: lifts it by itself.
    Sequence SuckerAutomation(Ref<GameObject> t);

    Vec2 workNum() const { return m_workNum; }
    bool lifting() const { return m_lifting; }

    static constexpr float kCupTop = -1.2f, kCupBottom = -3.5f, kSpringBelow = -1.4f;
    static constexpr float kCarriageTop = 6.7f, kCarriageBottom = 1.7f, kCarriageReach = 5.8f;

 private:
    void OnCupPress(bool down);
    void RangeRule();
    void Point();
    void SetCupSensor(bool on);
    void ShowSprite(int i);
    void MoveCup(float y, float seconds);
    void MoveCarriage(Vec2 to, float seconds);
    void TurnDot(float z, float seconds);
    void Claim();
    Sequence SuckersWork();
    Sequence SuckersRecover();

    Ref<DragObject> _dragObject;
    Ref<Animator> suckersAnim;
    Ref<SpriteRenderer> suckersSR;
    Ref<LongPressRecognizer> _longPressRecognizer;
    Ref<GameObject> targetPosition;
    Ref<ReoairShopManage> _reoairShopManage;
    Vec2 worldPoint;
    Vec2 m_workNum;
    bool m_pointing = false;  // a long press has reported where the finger is
    bool m_lifting = false;   // the one lift has begun: nothing starts another
    bool m_pressedWhileFree = false;  // this press began on a ready lifter: only its release acts
};

// On the roof site of a wreck: a tap on the roof sends the free lifter to pull it off.
class RoofOnPress : public Component {
    TT_COMPONENT(RoofOnPress)
 public:
    Ref<GameObject> car;  // the wreck's body, which gives under the tap

    void OnStart() override;

 private:
    void OnRoofClick();
    Ref<ReoairShopManage> _reoairShopManage;
    Ref<SuckersControl> _suckersControl;
};

TT_ENUM(SuckersControl::SuckersState, Hide, Free, Work)

}  // namespace tt
