/*
 * Turns the JSON text of the table into typed lists and collects what is wrong with it as readable
 * lines. Control runs from Read, which parses the text and checks its top level, to one function
 * per list; these build each entry through a shared TableReader and keep it only if nothing in it
 * failed. Get serves the running game from a cached table and logs the faults. Validate reads the
 * text afresh, leaves that cache alone, and goes on to compare the names with templates and
 * scenes. Trucks and new cars share one set of used names, so their lists are read in a fixed
 * order.
 */
#include "driving/cars_and_maps.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/core/scene.h"
#include "platform/data/serialize.h"

namespace tt {
namespace {

using nlohmann::json;
using ReliefCarStyle = ScenePrepareManage::ReliefCarStyle;

// Reads the entries of the table, collecting every fault with the file, the entry and the field.
class TableReader {
 public:
    // Both arguments are kept as references, so the file name and the fault list must outlive the
    // reader.
    TableReader(const std::string& file, std::vector<std::string>& faults) : m_file(file), m_faults(faults) {}

    // Besides adding the line, this marks the current entry as failed, so a caller needs no
    // separate bookkeeping to know that it must drop the entry.
    void Fault(const std::string& where, const std::string& what) {
        m_faults.push_back(m_file + ": " + where + ": " + what);
        m_entryFailed = true;
    }
    // Starts an entry: it must be an object with exactly these keys.
    bool Begin(const json& entry, const std::string& where, std::initializer_list<const char*> keys) {
        // Cleared for each entry; otherwise one faulty truck would cause every later one to be
        // left out.
        m_entryFailed = false;
        if (!entry.is_object()) {
            Fault(where, "expected an object, got " + ReadContext::Describe(entry));
            return false;
        }
        // A missing or unknown key does not end the reading. The field methods still run, so one
        // pass shows all the faults of an entry.
        for (const char* key : keys)
            if (!entry.contains(key)) Fault(where, "field '" + std::string(key) + "' is missing");
        // by name, not a structured binding: clang before 16 cannot capture one in a lambda, and the
        // fuzz build is clang's
        for (const auto& item : entry.items()) {
            const std::string& key = item.key();
            // A misspelt key gives two faults: with "hornSond", 'hornSound' is missing and
            // 'hornSond' is unknown.
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
                Fault(where, "unknown field '" + key + "'");
        }
        // True means only that the fields can be looked up. Key faults may already be recorded, so
        // callers ask entryFailed() before they keep the entry.
        return true;
    }
    // Covers the time since the last Begin, so ask after the last field is read and before the
    // next entry starts.
    bool entryFailed() const { return m_entryFailed; }

