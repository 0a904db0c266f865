// Animation state machines and keyframed clips: transitions on parameters, triggers, Play, what a clip
// writes at its key times, events (once per pass whatever the frame steps), switching the animator off,
// and bad controller data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/render/texture.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

using nlohmann::json;

// What clip events called, in order, across the objects of a test.
std::vector<std::string>& Heard() {
    // Built on first use, so it is ready whenever a listener calls it. The one list outlives the
    // tests, which is why Clear() empties it around each of them.
    static std::vector<std::string> heard;
    return heard;
}

// Stands in for the game's sound-playing component.
struct EventListener : Component {
    TT_COMPONENT(EventListener)
    void PlaySound(std::string clip) { Heard().push_back(clip); }
    // Destroys the object from inside its own event, while the animator's Advance is still on the
    // stack. The word is noted first, because this listener goes with the object.
    void Vanish() {
        Heard().push_back("vanish");
        DestroyImmediate(&gameObject());
    }
};
// Registration happens while the program's statics are initialised, before a test runs; the
// constant only gives the calls a place at namespace scope. Because of the &&, "Vanish" is
// registered only if "PlaySound" was accepted.
const bool kEventsRegistered = AnimationEvents::Register<EventListener>("PlaySound", &EventListener::PlaySound) &&
                               AnimationEvents::Register<EventListener>("Vanish", &EventListener::Vanish);

// Collects the log lines written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    int handle;
    // The listener holds `this`, so a capture must stay where it was made: a copy would not be the
    // one that receives lines, and both would remove the same handle. `lines` is declared before
    // `handle` so that it exists before the first message can arrive.
    LogCapture() : handle(AddLogListener([this](LogLevel, const std::string& m) { lines.push_back(m); })) {}
    ~LogCapture() { RemoveLogListener(handle); }
};

// Parses a controller that is meant to be good: each fault becomes a test failure, but the result
// is still returned and can be null then, as FromJson gives null for bad data. Text that is not
// JSON at all throws from json::parse.
std::shared_ptr<AnimatorController> Controller(const std::string& text) {
    std::vector<std::string> faults;
    auto ctl = AnimatorController::FromJson(json::parse(text), "test.json", faults);
    for (auto& f : faults) ADD_FAILURE() << f;
    return ctl;
}

// One state playing `clip`: the smallest controller that runs a clip.
std::shared_ptr<AnimatorController> OneClip(const std::string& clip) {
    // The clip text is pasted in unquoted, so it must be a JSON value itself, here an object
    // written in place. With a single state and no transitions, the machine stays in "S" and only
    // the clip's own time matters.
    return Controller(R"({ "states": [ { "name": "S", "clip": )" + clip + " } ] }");
}

// The dinosaur's kind of machine: flags, a dozing number, a pace and a hop trigger.
const char* kDriver = R"({
  "parameters": [ { "name": "isDrive", "type": "Bool" }, { "name": "Wait", "type": "Int" },
                  { "name": "pace", "type": "Float" }, { "name": "hop", "type": "Trigger" } ],
  "clips": { "loop": { "length": 1, "loop": true }, "hop": { "length": 0.5 } },
  "states": [
    { "name": "Idle", "clip": "loop", "transitions": [
        { "to": "Drive", "conditions": [ { "parameter": "isDrive", "mode": "If" } ] },
        { "to": "Doze2", "conditions": [ { "parameter": "Wait", "mode": "Equals", "threshold": 2 } ] },
        { "to": "Doze1", "conditions": [ { "parameter": "Wait", "mode": "Greater", "threshold": 0 } ] },
        { "to": "Fast", "conditions": [ { "parameter": "pace", "mode": "Greater", "threshold": 2.5 } ] } ] },
    { "name": "Drive", "clip": "loop", "transitions": [
        { "to": "Idle", "conditions": [ { "parameter": "isDrive", "mode": "IfNot" } ] } ] },
    { "name": "Doze1", "clip": "loop" }, { "name": "Doze2", "clip": "loop" }, { "name": "Fast", "clip": "loop" },
    { "name": "Hop", "clip": "hop", "transitions": [ { "to": "Idle", "exitTime": 1 } ] } ],
  "anyState": [ { "to": "Hop", "conditions": [ { "parameter": "hop", "mode": "If" } ] } ] })";

