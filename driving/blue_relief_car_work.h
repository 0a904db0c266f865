#pragma once
// The blue truck's magnet crane. Pressed, the boom turns up behind the truck, the shaft slides out, the
// magnet goes down and pulls the wreck up until it sticks; then everything folds back with the wreck
// hanging under the magnet, and the truck goes back to the child.
#include "driving/relief_car_work.h"
#include "platform/data/serialize.h"

namespace tt {

class BlueReliefCarWork : public ReliefCarWork {
    TT_COMPONENT(BlueReliefCarWork)
 public:
    // --- scene data (the crane's parts; art/README gives their pivots)
    Ref<GameObject> strutBar;         // the boom, turned about its base
    Ref<GameObject> bigStretchBar;    // the telescope's two sections: their length follows the shaft
    Ref<GameObject> smallStretchBar;
    Ref<GameObject> shaft;            // slides along the boom
    Ref<GameObject> jointPoint;       // the joint at the boom's end
    Ref<GameObject> magnet;           // lowered and raised along local y; a trigger catches the wreck
    Ref<GameObject> rope;             // its length follows the magnet

    // The magnet's pull grows by one unit a physics step up to this many times the wreck's weight; a
    // wreck still not caught after giveUpTime seconds of pulling is taken onto the magnet all the same.
    static constexpr float kMaxPullPerWeight = 2.5f;
    float giveUpTime = 4;
    // The towing pose: the shaft's x and the boom's raise (degrees, before the wreck's correction).
    static constexpr float kTowShaft = -5.5f;
    static constexpr float kTowBoom = 30;

    struct Placement {
        float stopOffset;   // stop zone x from the wreck
        int deviationAngle; // the boom's correction for this wreck, degrees
    };
    // By wreck kind (ScenePrepareManage::ScrapCarStyle order).
    static const Placement kPlacements[8];

    void OnStart() override;
    void OnFixedStep() override;
    void OnLateUpdate() override { Telescope(); }
    ReliefCarStyle style() const override { return ReliefCarStyle::BlueReliefCar; }

    Sequence BlueReliefCarStartWork();
    Sequence BlueReliefCarWorkContinue();

    int magnetPower = 0;     // the pull on the wreck, growing while the magnet waits for it
    int deviationAngle = 0;  // this wreck's boom correction
    bool rising() const { return m_rising; }
    bool caught() const { return m_caught; }

 protected:
    Sequence StartWork() override { return BlueReliefCarStartWork(); }
    bool Place() override;

 private:
    void OnMagnet(Collider2D& other);
    void Catch();
    void Telescope();
    Collider2D* MagnetCollider() const;

    bool m_rising = false;   // the magnet pulls the wreck up
    float m_pullTime = 0;    // seconds it has pulled
    bool m_caught = false;
};

}  // namespace tt
