// Writing object trees back to the scene format.
#include <nlohmann/json.hpp>

#include "platform/data/serialize.h"
#include "platform/data/serialize_internal.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace tt {

using nlohmann::json;
using namespace data_internal;

// ========================================================================================== writing

namespace {
// Numbers parents before children, starting at 1 and continuing across roots through the shared
// context: a root with children A (holding A1) and B gives 1, 2, 3 and 4. Numbers stay unique only
// if no object is reached twice.
void AssignIds(const GameObject& o, WriteContext& ctx) {
    int next = static_cast<int>(ctx.ids.size()) + 1;
    ctx.ids[&o] = next;
    for (int i = 0; i < o.childCount(); ++i) AssignIds(*o.GetChild(i), ctx);
}

// Euler angles to a thousandth of a degree: a rotation read back from its quaternion comes out as
// 89.99999, which would make every save differ from the last.
json Angles(Vec3 e) {
    auto round = [](float v) {
        double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
        // 359.9999 rounds to 360 and is written as 0, the same rotation.
        if (r >= 360.0) r -= 360.0;
        // Negative zero also equals 0, so it is written as plain 0.
        return static_cast<float>(r == 0 ? 0.0 : r);
    };
    return json::array({JsonNumber(round(e.x)), JsonNumber(round(e.y)), JsonNumber(round(e.z))});
}

// Name and id are always written; other properties only when they differ from the default.
json SaveObject(const GameObject& o, WriteContext& ctx) {
    json j = json::object();
    j["name"] = o.name();
    j["id"] = ctx.IdOf(&o);
    if (o.tag() != "Untagged") j["tag"] = o.tag();
    if (o.layer() != 0) j["layer"] = o.layer();
    if (!o.activeSelf()) j["active"] = false;
    const Transform& t = o.transform();
    WriteContext none;
    if (!(t.localPosition() == Vec3{})) j["position"] = Written(t.localPosition(), none);
    json angles = Angles(t.localEulerAngles());
    // The JSON library compares integers and floats by value, so 0.0 matches the 0 here.
    if (angles != json::array({0, 0, 0})) j["rotation"] = angles;
    if (!(t.localScale() == Vec3{1, 1, 1})) j["scale"] = Written(t.localScale(), none);
    json components = json::array();
    for (auto& c : o.components()) {
        // Destroyed components can still be in the list and are not saved.
        if (!c->alive()) continue;
        const TypeInfo* info = ComponentRegistry::Find(c->TypeName());
        if (!info) {
            LogWarning("saving '" + o.Path() + "': component type '" + c->TypeName() + "' is not registered and is left out");
            continue;
        }
        json cj{{"type", info->name()}};
        if (!c->enabled()) cj["enabled"] = false;
        // Fields sit beside "type" and "enabled" in one object, so a field must not use either
        // name.
        for (const FieldInfo* f : info->AllFields()) f->write(*c, ctx, cj[f->name]);
        components.push_back(std::move(cj));
    }
    if (!components.empty()) j["components"] = std::move(components);
    json children = json::array();
    for (int i = 0; i < o.childCount(); ++i) children.push_back(SaveObject(*o.GetChild(i), ctx));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}
}  // namespace

json SaveToJson(const std::vector<GameObject*>& roots) {
    WriteContext ctx;
    // Numbers every tree before writing any, so a field can refer to an object in a later root.
    // Both loops skip null and destroyed roots alike, so each object written has its id.
    for (GameObject* r : roots)
        if (r && r->alive()) AssignIds(*r, ctx);
    json objects = json::array();
    for (GameObject* r : roots)
        if (r && r->alive()) objects.push_back(SaveObject(*r, ctx));
    return json{{"objects", std::move(objects)}};
}

// The const_cast only fits the vector's element type; the objects are read, not changed.
json SaveToJson(const GameObject& root) { return SaveToJson(std::vector<GameObject*>{const_cast<GameObject*>(&root)}); }

}  // namespace tt
