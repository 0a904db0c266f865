// The eight wrecks from their real templates: what the towing machines rely on (the body, its tag,
// the hidden hook point, the old wheels), that a wreck dropped onto a slope stays where it lands in
// one piece, and that it is light enough to be lifted as one by a magnet's growing pull or by its hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "driving/scrap_car.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_joints.h"
#include "platform/render/render.h"
#include "platform/core/time.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

struct ScrapCase {
    const char* name;
    const char* kind;  // its art folder under Textures/Cars/Wrecks/
    float wheelX;
    float wheelRadius;
};

const ScrapCase kWrecks[] = {
    {"ScrapJeep", "Jeep", 1.2f, 0.44f},
    {"ScrapLuxuryA", "LuxuryCarA", 1.5f, 0.42f},
    {"ScrapLuxuryB", "LuxuryCarB", 1.36f, 0.42f},
    {"ScrapPickup", "PickUp", 1.25f, 0.40f},
    {"ScrapSedan", "SedanCar", 1.25f, 0.40f},
    {"ScrapSportsA", "SportsCarA", 1.32f, 0.40f},
    {"ScrapSportsB", "SportsCarB", 1.3f, 0.40f},
    {"ScrapSportsC", "SportsCarC", 1.28f, 0.40f},
};

const char* SpritePath(const GameObject* o) {
    auto* sr = o ? o->GetComponent<SpriteRenderer>() : nullptr;
    return sr && sr->sprite ? sr->sprite->path().c_str() : "";
}

class ScrapCarsTest : public GameTest, public ::testing::WithParamInterface<ScrapCase> {
 protected:
    // Ground rising to the right at `slopeDegrees` through (0, 0). Put in after the wreck, which was
    // built at the origin and would be swept up from there through the ground line.
    void Ground(float slopeDegrees) {
        World::Frame(0.04f);  // two physics steps
        GameObject* ground = GameObject::Create("Ground");
        ground->SetTag("Terrain");
        auto* edge = ground->AddComponent<EdgeCollider2D>();
        edge->friction = 0.9f;
        float k = std::tan(slopeDegrees * kDeg2Rad);
        edge->SetPoints({{-20, -20 * k}, {20, 20 * k}});
    }
    // Placed as a map places it: upright, at a spawn point a little above the ground.
    void Place(Vec2 at) {
        auto t = Resources::Load<Template>(std::string("Prefabs/") + GetParam().name);
        ASSERT_TRUE(t);
        root = Instantiate(*t);
        ASSERT_TRUE(root);
        root->transform().SetPosition({at.x, at.y, 0});
        scrap = root->GetComponent<ScrapCar>();
        ASSERT_TRUE(scrap && scrap->sCarBody);
        body = scrap->sCarBody->GetComponent<Rigidbody2D>();
        ASSERT_TRUE(body);
    }
    // How far an old wheel has left its place under the body.
    float WheelGap() const {
        float gap = 0;
        for (size_t i = 0; i < scrap->sWheel.size(); ++i) {
            float side = i == 0 ? -GetParam().wheelX : GetParam().wheelX;
            Vec2 site = scrap->sCarBody->transform().TransformPoint({side, 0, 0}).xy();
            gap = std::max(gap, (scrap->sWheel[i]->GetComponent<Rigidbody2D>()->position() - site).Length());
        }
        return gap;
    }
    float LowestWheelY() const {
        float y = 1e9f;
        for (auto& w : scrap->sWheel) y = std::min(y, w->GetComponent<Rigidbody2D>()->position().y);
        return y;
    }

    GameObject* root = nullptr;
    ScrapCar* scrap = nullptr;
    Rigidbody2D* body = nullptr;
};

