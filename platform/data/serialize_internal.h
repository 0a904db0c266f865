#pragma once
// What the data files share inside platform/data/ (the codecs, the registry's field access, the loader):
// not for the game.
#include <cstddef>
#include <string>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/serialize.h"

namespace tt::data_internal {

// A tree deeper than this is a data fault, not a reason to run out of stack.
constexpr int kMaxDepth = 64;
// Past this many faults in one file the rest is noise (and a hostile file could make millions).
constexpr size_t kMaxFaults = 100;

std::string Trim(std::string_view s);
inline std::string JoinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// {"ref": X} or {"ref": X, "component": "Type"}: the X and the type, or a fault.
bool ParseReference(const nlohmann::json& in, ReadContext& ctx, const nlohmann::json*& target, std::string& type);
// A number (or "inf" / "-inf"); a list of minCount..maxCount numbers into `out`.
bool ReadFloat(const nlohmann::json& in, float& out, ReadContext& ctx);
bool ReadFloats(const nlohmann::json& in, size_t minCount, size_t maxCount, float* out, const char* expected,
                ReadContext& ctx);

// Loads a template file with the load-in-progress guard a cached load would have.
TemplateLoadResult LoadTemplateAt(const std::string& path, const std::string& text, const std::string& fileName);

// Copies `original` but for the objects in `leftOut` (and everything below them). A reference from what
// is copied to what is left out comes out empty, and is described in `dangling` ("'Body', component
// 'Car', field 'wheel'").
std::unique_ptr<GameObject> CopyTreeWithout(const GameObject& original,
                                            const std::unordered_set<const GameObject*>& leftOut,
                                            std::vector<std::string>* dangling);

}  // namespace tt::data_internal
