// The title from its real scene: the title in the child's language, the play button that leaves once,
// the truck that rolls on at one speed, and the landscape that never runs out under the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/mgr_audio.h"
#include "core/mgr_level.h"
#include "menus/title.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

class TitleTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Input::Reset();
        UI::ResetTouches();
    }
    void TearDown() override {
        Input::Reset();
        UI::ResetTouches();
        GameTest::TearDown();
    }
    // Loads the title scene and lets it start.
    void Open(const std::string& languageCode = "en") {
        ASSERT_TRUE(System::SetLanguageOverride(languageCode));
        ASSERT_TRUE(SceneManager::LoadScene("title"));
        title = FindObjectOfType<Title>();
        ASSERT_NE(title, nullptr);
        App::MgrLevel()->Event_BeforeLoad.Add([this](const std::string& name) { requested.push_back(name); });
        Frame();
    }
    void Tap(GameObject& target) {
        auto at = UI::ScreenPointOf(target);
        ASSERT_TRUE(at.has_value());
        TapAt(*at);
    }
    Rigidbody2D* CarBody() const { return title->car->GetComponent<Rigidbody2D>(); }
    float X(const Ref<GameObject>& o) const { return o->transform().position().x; }

    Title* title = nullptr;
    std::vector<std::string> requested;
};

// One title and only one shows; a language without a title of its own (Chinese Traditional included:
// the Chinese title is written in simplified characters) gets the English one.
TEST_F(TitleTest, ShowsTheTitleOfTheDevicesLanguage) {
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"en", "EnglishTitle"},  {"zh-Hans", "ChineseTitle"}, {"zh", "ChineseTitle"},
        {"zh-Hant", "EnglishTitle"}, {"zh_TW", "EnglishTitle"}, {"ja", "JapaneseTitle"},
        {"ko", "KoreanTitle"},   {"fr", "EnglishTitle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Open(c.code);
        std::vector<std::string> active;
        for (const Ref<GameObject>* t :
             {&title->chineseTitle, &title->englishTitle, &title->japaneseTitle, &title->koreanTitle}) {
            ASSERT_TRUE(*t);
            if ((*t)->activeSelf()) active.push_back((*t)->name());
        }
        EXPECT_EQ(active, std::vector<std::string>{c.shown});
    }
}

TEST_F(TitleTest, MusicStartsWithTheScene) {
    Open();
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("loop6_tamsel"));
}

// Two quick taps: the first honks, shakes the button and asks for the vehicle selection 1.3 s later;
// the second meets a button that no longer listens.
TEST_F(TitleTest, TwoQuickTapsStartOneSwitch) {
    Open();
    GameObject& button = *title->button;
    Tap(button);
    EXPECT_EQ(requested, std::vector<std::string>{"selectcar"});
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("index_play_horn"));
    EXPECT_FALSE(button.GetComponent<UIHitBox>()->enabled());
    Run(0.1f);
    EXPECT_GT(button.transform().localScale().x, 1.05f);  // the shake
    Tap(button);
    title->OnButtonClick();  // even a click delivered anyway (a second finger) changes nothing
    EXPECT_EQ(requested, std::vector<std::string>{"selectcar"});
    Run(1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "title");  // the switch waits its 1.3 s
}

TEST_F(TitleTest, ButtonFaceSinksUnderTheFinger) {
    Open();
    GameObject& face = *title->button->GetChild(0);
    auto at = UI::ScreenPointOf(*title->button);
    ASSERT_TRUE(at.has_value());
    Input::InjectPointer(0, PointerPhase::Began, *at);
    Run(0.1f);
    EXPECT_NEAR(face.transform().localScale().x, Title::kPressScale, 0.01);
    EXPECT_TRUE(requested.empty());
    Input::InjectPointer(0, PointerPhase::Canceled, *at);  // slid off: no click
    Run(0.2f);
    EXPECT_NEAR(face.transform().localScale().x, 1, 0.01);
    EXPECT_TRUE(requested.empty());
}

// Something heavy in the road and something dropped on the roof: the truck neither slows, nor lifts,
// nor tips.
TEST_F(TitleTest, TruckKeepsItsSpeedWhateverItMeets) {
    Open();
    Rigidbody2D* body = CarBody();
    ASSERT_NE(body, nullptr);
    Run(0.5f);
    Vec2 start = body->position();
    auto obstacle = [](const char* name, Vec2 at, Vec2 size, float density) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<Rigidbody2D>();
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        box->density = density;
        return o;
    };
    obstacle("Crate", {start.x + 3, -2.4f}, {1, 1}, 20);
    obstacle("Anvil", {start.x, 0.5f}, {1.5f, 0.6f}, 40);
    for (int i = 0; i < 120; ++i) {
        Frame();
        ASSERT_NEAR(body->velocity().x, Title::kCarVelocity.x, 0.2) << "frame " << i;  // a bump at most
        ASSERT_NEAR(body->velocity().y, Title::kCarVelocity.y, 0.25) << "frame " << i;
        ASSERT_NEAR(body->rotation(), 0, 1e-3) << "frame " << i;
    }
    EXPECT_NEAR(body->position().x - start.x, 12, 0.2);
    EXPECT_NEAR(body->velocity().x, Title::kCarVelocity.x, 0.01);  // pushing the crate along
    EXPECT_NEAR(body->position().y, start.y, 0.05);
}

// Whatever enters a trigger but the truck (the ground it overlaps, a crate, a wheel) moves nothing.
TEST_F(TitleTest, OnlyThePlayerMovesASection) {
    Open();
    const float x1 = X(title->background_1), x2 = X(title->background_2);
    Vec3 zone = title->trigger_1->transform().position();
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition(zone);
    crate->AddComponent<Rigidbody2D>()->gravityScale = 0;
    crate->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
    GameObject* wheel = GameObject::Create("Wheel");
    wheel->SetTag("Wheel");
    wheel->transform().SetPosition(zone);
    wheel->AddComponent<Rigidbody2D>()->gravityScale = 0;
    wheel->AddComponent<CircleCollider2D>()->radius = 0.3f;
    Run(0.5f);
    EXPECT_TRUE(title->trigger_1->IsTouching(*crate->GetComponent<Collider2D>()));
    EXPECT_EQ(X(title->background_1), x1);
    EXPECT_EQ(X(title->background_2), x2);
}

// The truck drives on for a minute: the sections leapfrog, always a section in front of the other,
// and the camera never sees past the end of the road; the truck stays on it.
TEST_F(TitleTest, LandscapeNeverEndsUnderTheCamera) {
    Open();
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const float halfView = camera->orthographicSize * camera->aspect();
    const float carY = CarBody()->position().y;
    int jumps = 0;
    float last1 = X(title->background_1), last2 = X(title->background_2);
    for (int frame = 0; frame < 70 * 60; ++frame) {
        Frame();
        float a = X(title->background_1), b = X(title->background_2);
        jumps += (a != last1) + (b != last2);
        last1 = a;
        last2 = b;
        ASSERT_NEAR(std::fabs(a - b), Title::kSectionLength, 1e-3) << "the sections overlap at frame " << frame;
        float cx = camera->transform().position().x;
        float from = std::min(a, b), to = std::max(a, b) + Title::kSectionLength;
        ASSERT_LE(from, cx - halfView) << "frame " << frame;
        ASSERT_GE(to, cx + halfView) << "frame " << frame;
        ASSERT_NEAR(CarBody()->position().y, carY, 0.05) << "frame " << frame;
    }
    EXPECT_GE(jumps, 4);
}

}  // namespace
}  // namespace tt
