// Dragging through real touches: the first movement of a press only sets the reference, a second finger
// changes nothing, the drag scale works along the moved object's own axes, and a panorama keeps within
// the part of it the screen cannot show.
#include <gtest/gtest.h>

#include <string>

#include "components/drag_object.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// An orthographic main camera showing 10 × 7.5 units around the origin.
class DragTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Input::Reset();
        UI::ResetTouches();
        UI::Install();
        GameObject* c = GameObject::Create("Main Camera");
        c->SetTag("MainCamera");
        c->transform().SetPosition({0, 0, -10});
        camera = c->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 3.75f;
    }
    void TearDown() override {
        UI::SetWorldPicker(nullptr);
        Input::Reset();
        UI::ResetTouches();
        GameTest::TearDown();
    }
    // A touchable box of the world with a drag component (made inactive first so its fields can be set
    // before it is enabled).
    template <class T = DragObject>
    T* Draggable(const std::string& name, Vec2 at, Vec2 size = {1, 1}) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<BoxCollider2D>()->size = size;
        return o->AddComponent<T>();
    }
    Vec2 Screen(Vec2 world) const { return camera->WorldToScreenPoint({world.x, world.y, 0}).xy(); }
    void Down(Vec2 world, int id = 0) { Input::InjectPointer(id, PointerPhase::Began, Screen(world)); Frame(); }
    void Move(Vec2 world, int id = 0) { Input::InjectPointer(id, PointerPhase::Moved, Screen(world)); Frame(); }
    void Up(Vec2 world, int id = 0) { Input::InjectPointer(id, PointerPhase::Ended, Screen(world)); Frame(); }
    // A finger goes down at `from`, moves a hair (the reference), then to `to`, and lifts.
    void Stroke(Vec2 from, Vec2 to) {
        Down(from);
        Move(from + (to - from) * 0.01f);
        Move(to);
        Up(to);
    }
    static Vec2 At(const GameObject& o) { return o.transform().position().xy(); }

    Camera* camera = nullptr;
};

#define EXPECT_AT(object, X, Y)                          \
    do {                                                 \
        EXPECT_NEAR(At(object).x, (X), 2e-3) << "x";     \
        EXPECT_NEAR(At(object).y, (Y), 2e-3) << "y";     \
    } while (0)

TEST(PlaneTest, RaysMeetThePlaneInFrontOfThemOnly) {
    Plane p({0, 0, -1}, {5, 5, 2});  // z = 2, facing a camera at negative z
    float enter = 0;
    EXPECT_TRUE(p.Raycast({{1, 1, -8}, {0, 0, 1}}, enter));
    EXPECT_FLOAT_EQ(enter, 10);
    EXPECT_FALSE(p.Raycast({{1, 1, 4}, {0, 0, 1}}, enter));  // behind the ray
    EXPECT_FALSE(p.Raycast({{1, 1, -8}, {1, 0, 0}}, enter));  // parallel
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({0, 0, -1}), 3);
}

TEST_F(DragTest, TheFirstMovementOnlyFixesTheReferenceThenTheObjectFollowsTheFinger) {
    DragObject* drag = Draggable("Crate", {0, 0});
    GameObject& crate = drag->gameObject();
    Frame();
    Down({0.2f, 0.1f});
    EXPECT_TRUE(drag->pressed());
    Move({1.2f, 0.1f});
    EXPECT_AT(crate, 0, 0);
    Move({2.2f, 0.1f});
    EXPECT_AT(crate, 1, 0);
    Move({2.2f, -0.9f});
    EXPECT_AT(crate, 1, -1);
    EXPECT_NEAR(drag->_CurrentPos.x, 2.2f, 2e-3);
    EXPECT_NEAR(drag->_CurrentPos.y, -0.9f, 2e-3);
    Up({2.2f, -0.9f});
    EXPECT_FALSE(drag->pressed());
}

TEST_F(DragTest, AWidgetMovesInUIUnitsOnThePlaneOfTheUICamera) {
    GameObject* root = &UIRoot::Get()->gameObject();
    GameObject* card = GameObject::Create("Card");
    card->SetParent(root, false);
    card->transform().SetLocalPosition({100, 50, 0});
    auto* w = card->AddComponent<UIWidget>();
    w->width = w->height = 80;
    card->AddComponent<UIHitBox>();
    card->AddComponent<DragObject>();
    Frame();
    // the reference screen: UI (0, 0) is the middle, one UI unit a pixel
    auto at = [](Vec2 ui, PointerPhase phase) { Input::InjectPointer(0, phase, {512 + ui.x, 384 + ui.y}); };
    at({100, 50}, PointerPhase::Began);
    Frame();
    at({110, 50}, PointerPhase::Moved);
    Frame();
    at({210, 20}, PointerPhase::Moved);
    Frame();
    at({210, 20}, PointerPhase::Ended);
    Frame();
    EXPECT_NEAR(card->transform().localPosition().x, 200, 1e-2);
    EXPECT_NEAR(card->transform().localPosition().y, 20, 1e-2);
}

