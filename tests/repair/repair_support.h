#pragma once
// The real "repair" scene for the shop's tests, with the wreck the setting names, and fingers on it.
#include <gtest/gtest.h>

#include <string>

#include "app/play_script.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "repair/reoair_shop_manage.h"
#include "support/game_fixture.h"

namespace tt {

class ShopTest : public GameTest {
 protected:
    // Opens the shop with "CarName" = carName and lets the wreck come up.
    ReoairShopManage* OpenShop(const std::string& carName, float seconds = 1.2f) {
        Settings::SetString("CarName", carName);
        Settings::SetString("Scene", "e_01");
        if (!SceneManager::LoadScene("repair")) return nullptr;
        Frame();
        Run(seconds);
        return FindObjectOfType<ReoairShopManage>();
    }
    // Where the main camera shows a world object, in screen pixels.
    static Vec2 ScreenOf(const GameObject& o) {
        Vec3 p = Camera::main()->WorldToScreenPoint(o.transform().position());
        return {p.x, p.y};
    }
    void Down(const GameObject& o, int finger) { Input::InjectPointer(finger, PointerPhase::Began, ScreenOf(o)); }
    // Moves a finger to where `o` is, in `steps` frames from `from`.
    void MoveTo(Vec2 from, const GameObject& o, int finger, int steps = 30) {
        Vec2 to = ScreenOf(o);
        for (int i = 1; i <= steps; ++i) {
            Input::InjectPointer(finger, PointerPhase::Moved, from + (to - from) * (static_cast<float>(i) / steps));
            Frame();
        }
    }
    void Up(const GameObject& o, int finger) { Input::InjectPointer(finger, PointerPhase::Ended, ScreenOf(o)); }
};

}  // namespace tt
