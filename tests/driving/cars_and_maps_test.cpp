// The table of trucks, new cars and maps: a fifth truck and a fifth map need nothing but data; a
// faulty entry names the file, the entry and the field; --validate finds names the data does not back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/play_script.h"
#include "core/fade_scene.h"
#include "core/mgr_audio.h"
#include "driving/cars_and_maps.h"
#include "driving/follow_target.h"
#include "driving/scene_prepare_manage.h"
#include "platform/core/scene.h"
#include "platform/data/settings.h"
#include "platform/core/time.h"
#include "platform/fixtures/data_dir.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

// Covers CarsAndMaps from two sides. The fixture injects a table, templates and in-memory scenes,
// then plays a made-up truck and map from the choosing scenes to the drive. The plain tests hand
// JSON text to CarsAndMaps::Read, or point the resource directories at data for
// CarsAndMaps::Validate. Both report faults as lists of strings, which AllOf joins so that a test
// can look for a fragment wherever it falls. Resource directories are shared by the whole process,
// so each plain test sets up its own, and the one using a temporary directory puts the game's back
// at the end.
std::string AllOf(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// ----------------------------------------------------------------------- a truck and a map by data

const char* kFifthTable = R"({
  "reliefCars": [{"name": "yellowreliefcar", "conveyorObject": "yellowTruck", "hornSound": "car_horn_7",
                  "loadDelay": 0.5, "style": "OrangeReliefCar", "cameraFollowsHeadBody": true,
                  "cameraOffset": [1.5, 2]}],
  "newCars": ["NewJeep", "NewSedan"],
  "maps": [{"scene": "e_05", "button": "mapE"}]
})";

// One object without the scene braces around it, so that SetUp can splice it into both choosing
// scenes ahead of the picture to be tapped.
const char* kCamera = R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}]})";

// Builds the JSON of one tappable object. The name is pasted in raw, so it must need no escaping,
// and it has to equal the table's conveyorObject or button for the choice to be recognised.
std::string Picture(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [3, 3]}]})";
}

// The refs point at ids within this text: 3 is TruckSpawn, 4 CarSpawn, 5 WreckSpawn. m_ScrapCar
// and _NewCars are parallel lists, so index 1 pairs ScrapSedan with NewSedan, the pair the test
// expects on the first relief run. Their Test/ paths must match the templates injected in SetUp.
const char* kFifthMap = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -114.5],
   "components": [{"type": "Camera"}, {"type": "FollowTarget"}]},
  {"name": "FingerEvent", "components": [{"type": "FingerDownDetector"}, {"type": "FingerUpDetector"}]},
  {"name": "Hills", "id": 1}, {"name": "HillsAgain", "id": 2},
  {"name": "TruckSpawn", "id": 3, "position": [2, 1]}, {"name": "CarSpawn", "id": 4, "position": [5, 1]},
  {"name": "WreckSpawn", "id": 5, "position": [40, 1]},
  {"name": "ScenePrepareManage", "components": [{"type": "ScenePrepareManage", "sceneName": "e_05",
     "cameraBorder": [-4, 100, -3, 130], "reliefCarTransform": {"ref": 3}, "newCarTransform": {"ref": 4},
     "scrapCarTransform": {"ref": 5}, "environment_01": {"ref": 1}, "environment_02": {"ref": 2},
     "m_ScrapCar": ["Test/ScrapJeep", "Test/ScrapSedan"], "_NewCars": ["Test/NewJeep", "Test/NewSedan"]}]}
]})";