TEST_F(DragTest, ASecondFingerDoesNotDisturbTheDragInProgress) {
    DragObject* drag = Draggable("Crate", {0, 0}, {3, 3});
    GameObject& crate = drag->gameObject();
    Frame();
    Down({0, 0}, 0);
    Move({0.5f, 0}, 0);
    Down({1, 1}, 1);  // on the crate too
    Move({1, 2}, 1);
    Move({1, 3}, 1);
    EXPECT_AT(crate, 0, 0);
    Up({1, 3}, 1);
    EXPECT_TRUE(drag->pressed());
    Move({1.5f, 0}, 0);
    EXPECT_AT(crate, 1, 0);
    Up({1.5f, 0}, 0);
    EXPECT_FALSE(drag->pressed());
}

TEST_F(DragTest, TheDragScaleWorksAlongTheMovedObjectsOwnAxes) {
    // a handle on a turned arm: the arm moves, only along its own y (which points to the world's -x)
    GameObject* arm = GameObject::Create("Arm");
    arm->transform().SetEulerAngles({0, 0, 90});
    DragObject* drag = Draggable("Handle", {0, 0}, {4, 4});
    drag->m_Transform = arm;
    drag->_DragScale = {0, 1};
    Frame();
    Down({0, 0});
    Move({0.1f, 0.1f});
    Move({0.6f, 1.1f});  // half a unit right and one up
    EXPECT_AT(*arm, 0.5f, 0);
    EXPECT_AT(drag->gameObject(), 0, 0);
    Up({0.6f, 1.1f});

    // enabling again points the component back at its own object
    drag->SetEnabled(false);
    drag->SetEnabled(true);
    EXPECT_EQ(drag->m_Transform.get(), &drag->gameObject());
}

TEST_F(DragTest, APressHeldWhileTheComponentWasOffDoesNotLockItsNextPress) {
    DragObject* drag = Draggable("Grip", {0, 0});
    GameObject& grip = drag->gameObject();
    Frame();
    Down({0, 0}, 1);
    Move({0.1f, 0}, 1);
    drag->SetEnabled(false);  // the pump takes the grip back while the finger is still down
    Move({1, 0}, 1);
    Up({1, 0}, 1);
    EXPECT_AT(grip, 0, 0);
    drag->SetEnabled(true);
    Down({0, 0});  // another finger this time
    Move({0.1f, 0});
    Move({1.1f, 0});
    EXPECT_AT(grip, 1, 0);
}

TEST_F(DragTest, APanoramaMovesOnlyOverThePartTheScreenCannotShow) {
    struct Case {
        const char* what;
        Vec2 range;
        DragRangeObject::Side side;
        float startX;     // where it stands once enabled
        Vec2 xs, ys;      // the extremes a drag reaches
    } cases[] = {
        {"20 wide, centred", {20, 7.5f}, DragRangeObject::Side::Center, 2, {-3, 7}, {0, 0}},
        {"20 wide, right end first", {20, 7.5f}, DragRangeObject::Side::Right, -3, {-3, 7}, {0, 0}},
        {"20 wide, left end first", {20, 7.5f}, DragRangeObject::Side::Left, 7, {-3, 7}, {0, 0}},
        {"narrower than the screen", {8, 7.5f}, DragRangeObject::Side::Right, 2, {2, 2}, {0, 0}},
        {"taller than the screen", {8, 9.5f}, DragRangeObject::Side::Center, 2, {2, 2}, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* pano = GameObject::Create("Panorama");
        pano->SetActive(false);
        pano->transform().SetPosition({2, 0, 0});
        auto* drag = pano->AddComponent<DragRangeObject>();
        drag->_MoveRange = c.range;
        drag->_Side = c.side;
        drag->_CenterPos = {2, 0, 0};
        pano->SetActive(true);
        UI::SetWorldPicker([pano](Vec2) { return pano; });
        Frame();
        EXPECT_AT(*pano, c.startX, 0);

        // two strokes right and up across the screen, then two back left and down
        for (int i = 0; i < 2; ++i) Stroke({-4.5f, -3}, {4.5f, 3});
        EXPECT_AT(*pano, c.xs.y, c.ys.y);
        for (int i = 0; i < 2; ++i) Stroke({4.5f, 3}, {-4.5f, -3});
        EXPECT_AT(*pano, c.xs.x, c.ys.x);

        drag->RePos();
        EXPECT_AT(*pano, c.startX, 0);
        drag->SetEnabled(false);  // enabling again does not push the first end further out
        drag->SetEnabled(true);
        EXPECT_AT(*pano, c.startX, 0);
        DestroyImmediate(pano);
    }
    EXPECT_EQ(CountLogs("not orthographic"), 0);
}

TEST_F(DragTest, APanoramaWokenBeforeTheCameraTakesItsRangesAtTheStart) {
    camera->SetEnabled(false);  // the camera comes later in the scene
    GameObject* pano = GameObject::Create("Panorama");
    pano->SetActive(false);
    auto* drag = pano->AddComponent<DragRangeObject>();
    drag->_MoveRange = {20, 7.5f};
    drag->_Side = DragRangeObject::Side::Right;
    pano->SetActive(true);
    camera->SetEnabled(true);
    Frame();
    EXPECT_AT(*pano, -5, 0);
    EXPECT_EQ(drag->xMoveRange(), (Vec2{-5, 5}));
    EXPECT_EQ(CountLogs("no main camera"), 0);
}

TEST_F(DragTest, APerspectiveMainCameraIsWarnedAbout) {
    camera->orthographic = false;
    Draggable<DragRangeObject>("Panorama", {0, 0});
    EXPECT_EQ(CountLogs("Main camera is not orthographic camera!"), 1);
}

}  // namespace
}  // namespace tt
