// The drawing order of the real maps: in both runs of every map, nothing of the map is drawn over the
// vehicle or the wreck except deliberate covers (the station's front wall, the hints, the goods basket);
// every vehicle and wreck draws on the play field's own layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "components/effects.h"
#include "components/hints.h"
#include "driving/maintenance_station.h"
#include "driving/map_support.h"
#include "platform/render/render.h"

namespace tt {
namespace {

class MapLayersTest : public MapTest, public ::testing::WithParamInterface<const char*> {};

bool Below(const GameObject& o, const Ref<GameObject>& root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == root.get()) return true;
    return false;
}

// Covers the map means to draw over a vehicle (the goods basket is kept in a corner of the view).
bool DeliberateCover(const GameObject& o) {
    return o.GetComponentInParent<MaintenanceStation>() || o.GetComponentInParent<FingerTipClick>() ||
           o.GetComponentInParent<ViewAnchor>();
}

TEST_P(MapLayersTest, OnlyDeliberateCoversAreDrawnOverTheVehicles) {
    const std::string map = GetParam();
    const int playField = SortingLayers::IndexOf("Default");
    struct Run {
        std::string vehicle;
        const char* scenery;
    };
    const Run runs[] = {{"greenreliefcar", "environment_01"}, {NewCarsOf(map)[0], "environment_02"}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.vehicle);
        ASSERT_TRUE(LoadMap(map, run.vehicle));
        int lowest = INT_MAX;  // the vehicles' and the wreck's backmost picture
        for (const Ref<GameObject>* v : {&spm->playerTarget, &spm->scrapTarget}) {
            if (!*v) continue;
            for (Renderer* r : (*v)->GetComponentsInChildren<Renderer>(true)) {
                EXPECT_EQ(SortingLayers::IndexOf(r->sortingLayerName), playField) << r->gameObject().Path();
                lowest = std::min(lowest, r->sortingOrder);
            }
        }
        ASSERT_LT(lowest, INT_MAX);
        for (Renderer* r : FindObjectsOfType<Renderer>(true)) {
            const GameObject& o = r->gameObject();
            if (Below(o, spm->playerTarget) || Below(o, spm->scrapTarget) || o.GetComponentInParent<UIRoot>() ||
                DeliberateCover(o))
                continue;
            int layer = SortingLayers::IndexOf(r->sortingLayerName);
            bool behind = layer < playField || (layer == playField && r->sortingOrder < lowest);
            EXPECT_TRUE(behind) << o.Path() << " (" << r->sortingLayerName << " " << r->sortingOrder
                                << ") is drawn over the vehicles (from " << lowest << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapLayersTest, ::testing::ValuesIn(kMaps));

}  // namespace
}  // namespace tt