    void Text(const json& entry, const std::string& where, const char* key, std::string& out) {
        Read(entry, where, key, [&](const json& v) {
            // The type is tested first because get_ref throws when the value is not a string. An
            // empty string is refused like a wrong type.
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) return Expected("a name", v);
            out = v.get<std::string>();
            return std::string();
        });
    }
    // A sound is checked as strictly as in scene data: it must be among the resources.
    void Sound(const json& entry, const std::string& where, const char* key, std::string& out) {
        Read(entry, where, key, [&](const json& v) {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) return Expected("a sound's name", v);
            const std::string& name = v.get_ref<const std::string&>();
            // The name is given without its folder: "horn" is looked up as "Audios/horn".
            if (!Resources::Exists("Audios/" + name))
                return "no sound called \"" + name + "\" (no Audios/" + name + " among the resources)";
            out = name;
            return std::string();
        });
    }
    void Seconds(const json& entry, const std::string& where, const char* key, float& out) {
        Read(entry, where, key, [&](const json& v) {
            // Both ends are allowed: 0 and 60 pass, -0.1 and 60.5 do not. The test comes before
            // the value is narrowed to float.
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 60)
                return Expected("seconds from 0 to 60", v);
            out = v.get<float>();
            return std::string();
        });
    }
    void Flag(const json& entry, const std::string& where, const char* key, bool& out) {
        Read(entry, where, key, [&](const json& v) {
            // Only a JSON boolean passes; 0, 1 and "true" are faults.
            if (!v.is_boolean()) return Expected("true or false", v);
            out = v.get<bool>();
            return std::string();
        });
    }
    void Pair(const json& entry, const std::string& where, const char* key, Vec2& out) {
        Read(entry, where, key, [&](const json& v) {
            // The size is tested before the elements are touched, so [] and [1, 2, 3] are refused
            // without indexing past the end. Negative numbers are fine.
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return Expected("two numbers [x, y]", v);
            out = {v[0].get<float>(), v[1].get<float>()};
            return std::string();
        });
    }
    void Style(const json& entry, const std::string& where, const char* key, ReliefCarStyle& out) {
        Read(entry, where, key, [&](const json& v) {
            const EnumTable& styles = EnumTraits<ReliefCarStyle>::Table();
            // A value that is not a string becomes "no value" here, so it ends in the same fault
            // as an unknown name, with the allowed names listed.
            auto value = v.is_string() ? styles.ValueOf(v.get_ref<const std::string&>()) : std::nullopt;
            if (!value) return Expected("one of " + styles.NameList(), v);
            out = static_cast<ReliefCarStyle>(*value);
            return std::string();
        });
    }

 private:
    static std::string Expected(const std::string& what, const json& got) {
        return "expected " + what + ", got " + ReadContext::Describe(got);
    }
    // Reads one field present in `entry`: `read` returns a fault text, empty when the value was taken.
    void Read(const json& entry, const std::string& where, const char* key,
              const std::function<std::string(const json&)>& read) {
        // The one path for all field methods: they judge the value, and this adds the place. A bad
        // delay thus reads "reliefCars item 2 ('red'), field 'loadDelay': expected seconds from 0
        // to 60, got ...".
        auto it = entry.find(key);
        if (it == entry.end()) return;  // reported by Begin
        std::string fault = read(*it);
        if (!fault.empty()) Fault(where + ", field '" + key + "'", fault);
    }

    const std::string& m_file;
    std::vector<std::string>& m_faults;
    bool m_entryFailed = false;
};

// "reliefCars item 2 ('redreliefcar')": the entry by its place, and by its name once it is known.
std::string EntryName(const char* list, size_t index, const json& entry, const char* nameKey) {
    // Items are counted from 0, so "item 2" is the third in the list.
    std::string where = std::string(list) + " item " + std::to_string(index);
    // The order of these tests matters: indexing a const json with an absent key is undefined, so
    // contains() has to come first.
    if (entry.is_object() && entry.contains(nameKey) && entry[nameKey].is_string())
        where += " ('" + entry[nameKey].get<std::string>() + "')";
    return where;
}

// The list under `key` of the table's top object; null (with a fault) when it is not a list.
const json* List(const json& top, const char* key, TableReader& reader) {
    // An absent list is a fault, while an empty one is accepted and simply yields no entries.
    auto it = top.find(key);
    if (it == top.end()) {
        reader.Fault("the table", "field '" + std::string(key) + "' is missing");
        return nullptr;
    }
    if (!it->is_array()) {
        reader.Fault("field '" + std::string(key) + "'", "expected a list, got " + ReadContext::Describe(*it));
        return nullptr;
    }
    // Points into `top`, so it is good only while the parsed document lives.
    return &*it;
}

