#pragma once
// The green truck's fork lift. Pressed, the fork goes down and the truck creeps forward until the fork
// meets the wreck; it brakes, the wreck is taken onto the fork, the fork goes up and the truck goes back
// to the child. A fork that finds nothing within reach gives up after a warning and hands back.
#include "driving/car.h"
#include "driving/relief_car_work.h"
#include "platform/data/serialize.h"

namespace tt {

class GreenReliefCarWork : public ReliefCarWork {
    TT_COMPONENT(GreenReliefCarWork)
 public:
    // --- scene data
    Ref<GameObject> strutBar;           // the fork, moved along local y; its trigger meets the wreck
    Ref<GameObject> strutBarCollision;  // the fork's solid tines, taken away once the wreck is on
    Vec2 strutBarMove{-1.33f, 0.75f};   // (lowered, raised) local y of the fork
    float maxCreep = 6;                 // the farthest the truck creeps looking for the wreck

    // --- found at start
    Ref<Car> _reliefCar;

    void OnStart() override;
    void OnFixedStep() override;
    ReliefCarStyle style() const override { return ReliefCarStyle::GreenReliefCar; }

    Sequence GreenReliefCarStartWork();
    Sequence GreenReliefCarWorkContinue();

    bool creeping() const { return m_creeping; }
    bool loaded() const { return m_loaded; }

 protected:
    Sequence StartWork() override { return GreenReliefCarStartWork(); }
    bool Place() override;
    const char* PlacementCall() const override { return "PullCarPosition"; }

 private:
    void OnFork(Collider2D& other);
    void StopCreep();
    Sequence GiveUp();
    Collider2D* ForkTrigger() const;

    bool m_forkDown = false;  // lowered by the work: only now does the fork react
    bool m_creeping = false;
    bool m_met = false;
    bool m_loaded = false;
    float m_creepFrom = 0;    // where the creep began (the truck's x)
};

}  // namespace tt
