// Creatures with real zones and trucks: when they wake, turn, follow and leave, and that a two-body
// truck counts once.
#include <gtest/gtest.h>

#include <cmath>

#include "core/app.h"
#include "core/mgr_tool.h"
#include "platform/core/random.h"
#include "world/creatures.h"
#include "world/world_support.h"

namespace tt {
namespace {

// Puts creatures built from plain objects through real frames and physics steps and checks their
// animator flags, positions, sounds and lifetime. Most tests fill a component's fields inside the
// lambda given to Add, park a truck far from the trigger zone, run a frame, then use Place to put
// the truck into the zone and Run to let time pass. The Run calls add up, so each expected moment
// depends on the ones before it. A few tests set a state or call a step directly to check one rule
// without the wake-up before it.
class CreatureTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        MakeMainCamera({0, 0}, 10);
        App::MgrTool();
    }
    // A truck far away, brought into a zone later.
    Truck Away(bool twoBodies = true) { return MakeTruck({-60, 0}, twoBodies); }
    // Local x equals world x for the figures measured here, because each is either a root object
    // or sits under a parent left at the origin. Moving such a parent would shift the expected
    // numbers.
    static float LocalX(const GameObject* o) { return o->transform().localPosition().x; }
};

// ------------------------------------------------------------------------------------------ crocodile

TEST_F(CreatureTest, CrocodileSnapsSleepsAndIsDeafForNineSeconds) {
    GameObject* root = GameObject::Create("Crocodile");
    GameObject* animal = GameObject::Create("Animal");
    animal->SetParent(root, false);
    Animator* anim = MakeAnimator(animal, {"isWakeUp", "isSleep"});
    GameObject* zone = MakeZone("Zone", {0, 0}, {2, 3}, root);
    Add<Crocodile>(root, [&](Crocodile& c) {
        c.crocodile = Ref<GameObject>(animal);
        c.m_Trigger = Ref<GameObject>(zone);
    });
    Truck truck = Away();
    Run(0.5f);  // the first sleep is still under way: the wake-up must stop it
    Place(truck, {0, 0});
    Run(0.1f);
    EXPECT_TRUE(anim->GetBool("isWakeUp"));
    EXPECT_FALSE(zone->activeSelf());
    Place(truck, {-60, 0});  // gone on: a truck still there when the zone opens again wakes it again
    // `at` counts seconds from the moment the truck entered, not from the row before, so the rows
    // must stay in rising order. A null clip means that no sound is checked for that row.
    struct Step { float at; float x; bool awake; const char* clip; };
    const Step steps[] = {
        {1.25f, -2, true, "open_mouth_"},  // 1 s of waking, then a snap forward
        {2.0f, 0, true, nullptr},
        {2.55f, 2.3f, true, nullptr},       // back up the bank
        {3.9f, 2.3f, true, nullptr},        // the stopped first sleep brought nothing back
        {6.3f, 0, false, nullptr},          // asleep again, in the water
    };
    // The Run(0.1f) after the truck entered has already used this much of the timeline.
    float now = 0.1f;
    for (const Step& s : steps) {
        // Runs only the time still missing: 1.25 - 0.1 = 1.15 s for the first row, then 2.0 - 1.25
        // = 0.75 s for the second.
        Run(s.at - now);
        now = s.at;
        EXPECT_NEAR(LocalX(animal), s.x, 0.1f) << "at " << s.at;
        EXPECT_EQ(anim->GetBool("isWakeUp"), s.awake) << "at " << s.at;
        if (s.clip) {
            bool any = false;
            // The clip is a prefix with three numbered variants, open_mouth_1 to open_mouth_3. Any
            // of them passes, so the test does not depend on which one was picked.
            for (int i = 1; i <= 3; ++i) any = any || Playing(std::string(s.clip) + std::to_string(i));
            EXPECT_TRUE(any);
        }
    }
    // The last row left `now` at 6.3, so this runs 2.6 s to reach 8.9. The next run ends at 9.3,
    // and the two checks close in on the nine seconds from both sides.
    Run(8.9f - now);
    EXPECT_FALSE(zone->activeSelf());
    Run(0.4f);
    EXPECT_TRUE(zone->activeSelf());
}

// ------------------------------------------------------------------------------------------ turns

