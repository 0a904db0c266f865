// Reading scene and template files into object trees, and finding scene files by name.
#include <nlohmann/json.hpp>

#include "platform/data/serialize.h"
#include "platform/data/serialize_internal.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>
#include <unordered_set>

#include "platform/anim/animation_clip.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/render/texture.h"

namespace tt {

using nlohmann::json;
using namespace data_internal;
namespace fs = std::filesystem;

// ======================================================================================= the loader

namespace {

// Where in a file a fault is.
struct Location {
    // Parts left empty are omitted from the message. The object is given as a path from its root.
    std::string object, component, field;
};

// State for reading one file: the current location, the faults so far, the ids seen and the
// references still to bind. Faults do not stop the reading, so one load can report many of them;
// the callers discard the objects if there are any.
class FileReader : public ReadContext {
 public:
    explicit FileReader(std::string file) : m_file(std::move(file)) {}

    bool readsInPlace() const override { return true; }
    // Uses whatever loc holds at the moment, so the code that walks the file must set loc before
    // it reads a value.
    void Fail(const std::string& what) override { FailAt(loc, Detail(), what); }

    void FailAt(const Location& at, const std::string& detail, const std::string& what) {
        // The list holds at most kMaxFaults faults plus one closing line. Once that line is in,
        // further faults are dropped, but the list stays non-empty and the load still fails.
        if (faults.size() > kMaxFaults) return;
        if (faults.size() == kMaxFaults) {
            faults.push_back(m_file + ": more faults follow; fix these first");
            return;
        }
        std::string s = m_file + ": ";
        if (!at.object.empty()) s += "object " + Quote(at.object);
        if (!at.component.empty()) s += ", component " + Quote(at.component);
        if (!at.field.empty()) s += ", field " + Quote(at.field);
        s += detail;
        // A fault of the whole file has neither object nor detail, so its text follows the file
        // name directly and needs no second colon.
        if (!at.object.empty() || !detail.empty()) s += ": ";
        faults.push_back(s + what);
    }

    // True means only that the reference is well formed. Its target may stand later in the file,
    // so the lookup waits for ResolveReferences(). Location and detail are copied now, because
    // both will have moved on by the time a missing target is noticed.
    bool Reference(const json& in, Bind bind) override {
        const json* target = nullptr;
        std::string type;
        if (!ParseReference(in, *this, target, type)) return false;
        if (!target->is_number_integer()) {
            Fail("a reference names an object of this file by its id, got " + Describe(*target));
            return false;
        }
        // bound to the field's storage later: each field is read once per file (see ApplySettings)
        m_pending.push_back({target->get<int64_t>(), std::move(type), std::move(bind), loc, Detail()});
        return true;
    }

    // Ids are unique within one reader, whatever the depth of the objects. A template instance's
    // id stands for the root of its copy.
    bool AddId(const json& id, GameObject& o, const std::string& path) {
        if (!id.is_number_integer()) {
            Fail("an id is a whole number, got " + Describe(id));
            return false;
        }
        // On a duplicate, emplace leaves the old entry in place, so the first object keeps the id
        // and it->second.second is that object's path for the message.
        auto [it, added] = m_ids.emplace(id.get<int64_t>(), std::make_pair(&o, path));
        if (!added) Fail("id " + Describe(id) + " is already used by object " + Quote(it->second.second));
        return added;
    }

    // Every object exists now: bind the references.
    void ResolveReferences() {
        for (auto& p : m_pending) {
            auto it = m_ids.find(p.id);
            if (it == m_ids.end()) {
                FailAt(p.at, p.detail, "dangling reference: no object with id " + std::to_string(p.id) + " in this file");
                continue;
            }
            // The object exists, but the field may still refuse it, for instance over the type
            // asked for; the returned text then becomes a fault at the place where the reference
            // was read.
            std::string error = p.bind(*it->second.first, p.type);
            if (!error.empty()) FailAt(p.at, p.detail, "dangling reference: " + error);
        }
        m_pending.clear();
    }

