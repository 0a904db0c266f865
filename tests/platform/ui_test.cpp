// The UI toolkit: which object a touch lands on, the press / click / drag notifications that follow
// (listeners and handler components alike, per pointer, at time scale 0), panels, the scroll view,
// add-child and where play scripts tap a widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/play_script.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/physics/physics2d.h"
#include "platform/data/resources.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Drives the UI with injected pointers and compares what the touched objects heard. The fixture's
// Button makes a widget with a hit box and a Recorder, the Down, Move and Up helpers inject one
// pointer phase and run a frame, and the resulting notifications land in this shared log in the
// order they were sent. Because the log and the state of World, Input, UI and Time outlive a test,
// the fixture clears them around each one. Other tests skip the log and ask for the object under a
// point, the drawn quads or the transforms directly.
std::vector<std::string> g_log;

// Writes every notification it gets as "name:what".
class Recorder : public Component, public UIHandler {
 public:
    void OnPress(bool down) override { g_log.push_back(name() + (down ? ":down" : ":up")); }
    void OnClick() override { g_log.push_back(name() + ":click"); }
    void OnDragStart() override { g_log.push_back(name() + ":dragstart"); }
    // Logs the horizontal part alone, cut to a whole number, so expected strings stay free of
    // float digits.
    void OnDrag(Vec2 d) override { g_log.push_back(name() + ":drag(" + std::to_string(int(d.x)) + ")"); }
    void OnDragEnd() override { g_log.push_back(name() + ":dragend"); }
};

// The centre of the screen is UI (0, 0); one UI unit is one pixel of the 1024 × 768 screen.
Vec2 Screen(Vec2 ui) { return {512 + ui.x, 384 + ui.y}; }

// Gives each test an empty world with a fresh UI root, and puts global state back afterwards, even
// when an assertion ended the test early.
class UITest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        Input::Reset();
        UI::ResetTouches();
        // With no picker set, touches that miss the UI fall through to the world's colliders,
        // which the collider test relies on.
        UI::SetWorldPicker(nullptr);
        g_log.clear();
        // Fetched after World::Reset, so the pointer belongs to the new world and not to the one
        // just cleared.
        root = UIRoot::Get();
    }
    void TearDown() override {
        // Several tests stop time with scale 0; left that way, it would leak into whichever test
        // runs next.
        Time::SetTimeScale(1);
        // A picker may capture a test's local variables by reference, so it must not outlive the
        // test body.
        UI::SetWorldPicker(nullptr);
        World::Reset();
        Input::Reset();
        UI::ResetTouches();
    }
    // A touchable widget at a UI point, recording what it hears.
    GameObject* Button(const std::string& name, Vec2 at, Vec2 size = {100, 60}, int depth = 0,
                       GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name);
        o->SetParent(parent ? parent : &root->gameObject(), false);
        o->transform().SetLocalPosition({at.x, at.y, 0});
        auto* w = o->AddComponent<UIWidget>();
        w->width = size.x;
        w->height = size.y;
        w->depth = depth;
        // No size is given to the hit box; the tests expect touches to land within the widget's
        // own rectangle.
        o->AddComponent<UIHitBox>();
        o->AddComponent<Recorder>();
        return o;
    }
    void Frame() { World::Frame(1.0f / 60); }
    // Injecting only queues the event; the frame that follows delivers it. Each phase thus gets
    // its own frame, and the log is up to date when the helper returns.
    void Down(Vec2 ui, int id = 0) { Input::InjectPointer(id, PointerPhase::Began, Screen(ui)); Frame(); }
    void Move(Vec2 ui, int id = 0) { Input::InjectPointer(id, PointerPhase::Moved, Screen(ui)); Frame(); }
    void Up(Vec2 ui, int id = 0) { Input::InjectPointer(id, PointerPhase::Ended, Screen(ui)); Frame(); }
    void Tap(Vec2 ui) { Down(ui); Up(ui); }

    UIRoot* root = nullptr;
};