// The mummy paces [LPX, LPX + r], the bird [LPX - r, LPX + r]; each turns at once at a limit.
TEST_F(CreatureTest, MummyAndBirdTurnAtTheirLimits) {
    GameObject* tomb = MakeZone("Tomb", {0, 0}, {2, 3});
    GameObject* figure = MakeBox("Figure", {0, 0}, {0.6f, 1.6f}, tomb);
    // Without gravity the figure keeps its height, and its x changes only by walking or by the
    // test moving it.
    Add<Rigidbody2D>(figure, [](Rigidbody2D& b) { b.gravityScale = 0; });
    MakeAnimator(figure, {});
    GameObject* coffin = GameObject::Create("Coffin");
    Animator* coffinAnim = MakeAnimator(coffin, {});
    Mummy* mummy = Add<Mummy>(tomb, [&](Mummy& m) {
        m.mummy = Ref<GameObject>(figure);
        m.coffinAnim = Ref<Animator>(coffinAnim);
        // The figure starts at x 0, so a radius of 4 makes its path 0 to 4. The bird below starts
        // at 20 with radius 2, which gives 18 to 22.
        m.walkRadius = 4;
    });
    GameObject* bird = MakeBox("Bird", {20, 0}, {0.5f, 0.5f});
    Add<Rigidbody2D>(bird, [](Rigidbody2D& b) { b.gravityScale = 0; });
    MakeAnimator(bird, {"isFly"});
    GameObject* bank = MakeZone("Bank", {40, 0}, {1, 1});
    WaterBird* waterBird = Add<WaterBird>(bird, [&](WaterBird& b) {
        b.m_Trigger = Ref<GameObject>(bank);
        b.walkRadius = 2;
    });
    Frame();
    // Puts the mummy straight into its walk, so neither a truck nor the wake-up is needed. The
    // frame before lets the components start first, while the figure is still at its starting
    // place.
    mummy->_mummyState = Mummy::MummyState::RightWalk;
    // `x` is where the figure is put, a little past a limit; `state`, `scale` and `clamped` are
    // what one frame must make of it. For example, the mummy put at 4.2 must be back at 4, walking
    // left.
    struct Case { GameObject* who; float x; int state; float scale; float clamped; };
    // The two drawings face opposite ways: walking left is scale -1 for the mummy but 1 for the
    // bird. The rows of one figure also follow on from each other, since each turn sets the
    // direction for the next limit.
    const Case cases[] = {
        {figure, 4.2f, int(Mummy::MummyState::LeftWalk), -1, 4},
        {figure, -0.2f, int(Mummy::MummyState::RightWalk), 1, 0},
        {bird, 22.3f, int(WaterBird::BirdState::LeftWalk), 1, 22},
        {bird, 17.7f, int(WaterBird::BirdState::RightWalk), -1, 18},
    };
    for (const Case& c : cases) {
        c.who->transform().SetPosition({c.x, 0, 0});
        Frame();
        // The two creatures have separate state enums, so both are turned into int to share one
        // table.
        int state = c.who == figure ? int(mummy->_mummyState) : int(waterBird->_birdState);
        EXPECT_EQ(state, c.state) << c.who->name() << " at " << c.x;
        EXPECT_EQ(c.who->transform().localScale().x, c.scale) << c.who->name() << " at " << c.x;
        EXPECT_NEAR(LocalX(c.who), c.clamped, 0.05f) << c.who->name() << " at " << c.x;
        Frame();  // between the limits it walks at 1 a second
        // Rows end in either direction, so only the speed is compared and not its sign.
        EXPECT_NEAR(std::abs(c.who->GetComponent<Rigidbody2D>()->velocity().x), 1, 1e-3f);
    }
}

// Runs the same wake-up twice. In the second pass the tomb is destroyed between the wake-up and
// the jump, to show that the delayed jump does not outlive its owner.
TEST_F(CreatureTest, MummyWakesOnceLetsTheTruckThroughAndHisJumpDiesWithHim) {
    for (bool destroyEarly : {false, true}) {
        GameObject* tomb = MakeZone("Tomb", {0, 0}, {2, 3});
        GameObject* figure = MakeBox("Figure", {1, 0}, {0.6f, 1.6f}, tomb);
        Add<Rigidbody2D>(figure, [](Rigidbody2D& b) { b.gravityScale = 0; });
        MakeAnimator(figure, {});
        Animator* coffinAnim = MakeAnimator(GameObject::Create("Coffin"), {});
        Mummy* mummy = Add<Mummy>(tomb, [&](Mummy& m) {
            m.mummy = Ref<GameObject>(figure);
            m.coffinAnim = Ref<Animator>(coffinAnim);
        });
        Truck truck = Away();
        Frame();
        Place(truck, {0, 0});
        Run(0.1f);
        EXPECT_TRUE(Playing("wood-crate-open"));
        EXPECT_TRUE(coffinAnim->enabled());
        // The figure stands in the truck's way at x 1. Both bodies are checked, because ignoring
        // only the head would still let the rear run into him.
        EXPECT_TRUE(Physics2D::GetIgnoreCollision(figure->GetComponent<Collider2D>(), truck.head->GetComponent<Collider2D>()));
        EXPECT_TRUE(Physics2D::GetIgnoreCollision(figure->GetComponent<Collider2D>(), truck.rear->GetComponent<Collider2D>()));
        // From here `mummy` and `figure` point to destroyed objects in this pass, so the later
        // read of the mummy's state stays inside the branch where the tomb still lives.
        if (destroyEarly) DestroyImmediate(tomb);
        Run(0.7f);
        EXPECT_EQ(Playing("item_jump"), !destroyEarly);
        if (!destroyEarly) {
            // Together with the 0.1 s and 0.7 s before, this makes 2.3 s from the enter, by which
            // time the jump is over and he walks.
            Run(1.5f);
            EXPECT_EQ(mummy->_mummyState, Mummy::MummyState::RightWalk);
            DestroyImmediate(tomb);
        }
        DestroyImmediate(truck.root);
        // Gives the sounds of this pass time to end. The second pass expects item_jump to be
        // silent, so a clip still playing from the first would fail it.
        Run(2);
    }
}

