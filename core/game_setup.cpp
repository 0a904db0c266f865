// What the engine is told about this game before anything is drawn: its sorting layers, back to front
// (scenery, the play field, what passes in front of it, the UI, the white fade over everything), the
// template every scene's UI root is made from, and whose settings file it keeps.
#include "platform/data/settings.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

const bool kGameHandedToEngine = [] {
    SortingLayers::Set({"Background", "Default", "Foreground", "UI", "Fade"});
    UIRoot::SetRootTemplate("UIRoot");
    Settings::SetIdentity("Brambly", "Tinkertow");
    return true;
}();

}  // namespace
}  // namespace tt
