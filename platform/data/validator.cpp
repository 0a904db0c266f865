// Validation (the game's --validate): every scene and template under data/ loaded, every fault reported at once.
#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/anim/animation_clip.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/data/serialize_internal.h"

namespace tt {

using nlohmann::json;
using namespace data_internal;
namespace fs = std::filesystem;

// Runs the checks registered for the component's type. A type that is not registered has no checks
// to run and gives an empty list.
std::vector<DataFault> CheckComponent(const Component& component) {
    std::vector<DataFault> faults;
    if (const TypeInfo* info = ComponentRegistry::Find(component.TypeName()))
        for (const DataCheck* check : info->AllChecks()) (*check)(component, faults);
    return faults;
}

namespace {
// Reports a parent's faults before those of its children and skips dead components. The field part
// of the message is left out when a check names no field, as for a fault of the component as a
// whole.
void CheckNode(const GameObject& o, const std::string& fileName, std::vector<std::string>& out) {
    for (auto& c : o.components()) {
        if (!c->alive()) continue;
        for (auto& f : CheckComponent(*c))
            out.push_back(fileName + ": object " + Quote(o.Path()) + ", component " + Quote(c->TypeName()) +
                          (f.field.empty() ? "" : ", field " + Quote(f.field)) + ": " + f.what);
    }
    for (int i = 0; i < o.childCount(); ++i) CheckNode(*o.GetChild(i), fileName, out);
}
}  // namespace

std::vector<std::string> CheckTree(const GameObject& root, const std::string& fileName) {
    std::vector<std::string> out;
    CheckNode(root, fileName, out);
    return out;
}

namespace {
std::vector<std::string> ValidateFolders() {
    // The list starts with what the registry finds wrong with itself; the faults of scenes and
    // then resources are added behind it.
    std::vector<std::string> faults = ComponentRegistry::Check();
    auto add = [&faults](std::vector<std::string> more) {
        faults.insert(faults.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    fs::path data = Resources::DataDir();
    std::error_code ec;
    if (!fs::is_directory(data, ec)) return {"no data folder at " + data.string()};

    std::vector<fs::path> scenes;
    // With an error code the iterator gives an empty range when the folder cannot be opened, so a
    // missing scenes folder adds no files. An error while stepping through it throws instead and
    // ends up in ValidateAll.
    for (auto& e : fs::directory_iterator(data / "scenes", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") scenes.push_back(e.path());
    // Folder order is unspecified, so sorting keeps the report the same from run to run.
    std::sort(scenes.begin(), scenes.end());
    for (auto& file : scenes) {
        std::string fileName = "data/scenes/" + file.filename().string(), text, error;
        if (!Resources::ReadFile(file.string(), text, error)) {
            faults.push_back(fileName + ": " + error);
            continue;
        }
        SceneLoadResult loaded = LoadSceneFromString(text, fileName, file.stem().string());
        add(std::move(loaded.faults));
        // A scene can come back along with faults, so both the loader's faults and those of its
        // objects are reported. Without a scene only the loader's remain.
        if (loaded.scene)
            for (GameObject* root : loaded.scene->GetRootGameObjects()) add(CheckTree(*root, fileName));
    }

    std::vector<fs::path> resources;
    for (auto& e : fs::recursive_directory_iterator(data / "resources", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") resources.push_back(e.path());
    std::sort(resources.begin(), resources.end());
    for (auto& file : resources) {
        // For data/resources/Animations/Walk.json this gives "Animations/Walk". generic_string
        // uses forward slashes on every platform, which the folder tests below depend on.
        std::string rel = fs::relative(file, data / "resources").replace_extension().generic_string();
        std::string fileName = "data/resources/" + rel + ".json", text, error;
        if (!Resources::ReadFile(file.string(), text, error)) {
            faults.push_back(fileName + ": " + error);
            continue;
        }
        // rfind with position 0 matches only at the start, so "UI/Animations/Walk" would not count
        // as an animation and would be loaded as a template.
        if (rel.rfind("Animations/", 0) == 0 || rel.rfind("Skeletons/", 0) == 0) {  // clips, controllers, skeletons
            add(ValidateAnimationFile(rel, text, fileName));
            continue;
        }
        if (rel.rfind("Jsons/", 0) == 0) {  // text assets: only their JSON is checked
            // accept only answers yes or no, so this fault carries no position in the file.
            if (!json::accept(text, /*ignore_comments=*/true)) faults.push_back(fileName + ": bad JSON");
            continue;
        }
        // Whatever no folder test above has claimed is taken to be a template.
        TemplateLoadResult loaded = LoadTemplateAt(rel, text, fileName);
        add(std::move(loaded.faults));
        if (loaded.tmpl) add(CheckTree(loaded.tmpl->root(), fileName));
    }
    return faults;
}
}  // namespace

// Turns an exception into an ordinary fault, so the caller gets a list either way. That list then
// holds this one message only, since the faults gathered before the throw are lost with
// ValidateFolders' own list.
std::vector<std::string> ValidateAll() {
    try {
        return ValidateFolders();
    } catch (const std::exception& e) {  // an unreadable folder, say
        return {"validating " + Resources::DataDir() + ": " + e.what()};
    }
}

}  // namespace tt
