// The dinosaur driver from its real template, sitting in a kinematic "truck" whose velocity the tests
// set: dozing when left standing, lifts that hold the doze timer, reactions run by other objects, the
// working pose, and the sounds of each way of dozing off.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/mgr_audio.h"
#include "driving/dinosaur_control.h"
#include "platform/anim/animation.h"
#include "platform/physics/physics2d.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/ui/ui_tween.h"
#include "platform/core/world.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// A seed whose first draws from the game's generator are `draws(...)` as given: the tests pick the
// dinosaur's random choices this way instead of hoping for them.
std::uint64_t SeedWhere(const std::function<bool()>& draws) {
    // Tries seeds in rising order, so the same one is found on every run. The trial draws use up
    // numbers, so the caller must seed again with the result before the code under test draws.
    for (std::uint64_t s = 1; s < 10000; ++s) {
        Random::Seed(s);
        if (draws()) return s;
    }
    // ADD_FAILURE and not an assertion, because gtest's fatal macros can't be used in a function
    // that returns a value.
    ADD_FAILURE() << "no seed gives those draws";
    return 1;
}

// Spawn is kept apart from SetUp so that a test can rebuild the world around another template, as
// BothTemplatesShowEveryFace does.
class DinosaurTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Spawn("Prefabs/Dinosaur/Driver");
    }
    void Spawn(const std::string& templatePath) {
        truck = GameObject::Create("Truck");
        body = truck->AddComponent<Rigidbody2D>();
        // A kinematic body isn't moved by forces or contacts, so a velocity set by a test holds
        // until the test changes it.
        body->bodyType = RigidbodyType2D::Kinematic;
        body->gravityScale = 0;
        auto t = Resources::Load<Template>(templatePath);
        ASSERT_TRUE(t) << templatePath;
        GameObject* d = Instantiate(*t, truck);
        ASSERT_TRUE(d);
        dino = d->GetComponent<DinosaurControl>();
        anim = d->GetComponent<Animator>();
        ASSERT_TRUE(dino);
        ASSERT_TRUE(anim);
        // The link through which the driver learns of the vehicle's motion; the tests steer its
        // behaviour by setting this body's velocity.
        dino->rig = body;
    }
    // Runs frames until `done` holds or `limit` seconds of game time pass; the game time it took.
    float RunUntil(const std::function<bool()>& done, float limit) {
        // Time moves in whole frames, so the result can run over by up to a frame. If the limit is
        // reached it returns about that limit, so callers judge the number as well as the state.
        float start = Time::time();
        while (!done() && Time::time() - start < limit) Frame();
        return Time::time() - start;
    }
    // "Wait" is 0 while awake and 1, 2 or 3 during a doze, the number being its variant.
    bool Dozing() const { return anim->GetInteger("Wait") != 0; }
    // Null when the manager holds no source for the clip, which lets a caller try one of two
    // possible clips and then the other.
    AudioSource* Named(const std::string& clip) const {
        auto it = App::MgrAudio()->m_Audios.find(clip);
        return it == App::MgrAudio()->m_Audios.end() ? nullptr : it->second.get();
    }
    bool Playing(const std::string& clip) const { return App::MgrAudio()->IsPlaying(clip); }

    GameObject* truck = nullptr;
    Rigidbody2D* body = nullptr;
    Ref<DinosaurControl> dino;
    Ref<Animator> anim;
};

TEST_F(DinosaurTest, StandingStillDozesAfterFiveSecondsAndAgainFiveLater) {
    Frame();
    EXPECT_EQ(DinosaurControl::_instance.get(), dino.get());
    float first = RunUntil([&] { return Dozing(); }, 8);
    EXPECT_GT(first, 5.0f);
    EXPECT_LT(first, 5.2f);
    // Measures from the doze's first frame to its end. With a doze of 1.0 s the next one must
    // follow about 4.05 s after waking, making 5.05 from start to start.
    float dozeLength = RunUntil([&] { return !Dozing(); }, 3);
    EXPECT_NEAR(dozeLength, 1.0f, 0.05f);
    float second = RunUntil([&] { return Dozing(); }, 8);
    EXPECT_NEAR(dozeLength + second, 5.05f, 0.1f) << "the next doze counts from the start of the last";
    EXPECT_TRUE(errors.empty());
}

TEST_F(DinosaurTest, DrivingKeepsItAwakeAndStandingShowsIt) {
    body->SetVelocity({3, 0});
    // Longer than the five seconds that bring on a doze, so staying awake shows that driving keeps
    // the timer at zero.
    Run(7);
    EXPECT_TRUE(anim->GetBool("isDrive"));
    EXPECT_FALSE(Dozing());
    EXPECT_EQ(dino->idleTime(), 0);
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Drive");
    body->SetVelocity({-0.5f, 0});  // creeping counts as standing
    Run(0.5f);
    EXPECT_FALSE(anim->GetBool("isDrive"));
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Idle");
    EXPECT_NEAR(dino->idleTime(), 0.5f, 0.05f);
}