TEST_F(UITest, RootHasItsOwnCameraAtTheReferenceScreen) {
    ASSERT_TRUE(root->camera());
    EXPECT_TRUE(root->camera()->orthographic);
    // An orthographic size is half the visible height: 768 / 2 = 384, which makes one UI unit one
    // pixel.
    EXPECT_EQ(root->camera()->orthographicSize, 384);
    EXPECT_EQ(UIRoot::Get(), root);  // one per scene
    // The top right corner of the screen is (512, 384) from the centre. Unlike in a picture file,
    // y runs upwards in both spaces.
    Vec2 ui = root->ScreenToUI({1024, 768});
    EXPECT_NEAR(ui.x, 512, 1e-2);
    EXPECT_NEAR(ui.y, 384, 1e-2);
}

TEST_F(UITest, RootIsMadeFromTheUIRootTemplate) {
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);  // the game's data (other tests use their own)
    ASSERT_TRUE(Resources::Exists("UIRoot"));  // data/resources/UIRoot.json, what UIRoot::Get copies
    auto tmpl = Resources::Load<Template>("UIRoot");
    ASSERT_TRUE(tmpl);
    // The component sits on the template's root object itself, not on a child.
    EXPECT_TRUE(tmpl->root().GetComponent<UIRoot>());
    // the object keeps its name: scenes and tests find it as "UI Root"
    EXPECT_EQ(tmpl->root().name(), "UI Root");
    EXPECT_EQ(tmpl->root().layer(), 5);
    EXPECT_EQ(root->gameObject().name(), "UI Root");
}

TEST_F(UITest, TouchLandsOnTheTopmostUIObjectBeforeTheWorld) {
    GameObject* world = GameObject::Create("Crate");
    // Stands in for the world: any point right of x = -3 hits the crate and the rest hits nothing,
    // so one picker serves both outcomes.
    UI::SetWorldPicker([world](Vec2 p) { return p.x > -3 ? world : nullptr; });
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographic = true;

    // Low covers -100 to 100 both ways, High x 0 to 100 and y -50 to 50, and InPanel x -110 to -50
    // and y -30 to 30. So (60, 10) is shared by Low and High, and (-80, 0) by Low and InPanel.
    GameObject* low = Button("Low", {0, 0}, {200, 200}, 1);
    GameObject* high = Button("High", {50, 0}, {100, 100}, 5);
    GameObject* panel = GameObject::Create("Panel");
    panel->SetParent(&root->gameObject(), false);
    panel->AddComponent<UIPanel>()->depth = 2;  // every widget of a deeper panel is above
    GameObject* inPanel = Button("InPanel", {-80, 0}, {60, 60}, 0, panel);
    // Depth 9 would beat every other widget here, so a touch that passes through shows that being
    // inactive is what counts.
    GameObject* hidden = Button("Hidden", {300, 0}, {100, 100}, 9);
    hidden->SetActive(false);

    struct Case {
        const char* what;
        Vec2 ui;
        GameObject* expected;
    };
    const Case cases[] = {
        {"only the low widget", {-50, 80}, low},
        {"high depth wins where both are", {60, 10}, high},
        {"a deeper panel wins over widget depth", {-80, 0}, inPanel},
        {"an inactive widget is not touched: the world is", {300, 0}, world},
        {"nothing of the UI: the world", {0, -300}, world},
        {"nothing at all", {-400, -300}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UI::ObjectUnder(Screen(c.ui)), c.expected);
        // A hit on the crate is not a hit on the UI, and neither is a miss.
        EXPECT_EQ(UI::IsOverUI(Screen(c.ui)), c.expected && c.expected != world);
    }
}