// Most tests here drive an Animator by calling Advance with chosen seconds, with no frame loop, so
// every step is exact. Only the frame loop test goes through World::Run.
class AnimationTest : public ::testing::Test {
 protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Run before and after each test, because the world, the injected resources and the heard
    // events are all shared by the whole process and would otherwise leak into the next test.
    static void Clear() {
        World::Reset();
        Resources::Clear();
        Heard().clear();
    }
    // The returned pointer belongs to the new game object and is good only until that object is
    // destroyed or the world is reset. The controller may be shared: several animators can run the
    // same one, each with its own state and time.
    static Animator* Make(std::shared_ptr<AnimatorController> ctl, const std::string& name = "dino") {
        auto* a = GameObject::Create(name)->AddComponent<Animator>();
        a->controller = std::move(ctl);
        return a;
    }
};

constexpr float kFrame = 1.0f / 60.0f;

// ------------------------------------------------------------------------------ the state machine

TEST_F(AnimationTest, ParametersChooseTheTransition) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        const char* state;
    };
    // Each case starts in Idle and gets one update. Idle's transitions are tried in the order
    // written: Wait = 2 meets both "Equals 2" (Doze2) and "Greater 0" (Doze1), and Doze2 is listed
    // first. Greater is strict, so a pace of exactly 2.5 stays. SetInteger on the Bool leaves it
    // false, so Idle stays as well.
    const Case cases[] = {
        {"nothing set", [](Animator&) {}, "Idle"},
        {"bool on", [](Animator& a) { a.SetBool("isDrive", true); }, "Drive"},
        {"int above 0", [](Animator& a) { a.SetInteger("Wait", 1); }, "Doze1"},
        {"first matching transition wins", [](Animator& a) { a.SetInteger("Wait", 2); }, "Doze2"},
        {"int below", [](Animator& a) { a.SetInteger("Wait", -1); }, "Idle"},
        {"float exactly at a Greater threshold", [](Animator& a) { a.SetFloat("pace", 2.5f); }, "Idle"},
        {"float above", [](Animator& a) { a.SetFloat("pace", 3); }, "Fast"},
        {"trigger from any state", [](Animator& a) { a.SetTrigger("hop"); }, "Hop"},
        {"trigger reset before the update", [](Animator& a) { a.SetTrigger("hop"); a.ResetTrigger("hop"); }, "Idle"},
        {"wrong type is ignored", [](Animator& a) { a.SetInteger("isDrive", 1); }, "Idle"},
        {"unknown name is ignored", [](Animator& a) { a.SetBool("isFlying", true); }, "Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* a = Make(Controller(kDriver));
        // The start state is readable before any update has run.
        EXPECT_EQ(a->GetCurrentStateInfo().name, "Idle");
        c.set(*a);
        a->Advance(kFrame);
        EXPECT_EQ(a->GetCurrentStateInfo().name, c.state);
    }
}

TEST_F(AnimationTest, BoolBackOffReturnsAndGettersReadWhatWasSet) {
    Animator* a = Make(Controller(kDriver));
    // All three values are set, yet only isDrive matters at first: its transition is the first in
    // Idle's list, ahead of the one that Wait = 3 would satisfy, and 1.5 is under the pace
    // threshold.
    a->SetBool("isDrive", true);
    a->SetInteger("Wait", 3);
    a->SetFloat("pace", 1.5f);
    EXPECT_TRUE(a->GetBool("isDrive"));
    EXPECT_EQ(a->GetInteger("Wait"), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("pace"), 1.5f);
    a->Advance(kFrame);
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Drive");
    a->SetBool("isDrive", false);
    a->Advance(kFrame);
    // Wait is still 3, so another update would go on to Doze1. Reading Idle here also shows that
    // one Advance takes a single transition and does not run on through the next.
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Idle");
}

