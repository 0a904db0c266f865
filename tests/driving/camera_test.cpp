// The map camera: following with an offset inside the borders (also when not following, and with
// crossed limits), the depth zones that widen the view, and the simpler follower.
#include <gtest/gtest.h>

#include "components/collider2d_event.h"
#include "driving/camera_follow.h"
#include "driving/camera_stretch.h"
#include "driving/follow_target.h"
#include "platform/render/camera.h"
#include "platform/physics/physics2d.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Places a camera and a target or trigger zone, lets frames run and reads where the camera ends
// up. Following sets x and y, while a zone changes the depth through enter and exit events, so the
// tests check that neither disturbs the other's axes. Component fields are filled in before the
// first frame, or before the component is added where it works on them at once. Positions can be
// compared closely because the waits run past the end of each easing, except where a half-finished
// move is the point.
class MapCameraTest : public GameTest {
 protected:
    GameObject* MakeCamera(Vec3 at) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition(at);
        cam->AddComponent<Camera>();
        return cam;
    }
};

// One row of the border table. While following, the expected x and y are the target plus the
// deviation (2, 3), then brought inside the borders that are switched on: target (10, 1) gives
// (12, 4). The expected z is the camera's own starting depth.
struct FollowCase {
    const char* what;
    bool follow;
    Vec3 target;
    bool horizontal, vertical;
    // The two pairs run in opposite directions: the smaller limit comes first for horizontal and
    // second for vertical.
    Vec2 hBorder, vBorder;  // (left, right), (upper, lower)
    Vec3 expected;
};

TEST_F(MapCameraTest, FollowTargetKeepsTheOffsetInsideTheBorders) {
    const FollowCase cases[] = {
        {"inside", true, {10, 1, 0}, true, true, {-5, 50}, {20, 0}, {12, 4, -114.5f}},
        {"left of the left limit", true, {-20, 1, 0}, true, true, {-5, 50}, {20, 0}, {-5, 4, -114.5f}},
        {"right of the right limit", true, {80, 1, 0}, true, true, {-5, 50}, {20, 0}, {50, 4, -114.5f}},
        {"above the upper limit", true, {10, 30, 0}, true, true, {-5, 50}, {20, 0}, {12, 20, -114.5f}},
        {"below the lower limit", true, {10, -9, 0}, true, true, {-5, 50}, {20, 0}, {12, 0, -114.5f}},
        {"no horizontal border", true, {80, 1, 0}, false, true, {-5, 50}, {20, 0}, {82, 4, -114.5f}},
        {"no vertical border", true, {10, 30, 0}, true, false, {-5, 50}, {20, 0}, {12, 33, -114.5f}},
        // not following: where the camera is now (3, 40) is still brought inside
        {"not following", false, {10, 1, 0}, true, true, {5, 50}, {20, 0}, {5, 20, -114.5f}},
        // crossed limits: the second test of each pair wins
        {"crossed horizontal", true, {10, 1, 0}, true, false, {30, 20}, {0, 0}, {20, 4, -114.5f}},
        {"crossed vertical", true, {10, 1, 0}, false, true, {0, 0}, {2, 8}, {12, 8, -114.5f}},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from an empty world, so no camera or follower of an earlier row is left
        // to act.
        World::Reset();
        GameObject* cam = MakeCamera({3, 40, -114.5f});
        GameObject* target = GameObject::Create("Truck");
        target->transform().SetPosition(c.target);
        auto* follow = cam->AddComponent<FollowTarget>();
        follow->target = target;
        follow->isFollow = c.follow;
        follow->deviation = {2, 3};
        follow->horizontal = c.horizontal;
        follow->vertical = c.vertical;
        follow->horizontalBorderForScene = c.hBorder;
        follow->verticalBorderForScene = c.vBorder;
        // One frame is enough: this follower goes straight to its place without easing. With
        // crossed limits 30 and 20, x = 12 is raised to 30 and then lowered to 20; with upper 2
        // and lower 8, y = 4 is lowered to 2 and then raised to 8.
        Frame();
        Vec3 p = cam->transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4);  // the depth is never the follower's
    }
}

