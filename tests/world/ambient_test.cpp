// Clouds that wrap, the camera sky on two screen shapes, a tapped item flying to the basket, a rope's
// line, and the finger drag of candies and tacks.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/mgr_tool.h"
#include "platform/host/host.h"
#include "platform/ui/input.h"
#include "world/ambient.h"
#include "world/ropes.h"
#include "world/world_support.h"

namespace tt {
namespace {

// Builds small scenes in code, steps them frame by frame and checks where things end up, which
// sounds play and which states are left. SetUp makes the main camera first, and the tests share
// it: the sky measures itself against it, and taps and drags turn world points into screen points
// through it. DragTest adds helpers that press, slide and lift one pointer. A slide leaves the
// finger down, so a test that wants a release must lift it itself.
class AmbientTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        camera = MakeMainCamera({0, 0}, 10);
        App::MgrTool();
    }
    Camera* camera = nullptr;
};

TEST_F(AmbientTest, CloudsDriftToTheirEndAndJumpToTheOther) {
    // A cloud starts at `from`, is last seen near `lastBefore` and then reads exactly `after`: the
    // left-moving one goes from 25 down to about -20, then stands at 20.
    struct Case { Cloud::MoveDirection dir; float from, lastBefore, after; };
    for (Case c : {Case{Cloud::MoveDirection::Left, 25, -20, 20}, Case{Cloud::MoveDirection::Right, -25, 20, -20}}) {
        GameObject* o = GameObject::Create("Cloud");
        o->transform().SetPosition({c.from, 5, 0});
        Cloud* cloud = Add<Cloud>(o, [&](Cloud& x) {
            x._moveDirection = c.dir;
            x.speed = 30;
        });
        float x = c.from, prev = x;
        // A step of 10 or more can only be the wrap, since the jump from -20 to 20 covers 40. The
        // loop then ends with prev at the last place before the jump and x at the place after it.
        // The limit of 200 frames makes a cloud that never wraps fail instead of hanging the test.
        for (int i = 0; i < 200 && std::abs(x - prev) < 10; ++i) {
            prev = x;
            Frame();
            x = o->transform().position().x;
        }
        EXPECT_NEAR(prev, c.lastBefore, 0.51f);  // a frame's drift past the end at most
        EXPECT_EQ(x, c.after);
        EXPECT_EQ(o->transform().position().y, 5);
        (void)cloud;
        DestroyImmediate(o);
    }
}

TEST_F(AmbientTest, SmartSkyWidthFollowsTheScreenShapeAndWrapsRoundTheCamera) {
    struct Case { float aspect, width; };
    // The width grows in step with the aspect, from 80 at 4:3: at 16:9 it is 80 / 1.3333 * 1.7778,
    // about 106.67.
    for (Case c : {Case{4.0f / 3, 80}, Case{16.0f / 9, 80 / 1.3333334f * 16 / 9}}) {
        camera->SetAspect(c.aspect);
        GameObject* o = GameObject::Create("Cloud");
        o->AddComponent<SpriteRenderer>();
        CloudSmartMove* sky = o->AddComponent<CloudSmartMove>();
        Frame();
        EXPECT_NEAR(sky->_MoveWidth, c.width, 1e-3f);
        // left behind on the right: put at the left edge of the band, at its own height above the camera
        o->transform().SetPosition({c.width / 2 + 1, 0, 30});
        // The x check below applies only if the flag is still false after the run, while height
        // and depth are checked in both cases. With width 80 the cloud stands at 41, one past the
        // right edge, and should reappear near -40.
        sky->m_HideFlag = false;
        Run(0.05f);
        if (!sky->m_HideFlag) {
            EXPECT_NEAR(o->transform().position().x, -c.width / 2, 0.1f);
        }
        EXPECT_NEAR(o->transform().position().y, sky->m_Y, 1e-3f);
        EXPECT_EQ(o->transform().position().z, 30);
        DestroyImmediate(o);
    }
}

TEST_F(AmbientTest, TappedItemHopsIntoTheBasketOnce) {
    // The test hands the item no reference to this object, yet the tapped gem must become its
    // child.
    GameObject* goods = GameObject::Create("GoodsPosition");
    goods->transform().SetPosition({6, 6, 0});
    GameObject* gem = MakeZone("Gem", {0, 0}, {1, 1});
    gem->SetTag("CPO");
    GameObject* sprite = GameObject::Create("Sprite");
    sprite->SetParent(gem, false);
    ParabolaMove* item = Add<ParabolaMove>(gem, [&](ParabolaMove& p) {
        p.spriteObject = Ref<GameObject>(sprite);
        p.afterScale = 0.5f;
    });
    Frame();
    Vec3 at = camera->WorldToScreenPoint({0, 0, 0});
    TapAt({at.x, at.y});
    EXPECT_TRUE(Playing("item_click_3") || Playing("item_click_4"));
    EXPECT_FALSE(gem->GetComponent<Collider2D>()->enabled());
    EXPECT_EQ(gem->parent(), goods);
    // The position is now local to the basket, so 0 means the gem has arrived at (6, 6) in the
    // world.
    Run(1.25f);
    EXPECT_NEAR(gem->transform().localPosition().x, 0, 0.05f);
    EXPECT_NEAR(gem->transform().localScale().x, 0.5f, 0.05f);
    EXPECT_TRUE(Playing("item_collect_1"));
    // The picture goes first; the gem object itself is still to be switched off, which the last
    // check waits for.
    EXPECT_FALSE(sprite->activeSelf());
    // The tap switched the gem's collider off, so the handler is called directly to stand for
    // another tap.
    item->OnClick();  // a second tap is nothing
    Run(1);
    EXPECT_FALSE(gem->activeSelf());
}

