// Cameras: where world points land on the screen and back, for the maps' perspective camera and an
// orthographic one, viewport conversions, rays, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// The cameras look along +z, so one placed at this z has the plane z = 0 at 114.5 units in front
// of it. That is the screen z the cases below expect.
constexpr float kMapDepth = -114.5f;

// The tolerance is absolute and applies to each component. The default suits pixels and world
// units; viewport checks pass 1e-4, because 0.01 of the view's width would already be about 10
// pixels.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public ::testing::Test {
 protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
    // Field of view, orthographic size and clip planes stay at their defaults, and the expected
    // numbers rest on them: 60° vertically, and 5 units from the centre to the top in orthographic
    // view. The pointer must not be used after World::Reset().
    Camera* MakeCamera(Vec3 at, bool orthographic, const std::string& tag = "MainCamera") {
        GameObject* o = GameObject::Create("Camera");
        o->SetTag(tag);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<Camera>();
        c->orthographic = orthographic;
        return c;
    }
};

TEST_F(CameraTest, WorldToScreenAndBack) {
    // the screen is 1024 × 768 (no host running); 60° vertical field of view
    const float half = 114.5f * std::tan(30 * kDeg2Rad);  // half the height seen at z = 0
    // The z of a screen point is the distance in front of the camera in world units, which is what
    // lets the same point be turned back into a world position.
    struct Case {
        const char* name;
        Vec3 camera;
        bool orthographic;
        Vec3 world, screen;
    };
    // At z = 0 half the height is about 66.1 units. At z = 114.5 the distance is 229 and half the
    // height doubles to 132.2, so x = 66.1 lands at half of 384 pixels, 192 right of the centre.
    // In orthographic view half the width is 5 * 4 / 3 = 20 / 3 at any depth.
    const Case cases[] = {
        {"centre of a map", {0, 0, kMapDepth}, false, {0, 0, 0}, {512, 384, 114.5f}},
        {"top right corner at z = 0", {0, 0, kMapDepth}, false, {half * 4 / 3, half, 0}, {1024, 768, 114.5f}},
        {"camera moved: what it follows is centred", {10, 5, kMapDepth}, false, {10, 5, 0}, {512, 384, 114.5f}},
        {"scenery twice as far is drawn half as far out", {0, 0, kMapDepth}, false, {half, 0, 114.5f},
         {512 + 192, 384, 229}},
        {"orthographic: depth does not shrink", {0, 0, -10}, true, {-20.0f / 3, -5, 40}, {0, 0, 50}},
        {"orthographic bottom right", {1, 1, -10}, true, {1 + 20.0f / 3, -4, 0}, {1024, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Camera* cam = MakeCamera(c.camera, c.orthographic);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        // The way back starts from the expected screen point, not the computed one, so an error in
        // one direction cannot be cancelled by the same error in the other.
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        Vec3 v = cam->WorldToViewportPoint(c.world);
        ExpectNear(v, {c.screen.x / 1024, c.screen.y / 768, c.screen.z}, 1e-4f);
        ExpectNear(cam->ViewportToWorldPoint(v), c.world);
        ExpectNear(cam->ScreenToViewportPoint(c.screen), v, 1e-4f);
    }
}

TEST_F(CameraTest, ZoomingAlongDepthAndAspect) {
    Camera* cam = MakeCamera({0, 0, kMapDepth}, false);
    float far = cam->WorldToScreenPoint({5, 0, 0}).x;
    // Halving the distance doubles the offset from the centre: x = 5 goes from about 29 pixels to
    // about 58.
    cam->transform().SetPosition({0, 0, kMapDepth / 2});  // closer: the same point moves outwards
    EXPECT_NEAR(cam->WorldToScreenPoint({5, 0, 0}).x - 512, 2 * (far - 512), 0.01f);

    EXPECT_FLOAT_EQ(cam->aspect(), 4.0f / 3.0f);
    cam->SetAspect(-1);  // refused
    EXPECT_FLOAT_EQ(cam->aspect(), 4.0f / 3.0f);
    cam->SetAspect(2);
    // Viewport x = 1 is the right edge. At depth 10 half the height is 5.77, and the aspect of 2
    // makes half the width 11.55; the camera stands at x = 0, so that is the world x itself.
    EXPECT_NEAR(cam->ViewportToWorldPoint({1, 0.5f, 10}).x, 2 * 10 * std::tan(30 * kDeg2Rad), 1e-3f);
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndHitWhatTheScreenShows) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        World::Reset();
        Camera* cam = MakeCamera({2, 1, kMapDepth}, ortho);
        Vec3 screen{800, 100, 0};
        Ray ray = cam->ScreenPointToRay(screen);
        EXPECT_NEAR(ray.origin.z, kMapDepth + cam->nearClipPlane, 1e-3f);
        EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
        // where the ray crosses z = 0 is the world point under that screen point
        float t = -ray.origin.z / ray.direction.z;
        // Passing 114.5 as the depth puts the converted point on z = 0 too, so both sides name the
        // same spot for either kind of camera.
        ExpectNear(ray.GetPoint(t), cam->ScreenToWorldPoint({screen.x, screen.y, -kMapDepth}));
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    // This camera is made first but has the wrong tag, so creation order alone cannot make it the
    // main one.
    Camera* other = MakeCamera({0, 0, 0}, true, "Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera({0, 0, 0}, true);
    Camera* second = MakeCamera({0, 0, 0}, true);
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled again before it is destroyed, so the null below comes from the destruction and not
    // from the switch. The second camera's object is still inactive.
    first->SetEnabled(true);
    DestroyImmediate(&first->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    // every drawing camera, lowest depth first
    other->depth = 5;
    second->gameObject().SetActive(true);
    second->depth = -1;
    // The tag plays no part in this list: the untagged camera is in it, after the one with depth
    // -1.
    EXPECT_EQ(Camera::drawing(), (std::vector<Camera*>{second, other}));
}

}  // namespace
}  // namespace tt
