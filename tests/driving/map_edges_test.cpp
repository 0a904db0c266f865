// The ends of the real maps: every vehicle driven into each map-edge zone stays in the camera's view
// the whole way (on the narrowest screen, 4:3), and can drive back into the map from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "driving/map_support.h"

namespace tt {
namespace {

// How far outside the view the vehicle's solid shape (its bodies and wheels) reaches, in fractions of
// the view's width (0: inside). The pictures' own rectangles are padded round their pivots, so they
// would count empty canvas.
float OutOfView(const GameObject& vehicle) {
    Camera* cam = Camera::main();
    float worst = 0;
    for (Collider2D* c : vehicle.GetComponentsInChildren<Collider2D>()) {
        if (c->isTrigger || !c->isActiveAndEnabled()) continue;
        Bounds2D b = c->bounds();
        for (float x : {b.min.x, b.max.x}) {
            float v = cam->WorldToViewportPoint({x, b.center().y, 0}).x;
            worst = std::max({worst, -v, v - 1});
        }
    }
    return worst;
}

class MapEdgeTest : public MapTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MapEdgeTest, EveryVehicleStaysInViewAtBothEdgesAndDrivesBack) {
    const std::string map = GetParam();
    ASSERT_EQ(Host::ScreenSize().x * 3, Host::ScreenSize().y * 4);
    std::vector<std::string> vehicles(std::begin(kReliefTrucks), std::end(kReliefTrucks));
    for (const std::string& car : NewCarsOf(map)) vehicles.push_back(car);
    for (size_t i = 0; i < vehicles.size(); ++i) {
        const std::string& name = vehicles[i];
        bool relief = i < std::size(kReliefTrucks);
        for (int side : {-1, 1}) {
            SCOPED_TRACE(name + (side < 0 ? " at the left edge" : " at the right edge"));
            // from the usual spawn to the left edge; from the last stretch of road to the right edge
            nlohmann::json edited = side < 0 ? MapJson(map) : MapWithSpawnAt(map, relief, 262);
            ASSERT_TRUE(LoadMap(map, name, &edited, relief ? 0 : int(i - std::size(kReliefTrucks))));
            ASSERT_TRUE(car);
            Run(0.5f);
            ASSERT_LT(OutOfView(*spm->playerTarget), 0.005f) << "out of view where it was placed, x " << ChassisX();
            Vec2 toward = ScreenAt(side < 0 ? 0.03f : 0.97f, 0.45f), back = ScreenAt(side < 0 ? 0.97f : 0.03f, 0.45f);
            Down(toward);
            float worst = 0, reached = side * -1e9f;
            bool atEdge = false;
            for (float t = 0; t < 10 && !atEdge; t += 0.1f) {
                Run(0.1f);
                atEdge = car->isFrontier;
                worst = std::max(worst, OutOfView(*spm->playerTarget));
            }
            ASSERT_TRUE(atEdge) << "never reached the edge, stuck at x " << ChassisX();
            for (float t = 0; t < 2; t += 0.1f) {  // the finger stays down: the truck stays at the edge
                Run(0.1f);
                worst = std::max(worst, OutOfView(*spm->playerTarget));
                reached = side < 0 ? std::min(reached, ChassisX()) : std::max(reached, ChassisX());
            }
            EXPECT_LT(worst, 0.005f) << "out of view by " << worst << " of the width, at x " << reached;
            Up(toward);
            Down(back);
            EXPECT_EQ(car->_carState, side < 0 ? Car::CarState::RightMove : Car::CarState::LeftMove);
            Run(1.5f);
            EXPECT_GT((ChassisX() - reached) * -side, 1) << "did not drive back from the edge";
            Up(back);
        }
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(Maps, MapEdgeTest, ::testing::ValuesIn(kMaps));

}  // namespace
}  // namespace tt
