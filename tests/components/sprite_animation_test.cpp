// SpriteAnimation: the frames are the prefixed pictures of the sprite's atlas in name order; one frame
// or one given time never advances; the delay hides and holds the first frame; the three endings; a
// backward run from frame 0; stopping on a frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "components/sprite_animation.h"
#include "platform/data/serialize.h"
#include "platform/ui/ui_widgets.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Last = SpriteAnimation::LastFrameType;

// A picture of one colour, w × h pixels.
void WritePng(const fs::path& p, int w, int h) {
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 180, 60, 255));
    IMG_SavePNG(s, p.string().c_str());
    SDL_FreeSurface(s);
}

// An atlas folder with the frames a_01 (10 px wide), a_02 (20), a_03 (30) and the stray picture b_01,
// written out of order.
class SpriteAnimationTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        root = fs::temp_directory_path() / ("tt-anim-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::path folder = root / "data" / "resources" / "Textures" / "Anim";
        WritePng(folder / "b_01.png", 40, 10);
        WritePng(folder / "a_03.png", 30, 10);
        WritePng(folder / "a_01.png", 10, 10);
        WritePng(folder / "a_02.png", 20, 10);
        Resources::SetDataDirs((root / "data").string(), (root / "cooked").string());
    }
    void TearDown() override {
        GameTest::TearDown();
        fs::remove_all(root);
    }
    // A sprite with the animation, its fields set before its first frame.
    SpriteAnimation* Animated(const std::string& prefix = "a_") {
        GameObject* o = GameObject::Create("Sparkle");
        sprite = o->AddComponent<UISprite>();
        sprite->atlas = "Textures/Anim";
        auto* a = o->AddComponent<SpriteAnimation>();
        a->m_Prefix = prefix;
        return a;
    }
    std::string Shown() const { return sprite->sprite ? sprite->sprite->name() : ""; }
    // Runs `seconds` and lists the frames shown, each time it changed.
    Strings Watch(float seconds) {
        Strings seen;
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            Frame();
            if (seen.empty() || seen.back() != Shown()) seen.push_back(Shown());
        }
        return seen;
    }

    fs::path root;
    UISprite* sprite = nullptr;
};

TEST_F(SpriteAnimationTest, FramesAreTheAtlasPicturesWithThePrefixInNameOrder) {
    SpriteAnimation* a = Animated();
    Frame();
    EXPECT_EQ(a->_SpriteNames, (Strings{"a_01", "a_02", "a_03"}));
    EXPECT_EQ(a->m_FixedDeltas, (std::vector<float>{0.1f, 0.1f, 0.1f}));  // one default time each
    EXPECT_EQ(Shown(), "a_01");

    a->m_NamePrefix("");
    EXPECT_EQ(a->_SpriteNames, (Strings{"a_01", "a_02", "a_03", "b_01"}));
    a->m_NamePrefix("b_");
    EXPECT_EQ(a->m_NamePrefix(), "b_");
    EXPECT_EQ(a->_SpriteNames, (Strings{"b_01"}));

    // the sprite shows atlas pictures by name and keeps its picture for a name the atlas lacks
    EXPECT_TRUE(sprite->SetSpriteName("a_02"));
    EXPECT_FALSE(sprite->SetSpriteName("nothing"));
    EXPECT_EQ(Shown(), "a_02");
    sprite->atlas = "";
    EXPECT_EQ(sprite->GetAtlas(), nullptr);
    sprite->atlas = "Textures/Anmi";  // a typo in the scene is named, not passed over
    EXPECT_TRUE(sprite->GetAtlas()->sprites().empty());
    EXPECT_EQ(CountLogs("'Sparkle': field 'atlas': no pictures in 'Textures/Anmi'"), 1);
}