TEST_F(AnimationTest, TriggerStartsOneHopAndExitTimeEndsIt) {
    Animator* a = Make(Controller(kDriver));
    a->SetTrigger("hop");
    // The transition is taken at the start of the update and the step's time is then spent in the
    // new state, so Hop already stands at 1/60 s after this call.
    a->Advance(kFrame);
    ASSERT_EQ(a->GetCurrentStateInfo().name, "Hop");
    a->Advance(0.3f);
    // Normalized time is seconds over clip length: (0.0167 + 0.3) / 0.5 = 0.633.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, (kFrame + 0.3f) / 0.5f, 1e-4f);
    // Brings the hop to 0.617 s, or 1.23 of its length. Transitions are looked at before time
    // moves, so crossing the exit point shows only in the following update.
    a->Advance(0.3f);  // past the end: the exit is taken on the next update
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Hop");
    a->Advance(kFrame);
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Idle");
    // used up: no second hop
    for (int i = 0; i < 60; ++i) a->Advance(kFrame);
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Idle");

    // set again while hopping: the hop is not restarted, the trigger waits and hops once more after it
    a->SetTrigger("hop");
    // Enters Hop and moves it to 0.25 s, half its length, so that the trigger set next arrives in
    // the middle of the hop.
    a->Advance(0.25f);
    a->SetTrigger("hop");
    a->Advance(0.25f);
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Hop");
    // Exactly at the end, 0.5 s of 0.5 s. Had the second trigger restarted the hop, this would
    // read 0.5; had it been dropped, no second hop would follow below.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 1.0f, 1e-4f);
    a->Advance(kFrame);  // back to Idle
    a->Advance(kFrame);  // the waiting trigger
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Hop");
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, kFrame / 0.5f, 1e-4f);
    // Takes the second hop past its end. The two updates after it leave for Idle and then give a
    // leftover trigger its chance to fire; the machine staying in Idle shows that the trigger was
    // used up.
    a->Advance(0.6f);
    a->Advance(kFrame);
    a->Advance(kFrame);
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Idle");
}

TEST_F(AnimationTest, ALoopLeavesOnlyAtItsExitPoint) {
    // Both states play a clip one second long, so seconds and normalized time are the same number
    // in the steps below. In a loop the exit point comes round once per pass: Wag's at 1, 2 and so
    // on, Rest's at 0.5, 1.5 and so on.
    Animator* a = Make(Controller(R"({
      "parameters": [ { "name": "isWagging", "type": "Bool", "default": true } ],
      "clips": { "wag": { "length": 1, "loop": true } },
      "states": [
        { "name": "Wag", "clip": "wag", "transitions": [
            { "to": "Rest", "conditions": [ { "parameter": "isWagging", "mode": "IfNot" } ], "exitTime": 1 } ] },
        { "name": "Rest", "clip": "wag", "transitions": [
            { "to": "Wag", "conditions": [ { "parameter": "isWagging", "mode": "If" } ], "exitTime": 0.5 } ] } ] })"));
    auto step = [a](float seconds) {
        a->Advance(seconds);
        return a->GetCurrentStateInfo().name;
    };
    step(0.3f);
    // Wag stands at 0.3 here. The condition holds from now on, but the exit time must be met too,
    // so the state is kept through 0.6, 0.9 and 1.2.
    a->SetBool("isWagging", false);
    EXPECT_EQ(step(0.3f), "Wag");  // the wag is finished first
    EXPECT_EQ(step(0.3f), "Wag");
    EXPECT_EQ(step(0.3f), "Wag");  // passes 1.0 here...
    EXPECT_EQ(step(0.1f), "Rest");  // ...and leaves on the next update
    step(0.3f);  // Rest stands at 0.4
    step(0.3f);  // passes 0.5...
    EXPECT_EQ(step(0.1f), "Rest");  // ...while the flag is still off
    // Rest stands at 0.8. The exit point at 0.5 was passed while the flag was off and is not made
    // good later, so the state has to wait for the one at 1.5: it goes through 1.1 and 1.4 to 1.7,
    // then leaves.
    a->SetBool("isWagging", true);
    EXPECT_EQ(step(0.3f), "Rest");  // no exit point between 0.7 and 1.4
    EXPECT_EQ(step(0.3f), "Rest");
    EXPECT_EQ(step(0.3f), "Rest");  // passes 1.5
    EXPECT_EQ(step(0.1f), "Wag");
}

