// Particle effects: how many live at once for a rate and a lifetime, bursts, stopping, the shapes and
// spaces they fly in, and a seeded run repeating exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/camera.h"
#include "platform/core/object.h"
#include "platform/render/particles.h"
#include "platform/core/random.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Steps particle systems by hand, a sixtieth of a second at a time, and checks how many particles
// live, where they are and how far they have faded. The fixture empties the world and seeds the
// random numbers for each test. Make builds a system that waits for Play or Emit, and Run turns a
// span of seconds into Simulate calls, so those tests need neither a camera nor the frame loop.
// The last test goes through World::Frame instead, because starting by itself and being visible
// are checked there.
constexpr float kStep = 1.0f / 60;

class ParticleTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        // A fixed seed keeps a test's random numbers independent of the tests that ran before it.
        Random::Seed(7);
    }
    void TearDown() override { World::Reset(); }
    ParticleSystem* Make() {
        GameObject* o = GameObject::Create("fx");
        auto* p = o->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        return p;
    }
    static void Run(ParticleSystem* p, float seconds) {
        // Adding a half before the cut to an integer rounds to the nearest step, so a quotient
        // landing just under a whole number loses none: 0.5 s is 30 steps, 2.1 s is 126.
        for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) p->Simulate(kStep);
    }
};

TEST_F(ParticleTest, CountsFollowRateLifetimeBurstsAndTheCap) {
    struct Case {
        const char* name;
        float rate, lifetime, duration;
        bool looping;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
        float seconds;
        int alive;
        bool emitting, playing;
    };
    // The single run emits until 2 s, so at 2.5 s the survivors were born in the last half second:
    // 20 × 0.5 = 10. At 3.5 s even those born at 2 s are gone. At 2.1 s the burst of 3 from 1.25 s
    // has died and the third cycle's burst of 5 is alive; the next 3 join at 2.25 s, making 8 at
    // 2.3 s.
    const Case cases[] = {
        {"half a lifetime in", 20, 1, 5, true, {}, 1000, 0.5f, 10, true, true},
        {"steady: rate × lifetime", 20, 1, 5, true, {}, 1000, 3, 20, true, true},
        {"loops on past its duration", 20, 1, 2, true, {}, 1000, 4.5f, 20, true, true},
        {"a single run stops emitting", 20, 1, 2, false, {}, 1000, 2.5f, 10, false, true},
        {"a single run ends with its last particle", 20, 1, 2, false, {}, 1000, 3.5f, 0, false, false},
        {"the cap holds", 100, 5, 5, true, {}, 30, 2, 30, true, true},
        {"bursts each cycle", 0, 0.5f, 1, true, {{0, 5}, {0.25f, 3}}, 1000, 2.1f, 5, true, true},
        {"both bursts alive", 0, 0.5f, 1, true, {{0, 5}, {0.25f, 3}}, 1000, 2.3f, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* p = Make();
        p->rateOverTime = c.rate;
        p->startLifetime = c.lifetime;
        p->duration = c.duration;
        p->looping = c.looping;
        p->bursts = c.bursts;
        p->maxParticles = c.maxParticles;
        p->Play();
        Run(p, c.seconds);
        // One particle of slack allows for a birth or death that falls just to either side of the
        // last step.
        EXPECT_NEAR(p->particleCount(), c.alive, 1);
        EXPECT_EQ(p->isEmitting(), c.emitting);
        EXPECT_EQ(p->isPlaying(), c.playing);
    }
}

TEST_F(ParticleTest, StopLetsParticlesDieAndClearRemovesThem) {
    ParticleSystem* p = Make();
    p->rateOverTime = 10;
    p->startLifetime = 1;
    p->Play();
    Run(p, 2);
    EXPECT_NEAR(p->particleCount(), 10, 1);
    p->Stop();
    // After Stop the system counts as not playing at once, though particles still fly; a single
    // run that ends by itself counts as playing until its last particle dies.
    EXPECT_FALSE(p->isPlaying());
    Run(p, 0.5f);
    EXPECT_NEAR(p->particleCount(), 5, 1);  // the older half has died, nothing new came
    // Now 1.1 s have passed since Stop, longer than the one-second lifetime, so even the youngest
    // is gone.
    Run(p, 0.6f);
    EXPECT_EQ(p->particleCount(), 0);
    p->Play();
    Run(p, 1);
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->HasGeometry());  // nothing alive: never visible
}

