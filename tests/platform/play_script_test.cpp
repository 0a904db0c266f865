// Play-script conditions that measure a number: tilt from upright, and a time limit after a measured
// condition in "until".
#include <gtest/gtest.h>

#include "app/play_script.h"
#include "platform/core/object.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class PlayScriptTest : public GameTest {
 protected:
    bool RunScript(const std::string& text, std::string& failure) {
        std::string error;
        auto script = ParsePlayScript(text, "test.play", error);
        EXPECT_TRUE(script) << error;
        if (!script) return false;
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
    const Case cases[] = {{0, 0}, {30, 30}, {-30, 30}, {200, 160}, {180, 180}};
    PlayRunner runner([] { World::Frame(1.0f / 60.0f); }, 1.0f / 60.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        box->transform().SetEulerAngles({0, 0, c.angle});
        std::string why;
        EXPECT_TRUE(runner.Holds({"tilt", "Box", "<", std::to_string(c.tilt + 0.5f)}, why)) << why;
        EXPECT_TRUE(runner.Holds({"tilt", "Box", ">", std::to_string(c.tilt - 0.5f)}, why)) << why;
    }
}

TEST_F(PlayScriptTest, UntilTakesATimeLimitAfterAMeasuredCondition) {
    GameObject::Create("Box");
    std::string failure;
    EXPECT_FALSE(RunScript("until x Box > 100 0.5\n", failure));
    EXPECT_NE(failure.find("after 0.5"), std::string::npos) << failure;
    EXPECT_FALSE(RunScript("until not tilt Box < 10 0.25\n", failure));
    EXPECT_NE(failure.find("after 0.25"), std::string::npos) << failure;
    // without one, the default limit; the condition's own number stays its own
    EXPECT_TRUE(RunScript("until y Box < 1\n", failure)) << failure;
}

TEST_F(PlayScriptTest, AnAnimConditionOnAnObjectWithoutAnAnimatorSaysSo) {
    GameObject::Create("Box");
    std::string failure;
    EXPECT_FALSE(RunScript("expect anim Box Wait 0\n", failure));
    EXPECT_NE(failure.find("has no Animator"), std::string::npos) << failure;
}

}  // namespace
}  // namespace tt
