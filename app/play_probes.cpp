// What play scripts ask the game: "expect playing CLIP" is answered by the audio manager, and "tap
// SomeButton" finds UI widgets through the UI camera (the main camera does not see them; the runner falls
// back to it for everything else). Installed once at start-up.
#include "app/play_script.h"
#include "core/mgr_audio.h"
#include "platform/ui/ui.h"

namespace tt {
namespace {

const bool g_probesInstalled = [] {
    PlayRunner::SetPlayingProbe(&MgrAudio::AnyPlaying);
    PlayRunner::SetPointLocator([](GameObject& object) { return UI::ScreenPointOf(object); });
    UI::Install();
    return true;
}();

}  // namespace
}  // namespace tt