class FifthTruckAndMapTest : public GameTest {
 protected:
    // The base fixture is set up first; after that, everything the tour loads is put in place
    // before the test asks for its first scene.
    void SetUp() override {
        GameTest::SetUp();
        table = std::make_shared<TextAsset>(kFifthTable);
        // Put under the resource name CarsAndMaps itself uses, so the scenes' components find this
        // table and not the shipped one.
        Resources::Inject(CarsAndMaps::kResource, table);
        // The HeadBody child is there because the table sets cameraFollowsHeadBody: the test later
        // expects the camera to follow that child and not the truck's root.
        InjectTemplate("Prefabs/yellowreliefcar", R"({"name": "yellowreliefcar", "children": [{"name": "HeadBody"}]})");
        // Bare named objects are enough, since the test tells wrecks and new cars apart by name
        // alone.
        for (const char* name : {"ScrapJeep", "ScrapSedan", "NewJeep", "NewSedan"})
            InjectTemplate(std::string("Test/") + name, std::string(R"({"name": ")") + name + R"("})");
        AddScene("selectcar", std::string(R"({"objects": [)") + kCamera + ", " + Picture("yellowTruck") +
                                  R"(, {"name": "SelectReliefCar", "components": [{"type": "SelectReliefCar"}]}]})");
        AddScene("selectmap", std::string(R"({"objects": [)") + kCamera + ", " + Picture("mapE") +
                                  R"(, {"name": "SelectMap", "components": [{"type": "SelectMap"}]}]})");
        AddScene("e_05", kFifthMap);
    }
    // Parses the object as a one-object template and injects it under its path. A parse fault ends
    // the helper with a fatal failure showing the loader's messages, and gtest then skips the test
    // body.
    void InjectTemplate(const std::string& path, const std::string& object) {
        auto loaded = LoadTemplateFromString(R"({"objects": [)" + object + "]}", path + ".json", path);
        ASSERT_TRUE(loaded.tmpl) << AllOf(loaded.faults);
        Resources::Inject(path, loaded.tmpl);
        held.push_back(loaded.tmpl);  // the loader lets go of assets nobody holds
    }
    // Keeps a shared copy of the text in texts, so the source lives as long as the fixture does,
    // whatever string the caller built it from.
    void AddScene(const std::string& name, const std::string& text) {
        texts.push_back(std::make_shared<const std::string>(text));
        RegisterSceneSource(name, name + ".json", texts.back());
    }
    // Turns an object's name into a screen point the way play scripts do. The assertion must come
    // before the dereference, because point is empty when the name can't be resolved; why then
    // holds the reason.
    void Tap(const std::string& name) {
        std::string why;
        auto point = PlayRunner::ResolvePoint({name}, why);
        ASSERT_TRUE(point) << why;
        TapAt(*point);
    }
    // Counts frames of a sixtieth of a second, so 10 seconds allow about 600 of them. If the scene
    // is already active no frame runs, and the last comparison also catches a switch made by the
    // final frame.
    bool RunUntilScene(const std::string& name, float seconds) {
        for (float t = 0; t < seconds && SceneManager::ActiveSceneName() != name; t += 1.0f / 60.0f) Frame();
        return SceneManager::ActiveSceneName() == name;
    }
    // Gives 0 when no FadeScene exists too, so "not fading yet" reads the same whether or not one
    // has been created.
    static float FadeAlpha() { return FadeScene::_Fade ? FadeScene::_Fade->alpha() : 0.0f; }

    // Like held below, this gives the injected asset a holder for the length of the test.
    std::shared_ptr<TextAsset> table;
    std::vector<TemplateRef> held;
    std::vector<std::shared_ptr<const std::string>> texts;
};

// Each stage relies on what the one before it stored: the truck's name under "CarName", the chosen
// template in MgrData's car, the run count under "e_05", and finally the new car's name written
// over the truck's.
TEST_F(FifthTruckAndMapTest, IsChosenTowedAndDrivenBackWithNoCodeOfItsOwn) {
    ASSERT_TRUE(SceneManager::LoadScene("selectcar"));
    Frame();
    Run(3.1f);  // the trucks have come in
    Tap("yellowTruck");
    float tapped = Time::time();
    EXPECT_EQ(Settings::GetString("CarName"), "yellowreliefcar");
    EXPECT_TRUE(App::MgrAudio()->IsPlaying("car_horn_7"));
    // Stops 0.45 s after the tap, just short of the table's loadDelay of 0.5, where the fade must
    // not have begun. The 0.1 s that follow carry it to about 0.55, past the delay.
    Run(0.45f - (Time::time() - tapped));
    EXPECT_EQ(FadeAlpha(), 0);
    Run(0.1f);
    EXPECT_GT(FadeAlpha(), 0);  // its own delay before the switch
    ASSERT_TRUE(RunUntilScene("selectmap", 10));

    Frame();
    Tap("mapE");
    ASSERT_TRUE(App::MgrData()->car);
    // The path is "Prefabs/" followed by the table's name, so a new truck needs no path of its own
    // in the table.
    EXPECT_EQ(App::MgrData()->car->path(), "Prefabs/yellowreliefcar");
    ASSERT_TRUE(RunUntilScene("e_05", 10));

    auto* spm = FindObjectOfType<ScenePrepareManage>();
    ASSERT_TRUE(spm);
    // "CarName" held a truck on arrival, which makes this a relief run. On the second visit the
    // same setting holds NewSedan, and the kind becomes NewCar.
    EXPECT_EQ(spm->_carKind, ScenePrepareManage::CarKind::ReliefCar);
    EXPECT_EQ(spm->_reliefCarStyle, ScenePrepareManage::ReliefCarStyle::OrangeReliefCar);
    // Shows the table's two camera fields at work: cameraFollowsHeadBody decides the target, and
    // cameraOffset [1.5, 2] becomes the deviation.
    auto* follow = FindWithTag("MainCamera")->GetComponent<FollowTarget>();
    ASSERT_TRUE(follow->target);
    EXPECT_EQ(follow->target->name(), "HeadBody");
    EXPECT_EQ(follow->deviation, (Vec2{1.5f, 2}));
    // the map's first relief run: the second pair of its own scene data
    EXPECT_EQ(Settings::GetInt("e_05"), 1);
    ASSERT_TRUE(spm->scrapTarget);
    EXPECT_EQ(spm->scrapTarget->name(), "ScrapSedan");
    EXPECT_EQ(spm->_scrapCarStyle, ScenePrepareManage::ScrapCarStyle::ScrapSedan);
    // The relief run leaves the new car paired with the wreck in "CarName", replacing the truck;
    // the second visit depends on this.
    EXPECT_EQ(Settings::GetString("CarName"), "NewSedan");

    // back from the repair shop, the map is driven with the new car
    ASSERT_TRUE(SceneManager::LoadScene("e_05"));
    // Looked up again because the earlier pointer belongs to the scene that was just replaced.
    spm = FindObjectOfType<ScenePrepareManage>();
    ASSERT_TRUE(spm);
    EXPECT_EQ(spm->_carKind, ScenePrepareManage::CarKind::NewCar);
    ASSERT_TRUE(spm->playerTarget);
    EXPECT_EQ(spm->playerTarget->name(), "NewSedan");
    EXPECT_TRUE(errors.empty()) << AllOf(errors);
}

// ------------------------------------------------------------------------------ reading the table

const char* kGoodTruck = R"({"name": "bluereliefcar", "conveyorObject": "blueReliefCar", "hornSound": "car_horn_4",
    "loadDelay": 0.8, "style": "BlueReliefCar", "cameraFollowsHeadBody": true, "cameraOffset": [0, 2.7]})";