TEST_F(UITest, ClickOnlyWhenTheTouchStayedCloseAndEndedOnTheObject) {
    Button("A", {0, 0}, {300, 100});
    Button("B", {0, -200}, {100, 100});
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // after going down at (0, 0)
        Vec2 release;
        bool click;
        // In UI units. The case that releases over B raises it to 1000, so that the 200 units
        // travelled can't be what cancels the click.
        float threshold = 20;
    };
    // A covers x -150 to 150 and y -50 to 50, so the first five cases stay on it and differ by
    // distance alone. With a threshold of 20, a move of 19 still clicks and 25 does not. Straying
    // to 60 spoils the click for good, even though the release is back at the starting point.
    const Case cases[] = {
        {"still", {}, {0, 0}, true},
        {"a small wobble", {{10, 0}}, {12, 0}, true},
        {"just inside the threshold", {{19, 0}}, {19, 0}, true},
        {"beyond the threshold", {{25, 0}}, {25, 0}, false},
        {"strayed and came back", {{60, 0}, {30, 0}}, {0, 0}, false},
        {"released over another object", {}, {0, -200}, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_log.clear();
        root->dragThreshold = c.threshold;
        Down({0, 0});
        for (Vec2 m : c.moves) Move(m);
        Up(c.release);
        bool clicked = std::find(g_log.begin(), g_log.end(), "A:click") != g_log.end();
        EXPECT_EQ(clicked, c.click);
        EXPECT_EQ(g_log.front(), "A:down");
        // The release is reported once to the object that was pressed, wherever the finger lifts.
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "A:up"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "B:down"), 0);  // the press stays with A
    }
}

TEST_F(UITest, EachPointerHasItsOwnPressAndDrag) {
    Button("A", {-200, 0});
    Button("B", {200, 0});
    Down({-200, 0}, 0);
    Down({200, 0}, 1);
    Move({-170, 0}, 0);
    Up({-170, 0}, 0);
    Up({200, 0}, 1);
    // Pointer 0 moves from -200 to -170, so A hears a drag of 30 and, though the release is still
    // on it, no click. Pointer 1 stays put and its click goes through, untouched by the other's
    // drag. Lifting reports the end of the drag before the release, and the release before the
    // click.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:down", "B:down", "A:dragstart", "A:drag(30)",
                                               "A:dragend", "A:up", "B:up", "B:click"}));
}

TEST_F(UITest, ListenersAndHandlersBothHearAndMayDestroyTheObject) {
    GameObject* b = Button("Btn", {0, 0});
    auto* l = UIEventListener::Get(*b);
    EXPECT_EQ(UIEventListener::Get(*b), l);  // one listener per object
    l->onPress.push_back([](GameObject* go, bool down) { g_log.push_back("listener:" + go->name() + (down ? ":down" : ":up")); });
    l->onClick.push_back([](GameObject*) { g_log.push_back("listener:click"); });
    // Added second, so it runs after the first click listener. It logs before destroying the
    // object, because go is gone afterwards.
    l->onClick.push_back([](GameObject* go) {
        g_log.push_back("listener:click2");
        DestroyImmediate(go);  // the dialog closes itself on its button's click
    });
    Tap({0, 0});
    // Listeners hear each event before the handler component does. There is no "Btn:click" at the
    // end: the second listener has destroyed the object by the time its handler would be called.
    EXPECT_EQ(g_log, (std::vector<std::string>{"listener:Btn:down", "Btn:down", "listener:Btn:up", "Btn:up",
                                               "listener:click", "listener:click2"}));

    // a disabled handler hears nothing
    g_log.clear();
    GameObject* c = Button("Off", {0, 200});
    // The hit box stays active and still takes the touch; only the recorder is switched off.
    c->GetComponent<Recorder>()->SetEnabled(false);
    Tap({0, 200});
    EXPECT_TRUE(g_log.empty());
}

TEST_F(UITest, ClicksWorkWhileTheGameIsPaused) {
    Button("Close", {0, 0});
    Time::SetTimeScale(0);  // the confirm dialog stops game time
    Tap({0, 0});
    // The same three entries as for a tap at normal speed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Close:down", "Close:up", "Close:click"}));
}

