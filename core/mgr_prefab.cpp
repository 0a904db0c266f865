/*
 * Makes objects from templates that come from the resources or out of a bundle. Create,
 * CreateSprite and PreLoad all go through Fetch, which picks the source and passes the template to
 * a callback: before the call returns for resources, frames later for a bundle that has to be
 * read. Callers should therefore do their work in the handler, not after the call. The gate view
 * bypasses Fetch, and the Unload methods destroy an object and then free unused assets.
 */
#include "core/mgr_prefab.h"

#include "core/app.h"
#include "core/mgr_bundle.h"
#include "core/mgr_resource.h"
#include "core/mgr_tool.h"
#include "platform/core/log.h"
#include "platform/data/bundle.h"
#include "platform/ui/ui.h"
#include "platform/render/render.h"
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {

MgrPrefab::Source MgrPrefab::Choose(PrefabFrom from) {
    switch (from) {
        case PrefabFrom::Bundle: return Source::Bundle;
        case PrefabFrom::Resources: return Source::Resources;
        case PrefabFrom::Auto:
            // Auto follows the App's configured asset type: Resource means resources, and any
            // other setting means bundles.
            return App::MgrConfig()->_AssetType == AssetType::Resource ? Source::Resources : Source::Bundle;
    }
    // Reached only by a number that names no PrefabFrom value; Fetch then does nothing and its
    // callback never runs.
    return Source::None;
}

void MgrPrefab::Fetch(const std::string& name, PrefabFrom from, std::function<void(TemplateRef, Source)> then) {
    Source source = Choose(from);
    if (source == Source::Resources) {
        then(App::MgrResource()->Load<Template>(name, ResourceRoot::PrefabRoot), source);
    } else if (source == Source::Bundle) {
        auto arrived = [then](TemplateRef t) { then(std::move(t), Source::Bundle); };
        // The final true unloads the bundle once the template is handed out, so a later fetch of
        // the same name reads the file again. If the bundle or the template is not found, the
        // callback is not called at all.
        StartSequence(App::MgrBundle()->IE_LoadAsset<Template>(BundleNameFor(name), name, arrived, true));
    }
}

void MgrPrefab::PlaceCopy(const Template& tmpl, GameObject* parent, Vec3 pos, const ObjectHandler& handle) {
    if (parent && !parent->alive()) parent = nullptr;
    GameObject* copy = Instantiate(tmpl, parent);
    // The position is local under a parent and in world space without one: x = 1 under an
    // unrotated, unscaled parent at x = 5 ends up at x = 6 in the world.
    if (parent) copy->transform().SetLocalPosition(pos);
    else copy->transform().SetPosition(pos);
    if (handle) handle(copy);
}

void MgrPrefab::Create(GameObject* parent, const std::string& name, Vec3 localPos, ObjectHandler handle,
                       PrefabFrom from) {
    Ref<GameObject> parentRef(parent);
    // An empty Ref cannot tell "no parent was asked for" from "the parent has died since", so the
    // first case is remembered separately.
    bool hadParent = parent != nullptr;
    Fetch(name, from, [this, parentRef, hadParent, localPos, handle](TemplateRef t, Source) {
        if (!t) return;
        // a parent that went away while a bundle was loading gets no child
        if (hadParent && !parentRef) return;
        PlaceCopy(*t, parentRef.get(), localPos, handle);
    });
}

void MgrPrefab::Create(GameObject* parent, const std::string& name, ObjectHandler handle, PrefabFrom from) {
    Create(parent, name, Vec3{0, 0, 0}, std::move(handle), from);
}

void MgrPrefab::Create(const std::string& name, Vec3 pos, ObjectHandler handle, PrefabFrom from) {
    Create(nullptr, name, pos, std::move(handle), from);
}

void MgrPrefab::CreateSprite(const std::string& name, SpriteHandler handle, PrefabFrom from) {
    Fetch(name, from, [handle](TemplateRef t, Source source) {
        if (!t) return;
        // A bundle's template is read directly, without making a copy.
        if (source == Source::Bundle) {
            auto* renderer = t->root().GetComponent<SpriteRenderer>();
            if (renderer && handle) handle(renderer->sprite);
            return;
        }
        GameObject* copy = Instantiate(*t);
        // Hidden at once, because Destroy does not take the copy away until the end of the frame.
        copy->SetActive(false);
        auto* renderer = copy->GetComponent<SpriteRenderer>();
        if (renderer && handle) handle(renderer->sprite);
        Destroy(copy);
    });
}

void MgrPrefab::PreLoad(const std::string& name, TemplateHandler handle, PrefabFrom from) {
    Fetch(name, from, [handle](TemplateRef t, Source) {
        // Unlike the other callbacks, this one passes an empty template on, so the handler has to
        // check for null.
        if (handle) handle(std::move(t));
    });
}

GameObject* MgrPrefab::CreateNumLockView(std::function<void()> successfulHandle) {
    // While a gate is open the same one is returned, and the new successfulHandle is dropped in
    // favour of the first.
    if (m_openGate) return m_openGate.get();
    auto tmpl = Resources::Load<Template>(kNumLockView);
    if (!tmpl) return nullptr;  // the resource cache has warned about it
    UIRoot* root = UIRoot::Get();
    GameObject* made = root ? UI::AddChild(&root->gameObject(), *tmpl) : nullptr;
    if (!made) return nullptr;
    if (ParentalGate* gate = made->GetComponent<ParentalGate>()) gate->Init(std::move(successfulHandle));
    else LogWarning(std::string(kNumLockView) + " has no gate on it: nothing will run when it is passed");
    m_openGate = made;
    return made;
}

void MgrPrefab::ReleaseUnused() {
    Resources::UnloadUnusedAssets();
    // memory of destroyed objects goes at the end of the frame; there is no collector to run
}

// The destroy function is the only difference between the two public versions. A delayed call goes
// through the tool manager, whose pending calls are dropped at a scene switch.
void MgrPrefab::UnloadWith(GameObject* go, float delay, void (*destroy)(GameObject*)) {
    if (delay == 0) {
        destroy(go);
        ReleaseUnused();
        return;
    }
    // Held as a Ref, since the object may be destroyed by something else before the delay is over.
    Ref<GameObject> target(go);
    App::MgrTool()->YieldMethod(delay, *this, [target, destroy] {
        destroy(target.get());
        ReleaseUnused();
    });
}

void MgrPrefab::Unload(GameObject* go, float delay) {
    UnloadWith(go, delay, [](GameObject* o) { Destroy(o); });
}

void MgrPrefab::UnloadImmediate(GameObject* go, float delay) {
    UnloadWith(go, delay, [](GameObject* o) { DestroyImmediate(o); });
}

TT_REGISTER_COMPONENT(MgrPrefab) {}

}  // namespace tt
