// Setting up a map: which run it is, which scenery shows, where the vehicle and the wreck stand, what the
// camera follows and where touches go; the per-map counter that alternates the wreck.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "core/quit_app.h"
#include "driving/follow_target.h"
#include "driving/scene_prepare_manage.h"
#include "menus/home.h"
#include "platform/ui/gesture.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

using Style = ScenePrepareManage::ReliefCarStyle;
using Scrap = ScenePrepareManage::ScrapCarStyle;

// A map's two wreck / new-car pairs, as its scene data names them.
struct Pairs {
    // Equal indices in the two arrays form a pair: the wreck at 1 is the one that becomes the new
    // car at 1.
    const char* wreck[2];
    const char* newCar[2];
};
// A map's first relief run takes index 1, so with these pairs ScrapSportsA comes up before
// ScrapPickup.
constexpr Pairs kE01Pairs{{"ScrapPickup", "ScrapSportsA"}, {"NewPickup", "NewSportsA"}};

// A map with just what the set-up needs; its templates are the small ones the fixture injects.
std::string MapText(const std::string& sceneName, const Pairs& pairs) {
    // Gives the quoted JSON path under which InjectPairs registers the template of that name.
    auto test = [](const char* name) { return std::string("\"Test/") + name + "\""; };
    // Objects refer to each other by id through "ref". The three spawn points differ so that a
    // test can tell which was used, and the second scenery starts hidden. The first two numbers of
    // cameraBorder limit the camera in a relief run, the last two in a new-car run.
    return R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -114.5],
       "components": [{"type": "Camera"}, {"type": "FollowTarget", "deviation": [1, 1]}]},
      {"name": "FingerEvent", "components": [{"type": "FingerDownDetector"}, {"type": "FingerUpDetector"}]},
      {"name": "environment_01", "id": 1}, {"name": "environment_02", "id": 2, "active": false},
      {"name": "ReliefSpawn", "id": 3, "position": [2, 1]}, {"name": "NewSpawn", "id": 4, "position": [5, 1.5]},
      {"name": "ScrapSpawn", "id": 5, "position": [40, 0.5]},
      {"name": "ScenePrepareManage", "components": [{"type": "ScenePrepareManage", "sceneName": ")" +
           sceneName + R"(", "cameraBorder": [-4, 100, -3, 130],
         "reliefCarTransform": {"ref": 3}, "newCarTransform": {"ref": 4}, "scrapCarTransform": {"ref": 5},
         "environment_01": {"ref": 1}, "environment_02": {"ref": 2},
         "m_ScrapCar": [)" + test(pairs.wreck[0]) + ", " + test(pairs.wreck[1]) + R"(],
         "_NewCars": [)" + test(pairs.newCar[0]) + ", " + test(pairs.newCar[1]) + R"(]}]}
    ]})";
}

class ScenePrepareTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        // The truck has a position and a rotation of its own, so the tests can show that the spawn
        // point replaces both. Its HeadBody child is what the camera follows for some vehicles.
        Inject("Test/Truck", R"({"name": "Truck", "position": [9, 9], "rotation": 30,
                                 "children": [{"name": "HeadBody", "position": [0.5, 0]}]})");
        // The index is static and outlives a scene, so the value left by an earlier test must be
        // cleared.
        ScenePrepareManage::pairIndex = 0;
    }
    void InjectPairs(const Pairs& pairs) {
        // Each object is named like the last part of its path, so a placed instance can be
        // recognised by its name.
        for (const char* name : {pairs.wreck[0], pairs.wreck[1], pairs.newCar[0], pairs.newCar[1]})
            Inject(std::string("Test/") + name, std::string(R"({"name": ")") + name + R"("})");
    }
    void Inject(const std::string& path, const std::string& object) {
        auto loaded = LoadTemplateFromString(R"({"objects": [)" + object + "]}", path + ".json", path);
        ASSERT_TRUE(loaded.tmpl) << (loaded.faults.empty() ? "" : loaded.faults[0]);
        Resources::Inject(path, loaded.tmpl);
        held.push_back(loaded.tmpl);  // a scene switch lets go of assets nobody holds
    }
    // Loads the map as the level loader would, with the chosen vehicle (if any) in App.MgrData.
    ScenePrepareManage* LoadMap(const std::string& sceneName = "e_01", bool withTruck = true,
                                const Pairs& pairs = kE01Pairs) {
        // The templates have to be registered before the scene loads, because the scene data names
        // them by path.
        InjectPairs(pairs);
        // A relief run takes its vehicle from here. New-car runs pass false, as their car comes
        // from the map's own list.
        App::MgrData()->car = withTruck ? Resources::Load<Template>("Test/Truck") : nullptr;
        texts.push_back(std::make_shared<const std::string>(MapText(sceneName, pairs)));
        RegisterSceneSource(sceneName, sceneName + ".json", texts.back());
        EXPECT_TRUE(SceneManager::LoadScene(sceneName));
        // The set-up happens during this frame, so the result can be read as soon as the function
        // returns.
        Frame();
        GameObject* holder = Find("ScenePrepareManage");
        // The component belongs to the scene just loaded, so a test that loads again must use the
        // new pointer.
        return holder ? holder->GetComponent<ScenePrepareManage>() : nullptr;
    }
    static FollowTarget* Follow() { return FindWithTag("MainCamera")->GetComponent<FollowTarget>(); }
    // Returns the object that receives finger-down or finger-up events. The two detectors hold
    // separate targets, and both must be set for a vehicle to be released as well as driven.
    static GameObject* Touches(bool down) {
        GameObject* f = Find("FingerEvent");
        return down ? f->GetComponent<FingerDownDetector>()->messageTarget.get()
                    : f->GetComponent<FingerUpDetector>()->messageTarget.get();
    }
    std::vector<std::shared_ptr<const std::string>> texts;
    std::vector<TemplateRef> held;
};

struct ReliefCase {
    const char* carName;
    Style style;
    // True where the camera follows the HeadBody child and not the vehicle's root.
    bool multiple;
    Vec2 deviation;
};

TEST_F(ScenePrepareTest, EachReliefVehicleGetsItsCameraAndIsPlacedAtItsSpawn) {
    const ReliefCase cases[] = {
        {"bluereliefcar", Style::BlueReliefCar, true, {0, 2.7f}},
        {"greenreliefcar", Style::GreenReliefCar, false, {5, 2.7f}},
        {"orangereliefcar", Style::OrangeReliefCar, true, {0, 2.7f}},
        {"redreliefcar", Style::RedReliefCar, false, {4.5f, 2.9f}},
    };
    for (const ReliefCase& c : cases) {
        SCOPED_TRACE(c.carName);
        // Clearing the settings also clears the map's run counter, so each vehicle is tried in a
        // first run.
        Settings::DeleteAll();
        Settings::SetString("CarName", c.carName);
        ScenePrepareManage* spm = LoadMap();
        ASSERT_TRUE(spm);
        EXPECT_EQ(spm->_carKind, ScenePrepareManage::CarKind::ReliefCar);
        EXPECT_EQ(spm->_reliefCarStyle, c.style);
        EXPECT_EQ(spm->followsHeadBody, c.multiple);
        ASSERT_TRUE(spm->playerTarget);
        EXPECT_EQ(spm->playerTarget->name(), "Truck");
        // at the spawn point, upright, whatever the template's own pose
        EXPECT_EQ(spm->playerTarget->transform().position(), (Vec3{2, 1, 0}));
        EXPECT_NEAR(spm->playerTarget->transform().eulerAngles().z, 0, 1e-3);
        EXPECT_FALSE(App::MgrData()->car);  // taken, so it is not placed twice
        FollowTarget* follow = Follow();
        // The offset chosen for the vehicle replaces the [1, 1] written in the scene.
        EXPECT_EQ(follow->deviation, c.deviation);
        // The expected target depends on the vehicle: the head for the blue and orange ones, the
        // root for the green and red ones.
        GameObject* expected = c.multiple ? spm->playerTarget->FindChild("HeadBody") : spm->playerTarget.get();
        EXPECT_EQ(follow->target.get(), expected);
        EXPECT_EQ(follow->horizontalBorderForScene, (Vec2{-4, 100}));
        // Touches go to the root even where the camera follows the head.
        EXPECT_EQ(Touches(true), spm->playerTarget.get());
        EXPECT_EQ(Touches(false), spm->playerTarget.get());
        EXPECT_TRUE(spm->reliefRunScenery->activeSelf());
        EXPECT_FALSE(spm->newCarRunScenery->activeSelf());
        ASSERT_TRUE(spm->scrapTarget);
        EXPECT_EQ(spm->scrapTarget->transform().position(), (Vec3{40, 0.5f, 0}));
        EXPECT_EQ(Settings::GetString("Scene"), "e_01");
    }
}

