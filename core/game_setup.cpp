// What the engine is told about this game before anything is drawn: its sorting layers, back to front
// (scenery, the play field, what passes in front of it, the UI, the white fade over everything), and the
// template every scene's UI root is made from.
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

const bool kGameHandedToEngine = [] {
    SortingLayers::Set({"Background", "Default", "Foreground", "UI", "Fade"});
    UIRoot::SetRootTemplate("UIRoot");
    return true;
}();

}  // namespace
}  // namespace tt