void ReadReliefCars(const json& list, TableReader& reader, std::set<std::string>& names, CarsAndMaps& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        std::string where = EntryName("reliefCars", i, e, "name");
        if (!reader.Begin(e, where, {"name", "conveyorObject", "hornSound", "loadDelay", "style",
                                     "cameraFollowsHeadBody", "cameraOffset"}))
            continue;
        // The defaults of the struct never reach the table: a field left out of the JSON is a
        // fault, and the whole entry is dropped.
        ReliefCarEntry car;
        reader.Text(e, where, "name", car.name);
        reader.Text(e, where, "conveyorObject", car.conveyorObject);
        reader.Sound(e, where, "hornSound", car.hornSound);
        reader.Seconds(e, where, "loadDelay", car.loadDelay);
        reader.Style(e, where, "style", car.style);
        reader.Flag(e, where, "cameraFollowsHeadBody", car.cameraFollowsHeadBody);
        reader.Pair(e, where, "cameraOffset", car.cameraOffset);
        // The name is claimed only after this test, so a faulty truck does not block a later,
        // correct entry of the same name.
        if (reader.entryFailed()) continue;
        // The first holder of a name stays and the later one is reported and left out.
        if (!names.insert(car.name).second) reader.Fault(where + ", field 'name'", "the name is used twice");
        else out.reliefCars.push_back(std::move(car));
    }
}

// These entries are plain strings, not objects, so they bypass Begin and the field methods.
// `names` arrives already filled with the trucks' names, and a new car called like a truck is
// refused.
void ReadNewCars(const json& list, TableReader& reader, std::set<std::string>& names, CarsAndMaps& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = "newCars item " + std::to_string(i);
        if (!list[i].is_string() || list[i].get_ref<const std::string&>().empty()) {
            reader.Fault(where, "expected a name, got " + ReadContext::Describe(list[i]));
            continue;
        }
        std::string name = list[i].get<std::string>();
        if (!names.insert(name).second) reader.Fault(where + " ('" + name + "')", "the name is used twice");
        else out.newCars.push_back(std::move(name));
    }
}

void ReadMaps(const json& list, TableReader& reader, CarsAndMaps& out) {
    // Separate from the car names: a map may share its name with a car, but not with another map.
    std::set<std::string> scenes;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        std::string where = EntryName("maps", i, e, "scene");
        if (!reader.Begin(e, where, {"scene", "button"})) continue;
        MapEntry map;
        reader.Text(e, where, "scene", map.scene);
        reader.Text(e, where, "button", map.button);
        if (reader.entryFailed()) continue;
        if (!scenes.insert(map.scene).second) reader.Fault(where + ", field 'scene'", "the map is listed twice");
        else out.maps.push_back(std::move(map));
    }
}

// --------------------------------------------------------------------------------- validation

GameObject* FindNamed(GameObject& root, const std::string& name) {
    // Depth first, the object itself before its children. When several objects share the name, the
    // first one met is returned.
    if (root.name() == name) return &root;
    for (int i = 0; i < root.childCount(); ++i)
        if (GameObject* found = FindNamed(*root.GetChild(i), name)) return found;
    return nullptr;
}

GameObject* FindNamed(const Scene& scene, const std::string& name) {
    for (GameObject* root : scene.GetRootGameObjects())
        if (GameObject* found = FindNamed(*root, name)) return found;
    return nullptr;
}

// Searches by component, not by object name, so the set-up may sit on any object at any depth.
ScenePrepareManage* FindSetUp(const Scene& scene) {
    // A std::function, because the lambda has to call itself by name.
    std::function<ScenePrepareManage*(GameObject&)> search = [&](GameObject& o) -> ScenePrepareManage* {
        if (auto* found = o.GetComponent<ScenePrepareManage>()) return found;
        for (int i = 0; i < o.childCount(); ++i)
            if (auto* found = search(*o.GetChild(i))) return found;
        return nullptr;
    };
    for (GameObject* root : scene.GetRootGameObjects())
        if (auto* found = search(*root)) return found;
    return nullptr;
}

