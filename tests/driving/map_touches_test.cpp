// Touches on the real maps: a finger on a button or a dialog never drives the truck, and a tap on the
// wreck reaches the wreck though a camera depth zone covers it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driving/camera_stretch.h"
#include "driving/follow_target.h"
#include "driving/map_support.h"
#include "driving/scrap_car.h"
#include "menus/home.h"
#include "platform/ui/ui.h"
#include "store/confirm_view.h"

namespace tt {
namespace {

class MapTouchTest : public MapTest {};

bool Driving(const Car& car) {
    return car._carState == Car::CarState::RightMove || car._carState == Car::CarState::LeftMove;
}

// A finger held on the home button, or on a part of the confirm view the back key opens (its shade, its
// board, the button that stays): the truck keeps standing, also once the view has closed. A finger on
// open ground still drives.
TEST_F(MapTouchTest, FingersOnButtonsAndDialogsNeverDriveTheTruck) {
    enum class Where { Home, Shade, Board, Stay };
    const struct {
        const char* what;
        Where where;
    } cases[] = {{"home button", Where::Home}, {"confirm view's shade", Where::Shade},
                 {"confirm view's board", Where::Board}, {"stay button", Where::Stay}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadMap("e_01", "bluereliefcar"));
        ASSERT_TRUE(car);
        Run(1.5f);  // settled at the spawn
        float start = ChassisX();
        std::optional<Vec2> at;
        if (c.where == Where::Home) {
            GameObject* home = Find("UI Root")->FindChild("Home");
            ASSERT_TRUE(home && home->GetComponent<Home>());
            at = UI::ScreenPointOf(*home);
        } else {
            Input::InjectKey(Key::Escape, true);
            Frame();
            Input::InjectKey(Key::Escape, false);
            Frame();
            ConfirmView* view = FindObjectOfType<ConfirmView>();
            ASSERT_TRUE(view && view->closeButton);
            GameObject* board = view->gameObject().FindChild("Board");
            ASSERT_TRUE(board);
            if (c.where == Where::Shade) at = ScreenAt(0.95f, 0.1f);
            if (c.where == Where::Board) at = *UI::ScreenPointOf(*board) + Vec2{0, 120};
            if (c.where == Where::Stay) at = UI::ScreenPointOf(*view->closeButton);
        }
        ASSERT_TRUE(at);
        Down(*at);
        Run(1.0f);
        EXPECT_FALSE(Driving(*car)) << "state " << static_cast<int>(car->_carState);
        Up(*at);
        if (c.where == Where::Stay) {
            Run(0.5f);
            ASSERT_FALSE(FindObjectOfType<ConfirmView>()) << "the stay button did not close the view";
        }
        Run(1.0f);
        EXPECT_FALSE(Driving(*car));
        EXPECT_NEAR(ChassisX(), start, 0.2f);
    }
    Down(ScreenAt(0.95f, 0.45f));
    EXPECT_EQ(car->_carState, Car::CarState::RightMove);
    Up(ScreenAt(0.95f, 0.45f));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The camera over the wreck as it will be while the machine works: a touch on the wreck's body and on
// each of its wheels lands on the wreck, though the depth zone "Stretch 1" lies over all of it.
TEST_F(MapTouchTest, TouchOnTheWreckReachesItThroughTheDepthZoneOnEveryMap) {
    for (const char* map : kMaps) {
        SCOPED_TRACE(map);
        ASSERT_TRUE(LoadMap(map, "bluereliefcar"));
        ASSERT_TRUE(spm->scrapTarget);
        ScrapCar* scrap = spm->scrapTarget->GetComponent<ScrapCar>();
        ASSERT_TRUE(scrap && scrap->sCarBody);
        Run(2.5f);  // landed and frozen where it lies
        Camera* cam = Camera::main();
        cam->GetComponent<FollowTarget>()->isFollow = false;
        Vec3 body = scrap->sCarBody->transform().position();
        cam->transform().SetPosition({body.x + 4.5f, body.y + 1.5f, -114.5f});
        Frame();

        std::vector<GameObject*> parts{scrap->sCarBody.get()};
        for (auto& w : scrap->sWheel) parts.push_back(w.get());
        for (GameObject* part : parts) {
            ASSERT_TRUE(part);
            SCOPED_TRACE(part->name());
            Vec3 p = part->transform().position();
            bool zoned = false;  // the fault needs a zone under the finger: make sure there is one
            for (Collider2D* c : Physics2D::OverlapPointAll(p.xy()))
                zoned = zoned || (c->isTrigger && c->GetComponent<CameraStretch>());
            EXPECT_TRUE(zoned);
            GameObject* touched = UI::ObjectUnder(cam->WorldToScreenPoint(p).xy());
            EXPECT_TRUE(touched && touched->GetComponentInParent<ScrapCar>() == scrap)
                << "touched " << (touched ? touched->Path() : "nothing");
        }
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace tt