TEST_F(AnimationTest, PlayJumpsToAStateAtTheGivenTime) {
    Animator* a = Make(Controller(kDriver));
    // The last argument is a share of the clip, not seconds: 0.5 is 0.25 s into this half-second
    // hop. Play takes effect at once, so the state can be read without an Advance.
    EXPECT_TRUE(a->Play("Hop", -1, 0.5f));
    AnimatorStateInfo info = a->GetCurrentStateInfo();
    EXPECT_TRUE(info.IsName("Hop"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    a->Advance(0.1f);
    // 0.1 s is 0.2 of a clip that lasts 0.5 s, hence 0.5 + 0.2.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.7f, 1e-5f);
    EXPECT_TRUE(a->Play("Hop"));  // again: from its start
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0);
    // The controller names no layer of its own, yet its states can be addressed with "Base." in
    // front.
    EXPECT_TRUE(a->Play("Base.Doze1"));
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Doze1");

    LogCapture log;
    // An unknown state and a layer that does not exist are both refused with false, and the
    // current state is left as it was.
    EXPECT_FALSE(a->Play("Work Animation"));
    EXPECT_FALSE(a->Play("Hop", 3));
    EXPECT_EQ(a->GetCurrentStateInfo().name, "Doze1");
}

// ------------------------------------------------------------------------------------------- clips

TEST_F(AnimationTest, ClipWritesItsCurvesAtKeyTimes) {
    auto spriteA = Sprite::Whole(Texture::Solid(2, 2, {1, 0, 0, 1}));
    auto spriteB = Sprite::Whole(Texture::Solid(2, 2, {0, 0, 1, 1}));
    // Injected ahead of parsing, because the sprite curve refers to the two sprites by these
    // names. The checks below compare for these very objects, not for equal pictures.
    Resources::Inject("Test/a", spriteA);
    Resources::Inject("Test/b", spriteB);
    auto ctl = OneClip(R"({ "length": 1, "curves": [
        { "path": "Body/Arm", "property": "position.x", "keys": [[0, 0], [1, 2]] },
        { "path": "Body/Arm", "property": "rotation.z", "interpolation": "Constant", "keys": [[0, 0], [0.5, 90]] },
        { "path": "Body/Arm", "property": "scale.y", "interpolation": "Smooth", "keys": [[0, 0], [1, 1]] },
        { "path": "", "property": "sprite", "keys": [[0, "Test/a"], [0.5, "Test/b"]] },
        { "path": "Lamp", "property": "alpha", "keys": [[0, 1], [1, 0]] },
        { "path": "Lamp", "property": "color.g", "keys": [[0, 1], [1, 0.5]] },
        { "path": "Lamp", "property": "active", "keys": [[0, true], [0.75, false]] } ] })");
    // What each curve should have written once the clip stands at `time`.
    struct Case {
        float time;
        float x, angle, scaleY;
        bool spriteIsB;
        float alpha, green;
        bool lampOn;
    };
    // A key counts from its own time on: at 0.5 the Constant angle is already 90 and the second
    // sprite is showing. Smooth at 0.25 gives 3 × 0.0625 − 2 × 0.015625 = 0.15625, where a
    // straight line would give 0.25. "active" holds true until its key at 0.75. The clip does not
    // loop, so at 3 s the last keys stay in force.
    const Case cases[] = {
        {0.25f, 0.5f, 0, 0.15625f, false, 0.75f, 0.875f, true},  // smooth: 3s² − 2s³
        {0.5f, 1, 90, 0.5f, true, 0.5f, 0.75f, true},
        {0.8f, 1.6f, 90, 0.896f, true, 0.2f, 0.6f, false},
        {3, 2, 90, 1, true, 0, 0.5f, false},  // held at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // The children are added after the controller is set but before the first Advance, so the
        // curve paths must be resolved no earlier than that first update.
        Animator* a = Make(ctl);
        GameObject& root = a->gameObject();
        auto* rootSprite = root.AddComponent<SpriteRenderer>();
        auto body = std::make_unique<GameObject>("Body");
        body->AddChild(std::make_unique<GameObject>("Arm"));
        root.AddChild(std::move(body));
        auto lamp = std::make_unique<GameObject>("Lamp");
        auto* lampSprite = lamp->AddComponent<SpriteRenderer>();
        root.AddChild(std::move(lamp));
        a->Advance(c.time);
        Transform& arm = root.FindChild("Body/Arm")->transform();
        EXPECT_NEAR(arm.localPosition().x, c.x, 1e-4f);
        EXPECT_NEAR(arm.localEulerAngles().z, c.angle, 1e-3f);
        EXPECT_NEAR(arm.localScale().y, c.scaleY, 1e-4f);
        EXPECT_EQ(rootSprite->sprite, c.spriteIsB ? spriteB : spriteA);
        EXPECT_NEAR(lampSprite->color.a, c.alpha, 1e-4f);
        EXPECT_NEAR(lampSprite->color.g, c.green, 1e-4f);
        // A child that the clip has switched off is still found by its path; otherwise this line
        // would fail in the last two cases.
        EXPECT_EQ(root.FindChild("Lamp")->activeSelf(), c.lampOn);
    }
}

