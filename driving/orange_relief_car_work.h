#pragma once
// The orange truck's crane on a sliding pillar. Pressed, the pillar slides to the back of the bed, the
// arms reach over the wreck behind the truck and the hook takes it by its hook point; the crane swings
// it up and forward over the bed, the bed's support comes up, the wreck is set down on the bed and the
// truck goes back to the child.
//
// While hooked the wreck hangs level under the hook's tip (its hook point there), the slack taken up in
// the first second; set down, it rides the bed, still and kinematic, over every bump.
#include "driving/relief_car_work.h"
#include "platform/data/serialize.h"
#include "platform/render/render.h"

namespace tt {

class OrangeReliefCarWork : public ReliefCarWork {
    TT_COMPONENT(OrangeReliefCarWork)
 public:
    // --- scene data (the crane's parts; art/README gives their pivots)
    Ref<GameObject> pillar;          // the crane's base, sliding along the bed (local x)
    Ref<GameObject> bigStrutBar;     // the two arms, turned
    Ref<GameObject> smallStrutBar;
    Ref<GameObject> hook;            // at the arm's end, turned; its cable runs 1 along its own +x
    Ref<SpriteRenderer> hookSprite;  // drawn over the wreck while carrying
    Ref<GameObject> bed;             // the bed's support, there only while loading
    float hookLength = 1.0f;         // from the hook's pivot to its tip, along its +x
    float bedTop = 1.15f;            // the bed support's top, in the bed's parent's frame

    struct Placement {
        float stopOffset;     // stop zone x from the wreck
        int bigStrutBarRote;  // the big arm's angle reaching for this wreck
    };
    // By wreck kind (ScenePrepareManage::ScrapCarStyle order).
    static const Placement kPlacements[8];

    void OnStart() override;
    void OnLateUpdate() override { Hang(); }
    ReliefCarStyle style() const override { return ReliefCarStyle::OrangeReliefCar; }

    // The start-work sequence; it keeps the name the crane has always had.
    Sequence BlueReliefCarStartWork();

    int bigStrutBarRote = 125;  // this wreck's reach (the default until a wreck is placed)
    bool hooked() const { return m_hooked; }
    bool loaded() const { return m_loaded; }

 protected:
    Sequence StartWork() override { return BlueReliefCarStartWork(); }
    bool Place() override;

 private:
    void TakeOnHook();
    void SetDown();
    void Hang();
    Vec3 HookTip() const;

    bool m_hooked = false;
    bool m_loaded = false;
    float m_hangTime = 0;  // seconds on the hook: the slack is taken up over the first one
    Vec3 m_hookedFrom;     // where the body was when the hook took it
    Vec3 m_pointOnBody;    // the hook point in the body's frame
};

}  // namespace tt