    // Public because TreeBuilder moves it along as it walks the file.
    Location loc;
    std::vector<std::string> faults;

 private:
    struct Pending {
        int64_t id;
        std::string type;
        Bind bind;
        Location at;
        std::string detail;
    };
    std::string m_file;
    std::vector<Pending> m_pending;
    // The object for each id, and its path for the duplicate message. The objects are owned by the
    // tree being built, which must stay alive until the references are resolved.
    std::map<int64_t, std::pair<GameObject*, std::string>> m_ids;
};

const std::set<std::string> kObjectKeys{"name",     "id",    "tag",        "layer",   "active", "position",
                                        "rotation", "scale", "components", "children"};
// "components" and "children" are missing here, so an instance that has them gets an unknown-key
// fault; its contents are changed through "set" and "remove" instead.
const std::set<std::string> kInstanceKeys{"template", "name",     "id",       "tag",   "layer", "active",
                                          "position", "rotation", "scale", "set", "remove"};
// The keys of an object below an instance that "Path/Below:key" in "set" replaces.
const std::set<std::string> kSettableObjectKeys{"tag", "layer", "active", "position", "rotation", "scale"};

// Turns the JSON of one object into a GameObject tree. A plain object is built from its keys,
// children recursively; one with a "template" key is a copy of that template with its own keys and
// settings applied on top. Faults go to the reader, and building goes on.
class TreeBuilder {
 public:
    explicit TreeBuilder(FileReader& r) : m_r(r) {}

    // Always returns an object (possibly a stand-in) so that one fault does not hide the next.
    std::unique_ptr<GameObject> Build(const json& j, const std::string& parentPath, const std::string& slot,
                                      int depth) {
        // The name is not read yet, so the place in the list stands in for it: a fault in the
        // third child of "App" is reported at "App/#2".
        m_r.loc = {JoinPath(parentPath, slot), "", ""};
        if (!j.is_object()) {
            m_r.Fail("expected an object, got " + ReadContext::Describe(j));
            return std::make_unique<GameObject>();
        }
        // For an instance, an empty name means that the template root's name is kept; a plain
        // object gets a default name.
        std::string name = j.contains("template") ? std::string() : "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string()) name = it->get<std::string>();
            else m_r.Fail("a name is a string, got " + ReadContext::Describe(*it));
        }
        if (j.contains("template")) return BuildInstance(j, parentPath, name, slot);

        // From here on faults show the real name instead of the slot.
        std::string path = JoinPath(parentPath, name);
        m_r.loc = {path, "", ""};
        CheckKeys(j, kObjectKeys, "an object");
        auto o = std::make_unique<GameObject>(name);
        ReadCommon(j, *o, path);
        if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, *o, path);
        if (auto it = j.find("children"); it != j.end()) {
            m_r.loc = {path, "", ""};
            if (!it->is_array()) {
                // Roots have depth 0, so the deepest level allowed is kMaxDepth - 1. The test also
                // bounds the recursion of Build() on deeply nested input.
                m_r.Fail("\"children\" is a list of objects, got " + ReadContext::Describe(*it));
            } else if (depth + 1 >= kMaxDepth) {
                m_r.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
            } else {
                for (size_t i = 0; i < it->size(); ++i)
                    o->AddChild(Build((*it)[i], path, "#" + std::to_string(i), depth + 1));
            }
        }
        return o;
    }

 private:
    // A misspelt key is a fault rather than ignored, so it cannot silently leave a default in
    // place.
    void CheckKeys(const json& j, const std::set<std::string>& allowed, const char* what) {
        for (auto& [key, value] : j.items())
            if (!allowed.count(key)) m_r.Fail("unknown key " + Quote(key) + " in " + what);
    }

    // name is read already; id, tag, layer, active and the local pose.
    void ReadCommon(const json& j, GameObject& o, const std::string& path) {
        // Keys that are absent leave the object as it is: a plain object keeps its defaults, an
        // instance the values copied from its template.
        if (auto it = j.find("id"); it != j.end()) m_r.AddId(*it, o, path);
        for (const char* key : {"tag", "layer", "active", "position", "rotation", "scale"})
            if (auto it = j.find(key); it != j.end()) ReadObjectKey(key, *it, o);
    }

