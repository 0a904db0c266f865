#pragma once
// The one way to reach the built-in resources by a short name and a root folder.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/data/resources.h"

namespace tt {

class MgrResource : public Component {
    TT_COMPONENT(MgrResource)
 public:
    enum class ResourceRoot : int32_t {
        Root = 0, JsonRoot = 1, PrefabRoot = 2, AnimationRoot = 3, TextureRoot = 4, AudioRoot = 5
    };
    // The path prefix of a root; null for a value outside the enumeration.
    static const char* Prefix(ResourceRoot type);

    std::shared_ptr<Asset> Load(const std::string& objectName, ResourceRoot type);
    template <class T> std::shared_ptr<T> Load(const std::string& objectName, ResourceRoot type) {
        const char* prefix = Prefix(type);
        if (!prefix) return nullptr;
        return Resources::Load<T>(prefix + objectName);
    }
};
using ResourceRoot = MgrResource::ResourceRoot;

}  // namespace tt
