// Screens of every shape: the view fills a window from 4:3 to 21:9, the first window fits the display,
// a touch anywhere in the window counts, cameras widen, and anchored UI keeps to its side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/host/host.h"
#include "platform/host/sdl/sdl_events.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace tt {
namespace {

TEST(ScreenShape, TheViewFillsEveryShapeFrom4x3To21x9) {
    struct Case {
        int w, h;
        ViewRect view;
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}},     // 4:3
        {800, 600, {0, 0, 800, 600}},
        {1280, 800, {0, 0, 1280, 800}},     // 16:10
        {1920, 1080, {0, 0, 1920, 1080}},   // 16:9
        {2340, 1080, {0, 0, 2340, 1080}},   // a phone, 19.5:9
        {2520, 1080, {0, 0, 2520, 1080}},   // 21:9
        {3440, 1080, {460, 0, 2520, 1080}},  // wider than 21:9: bars left and right
        {1280, 1024, {0, 32, 1280, 960}},    // 5:4, narrower than 4:3: bars top and bottom
        {600, 800, {0, 175, 600, 450}},      // portrait
        {0, 768, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(ViewArea(c.w, c.h), c.view);
    }
}

TEST(ScreenShape, TheFirstWindowFitsTheDisplay) {
    struct Case {
        int w, h, usableW, usableH;
        WindowSize fit;
    };
    const Case cases[] = {
        {1024, 768, 1920, 1050, {1024, 768}},  // fits
        {1024, 768, 800, 600, {800, 600}},     // the whole screen, same shape
        {1024, 768, 800, 570, {760, 570}},     // a task bar takes some height
        {1024, 768, 1366, 700, {933, 700}},
        {1024, 768, 0, 0, {1024, 768}},        // display unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
        EXPECT_EQ(FitWindow(c.w, c.h, c.usableW, c.usableH), c.fit);
    }
}

class ScreenShapeHost : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
        UI::ResetTouches();
    }
    void TearDown() override {
        Host::Shutdown();
        World::Reset();
        Input::Reset();
        UI::ResetTouches();
    }
    void Open(int w, int h) {
        Host::Shutdown();
        HostOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        ASSERT_TRUE(Host::Init(o));
    }
    void Frame() { World::Frame(1.0f / 60.0f); }
};

SDL_Event Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(ScreenShapeHost, ATouchAnywhereInTheWindowCounts) {
    struct Case {
        int w, h;
        float nx, ny;  // where the finger lands, in fractions of the window from its top left
        Vec2 screen;   // where the game sees it: pixels of the view from its bottom left
    };
    const Case cases[] = {
        {1024, 768, 0.5f, 0.5f, {512, 384}},
        {2340, 1080, 0.01f, 0.5f, {23.4f, 540}},    // the far left of a phone: no bar there now
        {2340, 1080, 0.99f, 0.1f, {2316.6f, 972}},
        {1920, 1080, 0.125f, 0.75f, {240, 270}},    // where 16:9 used to have its left bar
        {3440, 1080, 0.05f, 0.5f, {0, 540}},        // on a bar beside a 21:9 view: at its edge
        {3440, 1080, 0.97f, 0.25f, {2520, 810}},
        {1280, 1024, 0.5f, 0.01f, {640, 960}},      // on the bar above a 4:3 view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.nx) + ", " +
                     std::to_string(c.ny));
        Open(c.w, c.h);
        Input::Reset();
        Vec2 window{static_cast<float>(c.w), static_cast<float>(c.h)};
        auto map = sdl::ViewMapping::For(window, window);
        sdl::FeedInput(Finger(SDL_FINGERDOWN, c.nx, c.ny), map);
        Frame();
        ASSERT_EQ(Input::pointerCount(), 1);
        EXPECT_EQ(Input::GetPointer(0).phase, PointerPhase::Began);
        EXPECT_NEAR(Input::GetPointer(0).position.x, c.screen.x, 0.05f);
        EXPECT_NEAR(Input::GetPointer(0).position.y, c.screen.y, 0.05f);
        sdl::FeedInput(Finger(SDL_FINGERUP, c.nx, c.ny), map);
        Frame();
    }
}

// Counts the clicks on its object.
class Clicks : public Component, public UIHandler {
 public:
    int count = 0;
    void OnClick() override { ++count; }
};