TEST_F(UITest, WorldObjectsGetTheSameNotifications) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -114.5f});
    cam->AddComponent<Camera>();  // the maps' perspective camera
    GameObject* wreck = GameObject::Create("Wreck");
    wreck->AddComponent<Recorder>();
    // Starts far away, so the checks near zero can't pass unless the picker was really called with
    // a point.
    Vec2 seen{1e9f, 1e9f};
    UI::SetWorldPicker([&](Vec2 p) {
        seen = p;
        // Returned for every point, with no collider involved, so the conversion from screen to
        // world is judged by the point alone.
        return wreck;
    });
    Vec3 hit{1e9f, 0, 0};
    UIEventListener::Get(*wreck)->onPress.push_back([&](GameObject*, bool down) {
        // The current touch is read inside the callback, while the press is being delivered, and
        // its hit point is copied out for the check below.
        if (down) hit = UI::currentTouch()->hitPoint;
    });
    Tap({0, 0});
    EXPECT_NEAR(seen.x, 0, 1e-3);  // the screen centre is the play field's origin
    EXPECT_NEAR(seen.y, 0, 1e-3);
    EXPECT_NEAR(hit.z, 0, 1e-3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Wreck:down", "Wreck:up", "Wreck:click"}));
}

TEST_F(UITest, TheWorldsCollidersAreTouchTargetsUnderTheUI) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -114.5f});
    Camera* main = cam->AddComponent<Camera>();
    GameObject* wreck = GameObject::Create("Wreck");
    wreck->transform().SetPosition({2, 0, 0});
    // The wreck covers x 1 to 3 and y -1 to 1. It is not a trigger, and that is what sets it apart
    // from the zones.
    wreck->AddComponent<BoxCollider2D>()->size = {2, 2};
    // an invisible zone nearer the camera over the wreck and beyond it, and a second one behind it
    auto zone = [](const char* name, Vec3 at, Vec2 size) {
        GameObject* z = GameObject::Create(name);
        z->transform().SetPosition(at);
        auto* box = z->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = true;
        return z;
    };
    // NearZone covers x 0 to 8 at z = -1, on the camera's side of the wreck; FarZone covers x 7 to
    // 11 at z = 1, behind it. They overlap between 7 and 8.
    GameObject* nearZone = zone("NearZone", {4, 0, -1}, {8, 4});
    GameObject* farZone = zone("FarZone", {9, 0, 1}, {4, 4});
    for (int i = 0; i < 3; ++i) Frame();  // shapes changed after creation are rebuilt at the next physics step
    // With a perspective camera the pixel for a world point depends on distance, so the camera
    // projects it instead of the fixed offset of Screen.
    auto at = [main](Vec2 p) { return main->WorldToScreenPoint({p.x, p.y, 0}).xy(); };
    // At (2.5, 0.5) both the wreck and NearZone are hit, and solid beats trigger in spite of the
    // distance. At 7.5 both zones are hit and the nearer wins, while 10.5 is past NearZone's end
    // at 8.
    const struct {
        const char* what;
        Vec2 world;
        GameObject* expected;
    } cases[] = {
        {"the solid wreck, though a zone is nearer the camera", {2.5f, 0.5f}, wreck},
        {"only zones: the nearest", {7.5f, 0}, nearZone},
        {"only the far zone", {10.5f, 0}, farZone},
        {"nothing", {-4, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UI::ObjectUnder(at(c.world)), c.expected);
    }
    Vec2 onWreck = at({2.5f, 0.5f});
    // Subtracting the screen centre turns the pixel back into UI units, the reverse of Screen, so
    // the button sits right over the wreck.
    GameObject* button = Button("Over", onWreck - Vec2{512, 384});  // a widget in front of it wins
    EXPECT_EQ(UI::ObjectUnder(onWreck), button);
}

