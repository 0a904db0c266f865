// Tweens: the UI toolkit's components (Begin, reverse, styles, delay, clocks, removal mid-flight), the
// tween library (relative and absolute moves, paths, stopping, objects that go away) and the easing
// curves they share.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/anim/tween.h"
#include "platform/ui/ui_tween.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Stands in for a sprite renderer.
struct FakeSprite : Component, AlphaControl {
    TT_COMPONENT(FakeSprite)
    float alpha = 1;
    // AlphaControl is the interface through which TweenAlpha reads its starting value and writes
    // each step. This one stores what it is given without clamping, so a test sees exactly what
    // the tween wrote.
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }
};

// Runs a callback in OnUpdate, before the tween phase of the same frame.
struct BeforeTweens : Component {
    TT_COMPONENT(BeforeTweens)
    std::function<void()> fn;
    void OnUpdate() override {
        // An empty callback is skipped, so the component can be added first and given its function
        // later.
        if (fn) fn();
    }
};

// Meant for values in mid-flight, where summed frame steps leave small errors. Where a tween has
// to land on its target, the tests compare with EXPECT_EQ instead.
void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenTest : public ::testing::Test {
 protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Used between the rounds of a loop as well as around each test. The library's tweens are
    // stopped first, while the objects they move still exist; then the world drops the objects
    // together with their tween components.
    static void Clear() {
        Tween::StopAll();
        World::Reset();
    }
    static void Run(float seconds) { World::Run(seconds); }
};

// ------------------------------------------------------------------------------- UI toolkit tweens

