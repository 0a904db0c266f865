#pragma once
// The red truck's grab arm. Pressed, the arm swings out over the wreck ahead of the truck, the wrist
// comes down and the two hands open and close round it; the arm lifts the wreck and folds back, carrying
// it in its hands, and the truck goes back to the child.
//
// How the wreck is carried: level with the truck, wheels down, for every one of the eight wrecks (the
// hands hold it the way they found it; no wreck is tipped nose down or over).
#include "driving/relief_car_work.h"
#include "platform/data/serialize.h"

namespace tt {

class RedReliefCarWork : public ReliefCarWork {
    TT_COMPONENT(RedReliefCarWork)
 public:
    enum class BarHeight { Low, Middle, High };  // how high the wreck stands

    // --- scene data (the arm's parts; art/README gives their pivots)
    Ref<GameObject> bigStrutBar, smallStrutBar;       // the two main arms, turned
    Ref<GameObject> bigStretchBar, smallStretchBar;   // the telescope tube and the piston rod, moved
    Ref<GameObject> firstJointBar, secondJointBar;    // the wrist joints, turned
    Ref<GameObject> leftHand, rightHand;              // the right hand is the left one mirrored

    struct Placement {
        float stopOffset;  // stop zone x from the wreck
        BarHeight barHeight;
        int scrapCarRote;  // the old tilt correction of the lifted wreck; carried level, it is unused
    };
    // By wreck kind (ScenePrepareManage::ScrapCarStyle order).
    static const Placement kPlacements[8];
    struct Reach {
        float bigStrutBarRote, smallStrutbarRote;
        int secondJointBarRote;
    };
    // By bar height.
    static const Reach kReaches[3];

    void OnStart() override;
    ReliefCarStyle style() const override { return ReliefCarStyle::RedReliefCar; }

    Sequence RedReliefCarStartWork();

    // --- this wreck's reach, set by the placement
    float bigStrutBarRote = 0;
    float smallStrutbarRote = 0;
    int secondJointBarRote = 0;
    BarHeight _barHeight = BarHeight::Low;
    int scrapCarRote = 15;
    bool loaded() const { return m_loaded; }

 protected:
    Sequence StartWork() override { return RedReliefCarStartWork(); }
    bool Place() override;

 private:
    void Grip();
    // The wreck's turn in the wrist's frame that carries it level with the truck once the arm has folded
    // back to its towing pose.
    float LevelTurn() const;
    // Turns a hand; the right one is mirrored about the vertical axis, so its turn runs the other way.
    void TurnHands(float seconds, float degrees);

    bool m_loaded = false;
};

TT_ENUM(RedReliefCarWork::BarHeight, Low, Middle, High)

}  // namespace tt
