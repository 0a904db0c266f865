// Play-script conditions that measure a number: tilt from upright, and a time limit after a measured
// condition in "until"; a script that plays a table of cases.
#include <gtest/gtest.h>

#include "app/play_script.h"
#include "platform/core/object.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Parses short play scripts and checks what they do and how they word their refusals.
// ParsePlayScript turns text into commands, or gives nothing and puts the reason in its error
// string. A PlayRunner then runs the commands, moving the world on through the callback it is
// given, and reports a failure in words. Tests that need live objects use this fixture, while
// those that only parse are plain tests without a world.
class PlayScriptTest : public GameTest {
 protected:
    // False can mean a refused script or a failed run, but a refused script also fails the test
    // here. A caller that expects false therefore cannot pass because of a parsing mistake.
    bool RunScript(const std::string& text, std::string& failure) {
        std::string error;
        auto script = ParsePlayScript(text, "test.play", error);
        EXPECT_TRUE(script) << error;
        if (!script) return false;
        // The callback advances the world by the same 1/60 s that the runner is told a frame
        // lasts. The two must agree, or the script's time limits would drift from the world's
        // time.
        PlayRunner runner([] { World::Frame(1.0f / 60.0f); }, 1.0f / 60.0f);
        return runner.Run(*script, failure);
    }
};

TEST_F(PlayScriptTest, TiltIsTheAngleFromUprightEitherWay) {
    GameObject* box = GameObject::Create("Box");
    struct Case {
        float angle;
        float tilt;
    };
    // Tilt runs from 0 to 180 whichever way the box leans: -30 gives 30, and 200 is 360 - 200 =
    // 160 the other way round.
    const Case cases[] = {{0, 0}, {30, 30}, {-30, 30}, {200, 160}, {180, 180}};
    PlayRunner runner([] { World::Frame(1.0f / 60.0f); }, 1.0f / 60.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        box->transform().SetEulerAngles({0, 0, c.angle});
        std::string why;
        // A condition goes in as separate words, numbers included. The pair of checks brackets the
        // tilt within half a degree, so 160 must lie between 159.5 and 160.5.
        EXPECT_TRUE(runner.Holds({"tilt", "Box", "<", std::to_string(c.tilt + 0.5f)}, why)) << why;
        EXPECT_TRUE(runner.Holds({"tilt", "Box", ">", std::to_string(c.tilt - 0.5f)}, why)) << why;
    }
}

TEST_F(PlayScriptTest, UntilTakesATimeLimitAfterAMeasuredCondition) {
    GameObject::Create("Box");
    std::string failure;
    // The box stays put, so x never passes 100 and the run ends on the limit. Of the two numbers,
    // 100 belongs to the condition and 0.5 is the limit in seconds.
    EXPECT_FALSE(RunScript("until x Box > 100 0.5\n", failure));
    EXPECT_NE(failure.find("after 0.5"), std::string::npos) << failure;
    // An upright box has a tilt of 0, so "tilt < 10" holds throughout and its negation never does.
    EXPECT_FALSE(RunScript("until not tilt Box < 10 0.25\n", failure));
    EXPECT_NE(failure.find("after 0.25"), std::string::npos) << failure;
    // without one, the default limit; the condition's own number stays its own
    EXPECT_TRUE(RunScript("until y Box < 1\n", failure)) << failure;
}

TEST_F(PlayScriptTest, AnAnimConditionOnAnObjectWithoutAnAnimatorSaysSo) {
    GameObject::Create("Box");
    std::string failure;
    // The script parses, so the complaint comes from running it. It names the cause, where a bare
    // unmet condition would leave the reader guessing.
    EXPECT_FALSE(RunScript("expect anim Box Wait 0\n", failure));
    EXPECT_NE(failure.find("has no Animator"), std::string::npos) << failure;
}