// The objects the table names in a menu scene are there. A menu that does not load is reported by the
// scene check itself.
template <class Entry>
void CheckMenuObjects(const std::vector<Entry>& entries, const char* list, std::string Entry::*key,
                      std::string Entry::*object, const char* field, const char* sceneName,
                      std::vector<std::string>& faults) {
    // Loaded once for all the entries. The member pointers pick which string names the entry and
    // which names the object, so the same code serves trucks and maps.
    SceneLoadResult menu = LoadSceneFile(sceneName);
    if (!menu.scene) return;
    for (const Entry& e : entries)
        if (!FindNamed(*menu.scene, e.*object))
            faults.push_back(std::string(CarsAndMaps::kFile) + ": " + list + " '" + e.*key + "', field '" + field +
                             "': no object '" + e.*object + "' in the scene \"" + sceneName + "\"");
}

// A map's own wrecks and new cars fit the table: the set-up names the wreck's style after its template
// and writes the new car's template name to "CarName".
void CheckMapSetUp(const CarsAndMaps& table, const MapEntry& map, std::vector<std::string>& faults) {
    // Keep `loaded` until the end of the function: the set-up examined below belongs to its scene.
    SceneLoadResult loaded = LoadSceneFile(map.scene);
    if (!loaded.scene) return;
    const std::string at = std::string(CarsAndMaps::kFile) + ": maps '" + map.scene + "': ";
    ScenePrepareManage* setUp = FindSetUp(*loaded.scene);
    // Everything after this reads the set-up, so its absence ends the check. The later faults are
    // independent of each other and are all gathered.
    if (!setUp) {
        faults.push_back(at + "the scene has no ScenePrepareManage");
        return;
    }
    // The table's scene name is also the name of the map's run counter, so the two must match or
    // the runs would be counted under another name.
    if (setUp->sceneName != map.scene)
        faults.push_back(at + "its ScenePrepareManage counts its runs under '" + setUp->sceneName + "'");
    if (setUp->wreckTemplates.size() != 2 || setUp->newCarTemplates.size() != 2)
        faults.push_back(at + "its ScenePrepareManage needs two wrecks (m_ScrapCar) and two new cars (_NewCars)");
    // Empty slots are passed over here and in the next loop; only a template that is set has its
    // name checked.
    for (const TemplateRef& wreck : setUp->wreckTemplates)
        if (wreck && !ScenePrepareManage::WreckStyleNamed(wreck->name()))
            faults.push_back(at + "the wreck '" + wreck->path() + "' is named after no ScrapCarStyle (one of " +
                             EnumTraits<ScenePrepareManage::ScrapCarStyle>::Table().NameList() + ")");
    // Asks the table as it was read: a new car dropped there, for example because a truck has its
    // name, is reported again for each map slot that uses it.
    for (const TemplateRef& car : setUp->newCarTemplates)
        if (car && !table.IsNewCar(car->name()))
            faults.push_back(at + "its new car '" + car->name() + "' is not in newCars");
}

}  // namespace

// ------------------------------------------------------------------------------------- the table

CarsAndMaps CarsAndMaps::Read(const std::string& text, const std::string& file, std::vector<std::string>& faults) {
    CarsAndMaps table;
    TableReader reader(file, faults);
    // With exceptions off, bad text gives a discarded value instead of a throw. Comments in the
    // JSON are allowed.
    json top = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    // Tested before is_object(), since a discarded value is no object either and would get the
    // wrong message.
    if (top.is_discarded()) {
        faults.push_back(file + ": bad JSON");
        return table;
    }
    if (!top.is_object()) {
        reader.Fault("the table", "expected an object with reliefCars, newCars and maps");
        return table;
    }
    // An unknown top field is reported, yet the three known lists are still read.
    for (const auto& [key, value] : top.items())
        if (key != "reliefCars" && key != "newCars" && key != "maps")
            reader.Fault("the table", "unknown field '" + key + "'");
    std::set<std::string> carNames;  // a truck and a new car may not share a name: "CarName" tells them apart
    // The trucks go first, so a name used in both lists stays with the truck and the fault falls
    // on the new car.
    if (const json* list = List(top, "reliefCars", reader)) ReadReliefCars(*list, reader, carNames, table);
    if (const json* list = List(top, "newCars", reader)) ReadNewCars(*list, reader, carNames, table);
    if (const json* list = List(top, "maps", reader)) ReadMaps(*list, reader, table);
    return table;
}