TEST_F(DinosaurTest, ALiftHoldsTheTimerWithoutResettingIt) {
    Run(3);
    float before = dino->idleTime();
    EXPECT_NEAR(before, 3, 0.05f);
    body->SetVelocity({0, 2});  // riding a lift up
    // With the 3 s already idle this makes 9, well past five, so a doze would show here if time on
    // the lift counted.
    Run(6);
    EXPECT_FALSE(Dozing());
    EXPECT_FALSE(anim->GetBool("isDrive"));
    EXPECT_FLOAT_EQ(dino->idleTime(), before);
    body->SetVelocity({0, 0});
    // With about 3 s on the timer, some 2.02 s should remain. A timer reset by the lift would need
    // the full five and miss this range.
    float rest = RunUntil([&] { return Dozing(); }, 5);
    EXPECT_NEAR(rest, 5.02f - before, 0.1f) << "the timer goes on from where the lift stopped it";
}

TEST_F(DinosaurTest, WorkFreezesDrivingAndShowsTheWorkingPose) {
    Frame();
    GameObject* wheel = dino->steering.get();
    ASSERT_TRUE(wheel);
    auto* bob = wheel->GetComponent<TweenPosition>();
    ASSERT_TRUE(bob);
    EXPECT_FALSE(bob->enabled());

    dino->DinosaurWork(true);
    // The voice is picked at random from three, and no seed is set here, so whichever plays will
    // do.
    EXPECT_TRUE(Playing("aou_1") || Playing("aou_2") || Playing("aou_3"));
    EXPECT_TRUE(bob->enabled());
    body->SetVelocity({4, 0});
    // Eight seconds at driving speed would normally raise "isDrive", and eight without it would
    // normally bring a doze; work must hold back both.
    Run(8);
    EXPECT_FALSE(anim->GetBool("isDrive")) << "the vehicle's motion is not followed while working";
    EXPECT_FALSE(Dozing());
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Work Animation");
    EXPECT_TRUE(bob->enabled()) << "the bob keeps playing while working";

    // The truck is stopped before work ends, so the driver returns to a standing vehicle. The
    // timer then starts from 2, leaving about 3 of the five seconds.
    body->SetVelocity({0, 0});
    dino->DinosaurWork(false);
    EXPECT_FALSE(dino->working());
    EXPECT_EQ(dino->idleTime(), 2);
    float rest = RunUntil([&] { return Dozing(); }, 5);
    EXPECT_NEAR(rest, 3.05f, 0.1f) << "after work the next doze comes sooner";
    body->SetVelocity({4, 0});
    // Long enough for the one-second doze that has just begun to end before the driving pose is
    // checked.
    Run(1.2f);
    EXPECT_TRUE(anim->GetBool("isDrive"));
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Drive");
}

TEST_F(DinosaurTest, TwoHappyReactionsHalfASecondApartShareTheirFlags) {
    // the first reaction picks "isHappy", the second "isExciting"
    std::uint64_t seed = SeedWhere([] {
        // These draws must match DinosaurDriveHappy in order and range: the flag, then the voice,
        // then the second reaction's flag. The upper bound is exclusive, so Range(1, 5) covers the
        // four "m_aha" clips.
        bool firstHappy = Random::Range(0, 2) == 1;
        Random::Range(1, 5);
        return firstHappy && Random::Range(0, 2) == 0;
    });
    Frame();
    // Seeded after the frame, so that nothing drawn during it can shift the sequence.
    Random::Seed(seed);
    GameObject* treasure = GameObject::Create("Treasure");
    GameObject* bridge = GameObject::Create("Bridge");
    auto* a = treasure->AddComponent<Rigidbody2D>();  // any component of their own to run it on
    auto* b = bridge->AddComponent<Rigidbody2D>();
    // The flag is checked with no frame in between, so the sequence has to run up to its first
    // wait as soon as it is started.
    a->StartSequence(dino->DinosaurDriveHappy());
    EXPECT_TRUE(anim->GetBool("isHappy"));
    EXPECT_TRUE(Playing("m_aha_1") || Playing("m_aha_2") || Playing("m_aha_3") || Playing("m_aha_4"));
    Run(0.5f);
    b->StartSequence(dino->DinosaurDriveHappy());
    EXPECT_TRUE(anim->GetBool("isHappy"));
    EXPECT_TRUE(anim->GetBool("isExciting"));
    Frame();
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Exciting");
    // Brings the first reaction to about 1.07 s, past its one-second end, while the second is only
    // a little over half way. Both flags are down all the same.
    Run(0.55f);
    EXPECT_FALSE(anim->GetBool("isHappy"));
    EXPECT_FALSE(anim->GetBool("isExciting")) << "the first to end clears the second's flag too";
    // The flags fall first; the animator gets another frame to leave the state they were holding.
    Frame();
    EXPECT_NE(anim->GetCurrentStateInfo().name, "Exciting");
    EXPECT_NE(anim->GetCurrentStateInfo().name, "Happy");
}