TEST_F(SpriteAnimationTest, OneFrameOrOneGivenTimeNeverAdvances) {
    struct Case {
        const char* what;
        std::string prefix;
        std::vector<float> deltas;
    } cases[] = {
        {"a single frame", "b_", {}},
        {"a single time for three frames", "a_", {0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteAnimation* a = Animated(c.prefix);
        a->m_FixedDeltas = c.deltas;
        std::string first = c.prefix + "01";
        EXPECT_EQ(Watch(1), (Strings{first}));
        EXPECT_EQ(a->_Index, 0);
        EXPECT_TRUE(a->m_IsPlaying());
        DestroyImmediate(&a->gameObject());
    }
}

TEST_F(SpriteAnimationTest, TheDelayKeepsTheSpriteHiddenAndHoldsTheFirstFrame) {
    SpriteAnimation* a = Animated();
    a->m_StartHide = true;
    a->m_Delay = 0.5f;
    Run(0.45f);
    EXPECT_TRUE(a->m_IsHide());
    EXPECT_EQ(Shown(), "a_01");
    Run(0.1f);  // 0.55 s: shown, still on the first frame (without the delay it would be on its sixth)
    EXPECT_FALSE(a->m_IsHide());
    EXPECT_EQ(Shown(), "a_01");
    Run(0.15f);  // 0.7 s: the first frame's 0.1 s are over
    EXPECT_EQ(Shown(), "a_02");
}

TEST_F(SpriteAnimationTest, EachEndingOfARunThatDoesNotLoop) {
    struct Case {
        Last type;
        Strings seen;
        bool hidden;
    } cases[] = {
        {Last::Null, {"a_01", "a_02", "a_03"}, false},
        {Last::Empty, {"a_01", "a_02", "a_03"}, true},
        {Last::FirstFrame, {"a_01", "a_02", "a_03", "a_01"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SpriteAnimation* a = Animated();
        a->m_LastFrameType = c.type;
        a->m_Loop = c.type != Last::Null;  // the other two turn looping off themselves
        EXPECT_EQ(Watch(1), c.seen);
        EXPECT_EQ(Shown(), c.seen.back());
        EXPECT_EQ(a->m_IsHide(), c.hidden);
        EXPECT_FALSE(a->m_IsPlaying());
        EXPECT_FALSE(a->m_Loop);
        DestroyImmediate(&a->gameObject());
    }
}

TEST_F(SpriteAnimationTest, BackwardFromFrameZeroStartsAtTheLastAndRestartsFromTheStartFrame) {
    SpriteAnimation* a = Animated();
    a->m_AutoPlay = false;
    a->m_StartFrame = 1;
    Frame();
    EXPECT_FALSE(a->m_IsPlaying());
    a->Play(false);
    EXPECT_EQ(a->_Index, 2);
    EXPECT_EQ(Shown(), "a_03");
    EXPECT_EQ(Watch(0.6f), (Strings{"a_03", "a_02", "a_01", "a_02", "a_01", "a_02"}));
    EXPECT_TRUE(a->m_IsPlaying());

    a->Pause();
    EXPECT_EQ(Watch(0.5f).size(), 1u);
    a->EndPause();
    EXPECT_GT(Watch(0.5f).size(), 1u);
}

TEST_F(SpriteAnimationTest, StoppingOnAFrameShowsItWholeAndAtItsPixelSize) {
    SpriteAnimation* a = Animated();
    a->m_PixelPerfect = true;
    Run(0.15f);  // playing sizes the sprite to each frame
    EXPECT_EQ(Shown(), "a_02");
    EXPECT_FLOAT_EQ(sprite->width, 20);
    a->Disappear();
    a->Stop(2);
    EXPECT_FALSE(a->m_IsPlaying());
    EXPECT_FALSE(a->m_IsHide());
    EXPECT_EQ(Shown(), "a_03");
    EXPECT_FLOAT_EQ(sprite->width, 30);
    EXPECT_FLOAT_EQ(sprite->height, 10);
    Run(0.5f);
    EXPECT_EQ(Shown(), "a_03");
    a->Stop();
    EXPECT_EQ(a->_Index, 0);
    EXPECT_EQ(Shown(), "a_01");
}

TEST_F(SpriteAnimationTest, BadDataIsWarnedAboutAndTheGameCarriesOn) {
    // times for fewer frames than there are: the rest take the default time
    SpriteAnimation* a = Animated();
    a->m_FixedDeltas = {0.1f, 0.1f};
    EXPECT_EQ(Watch(0.4f), (Strings{"a_01", "a_02", "a_03", "a_01"}));
    EXPECT_EQ(CountLogs("field 'm_FixedDeltas' has 2 entries for 3 frames"), 1);

    // no sprite to animate: one warning naming the object
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<SpriteAnimation>();
    Run(0.2f);
    EXPECT_EQ(CountLogs("'Bare': no UISprite"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpriteAnimationTest, SceneDataSetsEveryFieldByName) {
    SpriteAnimation* a = Animated();
    std::string error;
    EXPECT_TRUE(SetField(*a, "m_LastFrameType", "FirstFrame", &error)) << error;
    EXPECT_TRUE(SetField(*a, "m_FixedDeltas", nlohmann::json::array({0.2, 0.3}), &error)) << error;
    EXPECT_TRUE(SetField(*sprite, "atlas", "Textures/Anim", &error)) << error;
    EXPECT_EQ(a->m_LastFrameType, Last::FirstFrame);
    EXPECT_EQ(FieldText(*a, "m_FixedDeltas"), "[0.2, 0.3]");
    EXPECT_FALSE(SetField(*a, "m_LastFrameType", "Sometimes", &error));
    for (const char* f : {"m_Delay", "m_Prefix", "m_Loop", "m_AutoPlay", "m_StartHide", "m_PixelPerfect",
                          "m_DefaultDelta", "m_StartFrame", "_Active", "_Index", "_Sprite", "_SpriteNames",
                          "_TempDelta", "_IsForward"})
        EXPECT_TRUE(FieldText(*a, f).has_value()) << f;
}

}  // namespace
}  // namespace tt
