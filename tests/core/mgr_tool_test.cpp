// The tool kit: delayed calls and their cancellation, random intervals, press and shake feedback,
// the collect animation and the random draw that avoids a value.
#include <gtest/gtest.h>

#include <set>

#include "core/mgr_tool.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/ui/ui_tween.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Lets game time pass in measured amounts and then checks counters, scales, positions and the
// tool's own records. The callbacks are lambdas that write to locals of the test, so one that
// fires late, twice or after its owner is gone shows up as a wrong number. The empty component
// gives sequences and owner-bound calls something to run on besides the tool. Pending calls, the
// random pool and the last shake stay in the tool between calls, so the order of call, wait and
// check matters.
struct Holder : Component {
    TT_COMPONENT(Holder)
};

class ToolTest : public GameTest {
 protected:
    MgrTool& tool() { return *App::MgrTool(); }
    GameObject* Thing(const std::string& name) { return GameObject::Create(name); }
    float ScaleX(GameObject* o) { return o->transform().localScale().x; }
};

TEST_F(ToolTest, DelayedCallFiresOnceAfterItsTime) {
    int calls = 0;
    tool().YieldMethod(0.5f, [&] { ++calls; });
    tool().YieldMethod(0.5f, nullptr);  // an empty callback is allowed and does nothing
    Run(0.45f);
    EXPECT_EQ(calls, 0);
    // 0.45 + 0.1 = 0.55 s, just past the 0.5 s delay; the further second below would expose a
    // repeat.
    Run(0.1f);
    EXPECT_EQ(calls, 1);
    Run(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ToolTest, EndOfFrameCallRunsInTheSameFrame) {
    int calls = 0;
    tool().YieldMethod([&] { ++calls; });
    // Still 0 here: the call is queued, not made inside YieldMethod.
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(ToolTest, ClearCancelsThePendingButNotWhatRunsOnTheCallersObject) {
    int onTool = 0, onOwn = 0;
    GameObject* own = Thing("own");
    Holder* h = own->AddComponent<Holder>();
    tool().YieldMethod(0.2f, [&] { ++onTool; });
    // The same kind of delay, but run as a sequence of the caller's component, which puts it out
    // of reach of the tool's Clear.
    h->StartSequence(MgrTool::IE_YieldMethod(0.2f, [&] { ++onOwn; }));
    tool().Clear();
    Run(0.5f);
    EXPECT_EQ(onTool, 0);
    EXPECT_EQ(onOwn, 1);
    // ... unless that object is gone
    h->StartSequence(MgrTool::IE_YieldMethod(0.2f, [&] { ++onOwn; }));
    Destroy(own);
    Run(0.5f);
    EXPECT_EQ(onOwn, 1);
}

// Two calls wait on each round, one bound to the component and one to its object. A call adds 1 if
// its owner is alive and 100 if not, so the sum tells how many ran and whether one came too late.
// Destroying the component leaves the object's call (1); destroying the object takes the component
// with it (0).
TEST_F(ToolTest, ACallBoundToItsOwnerNeverRunsAfterTheOwnerIsGone) {
    struct Case {
        const char* name;
        std::function<void(GameObject&, Holder&)> meanwhile;
        int expected;
    };
    const Case cases[] = {
        {"owner lives", [](GameObject&, Holder&) {}, 2},
        {"owner object deactivated (still there)", [](GameObject& o, Holder&) { o.SetActive(false); }, 2},
        {"owner component destroyed", [](GameObject&, Holder& h) { Destroy(&h); }, 1},
        {"owner object destroyed", [](GameObject& o, Holder&) { Destroy(&o); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* own = Thing("own");
        Ref<GameObject> stillThere(own);
        Holder* h = own->AddComponent<Holder>();
        int calls = 0;
        tool().YieldMethod(0.2f, *h, [&calls, h] { calls += h->alive() ? 1 : 100; });
        tool().YieldMethod(0.2f, *own, [&calls, own] { calls += own->alive() ? 1 : 100; });
        c.meanwhile(*own, *h);
        Run(0.5f);
        EXPECT_EQ(calls, c.expected);
        // The last case has already destroyed the object, which the Ref reports as empty; the
        // others still need it removed.
        if (stillThere) Destroy(stillThere.get());
        Frame();
    }
}

TEST_F(ToolTest, RandomMethodFiresWithinItsBoundsUntilItsObjectGoes) {
    Random::Seed(7);
    GameObject* o = Thing("o");
    std::vector<float> fired;  // game time of each call
    std::vector<float> intervals;
    tool().RandomMethod(o, [&] { fired.push_back(Time::time()); }, 2, 5);
    // This overload hands the callback the interval that was drawn, so the bounds can be checked
    // without frame rounding.
    tool().RandomMethod(o, [&](float d) { intervals.push_back(d); }, 2, 5);
    Run(30);
    // With gaps of at most 5 s, 30 s hold about six calls even at the slowest; asking for five
    // leaves room for frame rounding.
    ASSERT_GE(fired.size(), 5u);
    EXPECT_LE(fired[0], 5.1f);  // LastTime starts in [0, 2]: the first call comes after at most 5 s
    for (size_t i = 1; i < fired.size(); ++i) {
        // A call can come only on a frame, so the measured gap may miss the drawn interval by a
        // little; 0.05 s covers that.
        EXPECT_GE(fired[i] - fired[i - 1], 2.0f - 0.05f);
        EXPECT_LE(fired[i] - fired[i - 1], 5.0f + 0.05f);
    }
    for (float d : intervals) {
        EXPECT_GE(d, 2);
        EXPECT_LE(d, 5);
    }
    size_t before = fired.size();
    Destroy(o);
    Frame();
    Frame();
    EXPECT_TRUE(tool().m_RMPool.empty());
    // Twice the longest interval, so a surviving entry would have fired by now.
    Run(10);
    EXPECT_EQ(fired.size(), before);
}

// With an interval of 0 to 0 both entries are due at once, and the first callback empties the pool
// while the tool is walking it.
TEST_F(ToolTest, ClearFromInsideARandomCallbackEndsThePass) {
    GameObject* o = Thing("o");
    int a = 0, b = 0;
    tool().RandomMethod(o, [&] { ++a; tool().Clear(); }, 0, 0);
    tool().RandomMethod(o, [&] { ++b; }, 0, 0);
    Run(0.2f);
    EXPECT_LE(a, 1);
    EXPECT_TRUE(tool().m_RMPool.empty());
}

TEST_F(ToolTest, PressSwellsAndComesBack) {
    GameObject* o = Thing("button");
    tool().TweenPress(o, 0.2f, 1.2f);
    Run(0.1f);
    EXPECT_GT(ScaleX(o), 1.05f);
    Run(0.4f);
    EXPECT_NEAR(ScaleX(o), 1.0f, 1e-3);
}

TEST_F(ToolTest, PressDuringAPressStartsFromTheCurrentScale) {
    GameObject* o = Thing("button");
    tool().TweenPress(o, 0.2f, 1.2f);
    Run(0.05f);
    float partly = ScaleX(o);
    // Without a real swell here, the last check would also pass for a press that returned to 1.
    ASSERT_GT(partly, 1.0f);
    tool().TweenPress(o, 0.2f, 1.2f);
    int running = 0;
    // Finished or replaced tweens may remain on the object, so the enabled ones are counted, not
    // the components.
    for (auto* t : o->GetComponents<TweenScale>()) running += t->enabled() ? 1 : 0;
    EXPECT_EQ(running, 1);
    Run(1);
    EXPECT_NEAR(ScaleX(o), partly, 1e-3);  // the new start scale is the partly enlarged one
}

TEST_F(ToolTest, ShakeOncePerHalfSecondPerObject) {
    struct Case { const char* name; bool sameObject; float gap; bool secondShakes; };
    const Case cases[] = {
        {"same object twice at once", true, 0.0f, false},
        {"same object 0.3 s later", true, 0.3f, false},
        {"same object 0.6 s later", true, 0.6f, true},
        {"two objects", false, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Thing("a");
        GameObject* b = c.sameObject ? a : Thing("b");
        tool().TweenShake(a, 0);
        float first = Time::time();
        EXPECT_EQ(tool()._TempGo.get(), a);
        Run(c.gap);
        tool().TweenShake(b, 0);
        // a shake that starts marks its object and time
        EXPECT_EQ(tool()._TempTime, c.secondShakes ? Time::time() : first);
        EXPECT_EQ(tool()._TempGo.get(), c.secondShakes ? b : a);
        Run(0.05f);
        if (c.secondShakes) {
            EXPECT_GT(ScaleX(b), 1.0f);  // it swells on its first beat
        }
        Run(1);
        EXPECT_NEAR(ScaleX(a), 1.0f, 1e-3);  // a shake ends where it began
        EXPECT_NEAR(ScaleX(b), 1.0f, 1e-3);
        Destroy(a);
        if (b != a) Destroy(b);
        Run(1);
    }
}

TEST_F(ToolTest, CollectionMovesIntoTheTargetAndBounces) {
    GameObject* target = Thing("goods");
    target->transform().SetPosition({5, 0, 0});
    GameObject* item = Thing("item");
    GameObject* bounce = Thing("bounce");
    bool done = false;
    tool().CollectionAnimation(target, item, bounce, 2, 1, 0.5f, [&] { done = true; });
    // Half of the 1 s move after the 0.5 s delay is the top of the bounce, at height 2. The next
    // 0.6 s passes the end at 1.5 s.
    Run(0.5f + 0.5f);  // the delay, then the way up
    EXPECT_EQ(item->parent(), target);
    EXPECT_NEAR(bounce->transform().position().y, 2, 0.1);
    EXPECT_FALSE(done);
    Run(0.6f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(bounce->transform().position().y, 0, 1e-3);
    // The item is now a child of the target, so local x 0 means world x 5.
    EXPECT_NEAR(item->transform().localPosition().x, 0, 1e-3);
}

TEST_F(ToolTest, RandomExceptAvoidsTheValue) {
    Random::Seed(3);
    std::set<int> seen;
    // The upper bound is exclusive: -1 to 2 can give -1, 0 or 1, and leaving out 0 leaves two
    // values, which 200 draws are practically sure to hit.
    for (int i = 0; i < 200; ++i) seen.insert(MgrTool::RandomExcept(-1, 2, 0));
    EXPECT_EQ(seen, (std::set<int>{-1, 1}));
    // nothing but the excluded value: one warning, no endless draw
    EXPECT_EQ(MgrTool::RandomExcept(4, 5, 4), 4);
    EXPECT_EQ(CountLogs("RandomExcept"), 1);
}

}  // namespace
}  // namespace tt
