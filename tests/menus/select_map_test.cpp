// Choosing the map in the real "selectmap" scene: one tap fetches the chosen truck's template for the map
// and sets off a second later; nothing else can be tapped after it.
#include <gtest/gtest.h>

#include "app/play_script.h"
#include "core/fade_scene.h"
#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "menus/select_map.h"
#include "platform/ui/input.h"
#include "platform/physics/physics2d.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/core/time.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// A stand-in for the truck templates the maps use.
const char* kRedTruck = R"({"objects": [{"name": "redreliefcar", "tag": "Player",
    "components": [{"type": "SpriteRenderer"}]}]})";

const char* const kMaps[] = {"mapA", "mapB", "mapC", "mapD"};

class SelectMapTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        auto loaded = LoadTemplateFromString(kRedTruck, "redreliefcar.json", "Prefabs/redreliefcar");
        ASSERT_TRUE(loaded.tmpl);
        truck = loaded.tmpl;
        Resources::Inject("Prefabs/redreliefcar", truck);
        Settings::SetString("CarName", "redreliefcar");
        ASSERT_TRUE(SceneManager::LoadScene("selectmap"));
        App::MgrLevel()->Event_BeforeLoad.Add([this](const std::string& name) { requested.push_back(name); });
        Frame();
    }
    void Tap(const std::string& name) {
        std::string why;
        auto point = PlayRunner::ResolvePoint({name}, why);
        ASSERT_TRUE(point) << why;
        TapAt(*point);
    }
    bool Tappable(const char* map) { return Find(map)->GetComponent<Collider2D>()->enabled(); }
    float FadeAlpha() const { return FadeScene::_Fade ? FadeScene::_Fade->alpha() : 0.0f; }

    TemplateRef truck;
    std::vector<std::string> requested;
};

TEST_F(SelectMapTest, MusicPlaysAndEveryPictureLeadsToItsMap) {
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("loop2_tamsel"));
    const char* scenes[] = {"e_01", "e_02", "e_03", "e_04"};
    for (int i = 0; i < 4; ++i) {
        requested.clear();
        App::MgrData()->car = nullptr;
        for (const char* map : kMaps) Find(map)->GetComponent<Collider2D>()->SetEnabled(true);
        App::MgrLevel()->m_Loading = false;  // the loader's own test covers refusals; here each tap is a first
        Tap(kMaps[i]);
        ASSERT_EQ(requested, std::vector<std::string>{scenes[i]}) << kMaps[i];
        EXPECT_EQ(App::MgrData()->car, truck) << kMaps[i];
    }
}

TEST_F(SelectMapTest, OneTapShakesTurnsAllOffAndFetchesAndSwitchesOnce) {
    GameObject* b = Find("mapB");
    float scale = b->transform().localScale().x;
    Tap("mapB");
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("click_touch_cartoon"));
    Run(0.05f);
    EXPECT_GT(b->transform().localScale().x, scale);  // the shake has begun
    for (const char* map : kMaps) EXPECT_FALSE(Tappable(map)) << map;
    EXPECT_EQ(App::MgrData()->car, truck);

    // a second tap, on the same picture or another, fetches nothing and asks for nothing
    App::MgrData()->car = nullptr;
    Tap("mapB");
    Tap("mapD");
    EXPECT_FALSE(App::MgrData()->car);
    EXPECT_EQ(requested, std::vector<std::string>{"e_02"});
    Run(0.5f);
    EXPECT_NEAR(b->transform().localScale().x, scale, 1e-3);  // shaken and settled
}

TEST_F(SelectMapTest, TheSwitchBeginsOneSecondAfterTheTap) {
    Tap("mapC");
    float tapped = Time::time();
    Run(0.95f - (Time::time() - tapped));
    EXPECT_EQ(FadeAlpha(), 0);
    Run(0.1f);
    EXPECT_GT(FadeAlpha(), 0);
    EXPECT_EQ(requested, std::vector<std::string>{"e_03"});
}

// Without a truck to drive a map cannot be played: the child is sent back to choose one.
TEST_F(SelectMapTest, WithNoTruckToFetchTheChildGoesBackToChooseOne) {
    struct Case {
        const char* carName;
    };
    for (const Case c : {Case{""}, Case{"nosuchcar"}}) {
        requested.clear();
        App::MgrLevel()->m_Loading = false;
        for (const char* map : kMaps) Find(map)->GetComponent<Collider2D>()->SetEnabled(true);
        Settings::SetString("CarName", c.carName);
        Tap("mapA");
        EXPECT_EQ(requested, std::vector<std::string>{"selectcar"}) << c.carName;
        EXPECT_FALSE(App::MgrData()->car) << c.carName;
        EXPECT_GE(CountLogs("back to choosing a truck"), 1) << c.carName;
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace tt