// ------------------------------------------------------------------------------------------ stone face

// Two bodies of one truck in the zone: one face, and it goes only when the last body has left.
TEST_F(CreatureTest, StoneFaceCountsATwoBodyTruckOnce) {
    GameObject* face = GameObject::Create("Face");
    Animator* anim = MakeAnimator(face, {"isLaugh", "isAnger", "isSleepy", "isSneeze"});
    GameObject* zone = MakeZone("Zone", {0, 0}, {3, 3});
    StoneFigure* stone = Add<StoneFigure>(face, [&](StoneFigure& s) { s.m_Trigger = Ref<GameObject>(zone); });
    Truck truck = Away();
    Frame();
    // Counts the face flags that are set. A second body that started another face without clearing
    // the first would show up as 2.
    auto faces = [&] {
        int n = 0;
        for (const char* b : {"isLaugh", "isAnger", "isSleepy", "isSneeze"}) n += anim->GetBool(b) ? 1 : 0;
        return n;
    };
    // Repeated entries show that leaving brings the count of bodies back to zero. A body left over
    // from one pass would keep the face on at the end of the next.
    for (int pass = 0; pass < 3; ++pass) {
        Place(truck, {0, 0});
        Run(0.1f);
        EXPECT_EQ(faces(), 1);
        // The one flag that is set must be the one belonging to the stored state, so the state and
        // the animator agree whichever face was picked.
        EXPECT_TRUE(anim->GetBool(StoneFigure::FaceBool(stone->_faceState)));
        // the head leaves first, the rear still inside
        Place(truck, {1.8f, 0});
        Run(0.1f);
        EXPECT_EQ(faces(), 1);
        Place(truck, {30, 0});
        Run(0.1f);
        EXPECT_EQ(faces(), 0) << "pass " << pass;
    }
}

// ------------------------------------------------------------------------------------------ saucer

TEST_F(CreatureTest, SaucerFollowRateIsAShareOfTheGapPerSecond) {
    // The expected x is the gap of 10 times rate x 0.02, capped at 1: rate 2 gives 0.4, rate 10
    // gives 2, and rate 100 would give a share of 2 but stops at the target, 10.
    struct Case { int rate; float expectX; };
    for (Case c : {Case{2, 0.4f}, Case{10, 2}, Case{100, 10}}) {  // 0.02 s steps; the share stops at 1
        GameObject* ufo = GameObject::Create("UFO");
        GameObject* target = GameObject::Create("Target");
        target->transform().SetPosition({10, -6, 0});
        auto* u = ufo->AddComponent<UFOSmoothFollow>();
        u->smoothX = u->smoothY = c.rate;
        u->_uFOState = UFOSmoothFollow::UFOState::Follow;
        u->target = Ref<GameObject>(target);
        // Called by hand with the state already set to Follow, so exactly one step is measured and
        // no frame adds another.
        u->OnFixedStep();
        EXPECT_NEAR(ufo->transform().position().x, c.expectX, 1e-4f) << c.rate;
        EXPECT_NEAR(ufo->transform().position().y, 0, 1e-4f) << c.rate;  // 6 above a target at -6
        DestroyImmediate(ufo);
        DestroyImmediate(target);
    }
}