TEST_F(ScreenShapeHost, AnchoredUIKeepsToItsSideAndIsTouchedThere) {
    // Buttons 120 units square written for the 4:3 screen (UI units, origin at its centre); a UI unit is
    // height / 768 pixels at every shape.
    struct Button {
        UIAnchor side;
        Vec2 at;
    };
    const Button buttons[] = {
        {UIAnchor::TopLeft, {-430, 300}},   // 82 units from the left edge, 84 from the top
        {UIAnchor::Right, {440, 0}},        // 72 units from the right edge
        {UIAnchor::Bottom, {0, -320}},      // stays in the middle
    };
    struct Case {
        int w, h;
        Vec2 screen[3];  // where each button's centre is seen, pixels from the bottom left
        float worldHalfWidth;  // of an orthographic camera 5 units high each side
    };
    const Case cases[] = {
        {1024, 768, {{82, 684}, {952, 384}, {512, 64}}, 5 * 4.0f / 3},
        {800, 600, {{64.06f, 534.38f}, {743.75f, 300}, {400, 50}}, 5 * 4.0f / 3},
        {1280, 800, {{85.42f, 712.5f}, {1205, 400}, {640, 66.67f}}, 5 * 1.6f},
        {1920, 1080, {{115.31f, 961.88f}, {1818.75f, 540}, {960, 90}}, 5 * 16.0f / 9},
        {2340, 1080, {{115.31f, 961.88f}, {2238.75f, 540}, {1170, 90}}, 5 * 2340.0f / 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Open(c.w, c.h);
        World::Reset();
        UI::ResetTouches();
        GameObject* camera = GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0, 0, -10});
        auto* cam = camera->AddComponent<Camera>();
        cam->orthographic = true;
        UIRoot* root = UIRoot::Get();
        std::vector<Clicks*> clicks;
        for (const Button& b : buttons) {
            GameObject* o = GameObject::Create("Button");
            o->SetLayer(kUILayer);
            o->SetParent(&root->gameObject(), false);
            o->transform().SetLocalPosition({b.at.x, b.at.y, 0});
            o->AddComponent<UIHitBox>()->size = {120, 120};
            o->AddComponent<UIScreenAnchor>()->side = b.side;
            clicks.push_back(o->AddComponent<Clicks>());
        }
        Frame();
        Frame();  // settled: a second frame moves nothing further

        EXPECT_NEAR(cam->ViewportToWorldPoint({1, 0.5f, 10}).x, c.worldHalfWidth, 1e-3f);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            auto p = UI::ScreenPointOf(clicks[i]->gameObject());
            ASSERT_TRUE(p);
            EXPECT_NEAR(p->x, c.screen[i].x, 0.05f);
            EXPECT_NEAR(p->y, c.screen[i].y, 0.05f);
            // a tap there presses it
            Input::InjectPointer(0, PointerPhase::Began, c.screen[i]);
            Frame();
            Input::InjectPointer(0, PointerPhase::Ended, c.screen[i]);
            Frame();
            EXPECT_EQ(clicks[i]->count, 1);
        }
    }
}

TEST_F(ScreenShapeHost, AnchoredUIFollowsTheWindowAndAddsToOtherMoves) {
    Open(1024, 768);
    UIRoot* root = UIRoot::Get();
    GameObject* o = GameObject::Create("Corner");
    o->SetParent(&root->gameObject(), false);
    o->transform().SetLocalPosition({-430, 300, 0});
    o->AddComponent<UIScreenAnchor>()->side = UIAnchor::TopLeft;
    Frame();
    EXPECT_NEAR(o->transform().localPosition().x, -430, 1e-3f);
    // the game moves it (a shake, a drag) while the window is wide, then the window goes back to 4:3
    Open(2340, 1080);  // half the UI is 832 units wide now: 320 more each side
    Frame();
    EXPECT_NEAR(o->transform().localPosition().x, -750, 1e-3f);
    o->transform().SetLocalPosition({-740, 290, 0});
    Open(1024, 768);
    Frame();
    EXPECT_NEAR(o->transform().localPosition().x, -420, 1e-3f);
    EXPECT_NEAR(o->transform().localPosition().y, 290, 1e-3f);
}

}  // namespace
}  // namespace tt