TEST_F(ParticleTest, ASeededRunRepeatsExactly) {
    auto run = [this] {
        // Seeding inside the lambda gives both runs the same random numbers.
        Random::Seed(42);
        ParticleSystem* p = Make();
        p->shape = ParticleShape::Cone;
        p->rateOverTime = 30;
        p->Play();
        Run(p, 1);
        std::vector<Vec3> at;
        for (const auto& v : p->Particles()) at.push_back(v.position);
        // The positions are copied out first, since the system goes with its object; the second
        // run then starts without the first one's.
        DestroyImmediate(&p->gameObject());
        return at;
    };
    auto first = run();
    // Two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

TEST_F(ParticleTest, ShapesSpacesGravityAndFading) {
    ParticleSystem* p = Make();
    p->startSpeed = 2;
    p->startLifetime = 10;
    for (auto [shape, planar] : {std::pair{ParticleShape::Point, true}, std::pair{ParticleShape::Circle, true},
                                 std::pair{ParticleShape::Cone, false}, std::pair{ParticleShape::Box, false}}) {
        SCOPED_TRACE(static_cast<int>(shape));
        p->Clear();
        p->shape = shape;
        // With no spread, radius or box size, particles start at the origin, so one second at
        // speed 2 puts them exactly 2 units away.
        p->angle = 0;
        p->radius = 0;
        p->boxSize = {0, 0, 0};
        p->Emit(20);
        p->Simulate(1);
        for (const auto& v : p->Particles()) {
            if (planar) {
                EXPECT_NEAR(v.position.z, 0, 1e-4f);
                // The flat shapes may send a particle any way in the plane, so only its distance
                // is checked.
                EXPECT_NEAR(v.position.xy().Length(), 2, 1e-3f);
            } else {
                EXPECT_NEAR(v.position.z, 2, 1e-3f);  // straight along the forward axis
            }
        }
    }

    // gravity pulls down; a world-space particle stays behind when the effect moves
    p->Clear();
    p->startSpeed = 0;
    p->gravityModifier = 1;
    p->endColor = {1, 1, 1, 0};
    p->startColor = {1, 0, 0, 1};
    p->simulationSpace = SimulationSpace::World;
    p->Emit(1);
    p->Simulate(1);
    p->transform().SetPosition({5, 0, 0});
    auto v = p->Particles();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].position.x, 0, 1e-4f);
    // The bound passes whether the single step moves by the average speed, about 4.9 units, or by
    // the final speed, about 9.8.
    EXPECT_LT(v[0].position.y, -4);  // about 9.8 × 1 s of falling in small steps, one big one here
    EXPECT_NEAR(v[0].color.a, 0.9f, 1e-4f);  // a tenth of its life gone, a tenth faded
    p->simulationSpace = SimulationSpace::Local;
    p->Clear();
    p->gravityModifier = 0;
    p->Emit(1);
    p->transform().SetPosition({-5, 0, 0});
    // Emitted with the object at x = 5 and never stepped, the particle reads -5: Particles() gives
    // world positions, worked out from where the object is now.
    EXPECT_NEAR(p->Particles()[0].position.x, -5, 1e-4f);
}

TEST_F(ParticleTest, AConeTurnedAsTheWaterTurnsASplashSpraysUpAndAside) {
    ParticleSystem* p = Make();
    p->shape = ParticleShape::Cone;
    p->angle = 0;
    p->radius = 0;
    p->startSpeed = 1;
    p->startLifetime = 10;
    p->simulationSpace = SimulationSpace::World;
    for (float a : {0.0f, 30.0f, -75.0f}) {
        SCOPED_TRACE(a);
        p->Clear();
        p->transform().SetEulerAngles({a - 90, 90, -90});
        p->Emit(1);
        p->Simulate(1);
        Vec3 at = p->Particles().at(0).position;
        // The angle is measured from straight up, positive towards +x: 30 gives (0.5, 0.87) and
        // -75 gives (-0.97, 0.26).
        EXPECT_NEAR(at.x, std::sin(a * kDeg2Rad), 1e-4f);
        EXPECT_NEAR(at.y, std::cos(a * kDeg2Rad), 1e-4f);
        EXPECT_NEAR(at.z, 0, 1e-4f);
    }
}

TEST_F(ParticleTest, EffectsComeFromTemplatesWithTheirBurstsAndCopiesKeepThem) {
    auto loaded = LoadTemplateFromString(R"({ "objects": [ { "name": "Splash", "components": [
        { "type": "ParticleSystem", "shape": "Circle", "looping": false, "rateOverTime": 0,
          "bursts": [ { "time": 0, "count": 12 }, { "time": 0.5 } ], "sortingOrder": 4 } ] } ] })",
                                         "splash.json");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(loaded.faults.empty()) << loaded.faults.front();
    ASSERT_TRUE(loaded.tmpl);
    GameObject* copy = Instantiate(*loaded.tmpl);
    ASSERT_TRUE(copy);
    auto* fx = copy->GetComponent<ParticleSystem>();
    ASSERT_TRUE(fx);
    // The second burst names no count and gets the default of 10.
    EXPECT_EQ(fx->bursts, (std::vector<ParticleBurst>{{0, 12}, {0.5f, 10}}));
    EXPECT_EQ(fx->shape, ParticleShape::Circle);
    EXPECT_EQ(fx->sortingOrder, 4);

    auto bad = LoadTemplateFromString(R"({ "objects": [ { "name": "Splash", "components": [
        { "type": "ParticleSystem", "bursts": [ { "count": -3 } ] } ] } ] })",
                                      "bad.json");
    ASSERT_FALSE(bad.faults.empty());
    EXPECT_NE(bad.faults.front().find("bursts"), std::string::npos) << bad.faults.front();
}

TEST_F(ParticleTest, PlayOnAwakeStartsWithTheSceneAndVisibilityFollowsTheParticles) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographic = true;
    GameObject* o = GameObject::Create("fx");
    auto* p = o->AddComponent<ParticleSystem>();
    p->rateOverTime = 60;
    p->startSpeed = 0;
    // Ten frames at 60 particles a second bring out about ten; playOnAwake keeps its default here.
    for (int i = 0; i < 10; ++i) World::Frame(kStep);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_GT(p->particleCount(), 0);
    EXPECT_TRUE(p->isVisible());
    o->transform().SetPosition({50, 0, 0});  // local space: the particles go with it
    World::Frame(kStep);
    EXPECT_FALSE(p->isVisible());
    int before = p->particleCount();
    World::Frame(kStep);
    EXPECT_GE(p->particleCount(), before);  // off screen it goes on emitting
}

}  // namespace
}  // namespace tt