TEST_F(TweenTest, BeginGoesFromCurrentValueAndEndsExactlyOnTarget) {
    // Every value is read as a Vec3 so that one loop can check all three kinds; alpha uses only x.
    struct Case {
        const char* name;
        std::function<UITweener*(GameObject&)> begin;
        std::function<Vec3(GameObject&)> read;
        Vec3 halfway, end;
    };
    auto alphaOf = [](GameObject& o) { return Vec3{o.GetComponent<FakeSprite>()->alpha, 0, 0}; };
    // The halfway values come from the state prepared in the loop: position (1, 2, 0) to (3, 6,
    // 0.3) gives (2, 4, 0.15), scale 1 to (2, 3, 0.1) gives (1.5, 2, 0.55), and alpha 1 to 0.3
    // gives 0.65.
    const std::vector<Case> cases = {
        {"position", [](GameObject& o) { return TweenPosition::Begin(o, 1, {3, 6, 0.3f}); },
         [](GameObject& o) { return o.transform().localPosition(); }, {2, 4, 0.15f}, {3, 6, 0.3f}},
        {"scale", [](GameObject& o) { return TweenScale::Begin(o, 1, {2, 3, 0.1f}); },
         [](GameObject& o) { return o.transform().localScale(); }, {1.5f, 2, 0.55f}, {2, 3, 0.1f}},
        {"alpha", [](GameObject& o) { return TweenAlpha::Begin(o, 1, 0.3f); }, alphaOf, {0.65f, 0, 0},
         {0.3f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        GameObject* o = GameObject::Create("o");
        o->transform().SetLocalPosition({1, 2, 0});
        o->AddComponent<FakeSprite>();
        UITweener* t = c.begin(*o);
        ASSERT_NE(t, nullptr);
        int finished = 0;
        t->onFinished.push_back([&] { ++finished; });
        Run(0.5f);
        ExpectVec(c.read(*o), c.halfway);
        Run(0.5f);
        // Adding up from + (to - from) can miss 0.3 by a rounding error, so the last step has to
        // deliver the target itself.
        EXPECT_EQ(c.read(*o), c.end);  // exactly, not nearly
        EXPECT_FALSE(t->enabled());
        // Time goes on after the end to show that a finished tween stays finished and calls back
        // once, not on every later frame.
        Run(0.5f);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(TweenTest, BeginReusesTheComponentAsAFreshLinearOneShot) {
    GameObject* o = GameObject::Create("o");
    auto* idle = o->AddComponent<TweenScale>();  // a looping idle pulse prepared in a scene
    idle->from = {1, 1, 1};
    idle->to = {1.2f, 1.2f, 1};
    idle->style = UITweener::Style::PingPong;
    idle->method = UITweener::Method::EaseInOut;
    idle->delay = 2;
    // Two seconds of delay and one of pulsing, so Begin below interrupts a tween that is under
    // way.
    Run(3);
    // Begin takes the current scale as from and clears the delay, style and method left over from
    // the pulse. Had the delay of 2 survived, the scale would still be at its start half a second
    // later.
    TweenScale* t = TweenScale::Begin(*o, 1, {3, 3, 1});
    EXPECT_EQ(t, idle);
    // The start is read back rather than written as a number, because it depends on where the
    // pulse was interrupted.
    Vec3 start = t->from;
    Run(0.5f);
    ExpectVec(o->transform().localScale(), Vec3::Lerp(start, {3, 3, 1}, 0.5f));
    Run(0.5f);
    EXPECT_EQ(o->transform().localScale(), (Vec3{3, 3, 1}));
    // A ping-pong style left in place would carry the scale back from 3 during this second.
    Run(1);
    EXPECT_EQ(o->transform().localScale(), (Vec3{3, 3, 1}));  // no pulse afterwards
}

TEST_F(TweenTest, RotationAnglesInterpolateNumerically) {
    struct Case {
        float current, target, halfway;
    };
    // Begin brings the target into [0, 360) like the current reading, then goes the numeric way
    const Case cases[] = {
        {350, -10, 350},      // the same angle: no turn
        {10, 350, 180},       // the long way round, as asked
        {275, 359.99f, 317.495f},
        {85, 0.01f, 42.505f},
        {270, -100, 265},     // -90 read as 270, to -100 read as 260: a 10° nod, not a full spin
    };
    // In the last row -100 becomes 260, and halfway from 270 is 265. Going from 275 to 359.99
    // passes (275 + 359.99) / 2 = 317.495. In no row is the shorter way round looked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.target));
        Clear();
        GameObject* o = GameObject::Create("o");
        o->transform().SetLocalEulerAngles({0, 0, c.current});
        TweenRotation::Begin(*o, 1, {0, 0, c.target});
        Run(0.5f);
        EXPECT_NEAR(o->transform().localEulerAngles().z, c.halfway, 1e-2f);
    }
    // from / to set in scene data are taken as they are: -30 to 30 swings through 0
    Clear();
    GameObject* o = GameObject::Create("o");
    auto* swing = o->AddComponent<TweenRotation>();
    swing->from = {0, 0, -30};
    swing->to = {0, 0, 30};
    // A quarter of the way from -30 to 30 is -15, which is read back as 345.
    Run(0.25f);
    EXPECT_NEAR(o->transform().localEulerAngles().z, 345, 1e-2f);
    Run(0.25f);
    // The angle is about 0 here and could be read as 0.001 or as 359.999. Adding 1 before wrapping
    // moves it off that seam, so both compare close to 1.
    EXPECT_NEAR(WrapAngle(o->transform().localEulerAngles().z + 1), 1, 1e-2f);
}

TEST_F(TweenTest, DisabledTweenWaitsThenPlaysForwardAndReverseFromWhereItStands) {
    GameObject* o = GameObject::Create("o");
    auto* t = o->AddComponent<TweenPosition>();
    t->SetEnabled(false);  // as set up in a scene: waits to be played
    t->from = {0, 0, 0};
    t->to = {10, 0, 0};
    std::vector<std::string> finished;
    // The direction is asked for when the callback runs, so each entry shows which way the tween
    // was going as it finished.
    t->onFinished.push_back([&] { finished.push_back(t->direction() == UITweener::Direction::Forward ? "fwd" : "rev"); });
    Run(1);
    EXPECT_EQ(o->transform().localPosition(), (Vec3{}));

    // Playing also enables the component, which stood still while disabled.
    t->PlayForward();
    Run(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, 5, 1e-3f);
    // The tween turns round at 5 and keeps its pace: 0.25 seconds cover 2.5 units, and the way
    // back to 0 takes only the half second it had been out.
    t->PlayReverse();  // leaving the zone early turns back from here
    Run(0.25f);
    EXPECT_NEAR(o->transform().localPosition().x, 2.5f, 1e-3f);
    EXPECT_TRUE(finished.empty());
    Run(0.25f);
    EXPECT_EQ(o->transform().localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(finished, (std::vector<std::string>{"rev"}));
    EXPECT_FALSE(t->enabled());

    // Finishing disabled the tween at its start, so this plays the full way and needs the whole
    // second.
    t->PlayForward();
    Run(1);
    EXPECT_EQ(o->transform().localPosition(), (Vec3{10, 0, 0}));
    EXPECT_EQ(finished, (std::vector<std::string>{"rev", "fwd"}));
}

TEST_F(TweenTest, EnabledTweenPlaysFromTheStartAfterItsDelay) {
    GameObject* o = GameObject::Create("o");
    auto* t = o->AddComponent<TweenPosition>();
    // From and the duration keep their defaults, the origin and one second.
    t->to = {4, 0, 0};
    t->delay = 0.5f;
    Run(0.5f);
    // Exactly 0: the delay has just run out and no motion may have leaked into it. Half a second
    // later it is halfway, at 2.
    EXPECT_EQ(o->transform().localPosition().x, 0);
    Run(0.5f);
    EXPECT_NEAR(o->transform().localPosition().x, 2, 1e-3f);
    Run(0.5f);
    EXPECT_EQ(o->transform().localPosition().x, 4);
    // ResetToBeginning shows the start at once and waits the delay again
    t->ResetToBeginning();
    // The finished tween had disabled itself, so resetting alone would not make it move. The start
    // position shows before any frame has run.
    t->PlayForward();
    EXPECT_EQ(o->transform().localPosition().x, 0);
    Run(0.5f);
    EXPECT_EQ(o->transform().localPosition().x, 0);
    // Half of the delay and motion is already accounted for: the wait is over, and this second
    // covers the whole move.
    Run(1);
    EXPECT_EQ(o->transform().localPosition().x, 4);
}

TEST_F(TweenTest, LoopingStylesNeverFinish) {
    struct Case {
        UITweener::Style style;
        float seconds, x;
        bool reverse = false;
    };
    // With one second per pass, Loop at 1.25 is 0.25 into the second pass, at 2.5. Reversed, it
    // leaves 0 downwards and comes in again from the end: 1 - 0.25 = 0.75, at 7.5. PingPong at
    // 1.25 is 0.25 back from 10, and at 2.5 it has been out, back and half out again.
    const Case cases[] = {
        {UITweener::Style::Loop, 0.75f, 7.5f},
        {UITweener::Style::Loop, 1.25f, 2.5f},      // started over
        {UITweener::Style::Loop, 0.25f, 7.5f, true},  // played backwards: round from the end
        {UITweener::Style::PingPong, 1.0f, 10},
        {UITweener::Style::PingPong, 1.25f, 7.5f},  // on the way back
        {UITweener::Style::PingPong, 2.5f, 5},      // and out again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + " at " + std::to_string(c.seconds) +
                     (c.reverse ? " reversed" : ""));
        Clear();
        GameObject* o = GameObject::Create("o");
        auto* t = o->AddComponent<TweenPosition>();
        t->to = {10, 0, 0};
        t->style = c.style;
        // Called before the first frame, so the backward run begins at the start position and must
        // wrap at once.
        if (c.reverse) t->PlayReverse();
        bool finished = false;
        t->onFinished.push_back([&] { finished = true; });
        Run(c.seconds);
        EXPECT_NEAR(o->transform().localPosition().x, c.x, 1e-3f);
        // A looping tween stays enabled and never calls onFinished, so code waiting for that
        // callback would wait forever.
        EXPECT_TRUE(t->enabled());
        EXPECT_FALSE(finished);
    }
}

TEST_F(TweenTest, TimeScaleFreezesOnlyGameTimeTweens) {
    struct Case {
        bool ui, ignoreTimeScale, moves;
    };
    // Both families follow the same rule: what counts is the flag, not whether the tween is a
    // component or belongs to the library.
    const Case cases[] = {
        {true, true, true}, {true, false, false}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ui ? "ui" : "library") + (c.ignoreTimeScale ? " real time" : " game time"));
        Clear();
        GameObject* o = GameObject::Create("o");
        if (c.ui) TweenPosition::Begin(*o, 1, {1, 0, 0})->ignoreTimeScale = c.ignoreTimeScale;
        else Tween::MoveTo(*o, {1, 0, 0}, {.ignoreTimeScale = c.ignoreTimeScale});
        // Frames keep running at scale 0, but game time stands still in them. Only a tween on real
        // time gets anywhere.
        Time::SetTimeScale(0);
        Run(1);
        EXPECT_EQ(o->transform().position().x, c.moves ? 1 : 0);
    }
}

TEST_F(TweenTest, TweenRemovedAtOnceMidFrameIsSafeAndReplaceable) {
    // the press feedback: remove the running scale tween, start a new one from the enlarged scale
    GameObject* o = GameObject::Create("o");
    TweenScale::Begin(*o, 1, {2, 2, 2});
    Run(0.5f);
    auto* remover = GameObject::Create("remover")->AddComponent<BeforeTweens>();
    // Runs in OnUpdate, just before the tween phase of the same frame. The tween that phase was
    // about to advance is gone by then, and a new one stands in its place.
    remover->fn = [o] {
        DestroyImmediate(o->GetComponent<TweenScale>());
        TweenScale::Begin(*o, 1, {1, 1, 1});
    };
    // A single frame, so that the exchange happens once.
    World::Frame(1.0f / 60);
    // Left enabled, the callback would replace the tween again on every frame and it would never
    // arrive.
    remover->SetEnabled(false);
    EXPECT_EQ(o->GetComponents<TweenScale>().size(), 1u);
    // The first tween had gone halfway from 1 to 2 when it was removed, and the new one starts
    // from there.
    EXPECT_NEAR(o->GetComponent<TweenScale>()->from.x, 1.5f, 1e-3f);
    Run(1);
    EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));

    // a tween's onFinished destroying another tween that has not advanced yet this frame, and itself
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    TweenPosition* ta = TweenPosition::Begin(*a, 0.1f, {1, 0, 0});
    TweenPosition::Begin(*b, 1, {1, 0, 0});
    // The pointers are captured by value because the callback outlives this scope's use of them.
    // Destroying a also destroys the tween that owns the running callback, so that call comes last
    // and nothing may touch a after it.
    ta->onFinished.push_back([a, b] {
        DestroyImmediate(b->GetComponent<TweenPosition>());
        DestroyImmediate(a);
    });
    Run(0.1f);
    // Read rather than calculated: the test asks only that b stays where it was when its tween was
    // removed.
    float bx = b->transform().localPosition().x;
    Run(0.5f);
    EXPECT_EQ(b->transform().localPosition().x, bx);
}