TEST_F(ScenePrepareTest, EveryNewCarDrivesTheSecondSceneryFromItsOwnSpawn) {
    const char* names[] = {"NewJeep", "NewLuxuryA", "NewLuxuryB", "NewPickup",
                           "NewSedan", "NewSportsA", "NewSportsB", "NewSportsC"};
    // Each name is tried with both pair indices, to separate the cars chosen by name from those
    // chosen by index.
    for (int count : {0, 1}) {
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + " count " + std::to_string(count));
            Settings::DeleteAll();
            Settings::SetString("CarName", name);
            // The 7 is a marker: a new-car run must not count, so the same number is expected at
            // the end.
            Settings::SetInt("e_01", 7);
            ScenePrepareManage::pairIndex = count;  // left by the relief run of this map
            ScenePrepareManage* spm = LoadMap("e_01", false);
            ASSERT_TRUE(spm);
            EXPECT_EQ(spm->_carKind, ScenePrepareManage::CarKind::NewCar);
            ASSERT_TRUE(spm->playerTarget);
            // one of the map's own two cars by its name, whatever the pair index says (a restart
            // forgets it); any other by the pair index
            const std::string car = name;
            // On this map NewPickup gives 0 and NewSportsA gives 1 under either index. NewJeep
            // isn't one of the map's cars, so it gives 0 or 1 as the index says.
            const int pair = car == kE01Pairs.newCar[0] ? 0 : car == kE01Pairs.newCar[1] ? 1 : count;
            EXPECT_EQ(spm->playerTarget->name(), kE01Pairs.newCar[pair]);
            EXPECT_EQ(spm->playerTarget->transform().position(), (Vec3{5, 1.5f, 0}));
            // A new-car run has no wreck, neither as the recorded target nor as an object in the
            // scene.
            EXPECT_FALSE(spm->scrapTarget);
            EXPECT_FALSE(Find(kE01Pairs.wreck[0]) || Find(kE01Pairs.wreck[1]));
            EXPECT_FALSE(spm->reliefRunScenery->activeSelf());
            EXPECT_TRUE(spm->newCarRunScenery->activeSelf());
            // These are the last two numbers of the scene's cameraBorder, where a relief run uses
            // the first two.
            EXPECT_EQ(Follow()->horizontalBorderForScene, (Vec2{-3, 130}));
            EXPECT_EQ(Follow()->deviation, (Vec2{1, 1}));  // the scene's own offset
            EXPECT_EQ(Follow()->target.get(), spm->playerTarget.get());
            EXPECT_EQ(Touches(true), spm->playerTarget.get());
            // the new-car run writes nothing
            EXPECT_EQ(Settings::GetString("CarName"), name);
            EXPECT_EQ(Settings::GetInt("e_01"), 7);
            EXPECT_FALSE(Settings::HasKey("Scene"));
        }
    }
}