TEST_F(UITest, PanelsClipAndFadeTheirWidgets) {
    GameObject* p = GameObject::Create("Panel");
    p->SetParent(&root->gameObject(), false);
    auto* panel = p->AddComponent<UIPanel>();
    panel->clipping = true;
    panel->clipSize = {200, 200};  // -100..100 both ways
    panel->alpha = 0.5f;
    GameObject* o = GameObject::Create("Picture");
    o->SetParent(p, false);
    o->transform().SetLocalPosition({100, 0, 0});  // half of it sticks out on the right
    auto* t = o->AddComponent<UITexture>();
    t->mainTexture = Texture::Solid(4, 4, {1, 0, 0, 1});
    // The picture is centred at x = 100 and so runs from 50 to 150, with the clip edge cutting it
    // in the middle.
    t->width = t->height = 100;
    t->color.a = 0.8f;
    Frame();
    const auto& quads = Render::frame().quads;
    // The picture is the scene's one visible thing, so a single quad is expected; stopping here
    // otherwise keeps the index below valid.
    ASSERT_EQ(quads.size(), 1u);
    const DrawQuad& q = quads[0];
    // x from UI 50 to 100 → viewport (512 + 50) / 1024 .. (512 + 100) / 1024
    EXPECT_NEAR(q.corner[0].x, 562.0f / 1024, 1e-4);
    EXPECT_NEAR(q.corner[1].x, 612.0f / 1024, 1e-4);
    EXPECT_NEAR(q.uv[0].x, 0, 1e-4);
    EXPECT_NEAR(q.uv[1].x, 0.5f, 1e-4);  // only the left half of the picture shows
    // The panel's alpha multiplies the widget's own: 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(q.color.a, 0.4f, 1e-4);

    // the part outside cannot be touched
    o->AddComponent<UIHitBox>();
    EXPECT_EQ(UI::ObjectUnder(Screen({75, 0})), o);
    // x = 125 is within the widget, which reaches 150, but beyond the clip edge at 100.
    EXPECT_EQ(UI::ObjectUnder(Screen({125, 0})), nullptr);

    // and the world's cameras never draw UI widgets
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->orthographic = true;
    cam->transform().SetPosition({0, 0, -10});
    Frame();
    // A second quad would mean that the main camera had drawn the picture as well.
    EXPECT_EQ(Render::frame().quads.size(), 1u);
}

TEST_F(UITest, WidgetsFadeAndChangeColourByTween) {
    GameObject* p = GameObject::Create("Panel");
    p->SetParent(&root->gameObject(), false);
    auto* panel = p->AddComponent<UIPanel>();
    GameObject* b = Button("Star", {0, 0}, {50, 50}, 0, p);
    auto* w = b->GetComponent<UIWidget>();
    Time::SetTimeScale(0);  // UI tweens run on real time by default
    TweenAlpha::Begin(*p, 0.5f, 0.25f);
    TweenColor::Begin(*b, 0.5f, {1, 0, 0, 0.5f});
    // Runs longer than the 0.5 seconds of both tweens, so they have reached their end values.
    World::Run(0.6f);
    EXPECT_NEAR(panel->alpha, 0.25f, 1e-4);
    EXPECT_EQ(w->color, (Color{1, 0, 0, 0.5f}));
    // The widget keeps its own alpha of 0.5, and the panel's is multiplied in when the final value
    // is asked for: 0.5 * 0.25 = 0.125.
    EXPECT_NEAR(w->finalAlpha(), 0.125f, 1e-4);
}