// Read back from its rotation, a flipped pose (x = 180) can come out as other angles: turning those in z
// would flip the child the other way.
TEST_F(AnimationTest, TurningAFlippedChildKeepsItFlipped) {
    Animator* a = Make(OneClip(R"({ "length": 1, "curves": [
        { "path": "Arm", "property": "rotation.x", "keys": [[0, 180]] },
        { "path": "Arm", "property": "rotation.z", "keys": [[0, 0], [1, 60]] } ] })"));
    GameObject* armObject = a->gameObject().AddChild(std::make_unique<GameObject>("Arm"));
    // Half a second in small steps, which turns z from 0 to 30. Many steps matter: if each update
    // read its angles back from the pose, the error would show only after an earlier update had
    // written one.
    for (int i = 0; i < 30; ++i) a->Advance(kFrame);
    Quat expected = Quat::Euler(180, 0, 30);
    // Angles are not compared, because different triples can describe the same rotation. Where two
    // axes end up fixes the whole rotation, so checking x and y is enough.
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}}) {
        Vec3 got = armObject->transform().localRotation() * axis, want = expected * axis;
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
}

// ------------------------------------------------------------------------------------------ events

TEST_F(AnimationTest, EventsFireOncePerPassWhateverTheSteps) {
    // Starts inside the clip object and ends with its closing brace; the opening part, with the
    // length and the loop flag, is put in front of it for each case.
    const std::string events = R"("events": [ { "time": 0, "function": "PlaySound", "argument": "start" },
                                             { "time": 0.5, "function": "PlaySound", "argument": "pop" } ] })";
    struct Case {
        const char* name;
        bool loop;
        std::vector<float> steps;  // animation seconds; negative runs backwards
        int starts, pops;
    };
    std::vector<float> frames(105, kFrame);  // 1.75 s
    // Over 1.75 s a looping clip passes "start" at 0 and 1 and "pop" at 0.5 and 1.5, so the counts
    // are 2 and 2 however the time is cut up. Backwards, the first step fires "start" on leaving
    // 0, and the second goes from −0.25 to −1.75 past pop, start and pop. Standing still must not
    // fire the event at 0 again on every update.
    const Case cases[] = {
        {"frame by frame through two passes", true, frames, 2, 2},
        {"one large step over several passes", true, {1.75f}, 2, 2},
        {"steps that land on the event times", true, {0.5f, 0.5f, 0.5f, 0.25f}, 2, 2},
        {"standing still at the start", true, {0, 0, 0}, 1, 0},
        {"backwards through a loop", true, {-0.25f, -1.5f}, 2, 2},
        {"a clip that does not loop plays them once", false, {0.3f, 0.3f, 3, 3}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard().clear();
        Animator* a = Make(OneClip(std::string(R"({ "length": 1, "loop": )") + (c.loop ? "true" : "false") + ", " + events));
        // Events are delivered to components on the animator's own object, so the listener goes
        // there.
        a->gameObject().AddComponent<EventListener>();
        for (float s : c.steps) a->Advance(s);
        EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "start"), c.starts);
        EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "pop"), c.pops);
    }
}

TEST_F(AnimationTest, AnEventThatDestroysTheObjectEndsThePass) {
    // "late" shares its time with "Vanish" and "later" lies within the same step, so both are
    // already due when the object goes. Neither may reach it.
    Animator* a = Make(OneClip(R"({ "length": 1, "events": [
        { "time": 0.2, "function": "Vanish" }, { "time": 0.2, "function": "PlaySound", "argument": "late" },
        { "time": 0.6, "function": "PlaySound", "argument": "later" } ] })"));
    a->gameObject().AddComponent<EventListener>();
    Ref<GameObject> object(&a->gameObject());
    // The object, and the animator with it, is destroyed during this call, so `a` must not be used
    // afterwards. The Ref made above can still be asked, as it turns false.
    a->Advance(1);
    EXPECT_FALSE(object);
    EXPECT_EQ(Heard(), std::vector<std::string>{"vanish"});
    World::FlushGraveyard();
}

