/*
 * Maps a root folder to its path prefix and loads prefix plus name through Resources; the typed
 * Load in the header builds its path from the same switch.
 */
#include "core/mgr_resource.h"

#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {

const char* MgrResource::Prefix(ResourceRoot type) {
    switch (type) {
        case ResourceRoot::Root: return "";
        case ResourceRoot::JsonRoot: return "Jsons/";
        case ResourceRoot::PrefabRoot: return "Prefabs/";
        case ResourceRoot::AnimationRoot: return "Animations/";
        case ResourceRoot::TextureRoot: return "Textures/";
        case ResourceRoot::AudioRoot: return "Audios/";
    }
    // Reached by a number cast to the enum, as the switch has no default.
    return nullptr;
}

std::shared_ptr<Asset> MgrResource::Load(const std::string& objectName, ResourceRoot type) {
    const char* prefix = Prefix(type);
    if (!prefix) return nullptr;  // an unknown root loads nothing
    return Resources::Load(prefix + objectName);
}

TT_REGISTER_COMPONENT(MgrResource) {}

}  // namespace tt
