// Skeletal animation: bones posed from their setup pose, SetAnimation / AddAnimation queueing with its
// delays, the listener's notifications, tracks, slots and the time scale in the frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/anim/skeleton.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

using nlohmann::json;

// A character holding up a sign: "chuxian" comes on once, "xipaizi" is the idle loop.
const char* kRateBoy = R"({ "animations": {
  "chuxian": { "duration": 1, "bones": { "Arm": { "rotate": [[0, 0], [1, 90]], "y": [[0, -1], [1, 0]] } },
               "events": [ { "time": 0.5, "name": "sound", "text": "whoosh" } ] },
  "xipaizi": { "duration": 0.5, "bones": { "Arm": { "rotate": [[0, 10], [0.5, 10]] } },
               "slots": { "Face": [[0, "open"], [0.25, "shut"], [0.4, null]] } },
  "wave":    { "duration": 2, "bones": { "Hand": { "scaleX": [[0, 1], [2, 3]] }, "Arm": { "rotate": [[0, -20], [2, -20]] } } } } })";

// Each call parses the fixture afresh. A fault the parser reports becomes a non-fatal failure, so
// a broken fixture prints its own message next to whatever the calling test then trips over.
std::shared_ptr<SkeletonData> Data() {
    std::vector<std::string> faults;
    auto data = SkeletonData::FromJson(json::parse(kRateBoy), "rate_boy.json", faults);
    for (auto& f : faults) ADD_FAILURE() << f;
    return data;
}

// The world is emptied on both sides of each test, since objects made by GameObject::Create live
// there and not in the fixture. The fixture holds only the log of notifications, which Make's
// listener fills through its captured this. That log is not emptied by World::Reset, so a test
// that calls Make in a loop would find the lines of earlier rounds in it.
class SkeletonTest : public ::testing::Test {
 protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }

    // Body > Arm > Hand, and Face with the attachments "open" and "shut".
    SkeletonAnimation* Make() {
        GameObject* root = GameObject::Create("RateBoy");
        auto body = std::make_unique<GameObject>("Body");
        auto arm = std::make_unique<GameObject>("Arm");
        // The setup pose is deliberately not zero: keyed values are offsets from it, so a rotate
        // key of 45 must read as 5 + 45 = 50, and a y key of -0.5 as 3 - 0.5 = 2.5.
        arm->transform().SetLocalPosition({2, 3, 0});
        arm->transform().SetLocalEulerAngles({0, 0, 5});
        arm->AddChild(std::make_unique<GameObject>("Hand"));
        body->AddChild(std::move(arm));
        root->AddChild(std::move(body));
        auto face = std::make_unique<GameObject>("Face");
        face->AddChild(std::make_unique<GameObject>("open"));
        // Only "open" is showing before any slot key applies.
        face->AddChild(std::make_unique<GameObject>("shut"))->SetActive(false);
        root->AddChild(std::move(face));
        auto* sa = root->AddComponent<SkeletonAnimation>();
        sa->skeletonData = Data();
        sa->AddListener([this](const SkeletonEvent& e) {
            // Indexed by the numeric value of SkeletonEvent::Kind, so the order here must follow
            // the order of that enum.
            static const char* kinds[] = {"start", "complete", "end", "event"};
            std::string line = std::string(kinds[static_cast<int>(e.kind)]) + " " + e.animation;
            if (e.kind == SkeletonEvent::Kind::Event) line += " " + e.name + "=" + e.text;
            heard.push_back(line);
        });
        return sa;
    }
    // The path starts below the skeleton's root object, with a slash between levels, as in
    // "Body/Arm/Hand".
    static Transform& Bone(SkeletonAnimation* sa, const std::string& path) {
        return sa->gameObject().FindChild(path)->transform();
    }
    std::vector<std::string> heard;
};

TEST_F(SkeletonTest, SetAnimationPosesBonesFromTheirSetupPose) {
    SkeletonAnimation* sa = Make();
    ASSERT_TRUE(sa->SetAnimation(0, "chuxian", false));
    // Halfway through the one second: rotate goes 0 to 90 and gives 45, y goes -1 to 0 and gives
    // -0.5.
    sa->Advance(0.5f);
    Transform& arm = Bone(sa, "Body/Arm");
    EXPECT_NEAR(arm.localEulerAngles().z, 5 + 45, 1e-3f);
    EXPECT_NEAR(arm.localPosition().y, 3 - 0.5f, 1e-4f);
    EXPECT_NEAR(arm.localPosition().x, 2, 1e-4f);  // x is not keyed
    // The time runs far past the duration of 1, and the pose stays on the last keys: 5 + 90 = 95
    // degrees. Reaching the end sends "complete" but not "end", because the animation stays
    // current on its track.
    sa->Advance(5);  // held at its end, completed once
    EXPECT_NEAR(arm.localEulerAngles().z, 95, 1e-3f);
    EXPECT_EQ(heard, (std::vector<std::string>{"start chuxian", "event chuxian sound=whoosh", "complete chuxian"}));
    EXPECT_EQ(sa->CurrentAnimation(0), "chuxian");

    EXPECT_FALSE(sa->SetAnimation(0, "dance", true));  // unknown: nothing changes
    EXPECT_EQ(sa->CurrentAnimation(0), "chuxian");
    // Clearing the track is what sends "end", and it restores the bones at once, with no Advance
    // in between.
    sa->ClearTrack(0);  // back to the setup pose
    EXPECT_EQ(sa->CurrentAnimation(0), "");
    EXPECT_NEAR(arm.localEulerAngles().z, 5, 1e-3f);
    EXPECT_NEAR(arm.localPosition().y, 3, 1e-4f);
    EXPECT_EQ(heard.back(), "end chuxian");
}