TEST_F(ScenePrepareTest, ACountOutsideTheTwoPairsPlacesNoNewCar) {
    // The name must be one the map doesn't offer, because a car found by name would never reach
    // the index.
    Settings::SetString("CarName", "NewJeep");
    ScenePrepareManage::pairIndex = 2;
    ScenePrepareManage* spm = LoadMap("e_01", false);
    ASSERT_TRUE(spm);
    EXPECT_FALSE(spm->playerTarget);
    // Unlike a relief run without a chosen vehicle, this case leaves the scene without a player
    // and reports no error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScenePrepareTest, ReliefRunsOfAMapAlternateTheWreck) {
    struct Run {
        int counter, count;
        Scrap style;
        const char* newCar;
        const char* wreck;
    };
    // The counter goes up first and its parity then picks the pair: 1 gives index 1, 2 gives 0, 3
    // gives 1. The settings are kept between passes so that the count carries on.
    const Run runs[] = {{1, 1, Scrap::ScrapSportsA, "NewSportsA", "ScrapSportsA"},
                        {2, 0, Scrap::ScrapPickup, "NewPickup", "ScrapPickup"},
                        {3, 1, Scrap::ScrapSportsA, "NewSportsA", "ScrapSportsA"}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.counter);
        // The name has to be set again in each pass, because the run before replaced it with a new
        // car's name and the next load would then be a new-car run.
        Settings::SetString("CarName", "redreliefcar");
        ScenePrepareManage* spm = LoadMap();
        ASSERT_TRUE(spm);
        EXPECT_EQ(Settings::GetInt("e_01"), r.counter);
        EXPECT_EQ(ScenePrepareManage::pairIndex, r.count);
        EXPECT_EQ(spm->_scrapCarStyle, r.style);
        EXPECT_EQ(Settings::GetString("CarName"), r.newCar);  // the car the wreck will become
        ASSERT_TRUE(spm->scrapTarget);
        EXPECT_EQ(spm->scrapTarget->name(), r.wreck);
    }
}

// The wreck's style is the name of its template and the new car's name is its template's: both come
// from the map's own scene data.
TEST_F(ScenePrepareTest, EachMapCountsItsOwnRunsAndHandsOnItsOwnPair) {
    struct MapCase {
        const char* map;
        Pairs pairs;
        // The style of the wreck at index 1, which a first run picks.
        Scrap first;
    };
    const MapCase maps[] = {
        {"e_01", kE01Pairs, Scrap::ScrapSportsA},
        {"e_02", {{"ScrapSedan", "ScrapLuxuryA"}, {"NewSedan", "NewLuxuryA"}}, Scrap::ScrapLuxuryA},
        {"e_03", {{"ScrapJeep", "ScrapLuxuryB"}, {"NewJeep", "NewLuxuryB"}}, Scrap::ScrapLuxuryB},
        {"e_04", {{"ScrapSportsC", "ScrapSportsB"}, {"NewSportsC", "NewSportsB"}}, Scrap::ScrapSportsB},
    };
    for (const MapCase& m : maps) {
        SCOPED_TRACE(m.map);
        // The previous map's run left a new car's name here, so the relief vehicle is chosen
        // afresh.
        Settings::SetString("CarName", "bluereliefcar");
        ScenePrepareManage* spm = LoadMap(m.map, true, m.pairs);
        ASSERT_TRUE(spm);
        EXPECT_EQ(ScenePrepareManage::pairIndex, 1);  // each map's first run, whatever came before
        EXPECT_EQ(spm->_scrapCarStyle, m.first);
        EXPECT_EQ(Settings::GetString("CarName"), m.pairs.newCar[1]);
        EXPECT_EQ(Settings::GetString("Scene"), m.map);
    }
    // Checked after all four maps have run: each counter is stored under its map's name, so no run
    // may have raised another map's count.
    for (const char* map : {"e_01", "e_02", "e_03", "e_04"}) EXPECT_EQ(Settings::GetInt(map), 1) << map;
}

