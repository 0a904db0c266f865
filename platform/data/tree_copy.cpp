// Copying an object tree (a template into the world): every registered field, references remapped.
#include <nlohmann/json.hpp>

#include "platform/data/serialize.h"
#include "platform/data/serialize_internal.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace tt {

using nlohmann::json;
using namespace data_internal;

// ========================================================================================== copying

namespace {
std::unique_ptr<GameObject> CopyNode(const GameObject& from, CopyContext& ctx,
                                     std::vector<std::pair<const Component*, Component*>>& made) {
    auto o = std::make_unique<GameObject>(from.name());
    ctx.objects[&from] = o.get();
    o->SetTag(from.tag());
    o->SetLayer(from.layer());
    o->SetActive(from.activeSelf());
    const Transform& ft = from.transform();
    o->transform().SetLocalPosition(ft.localPosition());
    o->transform().SetLocalRotation(ft.localRotation());
    o->transform().SetLocalScale(ft.localScale());
    for (auto& c : from.components()) {
        if (!c->alive()) continue;
        const TypeInfo* info = ComponentRegistry::Find(c->TypeName());
        if (!info) {
            LogError("copying '" + from.Path() + "': component type '" + c->TypeName() +
                     "' is not registered and is left out");
            continue;
        }
        Component* copy = o->AddComponent(info->Create());
        copy->SetEnabled(c->enabled());
        ctx.components[c.get()] = copy;
        made.emplace_back(c.get(), copy);
    }
    for (int i = 0; i < from.childCount(); ++i) o->AddChild(CopyNode(*from.GetChild(i), ctx, made));
    return o;
}
}  // namespace

std::unique_ptr<GameObject> CopyTree(const GameObject& original) {
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> made;
    auto root = CopyNode(original, ctx, made);
    // every copy exists before any field is copied, so references inside the tree can be remapped
    for (auto& [from, to] : made)
        if (const TypeInfo* info = ComponentRegistry::Find(from->TypeName()))
            for (const FieldInfo* f : info->AllFields()) f->copy(*from, *to, ctx);
    for (auto& [from, to] : made) to->OnCopied(*from);
    return root;
}

}  // namespace tt