TEST_F(AnimationTest, AnEventNobodyTakesIsReportedOnce) {
    Animator* a = Make(OneClip(R"({ "length": 1, "loop": true, "events": [ { "time": 0.5, "function": "Nobody" } ] })"));
    LogCapture log;
    // One step over three passes: the event is due at 0.5, 1.5 and 2.5, but only the first may
    // write a warning, or a looping clip would fill the log.
    a->Advance(3.2f);
    int warnings = 0;
    for (auto& m : log.lines) warnings += m.find("Nobody") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// ------------------------------------------------------------------------------- in the frame loop

TEST_F(AnimationTest, FrameLoopRunsItAndSwitchingOffFreezesThePose) {
    // The line rises by one unit a second over four seconds, so position.x directly shows how many
    // seconds of animation have been played.
    auto ctl = OneClip(R"({ "length": 4, "curves": [ { "path": "", "property": "position.x", "keys": [[0, 0], [4, 4]] } ] })");
    struct Case {
        const char* name;
        Animator::UpdateMode mode;
        float animatorSpeed, timeScale, x;
    };
    const Case cases[] = {
        {"game time", Animator::UpdateMode::Normal, 1, 1, 0.5f},
        {"twice as fast", Animator::UpdateMode::Normal, 2, 1, 1},
        {"paused game", Animator::UpdateMode::Normal, 1, 0, 0},
        {"paused game, unscaled", Animator::UpdateMode::UnscaledTime, 1, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // World::Run moves everything in the world, so the animator of the case before is removed
        // first.
        World::Reset();
        Animator* a = Make(ctl);
        a->updateMode = c.mode;
        a->speed = c.animatorSpeed;
        Time::SetTimeScale(c.timeScale);
        World::Run(0.5f);
        EXPECT_NEAR(a->transform().localPosition().x, c.x, 0.02f);
    }
    // The time scale is global and the last case left it at 0; without this the door below, which
    // runs on game time, would stand still.
    Time::SetTimeScale(1);

    Animator* a = Make(ctl, "door");
    World::Run(0.5f);
    a->SetEnabled(false);
    float x = a->transform().localPosition().x, t = a->GetCurrentStateInfo().normalizedTime;
    World::Run(1);
    // Compared exactly, since a disabled animator should not write at all, not even a value that
    // is nearly the same.
    EXPECT_EQ(a->transform().localPosition().x, x);
    EXPECT_EQ(a->GetCurrentStateInfo().normalizedTime, t);
    a->SetEnabled(true);  // resumes where it stood
    World::Run(0.5f);
    // Half a second before the pause and half a second after it give 1. Had the second spent
    // switched off been counted, this would be 2.
    EXPECT_NEAR(a->transform().localPosition().x, 1, 0.03f);
}

// ------------------------------------------------------------------------------------------- data

TEST_F(AnimationTest, BadControllerDataNamesFileAndPlace) {
    // `fault` is only a part of the expected message: enough to pin down the place and the cause.
    struct Case {
        const char* name;
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"unknown parameter",
         R"({ "states": [ { "name": "A", "transitions": [ { "to": "A", "conditions": [ { "parameter": "x", "mode": "If" } ] } ] } ] })",
         "state 'A', transition 0 to 'A', condition 0: no parameter called \"x\""},
        {"mode of another type",
         R"({ "parameters": [ { "name": "Wait", "type": "Int" } ], "states": [ { "name": "A", "transitions": [
              { "to": "A", "conditions": [ { "parameter": "Wait", "mode": "If" } ] } ] } ] })",
         "mode If does not test the parameter 'Wait'"},
        {"missing target", R"({ "states": [ { "name": "A", "transitions": [ { "to": "B", "exitTime": 1 } ] } ] })",
         "state 'A', transition 0: to \"B\" is not a state of this layer"},
        {"a transition taken every frame", R"({ "states": [ { "name": "A", "transitions": [ { "to": "A" } ] } ] })",
         "needs conditions or an exit time"},
        {"misspelt key", R"({ "states": [ { "name": "A", "trasitions": [] } ] })", "state 'A': unknown key 'trasitions'"},
        {"unknown property",
         R"({ "states": [ { "name": "A", "clip": { "curves": [ { "path": "Arm", "property": "position.w", "keys": [[0, 1]] } ] } } ] })",
         "state 'A', clip, curve 0: property \"position.w\""},
        {"event after the end",
         R"({ "states": [ { "name": "A", "clip": { "length": 1, "events": [ { "time": 2, "function": "F" } ] } } ] })",
         "event 'F' at 2"},
        {"bad default", R"({ "parameters": [ { "name": "n", "type": "Int", "default": 1.5 } ], "states": [ { "name": "A" } ] })",
         "parameter 'n': default 1.5 is not a Int"},
        {"missing clip resource", R"({ "states": [ { "name": "A", "clip": "Animations/nowhere" } ] })",
         "state 'A': clip 'Animations/nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> faults;
        // Bad data gives no controller at all, not one with the faulty part left out. The file
        // name is passed in just for the messages; the JSON comes from the case.
        EXPECT_EQ(AnimatorController::FromJson(json::parse(c.text), "data/resources/Animations/t.json", faults), nullptr);
        ASSERT_FALSE(faults.empty());
        // rfind with position 0 matches only at the beginning, so the message must start with the
        // file name. Only the first fault is examined, so each case should contain a single
        // mistake.
        EXPECT_EQ(faults.front().rfind("data/resources/Animations/t.json", 0), 0u) << faults.front();
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << faults.front();
    }
}