    // One of the object's own keys but name and id: tag, layer, active, position, rotation, scale.
    void ReadObjectKey(const std::string& key, const json& value, GameObject& o) {
        // Shared by an object's own keys and the "Path/Below:key" settings. A value that does not
        // fit is reported and the object keeps what it had.
        Transform& t = o.transform();
        if (key == "tag") {
            if (value.is_string()) o.SetTag(value.get<std::string>());
            else m_r.Fail("a tag is a string, got " + ReadContext::Describe(value));
        } else if (key == "layer") {
            if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 31)
                o.SetLayer(static_cast<int>(value.get<int64_t>()));
            else m_r.Fail("a layer is a whole number 0..31, got " + ReadContext::Describe(value));
        } else if (key == "active") {
            if (value.is_boolean()) o.SetActive(value.get<bool>());
            else m_r.Fail("\"active\" is true or false, got " + ReadContext::Describe(value));
        } else if (key == "position") {
            // Set so that faults raised inside the codec name this key; the branches above name
            // the key in their own text.
            m_r.loc.field = "position";
            Vec3 p = t.localPosition();
            if (Codec<Vec3>::Read(value, p, m_r)) t.SetLocalPosition(p);
        } else if (key == "rotation") {
            m_r.loc.field = "rotation";
            // A single number such as 90 fills only the last element and gives the angles 0, 0,
            // 90; a list must have all three.
            float e[3] = {0, 0, 0};
            if (value.is_number()) {  // one angle: a turn in the screen plane
                if (ReadFloat(value, e[2], m_r)) t.SetLocalEulerAngles({0, 0, e[2]});
            } else if (ReadFloats(value, 3, 3, e, "[x, y, z] in degrees or one angle", m_r)) {
                t.SetLocalEulerAngles({e[0], e[1], e[2]});
            }
        } else if (key == "scale") {
            m_r.loc.field = "scale";
            // Two numbers are enough for a scale. The elements start at 1, so that [2, 3] gives 2,
            // 3, 1 and does not flatten the object along z.
            float sc[3] = {1, 1, 1};
            if (ReadFloats(value, 2, 3, sc, "[x, y, z]", m_r)) t.SetLocalScale({sc[0], sc[1], sc[2]});
        }
        // Otherwise a later fault in this object would be blamed on this key.
        m_r.loc.field.clear();
    }

    // Adds the listed components in file order. A bad entry is reported and skipped, so the
    // entries after it are still checked.
    void ReadComponents(const json& list, GameObject& o, const std::string& path) {
        m_r.loc = {path, "", ""};
        if (!list.is_array()) {
            m_r.Fail("\"components\" is a list, got " + ReadContext::Describe(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const json& cj = list[i];
            m_r.loc = {path, "#" + std::to_string(i), ""};
            // The order of the tests matters: operator[] on a const json must not be used with a
            // key that is missing, so contains() comes first.
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                m_r.Fail("a component is an object with a \"type\", got " + ReadContext::Describe(cj));
                continue;
            }
            std::string type = cj["type"].get<std::string>();
            // The type name replaces the "#0" style slot in messages, even when the type turns out
            // to be unknown.
            m_r.loc.component = type;
            const TypeInfo* info = ComponentRegistry::Find(type);
            if (!info) {
                m_r.Fail("unknown component type");
                continue;
            }
            // The component joins its object before its fields are read, so the storage that
            // pending references will be bound to is already in its final owner.
            Component* c = o.AddComponent(info->Create());
            // The JSON library keeps an object's keys sorted, so fields are read in order of name
            // and not as written in the file. No field may rely on another having been read before
            // it.
            for (auto& [key, value] : cj.items()) {
                if (key == "type") continue;
                m_r.loc.field = key;
                if (key == "enabled") {
                    bool on = true;
                    if (Codec<bool>::Read(value, on, m_r)) c->SetEnabled(on);
                    continue;
                }
                ReadField(*info, *c, key, value);
            }
        }
        m_r.loc = {path, "", ""};
    }

    void ReadField(const TypeInfo& info, Component& c, const std::string& name, const json& value) {
        const FieldInfo* f = info.FindField(name);
        if (!f) {
            m_r.Fail("unknown field");
            return;
        }
        // The result can be ignored, because a refused value is reported to the reader and a load
        // with faults yields no objects.
        f->read(c, value, m_r);
    }

    // Copies the template, leaves out what "remove" lists, then applies the instance's name, own
    // keys and "set", in that order. If the template cannot be used, an empty object takes its
    // place, so the instance's own keys are still checked.
    std::unique_ptr<GameObject> BuildInstance(const json& j, const std::string& parentPath, std::string name,
                                              const std::string& slot) {
        const json& tj = j["template"];
        // The template's own name is unknown until it is loaded, so faults up to then show the
        // slot for an unnamed instance.
        std::string shownName = name.empty() ? slot : name;
        m_r.loc = {JoinPath(parentPath, shownName), "", ""};
        CheckKeys(j, kInstanceKeys, "a template instance");
        if (!tj.is_string()) {
            m_r.Fail("\"template\" is a resource path, got " + ReadContext::Describe(tj));
            return std::make_unique<GameObject>(shownName);
        }
        std::string tpath = tj.get<std::string>();
        std::string error;
        // The cast gives null when the path leads to another kind of resource. There is no loading
        // error in that case, so the next line supplies one.
        auto tmpl = std::dynamic_pointer_cast<Template>(Resources::TryLoad(tpath, typeid(Template), error));
        if (!tmpl && error.empty()) error = "not a template";
        if (tmpl && tmpl->empty()) error = "the template has been emptied";
        std::unique_ptr<GameObject> o;
        if (error.empty()) {
            // An unnamed instance can now be shown under the name of the template's root.
            std::string instancePath = JoinPath(parentPath, name.empty() ? tmpl->root().name() : name);
            m_r.loc = {instancePath, "", ""};
            // These point into the template and not into the copy. The template itself is left
            // unchanged, as other instances may share it.
            std::unordered_set<const GameObject*> leftOut;
            if (auto it = j.find("remove"); it != j.end()) leftOut = LeftOut(*it, tmpl->root(), tpath);
            std::vector<std::string> dangling;
            o = CopyTreeWithout(tmpl->root(), leftOut, &dangling);
            m_r.loc = {instancePath, "", ""};
            // An object that remains in the copy still refers to one left out; that is a fault,
            // rather than a reference quietly turned to null.
            for (auto& d : dangling) m_r.Fail("\"remove\" leaves out an object that stays referred to: " + d);
            if (!name.empty()) o->SetName(name);
        } else {
            m_r.Fail("template " + Quote(tpath) + ": " + error);
            o = std::make_unique<GameObject>(shownName);
        }
        std::string path = JoinPath(parentPath, o->name());
        m_r.loc = {path, "", ""};
        ReadCommon(j, *o, path);
        if (auto it = j.find("set"); it != j.end() && error.empty()) ApplySettings(*it, *o, path, tpath);
        return o;
    }

    // "remove": ["Path/Below", ...] — objects of the template that the copy leaves out.
    std::unordered_set<const GameObject*> LeftOut(const json& list, const GameObject& root, const std::string& tpath) {
        std::unordered_set<const GameObject*> out;
        if (!list.is_array()) {
            m_r.Fail("\"remove\" is a list of object paths below the instance, got " + ReadContext::Describe(list));
            return out;
        }
        for (const json& item : list) {
            // An empty path would name no object below the instance, so it is refused here; the
            // type test must come first, as get_ref throws on anything but a string.
            if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
                m_r.Fail("\"remove\" lists object paths below the instance, got " + ReadContext::Describe(item));
                continue;
            }
            const std::string& below = item.get_ref<const std::string&>();
            const GameObject* o = root.FindChild(below);
            if (!o) m_r.Fail("remove " + Quote(below) + ": template " + Quote(tpath) + " has no object " + Quote(below));
            else if (!out.insert(o).second) m_r.Fail("remove " + Quote(below) + ": listed twice");
        }
        return out;
    }

    // "Body/Wheel:SpriteRenderer.color": value — a field of a component below (or on) the instance;
    // "WheelJoint2D#1.anchor" — of the second component of that type; "Body/Wheel:position" — an
    // object key of an object below the instance.
    void ApplySettings(const json& set, GameObject& instance, const std::string& path, const std::string& tpath) {
        if (!set.is_object()) {
            m_r.Fail("\"set\" is an object of \"Path:Type.field\": value, got " + ReadContext::Describe(set));
            return;
        }
        // Settings already made, by the component or object they reach rather than by the text of
        // the key, since different keys can name the same target.
        std::set<std::tuple<const Component*, std::string>> done;
        std::set<std::tuple<const GameObject*, std::string>> doneKeys;
        for (auto& [key, value] : set.items()) {
            m_r.loc = {path, "", ""};
            // The last colon splits path from setting, so object names may contain colons:
            // "A:B:position" means the key "position" of the object "A:B".
            size_t colon = key.rfind(':');
            std::string below = colon == std::string::npos ? std::string() : key.substr(0, colon);
            std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
            // The first dot after the path ends the type, so "T.a.b" is the field "a.b" of the
            // component "T".
            size_t dot = rest.find('.');
            // An object key needs a path. A bare "position" is refused, since the instance has
            // that key itself.
            bool objectKey = dot == std::string::npos && !below.empty() && kSettableObjectKeys.count(rest);
            if (!objectKey && (dot == std::string::npos || dot == 0 || dot + 1 == rest.size())) {
                m_r.Fail("a setting is \"Path/Below:Type.field\", \"Type.field\" or \"Path/Below:key\" (key one of "
                         "tag, layer, active, position, rotation, scale), got " + Quote(key));
                continue;
            }
            // Looked up in the copy, so an object listed in "remove" can no longer be set.
            GameObject* target = below.empty() ? &instance : instance.FindChild(below);
            if (!target) {
                m_r.Fail("setting " + Quote(key) + ": template " + Quote(tpath) + " has no object " + Quote(below));
                continue;
            }
            if (objectKey) {
                m_r.loc = {JoinPath(path, below), "", ""};
                if (!doneKeys.emplace(target, rest).second) {
                    m_r.Fail("setting " + Quote(key) + ": this key is already set by another setting");
                    continue;
                }
                ReadObjectKey(rest, value, *target);
                continue;
            }
            std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
            // "Type#N": the N-th (from 0) component of that type on the object
            size_t index = 0;
            // "WheelJoint2D#1" splits into the type "WheelJoint2D" and the index 1; without a "#"
            // the index stays 0, the first of that type.
            if (size_t hash = type.find('#'); hash != std::string::npos) {
                std::string digits = type.substr(hash + 1);
                type = type.substr(0, hash);
                // With one to three plain digits stoul below can neither throw nor overflow. Signs
                // and spaces, which stoul would accept, are refused.
                bool ok = !digits.empty() && digits.size() <= 3 &&
                          std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
                if (!ok || type.empty()) {
                    m_r.Fail("a component in a setting is \"Type\" or \"Type#N\" (N from 0), got " + Quote(key));
                    continue;
                }
                index = std::stoul(digits);
            }
            m_r.loc = {below.empty() ? path : JoinPath(path, below), type, ""};
            Component* c = nullptr;
            // The count goes down only for living components of the right type, because && stops
            // earlier for the others. With index 1 the first match compares 1 with 0 and lowers
            // it, and the second compares 0 with 0 and is taken.
            for (auto& each : target->components())
                if (each->alive() && type == each->TypeName() && index-- == 0) {
                    c = each.get();
                    break;
                }
            const TypeInfo* info = ComponentRegistry::Find(type);
            // c is null when the object has too few components of that type; info is null when the
            // type is not registered.
            if (!c || !info) {
                m_r.Fail("setting " + Quote(key) + ": no such component there");
                continue;
            }
            m_r.loc.field = field;
            // "Type.f", ":Type.f" and "Type#0.f" name the same field: reading it twice would leave
            // references bound to storage the second read replaced
            if (!done.emplace(c, field).second) {
                m_r.Fail("setting " + Quote(key) + ": this field is already set by another setting");
                continue;
            }
            ReadField(*info, *c, field, value);
        }
    }

    FileReader& m_r;
};

