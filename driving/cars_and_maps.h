#pragma once
// The one list of what the game offers: the tow trucks a child can choose, the new cars the wrecks are
// rebuilt into, and the maps. It is the text resource "Jsons/CarsAndMaps"; the truck choice, the map
// choice and the map set-up all read it, so a new truck or map is a change of data only. Which wrecks
// a map offers, and what each becomes, is the map's own scene data (ScenePrepareManage).
#include <string>
#include <vector>

#include "driving/scene_prepare_manage.h"
#include "platform/core/math.h"

namespace tt {

struct ReliefCarEntry {
    std::string name;            // the value of "CarName", and the template Prefabs/NAME
    std::string conveyorObject;  // its picture on the conveyor of "selectcar"
    std::string hornSound;       // honks when the child taps it
    float loadDelay = 0;         // seconds from the tap to the switch to the map choice
    ScenePrepareManage::ReliefCarStyle style = ScenePrepareManage::ReliefCarStyle::BlueReliefCar;
    bool cameraFollowsHeadBody = false;  // articulated: the map camera looks at its child "HeadBody"
    Vec2 cameraOffset;                   // where the map camera sits from what it follows
};

struct MapEntry {
    std::string scene;   // the map scene; also the name of its relief-run counter
    std::string button;  // its picture on "selectmap"
};

class CarsAndMaps {
 public:
    static constexpr const char* kResource = "Jsons/CarsAndMaps";
    static constexpr const char* kFile = "data/resources/Jsons/CarsAndMaps.json";

    // The table as the resources hold it now; read again when the resource changes. A faulty entry is
    // left out (and logged as an error naming the file, the entry and the field); the rest stands.
    static const CarsAndMaps& Get();
    // Reads a table from its text; every fault goes to `faults` ("FILE: reliefCars item 2 ('red'),
    // field 'hornSound': expected a text, got 3") and its entry is left out.
    static CarsAndMaps Read(const std::string& text, const std::string& file, std::vector<std::string>& faults);
    // For --validate: the faults of the file, and every name in it that the templates and scenes do
    // not back up (a truck without a template, a map picture missing from "selectmap", a map whose new
    // car is not listed...).
    static std::vector<std::string> Validate();

    const ReliefCarEntry* FindReliefCar(const std::string& name) const;
    bool IsNewCar(const std::string& name) const;
    const MapEntry* FindMap(const std::string& scene) const;

    std::vector<ReliefCarEntry> reliefCars;  // in the order of the conveyor
    std::vector<std::string> newCars;
    std::vector<MapEntry> maps;
};

}  // namespace tt
