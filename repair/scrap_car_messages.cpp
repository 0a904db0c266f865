/*
 * Answers the stations' questions about the wreck and sees the finished car off: it finds the kind
 * behind a car name, tells whether the wheels are done, saves the names of the fitted wheels and
 * gives the car its push. Markers are shared references that turn null once a station destroys
 * them.
 */
#include "repair/scrap_car_messages.h"

#include "components/fill_sprite.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/settings.h"
#include "platform/physics/physics2d.h"
#include "repair/wheel_change.h"

namespace tt {

// The position in kNewCarNames is the ScrapCarName value: "NewPickup" gives 3, while "NewPickUp"
// gives -1 because case counts. Check for -1 before using the result as an index.
int ScrapCarKindOf(const std::string& carName) {
    for (int i = 0; i < kScrapCarKinds; ++i)
        if (carName == kNewCarNames[i]) return i;
    return -1;
}

void ScrapCarMessages::OnStart() {
    Rigidbody2D* body = GetComponent<Rigidbody2D>();
    // COM is placed in the world but the body takes a local point, hence the conversion.
    if (body && COM) body->SetCenterOfMass(transform().InverseTransformPoint(COM->transform().position()).xy());
}

void ScrapCarMessages::CarGo() {
    // Added to the present velocity: a car at rest leaves at 9 units a second, and vertical motion
    // is kept.
    if (Rigidbody2D* body = GetComponent<Rigidbody2D>()) body->SetVelocity(body->velocity() + Vec2{9, 0});
}

void ScrapCarMessages::GetWheelName() {
    // A site without a fitted wheel stores an empty name: the map then keeps the car's own wheel rather
    // than dressing it in whatever an earlier run left in the setting.
    auto nameOn = [this](const Ref<GameObject>& site, const char* key) {
        GameObject* wheel = site ? site->FindChild("NewWheel") : nullptr;
        NewWheelManage* manage = wheel ? wheel->GetComponent<NewWheelManage>() : nullptr;
        if (!manage)
            LogWarning("ScrapCarMessages on '" + gameObject().Path() + "': no wheel 'NewWheel' fitted on the " +
                       (site ? "site '" + site->Path() + "'" : std::string("missing site")) + "; '" + key +
                       "' is left empty");
        Settings::SetString(key, manage ? manage->wheelName : "");
    };
    // The car faces right, so its left wheel is the back one.
    nameOn(leftWheel, "BackWheelName");
    nameOn(rightWheel, "FrontWheelName");
}

bool ScrapCarMessages::WheelsDone() const {
    // One remaining marker is enough for false; an empty list counts as done.
    for (const Ref<GameObject>& point : wheelPoint)
        if (point) return false;
    return true;
}

TT_REGISTER_COMPONENT(ScrapCarMessages) {
    t.Field("glassPoint", &ScrapCarMessages::glassPoint);
    t.Field("doorPoint", &ScrapCarMessages::doorPoint);
    t.Field("lightPoint", &ScrapCarMessages::lightPoint);
    t.Field("coverPoint", &ScrapCarMessages::coverPoint);
    t.Field("jamPoint", &ScrapCarMessages::jamPoint);
    t.Field("flowerPoint", &ScrapCarMessages::flowerPoint);
    t.Field("roofPoint", &ScrapCarMessages::roofPoint);
    t.Field("fillerPoint", &ScrapCarMessages::fillerPoint);
    t.Field("wheelPoint", &ScrapCarMessages::wheelPoint);
    t.Field("oilCap", &ScrapCarMessages::oilCap);
    t.Field("glitter", &ScrapCarMessages::glitter);
    t.Field("leftWheel", &ScrapCarMessages::leftWheel);
    t.Field("rightWheel", &ScrapCarMessages::rightWheel);
    t.Field("COM", &ScrapCarMessages::COM);
    t.Field("_fillSprite", &ScrapCarMessages::_fillSprite);
}

}  // namespace tt