TEST_F(TweenTest, AlphaTweenFadesEveryDrawableOnItsObjectOnly) {
    GameObject* o = GameObject::Create("o");
    auto* s1 = o->AddComponent<FakeSprite>();
    auto* s2 = o->AddComponent<FakeSprite>();
    GameObject* child = GameObject::Create("child");
    child->SetParent(o);
    auto* inChild = child->AddComponent<FakeSprite>();
    // Both sprites on the object fade together, while the child keeps its alpha of 1.
    auto* t = TweenAlpha::Begin(*o, 0.5f, 0);
    Run(0.5f);
    EXPECT_EQ(s1->alpha, 0);
    EXPECT_EQ(s2->alpha, 0);
    EXPECT_EQ(inChild->alpha, 1);
    t->from = 0;
    t->to = 3;  // out of range in scene data: kept within [0, 1]
    // Sample applies a factor directly, with no frame run. Factor 1 asks for 3, and the tween
    // limits it, since FakeSprite itself would store the 3.
    t->Sample(1, true);
    EXPECT_EQ(s1->alpha, 1);
}

// ----------------------------------------------------------------------------------- easing curves

TEST_F(TweenTest, EasesHitTheirEndsExactlyAndKnownMidpoints) {
    // Walks the enum by number, which covers every curve only while the values have no gaps and
    // Spring is the last of them.
    for (int i = 0; i <= static_cast<int>(Ease::Spring); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        // Exact at both ends, since a tween relies on the curve to start and stop on its values
        // without a jump.
        EXPECT_EQ(Evaluate(e, 0), 0);
        EXPECT_EQ(Evaluate(e, 1), 1);
        // Name and value must lead back to each other, or a curve could not be chosen by the name
        // it reports.
        EXPECT_EQ(EaseByName(EaseName(e)), e);
    }
    struct Case {
        Ease ease;
        float half;
    };
    // A few of the sums at 0.5: OutCubic is 1 - 0.5^3 = 0.875, InSine is 1 - cos(45°), and InExpo
    // is 2^(10 * (0.5 - 1)) = 2^-5 = 1/32. InBack is negative because that curve pulls back before
    // it sets off.
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},     {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},   {Ease::OutCubic, 0.875f},
        {Ease::InSine, 1 - std::sqrt(0.5f)},                 {Ease::InExpo, 1.0f / 32},
        {Ease::InBack, -0.0876975f},                         {Ease::OutBounce, 0.765625f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f) << EaseName(c.ease);
}