// The arguments are JSON fragments pasted as they stand, so a case can pass the wrong shape, such
// as {} for the trucks. The defaults hold one valid new car and one valid map, which is why
// spoiling only the trucks still leaves 1 and 1.
std::string TableWith(const std::string& trucks, const std::string& newCars = R"(["NewJeep"])",
                      const std::string& maps = R"([{"scene": "e_01", "button": "mapA"}])") {
    return R"({"reliefCars": )" + trucks + R"(, "newCars": )" + newCars + R"(, "maps": )" + maps + "}";
}

// Changes the first match in kGoodTruck, and letter case picks the field: "bluereliefcar" is the
// name, "blueReliefCar" the conveyorObject, "BlueReliefCar" the style. The text must occur, since
// replace throws when given npos as its position.
std::string TruckWith(const std::string& from, const std::string& to) {
    std::string truck = kGoodTruck;
    size_t at = truck.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return truck.replace(at, from.size(), to);
}

TEST(CarsAndMapsTable, AFaultyEntryIsLeftOutAndNamedByFileEntryAndField) {
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);  // the horns are the game's own
    // fault is a fragment to be found in the report, not the whole of it; null means nothing may
    // be reported.
    struct Case {
        std::string text;
        const char* fault;
        size_t trucks, newCars, maps;  // what is left of the table
    };
    const std::string good = kGoodTruck;
    // The counts show how far a fault reaches. Broken JSON leaves 0, 0, 0; a list of the wrong
    // type empties only itself; a bad truck beside a good one costs one entry. Of two entries with
    // the same name or scene, the later is the one reported. Items count from 0, and the quoted
    // name is missing from the message when the name itself is unusable.
    const Case cases[] = {
        {TableWith("[" + good + "]"), nullptr, 1, 1, 1},
        {"{\"reliefCars\": [", "t.json: bad JSON", 0, 0, 0},
        {TableWith("{}"), "t.json: field 'reliefCars': expected a list, got an object", 0, 1, 1},
        {TableWith("[" + TruckWith(R"("hornSound": "car_horn_4",)", "") + ", " + good + "]"),
         "t.json: reliefCars item 0 ('bluereliefcar'): field 'hornSound' is missing", 1, 1, 1},
        // a misspelt key is reported as such, not only as the key that is then missing
        {TableWith("[" + TruckWith("hornSound", "horn") + "]"),
         "reliefCars item 0 ('bluereliefcar'): unknown field 'horn'", 0, 1, 1},
        {TableWith("[" + TruckWith("\"BlueReliefCar\"", "\"PurpleReliefCar\"") + "]"),
         "reliefCars item 0 ('bluereliefcar'), field 'style': expected one of BlueReliefCar, GreenReliefCar, "
         "OrangeReliefCar, RedReliefCar, got \"PurpleReliefCar\"", 0, 1, 1},
        {TableWith("[" + TruckWith("car_horn_4", "car_horn_99") + "]"),
         "field 'hornSound': no sound called \"car_horn_99\" (no Audios/car_horn_99 among the resources)", 0, 1, 1},
        {TableWith("[" + TruckWith("0.8", "-1") + "]"),
         "reliefCars item 0 ('bluereliefcar'), field 'loadDelay': expected seconds from 0 to 60, got -1", 0, 1, 1},
        {TableWith("[" + TruckWith("[0, 2.7]", "[0]") + "]"),
         "field 'cameraOffset': expected two numbers [x, y], got a list", 0, 1, 1},
        {TableWith("[" + TruckWith("true", "1") + "]"), "field 'cameraFollowsHeadBody': expected true or false, got 1",
         0, 1, 1},
        {TableWith("[" + TruckWith("\"bluereliefcar\"", "3") + "]"),
         "reliefCars item 0, field 'name': expected a name, got 3", 0, 1, 1},
        // "CarName" must tell a truck from a new car
        {TableWith("[" + good + "]", R"(["NewJeep", "bluereliefcar"])"),
         "newCars item 1 ('bluereliefcar'): the name is used twice", 1, 1, 1},
        {TableWith("[" + good + "]", R"(["NewJeep"])",
                   R"([{"scene": "e_01", "button": "mapA"}, {"scene": "e_01", "button": "mapB"}])"),
         "maps item 1 ('e_01'), field 'scene': the map is listed twice", 1, 1, 1},
        {TableWith("[" + good + "]", R"(["NewJeep"])", R"([{"scene": 3, "button": "mapA"}])"),
         "maps item 0, field 'scene': expected a name, got 3", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> faults;
        // "t.json" is only a label, since the text is passed in directly; it is what the messages
        // must begin with.
        CarsAndMaps table = CarsAndMaps::Read(c.text, "t.json", faults);
        if (c.fault) {
            EXPECT_NE(AllOf(faults).find(c.fault), std::string::npos) << AllOf(faults);
        } else {
            EXPECT_TRUE(faults.empty()) << AllOf(faults);
        }
        // Checked for faulty and faultless texts alike, so an entry that is reported but still
        // kept would fail here.
        EXPECT_EQ(table.reliefCars.size(), c.trucks);
        EXPECT_EQ(table.newCars.size(), c.newCars);
        EXPECT_EQ(table.maps.size(), c.maps);
    }
}