TEST(PlayScriptChecks, AScriptThatCouldNotFailIsRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* refusal;
    };
    // A script without commands checks nothing, so it is refused. 1e30 is read as a number and
    // then exceeds the limit of a day, while inf is not accepted as seconds at all. The last case
    // shows that the message carries the number of the offending script line.
    const Case cases[] = {
        {"", "no commands"},
        {"# only a comment\n\n", "no commands"},
        {"wait 40000000\n", "test.play:1: wait 40000000: a wait is at most a day"},
        {"wait 1e30\n", "test.play:1: wait 1e30: a wait is at most a day"},
        {"wait inf\n", "test.play:1: wait inf: expected: wait SECONDS"},
        {"wait 1\ndrag A B 1e9\n", "test.play:2: drag A B 1e9: a drag lasts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParsePlayScript(c.text, "test.play", error));
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST_F(PlayScriptTest, AnUntilLimitBeyondADayFailsInsteadOfCheckingOnce) {
    GameObject::Create("Box");
    std::string failure;
    // At 60 frames a second this limit would be 2,400,000,000 frames, more than a 32-bit int can
    // hold. It gets through parsing and is refused when the command runs.
    EXPECT_FALSE(RunScript("until x Box > 100 40000000\n", failure));
    EXPECT_NE(failure.find("from 0 to 86400"), std::string::npos) << failure;
}

// The header names the columns and each row gives a case name and its values, split at the bars. A
// column is used in a command as $ and its name. The padding around the values is not part of
// them.
const char* kCases = R"(# a truck per case
cases       truck          | offset
case blue   bluereliefcar  | (0, 2.7)
case red    redreliefcar   | (4.5, 2.9)
set CarName $truck
expect field @FollowTarget.deviation $offset  # the value keeps its inner space
expect setting CarName $truck
)";

TEST(PlayScriptCases, EachCaseRunsTheCommandsWithItsOwnValues) {
    struct Case {
        const char* name;
        const char* set;
        const char* expect;
    };
    for (const Case c : {Case{"blue", "set CarName bluereliefcar", "expect field @FollowTarget.deviation (0, 2.7)"},
                         Case{"red", "set CarName redreliefcar", "expect field @FollowTarget.deviation (4.5, 2.9)"}}) {
        std::string error;
        auto script = ParsePlayScript(kCases, "t.play", error, c.name);
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->caseName, c.name);
        ASSERT_EQ(script->commands.size(), 3u);
        EXPECT_EQ(script->commands[0].text, c.set);
        EXPECT_EQ(script->commands[0].line, 5);
        EXPECT_EQ(script->commands[1].text, c.expect);
    }
}

TEST(PlayScriptCases, ABadTableOrAMissingChoiceIsRefusedWithTheReason) {
    struct Case {
        std::string text;
        const char* caseName;
        const char* why;
    };
    const std::string table = "cases a | b\ncase one 1 | 2\ncase two 3 | 4\n";
    // Reasons about the choice of case name only the script, while those about a certain line also
    // give its number and text. "5 | " counts as two values, one of them empty, and so gets a
    // different reason from "5", which is one value too few.
    const Case cases[] = {
        {kCases, "", "t.play: a script with cases runs one of them (blue red)"},
        {kCases, "green", "t.play: no case 'green' (one of blue red)"},
        {"wait 1\n", "blue", "t.play: there are no cases to choose 'blue' from"},
        {"case one 1\n", "one", "t.play:1: case one 1: a case comes after the line 'cases' that names its columns"},
        {table + "wait 1\ncase three 5 | 6\n", "one",
         "t.play:5: case three 5 | 6: the cases come before the first command"},
        {table + "case three 5\n", "one", "t.play:4: case three 5: expected 2 values, got 1"},
        {table + "case three 5 | \n", "one", "a value is empty"},
        {table + "case one 5 | 6\n", "one", "the case 'one' is given twice"},
        {"cases a | a\n", "", "the column 'a' is named twice"},
        {"cases a b\n", "", "expected: cases NAME | NAME"},
        {"cases a\n", "", "t.play: the cases are named but none is given"},
        {table + "wait $c\n", "one", "t.play:4: wait $c: '$c' is no column of the cases"},
        {"set CarName $truck\n", "",
         "t.play:1: set CarName $truck: '$truck' is no column of the cases (there are none)"},
        // a value is put in before the command is checked
        {"cases s\ncase slow ten\nwait $s\n", "slow", "t.play:3: wait ten: expected: wait SECONDS"},
        {"cases s\ncase back -1\nwait $s\n", "back", "t.play:3: wait -1: expected: wait SECONDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParsePlayScript(c.text, "t.play", error, c.caseName));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST_F(PlayScriptTest, AFailureNamesTheCase) {
    std::string error, failure;
    // The box stands at x = 0, so either case would fail, and the message has to name the one that
    // was chosen. It also shows the command with 100 already put in for $n.
    auto script = ParsePlayScript("cases n\ncase far 100\ncase near 1\nexpect x Box > $n\n", "t.play", error, "far");
    ASSERT_TRUE(script) << error;
    GameObject::Create("Box");
    PlayRunner runner([] { World::Frame(1.0f / 60.0f); }, 1.0f / 60.0f);
    EXPECT_FALSE(runner.Run(*script, failure));
    EXPECT_NE(failure.find("t.play:4: expect x Box > 100: "), std::string::npos) << failure;
    EXPECT_NE(failure.find("(case far)"), std::string::npos) << failure;
}

}  // namespace
}  // namespace tt