TEST_F(ScenePrepareTest, AWreckNamedAfterNoStyleKeepsTheStyleAndSaysWhichField) {
    Settings::SetString("CarName", "redreliefcar");
    // The odd name stands at index 1, since that is the wreck a first run places.
    ScenePrepareManage* spm = LoadMap("e_01", true, {{"ScrapPickup", "RustyHeap"}, {"NewPickup", "NewSportsA"}});
    ASSERT_TRUE(spm);
    // ScrapJeep is the style the component holds when nothing sets it, and not a match for the
    // name.
    EXPECT_EQ(spm->_scrapCarStyle, Scrap::ScrapJeep);
    EXPECT_EQ(CountLogs("field 'm_ScrapCar': the wreck 'Test/RustyHeap' is named after no ScrapCarStyle"), 1);
    ASSERT_TRUE(spm->scrapTarget);  // it is still placed, and still becomes its new car
    EXPECT_EQ(Settings::GetString("CarName"), "NewSportsA");
}

TEST_F(ScenePrepareTest, AnUnknownNameIsAReliefRunWithTheScenesOwnCamera) {
    // The last name differs from a real vehicle only in its capitals, which shows that the
    // comparison is case-sensitive.
    for (const char* name : {"", "tractor", "BlueReliefCar"}) {
        SCOPED_TRACE(name);
        Settings::DeleteAll();
        Settings::SetString("CarName", name);
        ScenePrepareManage* spm = LoadMap();
        ASSERT_TRUE(spm);
        EXPECT_EQ(spm->_carKind, ScenePrepareManage::CarKind::ReliefCar);
        EXPECT_FALSE(spm->followsHeadBody);
        // With no vehicle matched, the offset from the scene data stays in force.
        EXPECT_EQ(Follow()->deviation, (Vec2{1, 1}));
        ASSERT_TRUE(spm->playerTarget);
        EXPECT_EQ(Follow()->target.get(), spm->playerTarget.get());  // the root: no "HeadBody" look-up
        EXPECT_TRUE(spm->reliefRunScenery->activeSelf());
        // Such a run still counts as a relief run of the map.
        EXPECT_EQ(Settings::GetInt("e_01"), 1);
    }
}

TEST_F(ScenePrepareTest, AMapOutsideTheTableKeepsStyleAndNameButStillPlacesAWreck) {
    Settings::SetString("CarName", "greenreliefcar");
    ScenePrepareManage* spm = LoadMap("test_map");
    ASSERT_TRUE(spm);
    // The style stays at its default although the wreck placed below is ScrapSportsA, so for such
    // a map the style doesn't tell which wreck is standing there.
    EXPECT_EQ(spm->_scrapCarStyle, Scrap::ScrapJeep);
    // The stored name isn't handed on to a new car here, so it still names the relief vehicle.
    EXPECT_EQ(Settings::GetString("CarName"), "greenreliefcar");
    ASSERT_TRUE(spm->scrapTarget);
    EXPECT_EQ(spm->scrapTarget->name(), "ScrapSportsA");
    EXPECT_EQ(Settings::GetString("Scene"), "test_map");
}

TEST_F(ScenePrepareTest, ABadCounterStartsOverInsteadOfPickingAMissingWreck) {
    // Adding one to INT_MAX would overflow, and in C++ an odd negative number leaves a remainder
    // of -1 when divided by two, which is no index into a pair. Either index is accepted
    // afterwards, but the stored counter must be positive again.
    for (int stored : {-5, -1, INT_MAX}) {
        SCOPED_TRACE(stored);
        Settings::SetInt("e_01", stored);
        Settings::SetString("CarName", "bluereliefcar");
        ScenePrepareManage* spm = LoadMap();
        ASSERT_TRUE(spm);
        EXPECT_TRUE(ScenePrepareManage::pairIndex == 0 || ScenePrepareManage::pairIndex == 1);
        EXPECT_TRUE(spm->scrapTarget);
        EXPECT_GT(Settings::GetInt("e_01"), 0);
    }
}