TEST_F(TweenTest, EaseAndLoopNamesReadCaseInsensitivelyAndWarnOnceWhenUnknown) {
    EXPECT_EQ(EaseByName("easeOutQuad"), Ease::OutQuad);
    EXPECT_EQ(EaseByName("EASEINOUTBACK"), Ease::InOutBack);
    EXPECT_EQ(LoopByName("pingPong"), LoopMode::PingPong);
    EXPECT_EQ(LoopByName("Loop"), LoopMode::Loop);
    // An unknown name is warned about only the first time it is met in the process, so fixed names
    // would give no warning on a second run of this test.
    static int run = 0;  // names never seen before, even when the test is repeated
    std::string ease = "wobble" + std::to_string(++run), loop = "sometimes" + std::to_string(run);
    int warnings = 0;
    int listener = AddLogListener([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    EXPECT_EQ(EaseByName(ease), Ease::Linear);
    EXPECT_EQ(EaseByName(ease), Ease::Linear);
    EXPECT_EQ(LoopByName(loop), LoopMode::None);
    // The listener refers to a local variable, so it has to go before the test returns.
    RemoveLogListener(listener);
    // Three lookups but two different names: the repeated ease stays silent the second time.
    EXPECT_EQ(warnings, 2);
}

// ----------------------------------------------------------------------------------- tween library

TEST_F(TweenTest, MoveByStartsFromThePoseAfterItsDelay) {
    GameObject* o = GameObject::Create("o");
    // The start is read when the delay runs out, not at this call. The object is at x = 10 by
    // then, so the move ends at (10, 5, 0) and does not pull it back to x = 0.
    Tween::MoveBy(*o, {0, 5, 0}, {.time = 0.6f, .delay = 0.5f, .easeType = "easeOutQuad"});
    Run(0.25f);
    o->transform().SetPosition({10, 0, 0});  // moved by someone else while the tween waits
    Run(0.25f);
    ExpectVec(o->transform().position(), {10, 0, 0});
    Run(0.6f);
    ExpectVec(o->transform().position(), {10, 5, 0});
}

TEST_F(TweenTest, HopOnAChildRidesWithItsMovingParent) {
    // the candy's sprite hops up and down while the candy flies to the collection point
    GameObject* candy = GameObject::Create("candy");
    GameObject* sprite = GameObject::Create("sprite");
    sprite->SetParent(candy);
    // The parent covers 12 units in 1.2 seconds, so it is at x = 6 when the hop reaches its top.
    TweenPosition::Begin(*candy, 1.2f, {12, 0, 0});
    int completed = 0;
    Tween::MoveBy(*sprite, {0, 5, 0}, {.time = 0.6f, .easeType = "easeOutQuad"});
    // The delay equals the length of the first move, so the fall starts from the height just
    // reached, and 5 - 5 brings the sprite back to its parent. A relative move lets the parent's
    // own motion through, where a fixed world target would hold the sprite back.
    Tween::MoveBy(*sprite, {0, -5, 0},
                  {.time = 0.6f, .delay = 0.6f, .easeType = "easeInCubic", .onComplete = [&] { ++completed; }});
    Run(0.6f);
    ExpectVec(sprite->transform().position(), {6, 5, 0}, 1e-3f);
    Run(0.6f);
    ExpectVec(sprite->transform().position(), {12, 0, 0}, 1e-3f);
    EXPECT_EQ(completed, 1);
    // Finished tweens are no longer counted.
    EXPECT_EQ(Tween::Count(*sprite), 0);
}

TEST_F(TweenTest, MoveToUsesWorldOrLocalSpace) {
    struct Case {
        bool isLocal;
        Vec3 world;
    };
    // The parent stands at x = 10. The target (1, 0, 0) is a world position in the first case, and
    // in the second it is relative to the parent, so 10 + 1 = 11.
    for (const Case& c : {Case{false, {1, 0, 0}}, Case{true, {11, 0, 0}}}) {
        SCOPED_TRACE(c.isLocal ? "local" : "world");
        Clear();
        GameObject* parent = GameObject::Create("parent");
        parent->transform().SetPosition({10, 0, 0});
        GameObject* o = GameObject::Create("o");
        o->SetParent(parent, false);
        int completed = 0;
        Tween::MoveTo(*o, {1, 0, 0}, {.time = 0.5f, .isLocal = c.isLocal, .onComplete = [&] { ++completed; }});
        Run(1);
        ExpectVec(o->transform().position(), c.world);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, PathIsWalkedAtAnEvenPace) {
    GameObject* o = GameObject::Create("o");
    // The object's own position is not part of the path: it jumps to the first point, and the
    // length counts from there. That is 4 units, or 2 seconds at a speed of 2.
    o->transform().SetPosition({-5, -5, 0});
    // 3 units along x, then 1 up: at half the time it is 2 along x, not at the corner
    Tween::MoveAlongPath(*o, {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}}, {.speed = 2, .orientToPath = true});
    Run(1);
    ExpectVec(o->transform().position(), {2, 0, 0}, 1e-3f);
    EXPECT_NEAR(o->transform().eulerAngles().z, 0, 1e-3f);
    // 1.75 seconds at speed 2 are 3.5 units: 3 along x and 0.5 up the second leg, where the
    // heading is 90 degrees.
    Run(0.75f);
    ExpectVec(o->transform().position(), {3, 0.5f, 0}, 1e-3f);
    EXPECT_NEAR(o->transform().eulerAngles().z, 90, 1e-2f);
    Run(1);
    ExpectVec(o->transform().position(), {3, 1, 0});
    EXPECT_EQ(Tween::Count(*o), 0);

    // a looping smooth path passes through its points and starts over at the first
    Tween::MoveAlongPath(*o, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {.time = 1, .loopType = "loop", .smoothPath = true});
    Run(0.5f);
    ExpectVec(o->transform().position(), {1, 1, 0}, 1e-2f);
    // One extra frame takes the time clearly past the end of the pass, because at exactly 1 the
    // object could be at either end of the path.
    Run(0.5f + 1.0f / 60);
    EXPECT_LT(o->transform().position().x, 0.2f);
    EXPECT_EQ(Tween::Count(*o), 1);

    // The returned id is 0 when no tween was made.
    EXPECT_EQ(Tween::MoveAlongPath(*o, {}, {}), 0);  // refused, with a warning
}

TEST_F(TweenTest, RotateScaleAndValueTweens) {
    GameObject* o = GameObject::Create("o");
    o->transform().SetEulerAngles({0, 0, 10});
    Tween::RotateTo(*o, {0, 0, 350}, {.time = 1});
    Tween::ScaleTo(*o, {2, 2, 1}, {.time = 1});
    std::vector<float> values;
    // Three tweens of different kinds share one object and do not disturb each other.
    Tween::ValueTo(*o, 3, 1, [&](float v) { values.push_back(v); }, {.time = 1});
    Run(0.5f);
    EXPECT_NEAR(o->transform().eulerAngles().z, 180, 1e-2f);  // the numeric way, like the UI tweens
    ExpectVec(o->transform().localScale(), {1.5f, 1.5f, 1});
    Run(0.5f);
    EXPECT_NEAR(o->transform().eulerAngles().z, 350, 1e-2f);
    EXPECT_EQ(o->transform().localScale(), (Vec3{2, 2, 1}));
    // One call per frame at 60 frames a second, the last of them with the exact end value.
    ASSERT_EQ(values.size(), 60u);
    EXPECT_EQ(values.back(), 1);

    // 350 + 20 = 370, read back as 10. The turn goes forward across the seam instead of running
    // back through 340 degrees.
    Tween::RotateBy(*o, {0, 0, 20}, {.time = 0.5f});
    Run(0.5f);
    EXPECT_NEAR(o->transform().eulerAngles().z, 10, 1e-2f);
}

TEST_F(TweenTest, StopEndsOnlyThatObjectsTweensWhereTheyStand) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    bool completed = false;
    Tween::MoveTo(*a, {10, 0, 0}, {.time = 1, .onComplete = [&] { completed = true; }});
    Tween::ScaleTo(*a, {3, 3, 3}, {.time = 1});
    // The id lets one tween be stopped alone, while Stop with an object ends everything running on
    // it.
    int bMove = Tween::MoveTo(*b, {10, 0, 0}, {.time = 1});
    Tween::ScaleTo(*b, {3, 3, 3}, {.time = 1});
    EXPECT_EQ(Tween::Count(*a), 2);
    Run(0.5f);
    Tween::Stop(*a);
    Tween::Stop(bMove);
    EXPECT_EQ(Tween::Count(*a), 0);
    EXPECT_EQ(Tween::Count(*b), 1);
    // Positions are taken after stopping: a stopped tween neither jumps to its target nor returns
    // to its start.
    Vec3 aAt = a->transform().position(), bAt = b->transform().position();
    Run(1);
    EXPECT_EQ(a->transform().position(), aAt);
    EXPECT_EQ(b->transform().position(), bAt);
    EXPECT_EQ(b->transform().localScale(), (Vec3{3, 3, 3}));
    // Being stopped does not count as completing, so onComplete is not called.
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, TweenEndsWithItsObject) {
    GameObject* o = GameObject::Create("o");
    GameObject* other = GameObject::Create("other");
    int values = 0;
    bool completed = false;
    Tween::MoveTo(*o, {10, 0, 0}, {.time = 1, .onComplete = [&] { completed = true; }});
    Tween::ValueTo(*o, 0, 1, [&](float) { ++values; }, {.time = 1});
    Tween::MoveTo(*other, {10, 0, 0}, {.time = 1});
    Run(0.25f);
    int before = values;
    Destroy(o);  // freed at the end of this frame: the tweens must never touch it again
    Run(1);
    // Destroy takes effect at the end of the frame, so that frame still delivers one value and
    // then the tween ends with its object, without completing.
    EXPECT_EQ(values, before + 1);  // the destroying frame still ran its tweens
    EXPECT_FALSE(completed);
    // The tween of the other object is unaffected and has had 1.25 seconds for its one-second
    // move.
    EXPECT_EQ(Tween::Count(*other), 0);
    EXPECT_EQ(other->transform().position(), (Vec3{10, 0, 0}));

    // an inactive object's tween waits where it stands
    GameObject* sleeper = GameObject::Create("sleeper");
    Tween::MoveTo(*sleeper, {1, 0, 0}, {.time = 1});
    sleeper->SetActive(false);
    Run(1);
    // A whole second passed while the object was inactive, and the tween is still pending. It
    // needs its own full second once the object is active again.
    EXPECT_EQ(Tween::Count(*sleeper), 1);
    sleeper->SetActive(true);
    Run(1);
    EXPECT_EQ(sleeper->transform().position(), (Vec3{1, 0, 0}));
}

}  // namespace
}  // namespace tt