TEST_F(DinosaurTest, AScareShowsOneFaceWithItsVoiceForASecond) {
    struct Case { int draw; const char* flag; const char* clip; const char* state; };
    Frame();
    for (Case c : {Case{0, "isDizziness", "a01", "Dizzy"}, Case{1, "isNervy", "a02", "Nervy"}}) {
        SCOPED_TRACE(c.flag);
        // A single draw settles both face and voice: 0 gives "isDizziness" with a01, 1 gives
        // "isNervy" with a02.
        std::uint64_t seed = SeedWhere([&] { return Random::Range(0, 2) == c.draw; });
        Random::Seed(seed);
        GameObject* crocodile = GameObject::Create("Crocodile");
        crocodile->AddComponent<Rigidbody2D>()->StartSequence(dino->DinosaurDriveScare());
        EXPECT_TRUE(anim->GetBool(c.flag));
        EXPECT_TRUE(Playing(c.clip));
        Frame();
        EXPECT_EQ(anim->GetCurrentStateInfo().name, c.state);
        Run(1.05f);
        EXPECT_FALSE(anim->GetBool("isDizziness"));
        EXPECT_FALSE(anim->GetBool("isNervy"));
        // Takes the caller away before the next case starts a sequence from a new one.
        World::DestroyNow(crocodile);
    }
}

TEST_F(DinosaurTest, AReactionStopsWithItsCallersObject) {
    Frame();
    GameObject* mummy = GameObject::Create("Mummy");
    mummy->AddComponent<Rigidbody2D>()->StartSequence(dino->DinosaurDriveScare());
    // No seed is set, so either face may come up. The test notes which, and the inequality below
    // proves that exactly one flag is raised.
    bool dizzy = anim->GetBool("isDizziness");
    EXPECT_NE(dizzy, anim->GetBool("isNervy"));
    Run(0.5f);
    World::DestroyNow(mummy);
    // Reaches 1.5 s after the start, when a living sequence would have lowered the flag at about 1
    // s.
    Run(1.0f);
    EXPECT_EQ(anim->GetBool(dizzy ? "isDizziness" : "isNervy"), true) << "it stopped where it stood";
    EXPECT_TRUE(errors.empty());
}

TEST_F(DinosaurTest, AReactionOutlivingTheDinosaurLeavesItAlone) {
    Frame();
    GameObject* rocket = GameObject::Create("Rocket");
    rocket->AddComponent<Rigidbody2D>()->StartSequence(dino->DinosaurDriveHappy());
    Run(0.3f);
    // Destroys the dinosaur 0.3 s into a reaction run by the rocket, which lives on, so the
    // sequence still comes to its closing step.
    World::DestroyNow(&dino->gameObject());
    EXPECT_FALSE(DinosaurControl::_instance) << "no dinosaur left to react";
    Run(1.0f);  // the reaction's last step must not reach the dead dinosaur
    EXPECT_TRUE(errors.empty());
}