TEST_F(CreatureTest, SaucerTrailsSixAboveThenLeavesAndIsGone) {
    GameObject* ufo = GameObject::Create("UFO");
    ufo->transform().SetPosition({0, 10, 0});
    GameObject* light = GameObject::Create("Light");
    light->SetParent(ufo, false);
    auto* open = light->AddComponent<TweenScale>();
    open->from = {0, 1, 1};
    // Both tweens start switched off, so finding the scale tween enabled later proves that the
    // saucer's arrival started it.
    open->SetEnabled(false);
    light->AddComponent<TweenAlpha>()->SetEnabled(false);
    GameObject* zone = MakeZone("Zone", {0, 0}, {2, 3});
    Add<UFOSmoothFollow>(ufo, [&](UFOSmoothFollow& u) {
        u.UFOLight = Ref<GameObject>(light);
        u.follow_Trrigger = Ref<GameObject>(zone);
    });
    Truck truck = Away(false);
    Frame();
    Place(truck, {0, 0});
    Run(0.05f);
    EXPECT_TRUE(Playing("ufo_come"));
    EXPECT_TRUE(open->enabled());
    // This reference tests false once the object is destroyed, so it can be checked at the end,
    // when the plain pointer no longer can.
    Ref<GameObject> alive(ufo);
    for (Rigidbody2D* b : truck.root->GetComponentsInChildren<Rigidbody2D>()) b->SetVelocity({3, 0});
    Run(2);  // the truck drives on at 3 a second
    EXPECT_NEAR(ufo->transform().position().y - truck.y(), 6, 0.5f);
    // Sideways the saucer lags behind a moving truck, so the margin is much wider than for the
    // height.
    EXPECT_NEAR(ufo->transform().position().x, truck.x(), 3);
    EXPECT_TRUE(Playing("ufo_loop"));
    Run(2.1f);  // 4.1 s from the enter
    EXPECT_FALSE(Playing("ufo_loop"));
    EXPECT_TRUE(Playing("ufo_out"));
    Run(3.8f);
    EXPECT_FALSE(alive);
}

// ------------------------------------------------------------------------------------------ big fish

TEST_F(CreatureTest, BigFishMovesAtLeastThreeWithinItsLimitsAndGivesUpInATinyPond) {
    GameObject* fish = GameObject::Create("Fish");
    BigFish* f = fish->AddComponent<BigFish>();
    // The targets are random, so many are drawn. Each move starts from the last target, which also
    // tries starts near the edges, where fewer moves of 3 fit.
    for (int i = 0; i < 60; ++i) {
        Vec3 at = fish->transform().localPosition();
        f->RandomPos();
        Vec3 to = f->_Target;
        EXPECT_GE(std::hypot(to.x - at.x, to.y - at.y), 3 - 1e-4f);
        // The test has set no limits up to here, so these are the component's own defaults.
        EXPECT_TRUE(to.x >= -15 && to.x <= 12 && to.y >= -2 && to.y <= 2);
        fish->transform().SetLocalPosition(to);
    }
    // a pond too small for a move of 3: refused by the data check, and at run time it stays put
    f->m_LimitMinX = f->m_LimitMaxX = 0;
    f->m_LimitMinY = f->m_LimitMaxY = 0;
    EXPECT_FALSE(CheckComponent(*f).empty());
    fish->transform().SetLocalPosition({0, 0, 0});
    auto* tween = fish->GetComponent<TweenPosition>();
    ASSERT_NE(tween, nullptr);
    // Switched off first, because the moves above may have left it running. If it is still off
    // after the call, no new move was started.
    tween->SetEnabled(false);
    f->RandomPos();
    EXPECT_FALSE(tween->enabled());
}

// ------------------------------------------------------------------------------------------ octopus, submarine

TEST_F(CreatureTest, OctopusIsExcitedWhileTheTruckIsInsideAndTheSubmarinePingsOnIt) {
    GameObject* octo = GameObject::Create("Octopus");
    auto* sa = octo->AddComponent<SkeletonAnimation>();
    auto* tp = octo->AddComponent<TweenPosition>();
    tp->to = {0, 1, 0};
    tp->SetEnabled(false);
    GameObject* zone = MakeZone("Zone", {0, 0}, {3, 3});
    Add<Octopus>(octo, [&](Octopus& o) { o.trigger = Ref<GameObject>(zone); });
    GameObject* boat = MakeZone("Boat", {20, 0}, {2, 1});
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->transform().SetPosition({19, 0, 0});
    b->transform().SetPosition({21, 0, 0});
    // The route component sits on its own object and moves the boat, which is itself the trigger
    // zone, between the points at x 19 and 21.
    Add<UBoat>(GameObject::Create("Route"), [&](UBoat& u) {
        u.uBoat = Ref<GameObject>(boat);
        u.paths = {Ref<GameObject>(a), Ref<GameObject>(b)};
    });
    Truck truck = Away();
    Frame();
    Place(truck, {0, 0});
    Run(0.1f);
    EXPECT_FLOAT_EQ(sa->timeScale, 1.2f);
    EXPECT_TRUE(tp->enabled());
    EXPECT_TRUE(Playing("cartoon-lobster-hiss"));
    // This one move takes the truck out of the octopus's zone and into the boat's, so the next run
    // checks the calming down and the ping together.
    Place(truck, {20, 0});
    Run(0.1f);
    EXPECT_FLOAT_EQ(sa->timeScale, 0.8f);
    EXPECT_TRUE(Playing("submarine_sonar"));
}

}  // namespace
}  // namespace tt
