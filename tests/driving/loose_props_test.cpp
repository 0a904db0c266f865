// No loose prop strands a vehicle. Every prop of a real map with a body of its own (crates, ice blocks)
// meets every vehicle of the run it belongs to, with driving starting 0 to 3 s after the map loads:
// held right, the vehicle must get past the prop (not sit on it, not shove it along for ever), and the
// prop must come to rest clear of the towing area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driving/map_support.h"

namespace tt {
namespace {

struct LooseProp {
    std::string path;  // from the scene's root, e.g. "environment_01/Props/Crate 1"
    float x;
};

// The things of the scenery this run shows that move on their own body and can be run into: a dynamic
// body with a solid collider (a balloon has no collider, a zone is a trigger).
std::vector<LooseProp> LoosePropsOf(const ScenePrepareManage& spm, bool relief) {
    std::vector<LooseProp> out;
    const Ref<GameObject>& scenery = relief ? spm.reliefRunScenery : spm.newCarRunScenery;
    if (!scenery) return out;
    for (Rigidbody2D* b : scenery->GetComponentsInChildren<Rigidbody2D>(true)) {
        if (b->bodyType != RigidbodyType2D::Dynamic) continue;
        bool solid = false;
        for (Collider2D* c : b->gameObject().GetComponents<Collider2D>()) solid = solid || !c->isTrigger;
        if (solid) out.push_back({b->gameObject().Path(), b->transform().position().x});
    }
    return out;
}

// Where a vehicle can stand still before x: the nearest spot at least 12 behind it whose ground is level
// under the whole vehicle.
float LevelSpawnBefore(const nlohmann::json& scene, float x) {
    auto level = [&](float at) {
        float lo = 1e9f, hi = -1e9f;
        for (float u = at - 4; u <= at + 5; u += 0.25f) {
            lo = std::min(lo, GroundAt(scene, u));
            hi = std::max(hi, GroundAt(scene, u));
        }
        return hi - lo < 0.15f;
    };
    float at = x - 12;
    while (!level(at)) at -= 0.5f;
    return at;
}

// The rear end of the vehicle's solid shape.
float RearOf(const GameObject& vehicle) {
    float rear = 1e9f;
    for (Collider2D* c : vehicle.GetComponentsInChildren<Collider2D>())
        if (!c->isTrigger && c->isActiveAndEnabled()) rear = std::min(rear, c->bounds().min.x);
    return rear;
}

class LoosePropsTest : public MapTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoosePropsTest, EveryVehicleGetsPastEveryLoosePropWhateverTheStartDelay) {
    const std::string map = GetParam();
    const nlohmann::json scene = MapJson(map);
    nlohmann::json marks = scene;
    const float approach = (*MapObject(marks, "Marks/ApproachZone"))["position"][0].get<float>();
    struct Run {
        std::string vehicle;
        bool relief;
        int count;
    };
    std::vector<Run> runs;
    for (const char* truck : kReliefTrucks) runs.push_back({truck, true, 0});
    std::vector<std::string> newCars = NewCarsOf(map);
    for (int i = 0; i < int(newCars.size()); ++i) runs.push_back({newCars[i], false, i});
    for (const Run& run : runs) {
        ASSERT_TRUE(LoadMap(map, run.vehicle, nullptr, run.count));
        for (const LooseProp& prop : LoosePropsOf(*spm, run.relief)) {
            float spawn = LevelSpawnBefore(scene, prop.x);
            for (float delay = 0; delay <= 3.001f; delay += 0.5f) {
                SCOPED_TRACE(run.vehicle + " meets " + prop.path + ", driving " + std::to_string(delay) + " s after the load");
                nlohmann::json edited = MapWithSpawnAt(map, run.relief, spawn);
                ASSERT_TRUE(LoadMap(map, run.vehicle, &edited, run.count));
                ASSERT_TRUE(car);
                Ref<GameObject> thing(Find(prop.path));
                ASSERT_TRUE(thing && thing->GetComponent<Collider2D>());
                // the physics steps at its own fixed rate; long frames only update and draw less often
                const float frame = 0.125f;
                World::Run(delay, frame);
                Down(ScreenAt(0.97f, 0.45f));
                bool past = false;
                for (float t = 0; t < 15 && !past; t += frame) {
                    World::Run(frame, frame);
                    ASSERT_TRUE(thing) << "the prop is gone";
                    past = RearOf(*spm->playerTarget) > thing->GetComponent<Collider2D>()->bounds().max.x;
                }
                float rest = thing->transform().position().x;
                EXPECT_TRUE(past) << (rest > ChassisX() + 6 ? "shoved along ahead" : "stranded") << ": the vehicle at x "
                                  << ChassisX() << ", the prop at x " << rest;
                if (run.relief) {
                    EXPECT_LT(rest, approach - 8) << "the prop was shoved into the towing area, to x " << rest;
                }
                Up(ScreenAt(0.97f, 0.45f));
            }
        }
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(Maps, LoosePropsTest, ::testing::ValuesIn(kMaps));

}  // namespace
}  // namespace tt