// Parses the document and builds its root objects. False when the text is not even JSON.
bool BuildFile(std::string_view text, FileReader& r, std::vector<std::unique_ptr<GameObject>>& roots) {
    json doc;
    try {
        // The arguments ask for exceptions on bad input and for comments in the file to be
        // skipped, which plain JSON does not allow.
        doc = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        if (size_t at = what.find("] "); what.rfind("[json.exception", 0) == 0 && at != std::string::npos)
            what = what.substr(at + 2);
        r.FailAt({}, "", "bad JSON: " + what);
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        r.FailAt({}, "", "expected {\"objects\": [...]} at the top, got " + ReadContext::Describe(doc));
        return false;
    }
    for (auto& [key, value] : doc.items())
        if (key != "objects") r.FailAt({}, "", "unknown top-level key " + Quote(key));
    TreeBuilder builder(r);
    const json& objects = doc["objects"];
    // The roots are handed over even when they have faults. True therefore does not mean a clean
    // file; the callers must look at r.faults.
    for (size_t i = 0; i < objects.size(); ++i) roots.push_back(builder.Build(objects[i], "", "#" + std::to_string(i), 0));
    r.loc = {};
    // Only after the last root, so that references may point forwards and from one root's tree
    // into another's. The objects in roots must not be dropped before this.
    r.ResolveReferences();
    return true;
}