TEST_P(ScrapCarsTest, TemplateGivesTheMachinesWhatTheyTake) {
    const ScrapCase& c = GetParam();
    std::string art = std::string("Textures/Cars/Wrecks/") + c.kind + "/";
    Place({0, c.wheelRadius + 0.03f});
    Ground(0);
    GameObject* bodyObject = scrap->sCarBody.get();
    EXPECT_EQ(bodyObject->tag(), "ScrapCar");
    EXPECT_TRUE(bodyObject->GetComponent<Collider2D>());
    EXPECT_FALSE(bodyObject->GetComponent<Collider2D>()->isTrigger);
    EXPECT_EQ(SpritePath(bodyObject), art + "Body");
    EXPECT_EQ(SpritePath(bodyObject->FindChild("Dirt")), art + "Dirt");

    // the hook point: hidden, on the middle of the roof line
    ASSERT_TRUE(scrap->sPoint);
    EXPECT_FALSE(scrap->sPoint->activeSelf());
    Vec3 hook = scrap->sPoint->transform().localPosition();
    EXPECT_NEAR(hook.x, 0, 0.3f);
    EXPECT_GT(hook.y, 0.7f);
    EXPECT_LT(hook.y, 1.5f);

    ASSERT_EQ(scrap->sWheel.size(), 2u);
    for (auto& w : scrap->sWheel) {
        ASSERT_TRUE(w);
        SCOPED_TRACE(w->name());
        EXPECT_TRUE(w->GetComponent<Rigidbody2D>());
        // tagged with the wreck, so the player's vehicle drives through them and touches on them never drive
        EXPECT_EQ(w->tag(), "ScrapCar");
        EXPECT_EQ(SpritePath(w.get()), art + "OldWheel");
        EXPECT_FLOAT_EQ(w->GetComponent<CircleCollider2D>()->radius, c.wheelRadius);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(ScrapCarsTest, DroppedOnATenDegreeSlopeItStaysWhereItLandsInOnePiece) {
    const ScrapCase& c = GetParam();
    // upright, the front wheel's foot just clear of the slope
    Place({0, c.wheelX * std::tan(10 * kDeg2Rad) + c.wheelRadius + 0.05f});
    Ground(10);
    Run(1.5f);
    Vec2 landed = body->position();
    float gapAfterLanding = WheelGap();
    Run(3.0f);
    EXPECT_LT((body->position() - landed).Length(), 0.1f) << "still sliding";
    EXPECT_NEAR(body->rotation(), 10, 3) << "not lying on the slope";
    EXPECT_LT(std::max(gapAfterLanding, WheelGap()), 0.05f) << "a wheel came away";
    EXPECT_LT(std::fabs(body->velocity().x), 0.05f);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(ScrapCarsTest, AGrowingPullLiftsTheWholeWreckWithinASecond) {
    const ScrapCase& c = GetParam();
    Place({0, c.wheelRadius + 0.03f});
    Ground(0);
    Run(1.0f);
    float startY = body->position().y;
    float wheelsY = LowestWheelY();
    // the blue magnet's pull: one unit more every physics step, along the body's own up axis
    float power = 0, rose = 0;
    int steps = 0;
    for (; steps < 50 && rose < 1.0f; ++steps) {
        power += 1;
        body->AddRelativeForce({0, power});
        World::Frame(Time::fixedDeltaTime());
        rose = body->position().y - startY;
    }
    EXPECT_GE(rose, 1.0f) << "too heavy: still down after " << steps * 0.02f << " s";
    EXPECT_GT(LowestWheelY() - wheelsY, 0.5f) << "the wheels stayed on the ground";
    EXPECT_LT(WheelGap(), 0.1f);
}

TEST_P(ScrapCarsTest, TheHookPointLiftsTheWreckOnItsSpring) {
    const ScrapCase& c = GetParam();
    Place({0, c.wheelRadius + 0.03f});
    Ground(0);
    Run(1.0f);
    float startY = body->position().y;
    // pressed, the wreck wakes from its freeze after landing; then the crane takes the point and
    // carries it up two units over two seconds
    scrap->StartBreathing(0, false);
    GameObject* hook = scrap->sPoint.get();
    hook->SetParent(nullptr, true);
    hook->SetActive(true);
    Vec3 p = hook->transform().position();
    for (int i = 1; i <= 100; ++i) {
        hook->transform().SetPosition({p.x, p.y + 2.0f * i / 100, 0});
        World::Frame(Time::fixedDeltaTime());
    }
    Run(1.0f);
    EXPECT_GT(body->position().y - startY, 1.4f) << "the spring did not lift it";
    EXPECT_LT(std::fabs(body->rotation()), 20) << "hangs askew";
    EXPECT_LT(WheelGap(), 0.1f);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(Wrecks, ScrapCarsTest, ::testing::ValuesIn(kWrecks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tt
