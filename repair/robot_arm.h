#pragma once
// The robot arms over the shop. Called by the director, an arm comes down holding the new part for its
// job and turns into its ready pose. The child drags its hand: the hand slides along the arm and the arm
// swings its joints towards the finger. Let go with the hand's sensor on the right job site, the arm
// leaves the part there (it installs itself) and goes up for good; let go anywhere else, the part drops
// and the arm fetches a fresh one. A tap on the old part does the job by itself.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/ui/gesture.h"

namespace tt {

class CircleCollider2D;
class Collider2D;
class DragObject;
class ReoairShopManage;

class RobotArmControl : public Component, public LongPressHandler {
    TT_COMPONENT(RobotArmControl)
 public:
    enum class RobotArmKind : int32_t { LeftArm = 0, RightArm = 1, FlowerPotArm = 2 };
    enum class RobotArmState : int32_t { Hide = 0, Free = 1, Work = 2 };
    enum class CatchObject : int32_t {
        PU_FrontLight = 0, PU_Glass = 1, JP_Glass = 2, JP_Door = 3, LCA_BackCover = 4, LCB_Flowerpot = 5,
        LCB_FrontCover = 6, SEC_BackCover = 7, SEC_FrontLight = 8, SPA_BackLight = 9, SPA_FrontCover = 10,
        SPB_BackLight = 11, SPC_Flowerpot = 12, SPC_Door = 13
    };

    // --- scene data
    RobotArmKind _robotArmKind = RobotArmKind::LeftArm;
    RobotArmState _robotArmState = RobotArmState::Hide;
    Ref<GameObject> bigArm, middleArm;   // the two joints; the middle one is the steering pivot
    Ref<GameObject> handPoint;           // the hand's slider: sensor, touch target, drag
    Ref<GameObject> extensionBar;        // stretched to follow the slider
    Ref<GameObject> wholeHand;
    std::vector<Ref<GameObject>> hand;   // fingers: 1 mirrors 0, 3 mirrors 2
    std::vector<TemplateRef> tools;      // the new parts, by job (12)
    Ref<GameObject> spawn;               // holder of the part inside the hand

    // --- lifecycle
    void OnStart() override;
    void OnLateUpdate() override;
    void OnLongPress(const LongPressGesture& gesture) override;

    // --- operations
    Sequence RobotArmRefresh();
    Sequence RobotArmReturn();
    // The flowerpot jobs' way back: a miss makes the hand ready again, a hit carries the pot away.
    Sequence RobotArmRecovery();
    Sequence RobotArmAutomation(Ref<GameObject> targetT, Vec2 targetP, float dis);
    void HandFullOpen();
    void HandClench();
    void HandCatchObject(float leftAngle);

    CatchObject catchObject() const { return _catchObject; }
    const std::string& siteName() const { return eventTriggerName; }
    GameObject* heldPart() const { return newObject.get(); }
    bool FlowerpotJob() const { return _catchObject == CatchObject::LCB_Flowerpot || _catchObject == CatchObject::SPC_Flowerpot; }

    static constexpr float kHandNear = 1.9f, kHandFar = 4.9f, kHandX = 0.045f;

 private:
    void SetUpJob();
    void GoBack();
    void OnHandPress(bool down);
    void RangeRule();
    void Steer();
    void SetHandCollider(bool on);
    void Ready();
    static void Turn(const Ref<GameObject>& joint, float angle, float seconds);

    CircleCollider2D* handCollider() const { return m_handCollider.get(); }
    Ref<CircleCollider2D> m_handCollider;
    Ref<DragObject> _dragObject;
    Ref<ReoairShopManage> _reoairShopManage;
    CatchObject _catchObject = CatchObject::PU_FrontLight;
    float handCatchAngle = 129;
    TemplateRef clonObject;
    Ref<GameObject> newObject;
    std::string eventTriggerName;
    Ref<GameObject> targetPosition;
    Vec2 worldPoint;
    bool onPress = false;
    bool m_pressedWhileFree = false;  // this press began on a ready arm: only its release acts
    Vec3 flowerAngle;
};

// On a job site with an old part: a tap on the part makes the site's arm do the job by itself.
class OldObjectOnPress : public Component {
    TT_COMPONENT(OldObjectOnPress)
 public:
    enum class ArmSelect : int32_t { Left = 0, Right = 1, FlowerPot = 2 };

    ArmSelect _armSelect = ArmSelect::Left;
    Ref<GameObject> oldObject;  // the old part, tappable
    float length = 3;           // how far the hand reaches out (local y of the hand's slider)

    void OnStart() override;

 private:
    void OnOldObjectClick();
    Vec2 deviation;
    Ref<ReoairShopManage> _reoairShopManage;
    Ref<RobotArmControl> _robotArmControl;
};

TT_ENUM(RobotArmControl::RobotArmKind, LeftArm, RightArm, FlowerPotArm)
TT_ENUM(RobotArmControl::RobotArmState, Hide, Free, Work)
TT_ENUM(RobotArmControl::CatchObject, PU_FrontLight, PU_Glass, JP_Glass, JP_Door, LCA_BackCover, LCB_Flowerpot,
        LCB_FrontCover, SEC_BackCover, SEC_FrontLight, SPA_BackLight, SPA_FrontCover, SPB_BackLight, SPC_Flowerpot,
        SPC_Door)
TT_ENUM(OldObjectOnPress::ArmSelect, Left, Right, FlowerPot)

}  // namespace tt