std::string InternalFault(const std::string& file, const char* what) {
    return file + ": internal error while loading: " + what;
}

}  // namespace

// All or nothing: the result has either a scene and no faults, or faults and a null scene.
// fileName only labels the messages; nothing is opened here.
SceneLoadResult LoadSceneFromString(std::string_view text, const std::string& fileName, const std::string& sceneName) {
    SceneLoadResult result;
    try {
        FileReader r(fileName);
        std::vector<std::unique_ptr<GameObject>> roots;
        // The result needs no test, since BuildFile() adds a fault whenever it returns false.
        BuildFile(text, r, roots);
        if (r.faults.empty()) {
            result.scene = std::make_unique<Scene>(sceneName);
            for (auto& o : roots) result.scene->AddRoot(std::move(o));
        }
        result.faults = std::move(r.faults);
    } catch (const std::exception& e) {
        // An exception while the roots are being added would leave a half-filled scene, so it is
        // dropped to keep null as the sign of failure.
        result.scene.reset();
        result.faults.push_back(InternalFault(fileName, e.what()));
    }
    return result;
}

// Follows the same rule as scenes: a template or faults, not both. resourcePath is stored in the
// finished template, while fileName is for messages.
TemplateLoadResult LoadTemplateFromString(std::string_view text, const std::string& fileName,
                                          const std::string& resourcePath) {
    TemplateLoadResult result;
    try {
        FileReader r(fileName);
        std::vector<std::unique_ptr<GameObject>> roots;
        // The roots are counted only if the document could be read at all, so bad JSON does not
        // also complain about having no root.
        if (BuildFile(text, r, roots) && roots.size() != 1)
            r.FailAt({}, "", "a template holds exactly one root object, found " + std::to_string(roots.size()));
        if (r.faults.empty()) {
            // No faults means that there is exactly one root, so front() is valid.
            result.tmpl = std::make_shared<Template>(std::move(roots.front()));
            result.tmpl->SetPath(resourcePath);
        }
        result.faults = std::move(r.faults);
    } catch (const std::exception& e) {
        result.tmpl.reset();
        result.faults.push_back(InternalFault(fileName, e.what()));
    }
    return result;
}

