// The towing pieces that the scenarios cannot pin down: machine turns the short way round, the wreck's
// freeze after landing against an early press.
#include <gtest/gtest.h>

#include <cmath>

#include "driving/relief_car_work.h"
#include "driving/scrap_car.h"
#include "platform/core/time.h"
#include "platform/physics/physics2d.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class TowingTest : public GameTest {};

// A boom at rest turning to the reaching angle must swing the few degrees, never round the back.
TEST_F(TowingTest, MachineTurnsTakeTheShortWay) {
    struct Case { float from, to, turn; };
    const Case cases[] = {
        {0, -13, -13}, {0, -20, -20}, {350, 10, 20}, {10, 350, -20}, {90, 103, 13}, {340, -20, 0}, {0, 180, 180},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ShortTurn(c.from, c.to), c.turn) << c.from << " -> " << c.to;

    GameObject* boom = GameObject::Create("Boom");
    Ref<GameObject> ref(boom);
    TurnTo(ref, 1.0f, -13);
    float widest = 0;
    for (int i = 0; i < 70; ++i) {
        Frame();
        float a = std::fmod(boom->transform().localEulerAngles().z + 540.0f, 360.0f) - 180.0f;
        widest = std::max(widest, std::fabs(a));
    }
    EXPECT_NEAR(std::fmod(boom->transform().localEulerAngles().z + 360.0f, 360.0f), 347, 0.01f);
    EXPECT_LT(widest, 13.01f);  // never past the goal the long way
}

// A wreck woken by a press before its freeze after landing stays dynamic: frozen under the magnet's
// pull it would never come up.
TEST_F(TowingTest, AnEarlyPressIsNotUndoneByTheFreezeAfterLanding) {
    GameObject* root = GameObject::Create("Wreck");
    GameObject* body = GameObject::Create("Body");
    body->SetParent(root, false);
    body->AddComponent<Rigidbody2D>();
    body->AddComponent<BoxCollider2D>();
    auto* scrap = root->AddComponent<ScrapCar>();
    scrap->sCarBody.Reset(body);
    Frame();
    scrap->StartBreathing(0.3f, false);
    Run(2.5f);
    EXPECT_FALSE(body->GetComponent<Rigidbody2D>()->isKinematic());

    // and a wreck left alone is frozen 2 s after it is placed
    GameObject* other = GameObject::Create("Other");
    auto* rb = other->AddComponent<Rigidbody2D>();
    other->AddComponent<BoxCollider2D>();
    auto* lone = GameObject::Create("Lone")->AddComponent<ScrapCar>();
    lone->sCarBody.Reset(other);
    Run(2.2f);
    EXPECT_TRUE(rb->isKinematic());
}

}  // namespace
}  // namespace tt
