/*
 * Gives a map car's wheel the picture and size of the wheel chosen earlier. OnStart reads the
 * stored name for its axle, turns it into an index, and uses that one index for both the scene's
 * sprites and this car's scales. If any step fails it returns before changing anything, so the
 * wheel keeps its own look.
 */
#include "driving/new_car_wheel_manage.h"

#include "core/app.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/settings.h"
#include "platform/render/render.h"

namespace tt {
namespace {

// The position here is the index into _wheelSprites and wheelScale, so the three must keep the
// same order.
constexpr const char* kWheelNames[] = {"JPWheel", "LCAWheel", "LCBWheel", "PUWheel",
                                       "SECWheel", "SPAWheel", "SPBWheel", "SPCWheel"};

}  // namespace

int NewCarWheelManage::WheelIndex(const std::string& name) {
    for (int i = 0; i < 8; ++i)
        if (name == kWheelNames[i]) return i;
    return -1;
}

void NewCarWheelManage::OnStart() {
    wheelName = Settings::GetString(_wheelKind == WheelKind::Front ? "FrontWheelName" : "BackWheelName");
    const int n = WheelIndex(wheelName);
    if (n < 0) return;  // no wheel from the shop: the car keeps its own
    const std::string at = "NewCarWheelManage on '" + gameObject().Path() + "'";
    auto* scene = dynamic_cast<MS_EXP*>(App::MgrScene());
    if (!scene) {
        LogWarning(at + ": the scene's manager is not a map's (MS_EXP): the wheel keeps its picture");
        return;
    }
    // Both lists must reach the index: "SPAWheel" is 5, so each needs at least six entries.
    if (n >= static_cast<int>(scene->_wheelSprites.size()) || n >= static_cast<int>(wheelScale.size())) {
        LogWarning(at + ": no picture or size for wheel " + std::to_string(n) + " (\"" + wheelName +
                   "\"): the wheel keeps its picture");
        return;
    }
    if (!_spriteRenderer) {
        LogWarning(at + ", field '_spriteRenderer' is empty");
        return;
    }
    _spriteRenderer->sprite = scene->_wheelSprites[n];
    const float w = wheelScale[n];
    Transform& t = _spriteRenderer->transform();
    // Width and height get the same scale; z is kept.
    t.SetLocalScale({w, w, t.localScale().z});
}

TT_REGISTER_COMPONENT(NewCarWheelManage) {
    t.Field("_wheelKind", &NewCarWheelManage::_wheelKind);
    t.Field("_spriteRenderer", &NewCarWheelManage::_spriteRenderer);
    t.Field("wheelScale", &NewCarWheelManage::wheelScale);
}

}  // namespace tt