TEST_F(MapCameraTest, FollowTargetHasTheLastWordOverOtherMovesInTheFrame) {
    GameObject* cam = MakeCamera({0, 0, -100});
    GameObject* target = GameObject::Create("Truck");
    auto* follow = cam->AddComponent<FollowTarget>();
    follow->target = target;
    // Borders far beyond both the target and the tween's end, so clamping can't be what holds the
    // camera at 0, 0.
    follow->horizontalBorderForScene = {-100, 100};
    follow->verticalBorderForScene = {100, -100};
    // The tween pulls on all three axes at once. The follower has to write x and y after it within
    // the frame, or the camera would drift towards 30, 30.
    TweenPosition::Begin(*cam, 0.2f, {30, 30, -140});
    Run(0.3f);
    Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, -140, 1e-3);  // only the depth of a tween shows
    Destroy(target);
    Frame();
    Frame();  // a vanished target leaves the camera where it was
    EXPECT_NEAR(cam->transform().position().x, 0, 1e-4);
}

// Sets up a trigger zone, a camera at depth -114.5 and a player collider. Enter and Exit hand the
// event straight to the zone's listeners, so they work only after the first frame, when the zone
// has subscribed.
class CameraStretchZoneTest : public MapCameraTest {
 protected:
    void SetUp() override {
        MapCameraTest::SetUp();
        cam = MakeCamera({4, 2, -114.5f});
        zone = GameObject::Create("Zone");
        zone->AddComponent<BoxCollider2D>()->isTrigger = true;
        stretch = zone->AddComponent<CameraStretch>();
        // Set before the first frame. The way out is 25.5 units, from -114.5 to -140, and takes 1
        // s.
        stretch->targetPosZ = -140;
        stretch->stretchTime = 1;
        player = GameObject::Create("Body");
        player->SetTag("Player");
        player->transform().SetPosition({100, 100, 0});  // far from the zone: only the test's calls count
        playerCollider = player->AddComponent<BoxCollider2D>();
        Frame();  // start: the zone finds the camera and subscribes
    }
    void Enter(Collider2D& c) { Collider2DEvent::Get(zone)->OnTriggerEnter2D(c); }
    void Exit(Collider2D& c) { Collider2DEvent::Get(zone)->OnTriggerExit2D(c); }
    float Z() const { return cam->transform().position().z; }

    GameObject* cam = nullptr;
    GameObject* zone = nullptr;
    GameObject* player = nullptr;
    CameraStretch* stretch = nullptr;
    BoxCollider2D* playerCollider = nullptr;
};

TEST_F(CameraStretchZoneTest, ThePlayerInsideBacksTheCameraAwayAndLeavingBringsItBack) {
    EXPECT_NEAR(stretch->startPosZ, -114.5f, 1e-4);
    Enter(*playerCollider);
    // Halfway in time the depth must lie between both ends, which rules out a jump. After 1.2 s in
    // all the move is over.
    Run(0.5f);
    EXPECT_LT(Z(), -115);
    EXPECT_GT(Z(), -140);
    Run(0.7f);
    EXPECT_NEAR(Z(), -140, 1e-3);
    EXPECT_NEAR(cam->transform().position().x, 4, 1e-4);
    Exit(*playerCollider);
    Run(1.2f);
    EXPECT_NEAR(Z(), -114.5f, 1e-3);
}