TEST_F(UITest, ScrollViewFollowsTheDragAndStaysInBounds) {
    GameObject* view = GameObject::Create("Scroll");
    view->SetParent(&root->gameObject(), false);
    auto* panel = view->AddComponent<UIPanel>();
    panel->clipping = true;
    panel->clipSize = {200, 200};  // top at y = 100
    auto* hit = view->AddComponent<UIHitBox>();
    // The view has a panel but no widget, so its touch area is given here, equal to the clip area.
    hit->size = {200, 200};
    auto* sv = view->AddComponent<UIScrollView>();
    sv->movement = UIScrollView::Movement::Vertical;
    GameObject* content = GameObject::Create("Content");
    content->SetParent(view, false);
    // five rows of 100 from y = 100 down to y = -400
    for (int i = 0; i < 5; ++i) {
        // Row centres are at 50, -50, -150, -250 and -350. The rows are 500 high in a window of
        // 200, so the content can move up by 300 at most, which brings the last row's lower edge
        // from -400 to -100.
        GameObject* row = Button("Row" + std::to_string(i), {0, 50.0f - 100 * i}, {180, 100}, 0, content);
        row->GetComponent<UIWidget>()->pivot = UIPivot::Center;
    }
    sv->RestrictWithinBounds();
    EXPECT_EQ(content->transform().localPosition().y, 0);  // already at the top

    struct Case {
        const char* what;
        float drag;    // UI units up
        float expect;  // the content's y afterwards
    };
    // Each case starts where the one before ended: 0 + 120 = 120, then 120 - 500 is held at 0,
    // then 0 + 900 is held at 300.
    const Case cases[] = {
        {"dragged up a little", 120, 120},
        {"dragged down past the top: stops there", -500, 0},
        {"dragged far up: stops at the bottom row", 900, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without momentum the content rests where the finger leaves it, so the position can be
        // checked right after the release.
        sv->momentumAmount = 0;
        Down({0, 0});
        Move({0, c.drag});
        Up({0, c.drag});
        EXPECT_NEAR(content->transform().localPosition().y, c.expect, 1e-3);
    }

    // momentum: the content glides on after the finger lifts, on real time, and still stays in bounds
    sv->momentumAmount = 1;
    // The last case left the content at its limit of 300, where it would have no room to glide on.
    content->transform().SetLocalPosition({0, 0, 0});
    Down({0, 0});
    Move({0, 10});
    Move({0, 20});
    Up({0, 20});
    // Measured after the release, so any further movement comes from momentum and not from the
    // drag.
    float lifted = content->transform().localPosition().y;
    Time::SetTimeScale(0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(content->transform().localPosition().y, lifted);
    // Ten seconds of frames let the glide die out, and the speed must then be exactly zero, not
    // just small.
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_LE(content->transform().localPosition().y, 300 + 1e-3);
    EXPECT_EQ(sv->velocity().Length(), 0);

    // a tap on a row still clicks the row under the finger
    g_log.clear();
    Tap({0, -30});
    // Where the glide stopped isn't fixed, so the expected row is worked out. Row i spans 100 -
    // 100 * i down to -100 * i inside the content. With the content at y = 20, the tap at -30 is
    // -50 inside it, and ceil(50 / 100) = 1 gives Row1.
    int row = static_cast<int>(std::ceil((content->transform().localPosition().y + 30) / 100));
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "Row" + std::to_string(row) + ":click"), g_log.end());
}

TEST_F(UITest, AddChildTakesTheParentsLayerAndAResetPose) {
    auto original = std::make_unique<GameObject>("Dialog");
    // Position and scale differ from the defaults on purpose, so a copy that kept them would fail
    // the checks below.
    original->transform().SetLocalPosition({30, 40, 5});
    original->transform().SetLocalScale({2, 2, 2});
    original->AddChild(std::make_unique<GameObject>("Text"));
    // The template takes over the original, which can't be used through this pointer any more.
    Template tmpl(std::move(original));
    GameObject* copy = UI::AddChild(&root->gameObject(), tmpl);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), &root->gameObject());
    EXPECT_EQ(copy->transform().localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(copy->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(copy->layer(), kUILayer);
    // The layer has to reach the children too, not just the top object of the copy.
    EXPECT_EQ(copy->FindChild("Text")->layer(), kUILayer);
}

TEST_F(UITest, PlayScriptsTapWidgetsThroughTheUICamera) {
    Button("Play", {-312, 184}, {80, 80});
    std::string why;
    // Finds the widget by its name and gives a point in screen pixels; on failure the reason is
    // left in why.
    auto point = PlayRunner::ResolvePoint({"Play"}, why);
    ASSERT_TRUE(point) << why;
    // From the screen centre: 512 - 312 = 200 across and 384 + 184 = 568 up.
    EXPECT_NEAR(point->x, 200, 1e-2);
    EXPECT_NEAR(point->y, 568, 1e-2);
}

}  // namespace
}  // namespace tt
