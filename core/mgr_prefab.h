#pragma once
// Creates scene objects from named templates, or hands out a template itself, from the built-in
// resources ("Prefabs/" + name) or from bundle files. Results always arrive through a callback, so
// callers are written once for both: from resources the callback runs before the call returns, from a
// bundle some frames later (and possibly after a scene switch: check that old objects still exist).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/data/resources.h"

namespace tt {

class Sprite;

// The parental gate's panel, as the template manager sees it: it takes the action to run once it is
// passed before it starts.
class ParentalGate {
 public:
    virtual ~ParentalGate() = default;
    virtual void Init(std::function<void()> passedHandle) = 0;
};

class MgrPrefab : public Component {
    TT_COMPONENT(MgrPrefab)
 public:
    enum class PrefabFrom : int32_t { Auto = 0, Resources = 1, Bundle = 2 };
    using ObjectHandler = std::function<void(GameObject*)>;
    using SpriteHandler = std::function<void(std::shared_ptr<Sprite>)>;
    using TemplateHandler = std::function<void(TemplateRef)>;

    void Create(GameObject* parent, const std::string& name, Vec3 localPos, ObjectHandler handle,
                PrefabFrom from = PrefabFrom::Auto);
    void Create(GameObject* parent, const std::string& name, ObjectHandler handle, PrefabFrom from = PrefabFrom::Auto);
    // without a parent: pos is a world position
    void Create(const std::string& name, Vec3 pos, ObjectHandler handle, PrefabFrom from = PrefabFrom::Auto);
    // The sprite shown by the template's sprite renderer.
    void CreateSprite(const std::string& name, SpriteHandler handle, PrefabFrom from = PrefabFrom::Auto);
    // The template itself, not a copy.
    void PreLoad(const std::string& name, TemplateHandler handle, PrefabFrom from = PrefabFrom::Auto);

    // The parental gate ("Lock/NumLockView") under the scene's UI root, which runs `successfulHandle`
    // once a grown-up has solved its sum. One gate at a time: while one is open this returns it, and
    // it keeps the action it was opened with. Null when the template is missing.
    static constexpr const char* kNumLockView = "Lock/NumLockView";
    GameObject* CreateNumLockView(std::function<void()> successfulHandle);

    // Destroy (at the end of the frame / now), then release unused assets; after `delay` seconds through
    // the tool kit when delay is not 0 (a scene switch cancels that).
    void Unload(GameObject* go, float delay);
    void UnloadImmediate(GameObject* go, float delay);

 private:
    enum class Source { Resources, Bundle, None };
    static Source Choose(PrefabFrom from);
    // Fetches the template from the chosen source and calls `then` with it (not called on failure
    // from a bundle; called with null on a missing resource).
    void Fetch(const std::string& name, PrefabFrom from, std::function<void(TemplateRef, Source)> then);
    void PlaceCopy(const Template& tmpl, GameObject* parent, Vec3 pos, const ObjectHandler& handle);
    static void ReleaseUnused();
    void UnloadWith(GameObject* go, float delay, void (*destroy)(GameObject*));
    Ref<GameObject> m_openGate;
};
using PrefabFrom = MgrPrefab::PrefabFrom;

}  // namespace tt
