// The shop's flowerpot when the arm grabs it: the soil spills and goes, the petal comes loose, sways
// right, left, right, left on its way down and is gone.
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
#include "world/flowerpot.h"
#include "world/world_support.h"

namespace tt {
namespace {

class FlowerpotTest : public GameTest {};

TEST_F(FlowerpotTest, TheGrabbedPotSpillsItsSoilAndItsPetalSwaysDownAndIsGone) {
    GameObject* pot = GameObject::Create("Flowerpot");
    GameObject* flower = GameObject::Create("Flower");
    flower->SetParent(pot, false);
    GameObject* petal = GameObject::Create("Petal");
    petal->SetParent(flower, false);
    GameObject* soil = GameObject::Create("Soil");
    soil->SetParent(pot, false);
    Animator* spill = soil->AddComponent<Animator>();
    spill->SetEnabled(false);
    Flowerpot* flowerpot = pot->AddComponent<Flowerpot>();
    flowerpot->flower.Reset(flower);
    flowerpot->petal.Reset(petal);
    flowerpot->soilAnim.Reset(spill);
    Ref<GameObject> soilRef(soil), petalRef(petal);
    Frame();

    flowerpot->FlowerpotChange();
    Run(0.35f);
    EXPECT_TRUE(spill->enabled());
    flowerpot->FlowerpotChange();  // a second grab changes nothing
    Run(0.7f);
    EXPECT_EQ(petal->parent(), nullptr);
    const float x0 = petal->transform().position().x;
    struct Sway { float after, dx; };
    for (const Sway& s : {Sway{0.75f, 0.8f}, Sway{0.7f, -0.6f}, Sway{1, 1.4f}}) {
        Run(s.after);
        EXPECT_NEAR(petal->transform().position().x - x0, s.dx, 0.1f) << "after " << s.after;
    }
    EXPECT_FALSE(soilRef);
    Run(2.1f);
    EXPECT_FALSE(petalRef);
}

}  // namespace
}  // namespace tt