TEST_F(ScenePrepareTest, AMapOpenedWithoutAChosenVehicleIsAnErrorAndHasNoPlayer) {
    Settings::SetString("CarName", "bluereliefcar");
    // The name alone isn't enough: it sets the kind of run, while the vehicle itself comes from
    // the template in App.MgrData.
    ScenePrepareManage* spm = LoadMap("e_01", false);
    ASSERT_TRUE(spm);
    EXPECT_FALSE(spm->playerTarget);
    // The wreck doesn't depend on the vehicle and is placed all the same.
    EXPECT_TRUE(spm->scrapTarget);
    // a run that places no player must not pass for a test of the driving
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("App.MgrData.car is empty"), std::string::npos) << errors[0];
    // The error was expected and has been checked, so it is taken out of the fixture's list.
    errors.clear();
}

TEST_F(ScenePrepareTest, TheBorderReadsFourNumbersAndNamesTheFieldOtherwise) {
    // Three numbers where four are needed must give exactly one fault, which names both the field
    // and the count it wants, so that whoever edits the scene data can find the place.
    auto bad = LoadSceneFromString(R"({"objects": [{"name": "S", "components": [
        {"type": "ScenePrepareManage", "cameraBorder": [1, 2, 3]}]}]})", "bad.json", "bad");
    ASSERT_EQ(bad.faults.size(), 1u);
    EXPECT_NE(bad.faults[0].find("cameraBorder"), std::string::npos);
    EXPECT_NE(bad.faults[0].find("four numbers"), std::string::npos);
}


