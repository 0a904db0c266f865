#pragma once
// The record on the root of every shop wreck: its job sites' markers, the parts the stations use, and
// the kinds of wreck the shop knows. A job is done once its marker is gone (destroyed by the station
// that did it, or never set by the template).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/serialize.h"

namespace tt {

class FillSprite;

// The wreck in the shop; its value indexes every per-kind table of the stations.
enum class ScrapCarName : int32_t {
    Jeep = 0, LuxuryCarA = 1, LuxuryCarB = 2, PickUp = 3, SedanCar = 4, SportsCarA = 5, SportsCarB = 6, SportsCarC = 7
};
TT_ENUM(ScrapCarName, Jeep, LuxuryCarA, LuxuryCarB, PickUp, SedanCar, SportsCarA, SportsCarB, SportsCarC)
constexpr int kScrapCarKinds = 8;
// "CarName" of the new car each kind becomes, by kind.
inline constexpr const char* kNewCarNames[kScrapCarKinds] = {
    "NewJeep", "NewLuxuryA", "NewLuxuryB", "NewPickup", "NewSedan", "NewSportsA", "NewSportsB", "NewSportsC"};
// The kind whose new car is `carName` (exact match), or -1.
int ScrapCarKindOf(const std::string& carName);

class ScrapCarMessages : public Component {
    TT_COMPONENT(ScrapCarMessages)
 public:
    // job markers ("Point" children of the job sites)
    Ref<GameObject> glassPoint, doorPoint, lightPoint, coverPoint, jamPoint, flowerPoint, roofPoint, fillerPoint;
    std::vector<Ref<GameObject>> wheelPoint;  // back, front
    Ref<GameObject> oilCap;                   // shown by the roller, opened and closed by the pump
    Ref<GameObject> glitter;                  // the sparkle after painting
    Ref<GameObject> leftWheel, rightWheel;    // back and front wheel sites ("WheelPosition")
    Ref<GameObject> COM;                      // centre of mass of the body
    std::vector<Ref<FillSprite>> _fillSprite; // the new paint layers

    void OnStart() override;

    // Sends the rebuilt car off to the right.
    void CarGo();
    // Stores the names of the wheels fitted on the back and front sites.
    void GetWheelName();
    // Whether both wheel markers are gone.
    bool WheelsDone() const;
};

}  // namespace tt