TEST_F(SkeletonTest, AddAnimationQueuesAfterTheCurrentOne) {
    // The first step runs before the second animation is queued and the others after it. A delay
    // of 0 means the end of the current animation or pass, a negative one counts back from that
    // end, and a positive one counts from the current animation's start.
    struct Case {
        const char* name;
        bool firstLoops;
        float delay;
        std::vector<float> steps;
        const char* playing;
        float trackTime;
    };
    // With a delay of -0.25 the switch is at 1 - 0.25 = 0.75, so 1.0 played leaves 0.25. A delay
    // of 0.4 is already past when queued at 0.5, so the new animation starts there and shows 0.1,
    // not 0.2. The looping first one is at 1.5 when the other is queued, so it plays on to 2.0.
    // The last row expects 0.6 on an animation 0.5 long: track time is not wrapped when a loop
    // repeats.
    const Case cases[] = {
        {"when the first ends, carrying the rest of the step", false, 0, {0.5f, 0.75f}, "xipaizi", 0.25f},
        {"not before the first ends", false, 0, {0.5f, 0.25f}, "chuxian", 0.75f},
        {"a negative delay starts it before the end", false, -0.25f, {0.5f, 0.5f}, "xipaizi", 0.25f},
        {"a positive delay counts from the first one's start", false, 0.4f, {0.5f, 0.1f}, "xipaizi", 0.1f},
        {"after a looping one: at the end of its pass", true, 0, {1.5f, 0.25f}, "chuxian", 1.75f},
        {"after a looping one: then it plays", true, 0, {1.5f, 0.75f}, "xipaizi", 0.25f},
        {"in one large step", false, 0, {0, 1.6f}, "xipaizi", 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous row's character. Its pointers are dead from here on, which is why sa
        // is fetched anew in each round.
        World::Reset();
        SkeletonAnimation* sa = Make();
        sa->SetAnimation(0, "chuxian", c.firstLoops);
        sa->Advance(c.steps.front());
        ASSERT_TRUE(sa->AddAnimation(0, "xipaizi", true, c.delay));
        for (size_t i = 1; i < c.steps.size(); ++i) sa->Advance(c.steps[i]);
        EXPECT_EQ(sa->CurrentAnimation(0), c.playing);
        EXPECT_NEAR(sa->TrackTime(0), c.trackTime, 1e-4f);
    }
}

TEST_F(SkeletonTest, QueueReportsEachStepAndSlotsSwitchAttachments) {
    SkeletonAnimation* sa = Make();
    sa->SetAnimation(0, "chuxian", false);
    sa->AddAnimation(0, "xipaizi", true);
    GameObject* open = sa->gameObject().FindChild("Face/open");
    GameObject* shut = sa->gameObject().FindChild("Face/shut");
    // The first animation ends at 1 and the remaining 0.1 of the step goes to the queued one. Its
    // "end" comes before the "start" of its successor.
    sa->Advance(1.1f);  // 0.1 into the loop
    EXPECT_EQ(heard, (std::vector<std::string>{"start chuxian", "event chuxian sound=whoosh", "complete chuxian",
                                               "end chuxian", "start xipaizi"}));
    EXPECT_TRUE(open->activeSelf());
    EXPECT_FALSE(shut->activeSelf());
    // Setup angle 5 plus the loop's constant key of 10.
    EXPECT_NEAR(Bone(sa, "Body/Arm").localEulerAngles().z, 15, 1e-3f);
    EXPECT_NEAR(Bone(sa, "Body/Arm").localPosition().y, 3, 1e-4f);  // y keyed only by the first
    // Attachments switch at their key and hold until the next: 0.3 lies between "shut" at 0.25 and
    // the null at 0.4.
    sa->Advance(0.2f);  // 0.3
    EXPECT_FALSE(open->activeSelf());
    EXPECT_TRUE(shut->activeSelf());
    sa->Advance(0.15f);  // 0.45: nothing shown
    EXPECT_FALSE(open->activeSelf() || shut->activeSelf());
    heard.clear();
    // From 0.45 to 1.45. Each pass that ends sends "complete", while going round sends neither
    // "end" nor "start".
    sa->Advance(1.0f);  // passes end at 0.5 and 1.0
    EXPECT_EQ(heard, (std::vector<std::string>{"complete xipaizi", "complete xipaizi"}));
}

TEST_F(SkeletonTest, HigherTrackWinsWhereBothKeyABone) {
    SkeletonAnimation* sa = Make();
    sa->SetAnimation(0, "xipaizi", true);
    // Both tracks key the Arm, 10 on track 0 and -20 on track 1. The higher track replaces the
    // lower one and does not add to it: 5 - 20 = -15, where a sum would give -5. Both sides are
    // wrapped before comparing because -15 may be read back as 345.
    sa->SetAnimation(1, "wave", true);
    sa->Advance(1);
    EXPECT_NEAR(WrapAngle(Bone(sa, "Body/Arm").localEulerAngles().z), WrapAngle(5 - 20), 1e-3f);
    EXPECT_NEAR(Bone(sa, "Body/Arm/Hand").localScale().x, 2, 1e-4f);
    // With "wave" gone the Arm follows track 0 again, at 5 + 10, and the Hand, which nothing else
    // keys, returns to its setup scale of 1.
    sa->ClearTrack(1);
    sa->Advance(0.1f);
    EXPECT_NEAR(Bone(sa, "Body/Arm").localEulerAngles().z, 15, 1e-3f);
    EXPECT_NEAR(Bone(sa, "Body/Arm/Hand").localScale().x, 1, 1e-4f);
}

TEST_F(SkeletonTest, TimeScaleSpeedsAndFreezesItInTheFrameLoop) {
    struct Case {
        float timeScale, trackTime;
    };
    // A negative scale stands still like 0 instead of playing backwards.
    for (const Case& c : {Case{1, 0.5f}, Case{0.5f, 0.25f}, Case{0.2f, 0.1f}, Case{0, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.timeScale);
        World::Reset();
        SkeletonAnimation* sa = Make();
        // No SetAnimation call follows: the name has to be set before the first frame, and even a
        // frozen component must report the animation as current.
        sa->animationName = "wave";  // started by the component itself
        sa->timeScale = c.timeScale;
        World::Run(0.5f);
        EXPECT_EQ(sa->CurrentAnimation(0), "wave");
        // The wide tolerance leaves room for about one frame, since the time is summed up in frame
        // steps.
        EXPECT_NEAR(sa->TrackTime(0), c.trackTime, 0.02f);
    }
}

TEST_F(SkeletonTest, ListenerMayChangeTheTrackItIsToldAbout) {
    SkeletonAnimation* sa = Make();
    // what the sign character does: when the greeting completes, go to the idle loop
    sa->AddListener([sa](const SkeletonEvent& e) {
        if (e.kind == SkeletonEvent::Kind::Complete && e.animation == "chuxian") sa->SetAnimation(0, "xipaizi", true);
    });
    sa->SetAnimation(0, "chuxian", false);
    // The change happens at time 1, with 0.2 of the step left over. Unlike a queued animation, one
    // set from a listener does not receive that rest: after the next 0.1 its track time is 0.1,
    // not 0.3.
    sa->Advance(1.2f);
    EXPECT_EQ(sa->CurrentAnimation(0), "xipaizi");
    sa->Advance(0.1f);
    EXPECT_NEAR(sa->TrackTime(0), 0.1f, 1e-4f);
}

TEST_F(SkeletonTest, BadSkeletonDataIsNamed) {
    // The fault is only a part of the expected message, so the wording around it may change
    // freely.
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {R"({ "animations": { "a": { "bones": { "Arm": { "rotate": [[0, "x"]] } } } } })", "animation 'a', bone 'Arm' rotate, key 0"},
        {R"({ "animations": { "a": { "bones": { "Arm": { "spin": [[0, 1]] } } } } })", "bone 'Arm': unknown key 'spin'"},
        {R"({ "animations": { "a": { "slots": { "Face": [[0, 3]] } } } })", "slot 'Face': keys are [time, attachment"},
        {R"({ "bones": [] })", "expected {\"animations\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> faults;
        // One bad key rejects the whole file: the result is null and the reasons are in the list.
        EXPECT_EQ(SkeletonData::FromJson(json::parse(c.text), "boy.json", faults), nullptr);
        ASSERT_FALSE(faults.empty());
        // rfind with a start position of 0 can match only at the beginning, so this checks that
        // the message opens with the file name.
        EXPECT_EQ(faults.front().rfind("boy.json", 0), 0u) << faults.front();
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << faults.front();
    }
}

}  // namespace
}  // namespace tt
