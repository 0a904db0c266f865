#pragma once
// The real maps in unit tests: a map scene loaded the way the map selection loads it (the setting
// "CarName" and the chosen template in App.MgrData), optionally with its spawn points moved so a test
// starts where the road it checks begins, and the real touches a child makes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driving/car.h"
#include "driving/cars_and_maps.h"
#include "driving/scene_prepare_manage.h"
#include "platform/core/scene.h"
#include "platform/host/host.h"
#include "platform/physics/physics2d.h"
#include "platform/render/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "support/game_fixture.h"

namespace tt {

inline const char* const kMaps[] = {"e_01", "e_02", "e_03", "e_04"};
inline const char* const kReliefTrucks[] = {"bluereliefcar", "greenreliefcar", "orangereliefcar", "redreliefcar"};

// A map's scene file as JSON (comments dropped).
inline nlohmann::json MapJson(const std::string& map) {
    std::ifstream in(std::string(TT_SOURCE_DATA_DIR) + "/scenes/" + map + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
}

// The object at a path of names from a root of the scene file ("Spawns/ReliefCarSpawn"), or null.
inline nlohmann::json* MapObject(nlohmann::json& scene, const std::string& path) {
    nlohmann::json* list = &scene["objects"];
    nlohmann::json* found = nullptr;
    std::stringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');) {
        found = nullptr;
        for (auto& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) return nullptr;
        if (!found->contains("children")) (*found)["children"] = nlohmann::json::array();
        list = &(*found)["children"];
    }
    return found;
}

// The height of the map's road at x: the highest of its terrain paths there (written in the object's
// PathTerrain, or set on an instance of a terrain template).
inline float GroundAt(const nlohmann::json& scene, float x) {
    float best = -1e9f;
    auto path = [&](const nlohmann::json& p) {
        for (size_t i = 1; i < p.size(); ++i) {
            float x0 = p[i - 1][0], y0 = p[i - 1][1], x1 = p[i][0], y1 = p[i][1];
            if (x < std::min(x0, x1) || x > std::max(x0, x1) || x0 == x1) continue;
            best = std::max(best, y0 + (y1 - y0) * (x - x0) / (x1 - x0));
        }
    };
    for (const auto& o : scene["objects"]) {
        if (o.contains("set") && o["set"].contains("PathTerrain.points")) path(o["set"]["PathTerrain.points"]);
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "PathTerrain" && c.contains("points")) path(c["points"]);
    }
    return best;
}

// The map's two new cars, by `count` ("NewPickup", ...).
inline std::vector<std::string> NewCarsOf(const std::string& map) {
    std::vector<std::string> out;
    nlohmann::json scene = MapJson(map);
    if (nlohmann::json* holder = MapObject(scene, "ScenePrepareManage"))
        for (const auto& c : (*holder)["components"])
            if (c.value("type", "") == "ScenePrepareManage")
                for (const auto& t : c["_NewCars"]) out.push_back(t.get<std::string>().substr(std::string("Prefabs/").size()));
    return out;
}

class MapTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        Input::Reset();  // no finger left down by an earlier test
        UI::ResetTouches();
    }
    // Loads `map` for `carName` (a relief truck, or the new car of the map's pair `count`, which the
    // set-up reads as ScenePrepareManage::pairIndex), from `scene`
    // when given (an edited copy of the map's file).
    ScenePrepareManage* LoadMap(const std::string& map, const std::string& carName, const nlohmann::json* scene = nullptr,
                                int count = 0) {
        Settings::SetString("CarName", carName);
        ScenePrepareManage::pairIndex = count;
        bool relief = CarsAndMaps::Get().FindReliefCar(carName) != nullptr;
        App::MgrData()->car = relief ? Resources::Load<Template>("Prefabs/" + carName) : nullptr;
        if (scene) {
            texts.push_back(std::make_shared<const std::string>(scene->dump()));
            RegisterSceneSource(map, map + ".json", texts.back());
        }
        EXPECT_TRUE(SceneManager::LoadScene(map));
        Frame();
        GameObject* holder = Find("ScenePrepareManage");
        spm = holder ? holder->GetComponent<ScenePrepareManage>() : nullptr;
        car = spm && spm->playerTarget ? spm->playerTarget->GetComponent<Car>() : nullptr;
        return spm;
    }
    // `map` with the spawn point of this run's vehicle moved to x, standing on the road.
    static nlohmann::json MapWithSpawnAt(const std::string& map, bool relief, float x) {
        nlohmann::json scene = MapJson(map);
        nlohmann::json* spawn = MapObject(scene, relief ? "Spawns/ReliefCarSpawn" : "Spawns/NewCarSpawn");
        EXPECT_TRUE(spawn);
        if (spawn) (*spawn)["position"] = {x, GroundAt(scene, x) + (relief ? 0.75f : 0.7f)};
        return scene;
    }

    Rigidbody2D* Chassis() const { return car ? car->chassis() : nullptr; }
    float ChassisX() const { return Chassis() ? Chassis()->position().x : NAN; }
    // A finger at a point of the screen given in fractions of its size, as a child's finger arrives.
    static Vec2 ScreenAt(float fx, float fy) { return {Host::ScreenSize().x * fx, Host::ScreenSize().y * fy}; }
    void Down(Vec2 screen, int finger = 0) {
        Input::InjectPointer(finger, PointerPhase::Began, screen);
        Frame();
    }
    void Up(Vec2 screen, int finger = 0) {
        Input::InjectPointer(finger, PointerPhase::Ended, screen);
        Frame();
    }

    ScenePrepareManage* spm = nullptr;
    Car* car = nullptr;
    std::vector<std::shared_ptr<const std::string>> texts;  // edited scenes, alive while registered
};

}  // namespace tt