TEST_F(AmbientTest, RopeLineFollowsItsLinks) {
    GameObject* rope = GameObject::Create("Rope");
    auto* line = rope->AddComponent<LineRenderer>();
    std::vector<GameObject*> links;
    MyRope* r = Add<MyRope>(rope, [&](MyRope& m) {
        for (int i = 0; i < 3; ++i) {
            links.push_back(GameObject::Create("Link"));
            m.chains.emplace_back(links.back());
        }
    });
    Frame();
    EXPECT_TRUE(r->active);
    EXPECT_EQ(line->sortingOrder, 40);
    // Moving a link after the first frame shows that the line is refreshed while running, not just
    // filled at the start.
    links[2]->transform().SetPosition({1, -2, 0});
    Frame();
    // An ASSERT, because reading point 2 below needs three points.
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(2).y, -2);
}

// ------------------------------------------------------------------------------------------ drag

class DragTest : public AmbientTest {
 protected:
    // The tag doubles as the object's name. Without `body` the piece has a collider but no
    // Rigidbody2D, the case the pin below needs.
    GameObject* Piece(const char* tag, Vec2 at, bool body) {
        GameObject* o = MakeBox(tag, at, {1, 1}, nullptr, tag);
        if (body) Add<Rigidbody2D>(o, [](Rigidbody2D& b) { b.bodyType = RigidbodyType2D::Kinematic; });
        return o;
    }
    Vec2 Screen(Vec2 world) {
        Vec3 p = camera->WorldToScreenPoint({world.x, world.y, 0});
        return {p.x, p.y};
    }
    // Moves in equal steps, one per frame: {-3, 0} to {3, 0} in 10 frames is 0.6 a step, ending
    // exactly on the target. The cast to float matters, as integer division would give 0 until the
    // last step.
    void Slide(Vec2 from, Vec2 to, int frames) {
        Input::InjectPointer(0, PointerPhase::Began, Screen(from));
        Frame();
        for (int i = 1; i <= frames; ++i) {
            Input::InjectPointer(0, PointerPhase::Moved, Screen(from + (to - from) * (float(i) / frames)));
            Frame();
        }
    }
    void Lift(Vec2 at) {
        Input::InjectPointer(0, PointerPhase::Ended, Screen(at));
        Frame();
    }
};

TEST_F(DragTest, ASlideOntoACandyPicksItUpAndLetsItFall) {
    Drag* drag = camera->gameObject().AddComponent<Drag>();
    GameObject* candy = Piece("candy", {3, 0}, true);
    Frame();
    // The press lands six units left of the candy, on empty ground, so only the movement can pick
    // it up.
    Slide({-3, 0}, {3, 0}, 10);
    EXPECT_TRUE(drag->dragging);
    EXPECT_EQ(drag->connectedRB.get(), candy->GetComponent<Rigidbody2D>());
    EXPECT_FALSE(candy->GetComponent<Rigidbody2D>()->isKinematic());
    Slide({3, 0}, {3, 3}, 30);
    Run(0.5f);
    EXPECT_GT(candy->transform().position().y, 1.5f);  // it follows the finger on its spring
    Lift({3, 3});
    EXPECT_FALSE(drag->dragging);
    EXPECT_FALSE(candy->GetComponent<Rigidbody2D>()->isKinematic());  // released, it falls
}

TEST_F(DragTest, ATackStaysWhereItWasLeftAndABodilessTackFollowsTheFinger) {
    camera->gameObject().AddComponent<Drag>();
    GameObject* tack = Piece("tack", {0, 0}, true);
    GameObject* pin = Piece("tack", {-6, 0}, false);
    Frame();
    Slide({0, 0}, {2, 2}, 30);
    Run(0.5f);
    Lift({2, 2});
    EXPECT_TRUE(tack->GetComponent<Rigidbody2D>()->isKinematic());
    // Taken after the lift, so the height compared half a second later shows that the released
    // tack does not fall. The check on left.x rules out a tack that never moved from 0.
    Vec3 left = tack->transform().position();
    Run(0.5f);
    EXPECT_NEAR(tack->transform().position().y, left.y, 1e-3f);
    EXPECT_GT(left.x, 0.5f);
    // No extra time is run after this slide, unlike for the piece with a body: the pin must be at
    // the finger as soon as the last step is done.
    Slide({-6, 0}, {-4, 1}, 10);
    EXPECT_NEAR(pin->transform().position().x, -4, 0.05f);
    EXPECT_NEAR(pin->transform().position().y, 1, 0.05f);
    Lift({-4, 1});
}

// A finger that picks the candy up stops driving the truck.
TEST_F(DragTest, TheFingerThatHoldsACandyNoLongerDrives) {
    camera->gameObject().AddComponent<Drag>();
    Piece("candy", {3, 0}, true);
    Truck truck = MakeTruck({-3, -4}, false);
    Frame();
    // The truck must already be driving before the slide touches the candy, or the change to Free
    // would prove nothing.
    FingerDownAt(*truck.car, Screen({3, 0}).x);
    ASSERT_EQ(truck.car->_carState, Car::CarState::RightMove);
    Slide({3, 0}, {3, 1}, 3);
    EXPECT_EQ(truck.car->_carState, Car::CarState::Free);
    FingerUpAt(*truck.car, Screen({3, 1}).x);  // its lift is the drag's, not the truck's
    Lift({3, 1});
}

}  // namespace
}  // namespace tt