// ------------------------------------------------------------------------------------- validation

TEST(CarsAndMapsTable, ValidateFindsEveryNameTheDataDoesNotBackUp) {
    InstallDataLoaders();
    {
        // The inner scope ends the temporary directory's life before the game's directories are
        // set again below.
        TempDataDir dir("carsandmaps");
        // Both trucks come from the same good entry. The first now names bluePicture, which
        // selectcar holds; the second keeps blueReliefCar, which no scene holds, and has no
        // template either, so it must raise two faults.
        dir.Write("resources/Jsons/CarsAndMaps.json", TableWith(
            "[" + TruckWith("\"blueReliefCar\"", "\"bluePicture\"") + ", " +
                TruckWith("\"bluereliefcar\"", "\"lostreliefcar\"") + "]",
            R"(["NewJeep", "NewGhost"])",
            R"([{"scene": "m_1", "button": "mapA"}, {"scene": "m_2", "button": "mapB"}])"));
        // NewGhost and lostreliefcar get no file. RustyHeap and NewOther do, so their faults can
        // only be about the style name and the table, not about a missing template.
        for (const char* name : {"bluereliefcar", "NewJeep", "ScrapJeep", "RustyHeap", "NewOther"})
            dir.Write(std::string("resources/Prefabs/") + name + ".json",
                      std::string(R"({"objects": [{"name": ")") + name + R"("}]})");
        // the sound's file only has to be there
        TempDataDir::WriteAt(dir.cooked(), "resources/Audios/car_horn_4.wav", "");
        // bluePicture sits beneath Belt, so it is found only if the search goes down into
        // children.
        dir.Write("scenes/selectcar.json", R"({"objects": [{"name": "Belt", "children": [{"name": "bluePicture"}]}]})");
        dir.Write("scenes/selectmap.json", R"({"objects": [{"name": "mapA"}, {"name": "mapB"}]})");
        // m_1 exists but counts under another name, and its second pair is wrong on both sides;
        // m_2 gets no scene file at all.
        dir.Write("scenes/m_1.json", R"({"objects": [{"name": "ScenePrepareManage", "components": [
            {"type": "ScenePrepareManage", "sceneName": "m_one",
             "m_ScrapCar": ["Prefabs/ScrapJeep", "Prefabs/RustyHeap"],
             "_NewCars": ["Prefabs/NewJeep", "Prefabs/NewOther"]}]}]})");

        const std::string all = AllOf(CarsAndMaps::Validate());
        const char* expected[] = {
            "CarsAndMaps.json: reliefCars 'lostreliefcar', field 'name': no template Prefabs/lostreliefcar",
            "CarsAndMaps.json: reliefCars 'lostreliefcar', field 'conveyorObject': no object 'blueReliefCar' in the "
            "scene \"selectcar\"",
            "CarsAndMaps.json: newCars 'NewGhost': no template Prefabs/NewGhost",
            "CarsAndMaps.json: maps 'm_2', field 'scene': no such scene",
            "CarsAndMaps.json: maps 'm_1': its ScenePrepareManage counts its runs under 'm_one'",
            "CarsAndMaps.json: maps 'm_1': the wreck 'Prefabs/RustyHeap' is named after no ScrapCarStyle",
            "CarsAndMaps.json: maps 'm_1': its new car 'NewOther' is not in newCars",
        };
        for (const char* fault : expected) EXPECT_NE(all.find(fault), std::string::npos) << fault << "\nin\n" << all;
        // and nothing about what is backed up
        for (const char* fine : {"'bluereliefcar'", "'NewJeep'", "Prefabs/ScrapJeep", "mapA", "mapB"})
            EXPECT_EQ(all.find(fine), std::string::npos) << fine << "\nin\n" << all;
    }
    // Clears what was loaded from the temporary directory, so that later tests don't meet its
    // small table.
    Resources::Clear();
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
}

TEST(CarsAndMapsTable, TheShippedTableIsBackedByTheTemplatesAndScenes) {
    // Starts from an empty store, so nothing an earlier test injected can stand in for a shipped
    // file.
    Resources::Clear();
    Resources::SetDataDirs(TT_SOURCE_DATA_DIR, TT_BUILD_DATA_DIR);
    InstallDataLoaders();
    // Each reported line becomes a failure of its own, so one run shows them all.
    for (const std::string& fault : CarsAndMaps::Validate()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace tt