TEST_F(DinosaurTest, EachWayOfDozingOffHasItsSounds) {
    // check runs right after the doze begins, so the times inside each case count from that
    // moment.
    struct Case { int n; std::function<void()> check; };
    std::vector<Case> cases = {
        {1, [this] {
             AudioSource* snore = Named("snoring_kids_loop");
             ASSERT_TRUE(snore);
             EXPECT_TRUE(snore->isPlaying());
             EXPECT_FLOAT_EQ(snore->pitch, 1.7f);
             EXPECT_FALSE(snore->loop);
             // At 1.9 s er_2 is still silent; by 2.1 s it has taken over from the snore. The
             // sounds therefore go on after "Wait" has returned to 0.
             Run(1.9f);
             EXPECT_FALSE(Playing("er_2"));
             Run(0.2f);
             EXPECT_FALSE(Playing("snoring_kids_loop"));
             EXPECT_TRUE(Playing("er_2"));
         }},
        {2, [this] {
             // Silent at 0.35 s, knocking at 0.45 and still at 0.95, gone by 1.05: the loop begins
             // near 0.4 s and has to be stopped with the one-second doze, since it would not end
             // by itself.
             Run(0.35f);
             EXPECT_FALSE(Playing("hit_1") || Playing("hit_2"));
             Run(0.1f);
             AudioSource* hit = Named("hit_1") ? Named("hit_1") : Named("hit_2");
             ASSERT_TRUE(hit);
             EXPECT_TRUE(hit->isPlaying());
             EXPECT_TRUE(hit->loop);
             EXPECT_FLOAT_EQ(hit->pitch, 4);
             Run(0.5f);
             EXPECT_TRUE(hit->isPlaying());
             Run(0.1f);
             EXPECT_FALSE(Playing("hit_1") || Playing("hit_2"));
         }},
        {3, [this] {
             EXPECT_TRUE(Playing("er_2"));
             EXPECT_FALSE(Playing("snoring_kids_loop"));
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("Wait " + std::to_string(c.n));
        // a fresh dinosaur each time, seeded so that its first doze is variant n
        TearDown();
        // Rebuilding everything keeps the last variant's sounds and timer out of this one, and the
        // seed must come afterwards so that the variant is the first number drawn.
        SetUp();
        std::uint64_t seed = SeedWhere([&] { return Random::Range(1, 4) == c.n; });
        Random::Seed(seed);
        RunUntil([&] { return Dozing(); }, 6);
        ASSERT_EQ(anim->GetInteger("Wait"), c.n);
        c.check();
    }
}

TEST_F(DinosaurTest, ADozeCutShortLeavesNoFaceOrKnockingBehind) {
    std::uint64_t seed = SeedWhere([] { return Random::Range(1, 4) == 2; });
    Random::Seed(seed);
    RunUntil([&] { return Dozing(); }, 6);
    // Falls between the start of the knocking near 0.4 s and the end of the doze at 1 s, so the
    // loop is sounding when the driver is hidden.
    Run(0.6f);
    ASSERT_TRUE(Playing("hit_1") || Playing("hit_2"));
    GameObject& driver = dino->gameObject();
    driver.SetActive(false);  // the cab is hidden mid-knock
    Run(1.0f);
    EXPECT_FALSE(Playing("hit_1") || Playing("hit_2")) << "the knocking loop must not outlive its doze";
    driver.SetActive(true);
    body->SetVelocity({3, 0});
    Run(0.5f);
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Drive") << "no doze face left up while driving";
}

// Both driver templates: every parameter and state the game uses is there, each parameter brings its
// face up and lets it go again, and every clip finds the parts it animates (a missing part is a
// warning naming it).
TEST_F(DinosaurTest, BothTemplatesShowEveryFace) {
    struct Face { const char* parameter; int value; const char* state; };
    // For "Wait" the value picks the doze face; the other parameters are switches, and their 1 is
    // not read.
    const Face faces[] = {
        {"isHappy", 1, "Happy"},        {"isExciting", 1, "Exciting"},   {"isDizziness", 1, "Dizzy"},
        {"isNervy", 1, "Nervy"},        {"Wait", 1, "Doze Snore"},       {"Wait", 2, "Doze Knock"},
        {"Wait", 3, "Doze Blink"},      {"isDrive", 1, "Drive"},
    };
    for (const char* path : {"Prefabs/Dinosaur/Driver", "Prefabs/Dinosaur/DriverTall"}) {
        SCOPED_TRACE(path);
        TearDown();
        // Calls the base SetUp directly, since the fixture's own would already spawn the first
        // template.
        GameTest::SetUp();
        Spawn(path);
        const AnimatorController* c = anim->controller.get();
        ASSERT_TRUE(c);
        for (const char* p : {"isDrive", "isHappy", "isExciting", "isDizziness", "isNervy", "Wait"})
            EXPECT_GE(c->ParameterIndex(p), 0) << p;
        EXPECT_TRUE(anim->HasState(0, "Work Animation"));
        Frame();
        for (const Face& f : faces) {
            SCOPED_TRACE(f.state);
            // "isDrive" follows the truck's velocity, so that face is brought up by moving the
            // truck; the others are set on the animator itself.
            bool drive = std::string(f.parameter) == "isDrive";
            if (drive) body->SetVelocity({3, 0});
            else if (std::string(f.parameter) == "Wait") anim->SetInteger("Wait", f.value);
            else anim->SetBool(f.parameter, true);
            // Each face takes 0.4 s in all, so the eight come to 3.2 s, less than the five that
            // would bring a doze of the driver's own into the checks.
            Run(0.3f);
            EXPECT_EQ(anim->GetCurrentStateInfo().name, f.state);
            if (drive) body->SetVelocity({0, 0});
            else if (std::string(f.parameter) == "Wait") anim->SetInteger("Wait", 0);
            else anim->SetBool(f.parameter, false);
            Run(0.1f);
            EXPECT_EQ(anim->GetCurrentStateInfo().name, "Idle");
        }
        dino->DinosaurWork(true);
        Run(0.5f);
        EXPECT_EQ(anim->GetCurrentStateInfo().name, "Work Animation");
        // A warning about a missing part contains "Dinosaur", so a single log line with that word
        // fails the template.
        for (const std::string& line : logs) EXPECT_EQ(line.find("Dinosaur"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tt