// The four maps as shipped: one kit, each with its own wreck and new-car pairs.
TEST(MapScenes, EachMapCarriesTheWholeKit) {
    struct MapCase {
        const char* name;
        const char* scrap[2];
        const char* cars[2];
    };
    // The order within each row matters. Index i must hold a wreck and the car it turns into, and
    // index 1 is the pair of the map's first run.
    const MapCase maps[] = {
        {"e_01", {"Prefabs/ScrapPickup", "Prefabs/ScrapSportsA"}, {"Prefabs/NewPickup", "Prefabs/NewSportsA"}},
        {"e_02", {"Prefabs/ScrapSedan", "Prefabs/ScrapLuxuryA"}, {"Prefabs/NewSedan", "Prefabs/NewLuxuryA"}},
        {"e_03", {"Prefabs/ScrapJeep", "Prefabs/ScrapLuxuryB"}, {"Prefabs/NewJeep", "Prefabs/NewLuxuryB"}},
        {"e_04", {"Prefabs/ScrapSportsC", "Prefabs/ScrapSportsB"}, {"Prefabs/NewSportsC", "Prefabs/NewSportsB"}},
    };
    // This test has no fixture, so it points the resources at the shipped data and installs the
    // loaders itself.
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
    InstallDataLoaders();
    for (const MapCase& m : maps) {
        SCOPED_TRACE(m.name);
        SceneLoadResult loaded = LoadSceneFile(m.name);
        ASSERT_TRUE(loaded.scene) << (loaded.faults.empty() ? "" : loaded.faults[0]);
        // Looks only at the root objects of the scene just loaded and gives null when none has the
        // name, so the assertions after each call report a missing object.
        auto root = [&](const std::string& name) -> GameObject* {
            for (GameObject* o : loaded.scene->GetRootGameObjects())
                if (o->name() == name) return o;
            return nullptr;
        };
        GameObject* holder = root("ScenePrepareManage");
        ASSERT_TRUE(holder);
        auto* spm = holder->GetComponent<ScenePrepareManage>();
        ASSERT_TRUE(spm);
        // The name inside the data has to match the scene's own, since the run counter and the
        // "Scene" setting are stored under it.
        EXPECT_EQ(spm->sceneName, m.name);
        for (const Ref<GameObject>* spawn : {&spm->reliefCarSpawn, &spm->newCarSpawn, &spm->wreckSpawn})
            EXPECT_TRUE(*spawn);
        EXPECT_TRUE(spm->reliefRunScenery && spm->newCarRunScenery);
        // The index comes from the parity of the counter, so both lists need exactly two entries.
        // Stopping here on a wrong size also keeps the loop below within bounds.
        ASSERT_EQ(spm->wreckTemplates.size(), 2u);
        ASSERT_EQ(spm->newCarTemplates.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(spm->wreckTemplates[i]);
            EXPECT_EQ(spm->wreckTemplates[i]->path(), m.scrap[i]);
            ASSERT_TRUE(spm->newCarTemplates[i]);
            EXPECT_EQ(spm->newCarTemplates[i]->path(), m.cars[i]);
        }
        // the relief run's camera limits lie inside the new-car run's, both starting at the left edge
        EXPECT_LT(spm->cameraBorder.x, spm->cameraBorder.y);
        // Here x and y are the left and right limits of the relief run, and w is the right limit
        // of the new-car run.
        EXPECT_LE(spm->cameraBorder.y, spm->cameraBorder.w);
        GameObject* camera = root("Main Camera");
        ASSERT_TRUE(camera);
        // The camera is looked up by this tag and not by its name.
        EXPECT_EQ(camera->tag(), "MainCamera");
        EXPECT_TRUE(camera->GetComponent<FollowTarget>());
        GameObject* touches = root("FingerEvent");
        ASSERT_TRUE(touches);
        // Both detectors must sit on this one object, as the set-up gives each of them the vehicle
        // as its target.
        EXPECT_TRUE(touches->GetComponent<FingerDownDetector>() && touches->GetComponent<FingerUpDetector>());
        GameObject* marks = root("Marks");
        ASSERT_TRUE(marks);
        for (const char* mark : {"ApproachZone", "StopZone", "MaintenanceStation", "TerminalStation", "Water",
                                 "Bridge", "Board", "Creatures", "Props"})
            EXPECT_TRUE(marks->FindChild(mark)) << mark;
        GameObject* edges = root("Frontiers");
        ASSERT_TRUE(edges);
        EXPECT_EQ(edges->childCount(), 2);
        GameObject* manager = root("MgrScene");
        ASSERT_TRUE(manager);
        auto* exp = manager->GetComponent<MS_EXP>();
        ASSERT_TRUE(exp);
        const char* wheels[] = {"JPWheel", "LCAWheel", "LCBWheel", "PUWheel", "SECWheel", "SPAWheel", "SPBWheel", "SPCWheel"};
        ASSERT_EQ(exp->_wheelSprites.size(), 8u);
        // Sprites are compared position by position, so a reordered list fails even when all eight
        // are present.
        for (int i = 0; i < 8; ++i) {
            ASSERT_TRUE(exp->_wheelSprites[i]);
            EXPECT_EQ(exp->_wheelSprites[i]->path(), std::string("Textures/Wheels/") + wheels[i]);
        }
        GameObject* back = root("Back");
        ASSERT_TRUE(back && back->GetComponent<QuitApp>());
        EXPECT_EQ(back->GetComponent<QuitApp>()->_BackType, QuitApp::BackType::EXP);
        GameObject* ui = root("UI Root");
        ASSERT_TRUE(ui && ui->FindChild("Home"));
        EXPECT_EQ(ui->FindChild("Home")->GetComponent<Home>()->_NextLevel, "selectcar");
    }
}

}  // namespace
}  // namespace tt
