// Copying an object tree (a template into the world): every registered field, references remapped.
#include <unordered_set>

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
using Made = std::vector<std::pair<const Component*, Component*>>;

// Builds the bare tree depth first: names, tags, transforms and fresh components, but no
// registered fields yet. Each original is paired with its copy in ctx for remapping and in made,
// whose order the later passes follow. leftOut is tested for children only, so the node passed in
// is copied even if it is in the set.
std::unique_ptr<GameObject> CopyNode(const GameObject& from, CopyContext& ctx, Made& made,
                                     const std::unordered_set<const GameObject*>& leftOut) {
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
        // A dead component gets no copy and no entry in ctx or made, so the later passes never see
        // it.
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
    for (int i = 0; i < from.childCount(); ++i)
        if (!leftOut.count(from.GetChild(i))) o->AddChild(CopyNode(*from.GetChild(i), ctx, made, leftOut));
    return o;
}

// References to an object left out, or to one of its components, come out empty.
void MapToNothing(const GameObject& o, CopyContext& ctx) {
    // The null is stored explicitly. The whole subtree is walked because CopyNode never goes below
    // a child that is left out.
    ctx.objects[&o] = nullptr;
    for (auto& c : o.components()) ctx.components[c.get()] = nullptr;
    for (int i = 0; i < o.childCount(); ++i) MapToNothing(*o.GetChild(i), ctx);
}

}  // namespace

// Works in passes: create everything, copy the fields, compare, then call the hooks. The
// comparison puts each field of original and copy into text, and a difference adds one line to
// dangling; it is skipped when dangling is null or nothing was left out.
std::unique_ptr<GameObject> data_internal::CopyTreeWithout(const GameObject& original,
                                                           const std::unordered_set<const GameObject*>& leftOut,
                                                           std::vector<std::string>* dangling) {
    CopyContext ctx;
    // This runs before CopyNode so that real copies overwrite the nulls, should the original
    // itself be in leftOut.
    for (const GameObject* o : leftOut) MapToNothing(*o, ctx);
    Made made;
    auto root = CopyNode(original, ctx, made, leftOut);
    // every copy exists before any field is copied, so references inside the tree can be remapped
    for (auto& [from, to] : made)
        if (const TypeInfo* info = ComponentRegistry::Find(from->TypeName()))
            for (const FieldInfo* f : info->AllFields()) f->copy(*from, *to, ctx);
    // a copied field reads as its original unless it referred to what was left out
    if (dangling && !leftOut.empty())
        for (auto& [from, to] : made)
            if (const TypeInfo* info = ComponentRegistry::Find(from->TypeName()))
                for (const FieldInfo* f : info->AllFields())
                    if (f->text(*from) != f->text(*to))
                        dangling->push_back(Quote(from->gameObject().Path()) + ", component " + Quote(info->name()) +
                                            ", field " + Quote(f->name));
    // The hooks come last, so each one finds the fields of the whole tree filled in, and nothing a
    // hook changes can show up as a dangling reference.
    for (auto& [from, to] : made) to->OnCopied(*from);
    return root;
}

std::unique_ptr<GameObject> CopyTree(const GameObject& original) { return CopyTreeWithout(original, {}, nullptr); }

}  // namespace tt
