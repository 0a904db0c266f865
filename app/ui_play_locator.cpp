// Play scripts ("tap SomeButton") find UI widgets through the UI camera: the main camera does not see
// them. Installed once at start-up; the runner falls back to the main camera for everything else.
#include "app/play_script.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

const bool g_locatorInstalled = [] {
    PlayRunner::SetPointLocator([](GameObject& object) { return UI::ScreenPointOf(object); });
    UI::Install();
    return true;
}();

}  // namespace
}  // namespace tt
