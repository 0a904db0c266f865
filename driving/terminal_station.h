#pragma once
// The finish of a new-car run: the car that drives into the trigger is driven on under the bunting and
// stopped, the balloons float up, and the victory display shows (dimmed world, panel, a cheering
// dinosaur, three stars each with a flash); then vehicle selection loads. The child does not drive
// again in this scene.
#include <vector>

#include "driving/car.h"
#include "platform/anim/animation.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/serialize.h"
#include "platform/physics/physics2d.h"

namespace tt {

class ScenePrepareManage;

class TerminalStation : public Component {
    TT_COMPONENT(TerminalStation)
 public:
    // --- scene data
    Ref<GameObject> trigger;              // the finish zone; it fires once
    std::vector<Ref<Rigidbody2D>> Balloon;
    Ref<GameObject> victoryUI;            // the panel, grown from scale 0
    Ref<GameObject> shadow;               // dims the world behind the panel
    Ref<GameObject> leftStar, middleStar, rightStar;                  // grown from 0, then twinkling
    Ref<GameObject> leftStarClear, middleStarClear, rightStarClear;   // each star's flash
    Ref<Animator> dinosaurAnim;           // the cheering dinosaur, switched on by the display

    void OnStart() override;
    void OnFixedStep() override;

    Sequence CarStop(Ref<Car> car);
    Sequence BalloonUp(int num);
    Sequence UIShow();

    bool reached() const { return m_reached; }
    int starsShown = 0;  // how many stars have landed so far

 private:
    void OnEnter(Collider2D& other);
    Car* CarOf(Collider2D& other) const;
    Sequence Star(Ref<GameObject> star, float scale, Ref<GameObject> flash, float after);
    void Missing(const char* field) const;

    Ref<ScenePrepareManage> m_scenePrepare;
    Ref<Car> m_car;
    bool m_reached = false;
    bool m_stopped = false;  // braked for good: the car stays out of the child's hands
};

}  // namespace tt