TEST_F(AnimationTest, ControllersAndClipsLoadFromFilesAndSceneData) {
    namespace fs = std::filesystem;
    // The data directories are process-wide, so the old ones are kept here and put back at the end
    // for the tests that follow.
    std::string dataDir = Resources::DataDir(), cookedDir = Resources::CookedDir();
    // The process number keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("tt_animation_" + std::to_string(::getpid()));
    fs::create_directories(dir / "resources/Animations");
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(dir / "resources/Animations/lid_open.json")
        << R"({ "length": 0.5, "curves": [ { "path": "", "property": "rotation.z", "keys": [[0, 0], [0.5, 45]] } ] })";
    // Opens with a comment line, which plain JSON does not allow, so the loader has to accept
    // comments. Its state names the clip by resource path, so loading "lid" has to bring in
    // "lid_open" too.
    std::ofstream(dir / "resources/Animations/lid.json") << R"(// the oil cap
        { "parameters": [ { "name": "isClosed", "type": "Bool", "default": false } ],
          "states": [ { "name": "Open", "clip": "Animations/lid_open" } ] })";
    std::ofstream(dir / "resources/Animations/broken.json") << R"({ "states": [ { "name": "Open", "clip": 3 } ] })";
    Resources::SetDataDirs(dir.string(), cookedDir);

    auto r = LoadTemplateFromString(R"({ "objects": [ { "name": "Cap", "components": [
        { "type": "Animator", "controller": "Animations/lid", "speed": 2, "updateMode": "UnscaledTime" } ] } ] })",
                                    "cap.json");
    for (auto& f : r.faults) ADD_FAILURE() << f;
    ASSERT_TRUE(r.tmpl);
    auto* a = r.tmpl->root().GetComponent<Animator>();
    ASSERT_TRUE(a && a->controller);
    // The field reads back as the resource name it was given in the scene data, not as the
    // controller's contents.
    EXPECT_EQ(FieldText(*a, "controller"), "Animations/lid");
    EXPECT_EQ(a->speed, 2);
    EXPECT_EQ(a->updateMode, Animator::UpdateMode::UnscaledTime);
    // The length comes from the clip file, which shows that the whole chain was loaded. It is in
    // the clip's own seconds: the animator's speed of 2 does not halve it.
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().length, 0.5f);
    // A state without a clip is valid.
    EXPECT_EQ(ValidateAnimationFile("Animations/lid", R"({ "states": [ { "name": "A" } ] })", "lid.json").size(), 0u);

    auto bad = LoadTemplateFromString(R"({ "objects": [ { "name": "Cap", "components": [
        { "type": "Animator", "controller": "Animations/broken" } ] } ] })", "cap.json");
    ASSERT_FALSE(bad.faults.empty());
    // The fault names the file by its path under data/resources, although it was read from the
    // temporary directory, and it appears while loading the template that refers to it.
    EXPECT_NE(bad.faults.front().find("data/resources/Animations/broken.json, state 'Open'"), std::string::npos)
        << bad.faults.front();

    // the data check reads them as what they are, not as templates
    std::string all;
    // Checks the directory set at the moment, so it has to run before the old one is put back.
    for (auto& f : ValidateAll()) all += f + "\n";
    EXPECT_NE(all.find("Animations/broken.json, state 'Open'"), std::string::npos) << all;
    // The text searched for is also the beginning of "Animations/lid_open", so this one line
    // requires both the controller and its clip to be free of faults.
    EXPECT_EQ(all.find("Animations/lid"), std::string::npos) << all;

    Resources::SetDataDirs(dataDir, cookedDir);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