// ================================================================================ scene files, checks

namespace {

// Text of a scene held in memory. The weak pointer leaves its lifetime to the owner, and an
// expired one means that the source is gone.
struct SceneSource {
    std::string fileName;
    std::weak_ptr<const std::string> text;
};
std::map<std::string, SceneSource>& SceneSources() {
    static std::map<std::string, SceneSource> sources;
    return sources;
}

// A scene name is one plain file name: nothing that climbs out of data/scenes.
bool ValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    // The length 4 is needed because the list contains a null character; without it the string
    // would end there and the colon would not be refused.
    return name.find_first_of(std::string("/\\\0:", 4)) == std::string::npos;
}

std::string SceneFile(const std::string& name) { return Resources::DataDir() + "/scenes/" + name + ".json"; }

}  // namespace

// Loads a template file with the load-in-progress guard a cached load would have.
TemplateLoadResult data_internal::LoadTemplateAt(const std::string& path, const std::string& text,
                                                 const std::string& fileName) {
    std::string error;
    // A refusal returns before EndLoading(), which belongs only to a load that did begin.
    // LoadTemplateFromString() turns standard exceptions into faults, so they do not skip the
    // EndLoading() below.
    if (!Resources::BeginLoading(path, error)) return {nullptr, {fileName + ": " + error}};
    auto result = LoadTemplateFromString(text, fileName, path);
    Resources::EndLoading(path);
    return result;
}

