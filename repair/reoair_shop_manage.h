#pragma once
// The repair shop's director: decides which wreck is in the shop, puts it on the lift, opens its jobs in
// the kind's order and hands over from station to station (arms, paint, wheels, fuel). When the pump is
// done it lowers the rebuilt car, starts its engine, lets it roll out and goes back to the map. It draws
// nothing and takes no touches: every interaction belongs to a station.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "repair/scrap_car_messages.h"

namespace tt {

class RobotArmControl;
class PaintBrushControl;
class WheelDock;
class GasolineControl;

class ReoairShopManage : public Component {
    TT_COMPONENT(ReoairShopManage)
 public:
    // --- scene data
    Ref<RobotArmControl> leftArm, rightArm, flowerPotArm;
    Ref<PaintBrushControl> brush;
    Ref<GameObject> cleaner, suckers, hose;  // stations of the kinds with jam and roofs
    Ref<WheelDock> wheelDock;
    Ref<GasolineControl> gasoline;
    Ref<GameObject> strut;                   // the lift under the wreck
    std::vector<TemplateRef> m_ScrapCar;     // the wreck templates, by ScrapCarName
    // The map that offers each kind's wreck, by ScrapCarName: where a car goes back to when "Scene"
    // names no map (the pairs of each map's own scene data).
    std::vector<std::string> returnMaps;

    // --- chosen and made here; the stations read them
    ScrapCarName _scrapCarName = ScrapCarName::PickUp;
    Ref<GameObject> targetScrapCar;
    Ref<ScrapCarMessages> _scrapCarMessages;

    void OnCreate() override;
    void OnStart() override;

    // --- called by the stations
    // The roller has finished: the wheel dock comes up.
    void WheelDockCome();
    // The pump has finished: the car leaves the shop and the game goes back to the map.
    Sequence NewCarGo();

    // The director of the running shop, for a station at its start (a warning names the station if
    // there is none).
    static ReoairShopManage* Find(const Component& station);
    // The map a departure goes back to: "Scene" when it names a map, else the map that offers this kind
    // (returnMaps; the first map of the game without one).
    std::string ReturnScene() const;

 private:
    void ChooseKind();
    void PlaceWreck();
    Sequence TwoArmSetting(Ref<GameObject> first, Ref<GameObject> second);
    Sequence JamSetting(Ref<GameObject> part);
    Sequence RoofSetting();
    void SuckersCome();
    void RightArmCome();
    void BrushCome();
    void WheelDockLeave();
    Sequence GasolineCome();
    bool RemovalDone() const;
};

}  // namespace tt
