/*
 * Poses one truck body over a small piece of ground and reads the text that CheckVehicleSanity
 * returns, which is empty when nothing is wrong. The fixture puts a flat stretch, a slope and a
 * body tagged "Player" into the global World, and resets that World before and after each test.
 * One test runs a table of poses over the same body, another shows which bodies are left out, and
 * the last drives the check through a PlayRunner whose callback tips the truck partway through a
 * script.
 */
#include "app/vehicle_sanity.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/play_script.h"
#include "platform/physics/physics_world.h"
#include "platform/render/terrain.h"
#include "tests/platform/physics_support.h"

namespace tt {
namespace {

using physics_test::BodyBox;

class VehicleSanityTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        // a map's ground: flat at y 0 from x -10 to 0, then up a slope to y 4 at x 10
        GameObject* ground = GameObject::Create("Terrain");
        ground->SetTag("Terrain");
        ground->AddComponent<PathTerrain>()->points = {{-10, 0}, {0, 0}, {10, 4}};
        GameObject* truck = GameObject::Create("bluereliefcar");
        body_ = BodyBox("HeadBody", {0, 1}, {2, 1}, RigidbodyType2D::Dynamic, truck);
        body_->SetTag("Player");
    }
    void TearDown() override { World::Reset(); }
    GameObject* body_ = nullptr;
};

TEST_F(VehicleSanityTest, EachFaultIsFoundAndNamesTheBody) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(GameObject&)> pose;
        const char* fault;  // empty: sane
    };
    // Heights are judged against the ground under the body. At x 5 the slope stands at 4 × 5 / 10
    // = 2, so y 3.5 is above it while y 0 is 2 below and counts as fallen. On the flat, y -1 is
    // only 1 below and still passes as a pressed wheel. At x 30 there is no ground point, yet y -3
    // must still be a fault.
    const std::vector<Case> cases = {
        {"upright on the flat", [](GameObject&) {}, ""},
        {"leaning 80° on the slope", [](GameObject& b) {
             b.transform().SetPosition({5, 3.5f, 0});
             b.transform().SetEulerAngles({0, 0, 80});
         }, ""},
        {"a wheel pressed into the ground", [](GameObject& b) { b.transform().SetPosition({-5, -1, 0}); }, ""},
        {"tipped 100° one way", [](GameObject& b) { b.transform().SetEulerAngles({0, 0, 100}); }, "tipped 100.0°"},
        {"on its roof the other way", [](GameObject& b) { b.transform().SetEulerAngles({0, 0, -170}); }, "tipped 170.0°"},
        {"under the slope", [](GameObject& b) { b.transform().SetPosition({5, 0, 0}); }, "fell below the ground"},
        {"off the end of the map", [](GameObject& b) { b.transform().SetPosition({30, -3, 0}); }, "fell below the ground"},
        {"a velocity that is not a number", [&](GameObject& b) {
             b.GetComponent<Rigidbody2D>()->SetVelocity({nan, 0});
         }, "not a number"},
        {"a spin that is infinite", [](GameObject& b) {
             b.GetComponent<Rigidbody2D>()->SetAngularVelocity(std::numeric_limits<float>::infinity());
         }, "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one body, so pose and both velocities are put back first. Without this
        // the velocity that is not a number would still be there in the infinite spin case, and
        // that case would pass for the wrong reason.
        body_->transform().SetPosition({0, 1, 0});
        body_->transform().SetEulerAngles({0, 0, 0});
        body_->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
        body_->GetComponent<Rigidbody2D>()->SetAngularVelocity(0);
        c.pose(*body_);
        std::string fault = CheckVehicleSanity();
        // A sane case needs its own comparison, because find("") succeeds on every string and
        // would accept a fault text too.
        if (!*c.fault) {
            EXPECT_EQ(fault, "");
            continue;
        }
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        EXPECT_NE(fault.find("body 'HeadBody' of 'bluereliefcar'"), std::string::npos) << fault;
        EXPECT_NE(fault.find(" s"), std::string::npos) << fault;
    }
}

TEST_F(VehicleSanityTest, AnInactiveTruckAndOtherBodiesAreNotJudged) {
    GameObject* box = BodyBox("Crate", {0, -20});
    // Far below the ground and upside down, the crate would fail on two counts if it were judged,
    // so an empty result means it was passed over.
    box->transform().SetEulerAngles({0, 0, 180});
    EXPECT_EQ(CheckVehicleSanity(), "");
    body_->transform().SetEulerAngles({0, 0, 180});
    body_->SetActive(false);
    EXPECT_EQ(CheckVehicleSanity(), "");
}

// The runner checks after every frame and stops the run at the first fault, naming the line it was on.
TEST_F(VehicleSanityTest, APlayRunStopsAtTheFrameThatTipsTheTruck) {
    int frames = 0;
    PlayRunner runner([&] {
        if (++frames == 10) body_->transform().SetEulerAngles({0, 0, 120});
    }, 0.02f);
    std::string error, failure;
    auto script = ParsePlayScript("wait 1\nwait 1\n", "tip.play", error);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(runner.Run(*script, failure));
    EXPECT_EQ(frames, 10);
    EXPECT_NE(failure.find("tip.play:1: wait 1: body 'HeadBody' of 'bluereliefcar' tipped 120.0°"), std::string::npos)
        << failure;
}

}  // namespace
}  // namespace tt