TEST_F(CameraStretchZoneTest, LeavingBeforeTheViewHasWidenedTurnsBackFromWhereItStands) {
    Enter(*playerCollider);
    Run(0.4f);
    float reached = Z();
    ASSERT_LT(reached, -115);
    // Both limits make sure the exit comes in mid-move; at either end the test would prove nothing
    // about turning back.
    ASSERT_GT(reached, -139);
    Exit(*playerCollider);
    Frame();
    EXPECT_GT(Z(), reached - 0.5f);  // no jump to the far end first
    EXPECT_LT(Z(), -114.5f);
    // The way out lasted 0.4 s, so the way back must be done by now; one that took the full 1 s
    // would still be under way.
    Run(0.45f);
    EXPECT_NEAR(Z(), -114.5f, 1e-3);  // the way back is as long as the way out was
}

TEST_F(CameraStretchZoneTest, OnlyThePlayersVehicleCounts) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({-100, 100, 0});
    auto* c = crate->AddComponent<BoxCollider2D>();
    for (const char* tag : {"Untagged", "Wheel", "ScrapCar"}) {
        crate->SetTag(tag);
        Enter(*c);
        // Long enough for a zone that reacted to have moved the depth visibly.
        Run(0.3f);
        EXPECT_NEAR(Z(), -114.5f, 1e-4) << tag;
    }
}

// A map whose camera has no limits set (both corners at 0, 0) lets it go wherever the truck goes.
TEST_F(MapCameraTest, CameraFollowWithoutLimitsGoesWhereverTheTargetGoes) {
    GameObject* camObj = GameObject::Create("Side Camera");
    Camera* c = camObj->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    c->SetAspect(16.0f / 9.0f);
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({100, -30, 0});
    auto made = std::make_unique<CameraFollow>();
    made->_Target = target;
    made->_XSmooth = 2;
    made->_YSmooth = 2;
    camObj->AddComponent(std::move(made));
    // Past the easing time of 1 / 2 = 0.5 s. If the corners at 0, 0 counted as limits, the camera
    // would be held at 0, 0 instead.
    Run(0.6f);
    EXPECT_NEAR(camObj->transform().position().x, 100, 1e-4);
    EXPECT_NEAR(camObj->transform().position().y, -30, 1e-4);
}

TEST_F(MapCameraTest, CameraFollowEasesInThenTracksInsideWidenedLimits) {
    GameObject* camObj = GameObject::Create("Side Camera");
    Camera* c = camObj->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    c->SetAspect(16.0f / 9.0f);
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({100, 2, 0});
    // fields set before creation, as scene data would
    auto made = std::make_unique<CameraFollow>();
    made->_Target = target;
    made->_MaxXAndY = {40, 10};
    made->_MinXAndY = {-40, -10};
    made->_XSmooth = 2;
    made->_YSmooth = 2;
    // The limits are adjusted while the component is being added; the checks that follow run
    // before any frame.
    auto* follow = static_cast<CameraFollow*>(camObj->AddComponent(std::move(made)));
    EXPECT_TRUE(follow->m_Limit);
    // How much further a 16:9 view reaches to each side than a 4:3 one at half-height 5: (1.778 -
    // 1.333) × 5 = 2.222. The horizontal limits move inwards by that much, from ±40 to ±37.778, so
    // the wider picture doesn't show more of the map's edge.
    float widen = (16.0f / 9.0f - 4.0f / 3.0f) * 5;
    EXPECT_NEAR(follow->_MaxXAndY.x, 40 - widen, 1e-4);
    EXPECT_NEAR(follow->_MinXAndY.x, -40 + widen, 1e-4);
    Run(0.6f);  // past 1 / smooth: exact
    // The target at 100 lies outside, so x stops at the narrowed limit, while y = 2 is followed as
    // it is.
    EXPECT_NEAR(camObj->transform().position().x, 40 - widen, 1e-4);
    EXPECT_NEAR(camObj->transform().position().y, 2, 1e-4);
    target->transform().SetPosition({10, -30, 0});
    // Once eased in, a single frame covers the whole distance. The vertical limits were not
    // narrowed, so -30 stops at exactly -10.
    Frame();
    EXPECT_NEAR(camObj->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(camObj->transform().position().y, -10, 1e-4);
}

}  // namespace
}  // namespace tt