// A second source for the same scene name replaces the first. The caller must keep the text alive
// for as long as the scene should be loadable from it.
void RegisterSceneSource(const std::string& sceneName, const std::string& fileName,
                         std::weak_ptr<const std::string> text) {
    SceneSources()[sceneName] = {fileName, std::move(text)};
}

// A registered source wins over a file of the same name on disk. If its text has expired, the
// entry is removed and the file is tried.
SceneLoadResult LoadSceneFile(const std::string& sceneName) {
    if (!ValidSceneName(sceneName)) return {nullptr, {"'" + sceneName + "' is not a valid scene name"}};
    auto& sources = SceneSources();
    if (auto it = sources.find(sceneName); it != sources.end()) {
        // The locked pointer holds the text for the whole load, even if its owner lets go of it
        // meanwhile.
        if (auto text = it->second.text.lock()) return LoadSceneFromString(*text, it->second.fileName, sceneName);
        sources.erase(it);  // its bundle was unloaded
    }
    // A short name for messages; the file is opened at the path from SceneFile(), which starts at
    // the data directory.
    std::string fileName = "data/scenes/" + sceneName + ".json";
    std::string text, error;
    if (!Resources::ReadFile(SceneFile(sceneName), text, error)) return {nullptr, {fileName + ": " + error}};
    return LoadSceneFromString(text, fileName, sceneName);
}

// Looks in the same places as LoadSceneFile(), but does not read the content, so a scene that
// exists can still fail to load.
bool SceneFileExists(const std::string& sceneName) {
    if (!ValidSceneName(sceneName)) return false;
    auto& sources = SceneSources();
    if (auto it = sources.find(sceneName); it != sources.end() && !it->second.text.expired()) return true;
    // With an error code the check does not throw on a file system error; it gives false, and the
    // scene counts as absent.
    std::error_code ec;
    return fs::is_regular_file(SceneFile(sceneName), ec);
}

// Connects the scene manager to this loader: the first callback builds a scene by name, the second
// tells whether there is one. It has to run before scenes are requested by name.
void InstallDataLoaders() {
    Texture::RegisterLoaders();
    SceneManager::SetBuilder(
        [](const std::string& name, std::string& error) -> std::unique_ptr<Scene> {
            SceneLoadResult r = LoadSceneFile(name);
            if (!r.scene) {
                // The manager takes a single text, so the faults are joined, one per line.
                for (auto& f : r.faults) error += (error.empty() ? "" : "\n") + f;
                if (error.empty()) error = "no such scene";
            }
            // scene is a member of r and not a local variable itself, so it is not moved
            // implicitly, and a unique_ptr cannot be copied.
            return std::move(r.scene);
        },
        [](const std::string& name) { return SceneFileExists(name); });
}

}  // namespace tt