// The returned table is refilled in place when the text changes, so pointers to its entries must
// not be kept across a later call.
const CarsAndMaps& CarsAndMaps::Get() {
    static std::shared_ptr<Asset> source;  // the text the table below was read from
    static CarsAndMaps table;
    // Keeps a missing table from being logged on every call. It is cleared once the text is found,
    // so a later loss is logged again.
    static bool missingReported = false;
    std::string error;
    std::shared_ptr<Asset> now = Resources::TryLoad(kResource, typeid(TextAsset), error);
    // A null asset casts to null, so a missing resource and one of another kind both end in the
    // branch below.
    auto* text = dynamic_cast<TextAsset*>(now.get());
    if (!text) {
        if (!missingReported) LogError(std::string(kFile) + ": " + (error.empty() ? "not a text" : error));
        missingReported = true;
        // Forgetting the source forces a fresh read when the text comes back; otherwise the same
        // asset would match and the emptied table would stay.
        source.reset();
        table = {};
        return table;
    }
    missingReported = false;
    // The same asset object means the table is current. Since `source` holds on to the old asset,
    // a new one cannot turn up at the same address and be mistaken for it.
    if (now == source) return table;
    std::vector<std::string> faults;
    table = Read(text->text, kFile, faults);
    for (const std::string& fault : faults) LogError(fault);
    source = now;
    return table;
}

std::vector<std::string> CarsAndMaps::Validate() {
    std::vector<std::string> faults;
    std::string error;
    std::shared_ptr<Asset> asset = Resources::TryLoad(kResource, typeid(TextAsset), error);
    auto* text = dynamic_cast<TextAsset*>(asset.get());
    if (!text) return {std::string(kFile) + ": " + (error.empty() ? "not a text" : error)};
    // Entries dropped by Read have their faults listed already and are not in the table, so the
    // checks below skip them.
    const CarsAndMaps table = Read(text->text, kFile, faults);
    const std::string file(kFile);
    for (const ReliefCarEntry& car : table.reliefCars)
        if (!Resources::Exists("Prefabs/" + car.name))
            faults.push_back(file + ": reliefCars '" + car.name + "', field 'name': no template Prefabs/" + car.name);
    for (const std::string& car : table.newCars)
        if (!Resources::Exists("Prefabs/" + car))
            faults.push_back(file + ": newCars '" + car + "': no template Prefabs/" + car);
    CheckMenuObjects(table.reliefCars, "reliefCars", &ReliefCarEntry::name, &ReliefCarEntry::conveyorObject,
                     "conveyorObject", "selectcar", faults);
    CheckMenuObjects(table.maps, "maps", &MapEntry::scene, &MapEntry::button, "button", "selectmap", faults);
    for (const MapEntry& map : table.maps) {
        // The existence test is needed here because CheckMapSetUp returns silently when a scene
        // does not load.
        if (SceneFileExists(map.scene)) CheckMapSetUp(table, map, faults);
        else faults.push_back(file + ": maps '" + map.scene + "', field 'scene': no such scene");
    }
    return faults;
}

// Null for an unknown name. The pointer leads into the vector and is good only until the list
// changes.
const ReliefCarEntry* CarsAndMaps::FindReliefCar(const std::string& name) const {
    for (const ReliefCarEntry& car : reliefCars)
        if (car.name == name) return &car;
    return nullptr;
}

// An exact comparison, so upper and lower case differ.
bool CarsAndMaps::IsNewCar(const std::string& name) const {
    return std::find(newCars.begin(), newCars.end(), name) != newCars.end();
}

const MapEntry* CarsAndMaps::FindMap(const std::string& scene) const {
    for (const MapEntry& map : maps)
        if (map.scene == scene) return &map;
    return nullptr;
}

}  // namespace tt
