#include "components/push_on_click.h"

#include "core/app.h"
#include "core/mgr_audio.h"
#include "core/mgr_tool.h"
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {

void PushOnClick::OnPress(bool pressed) {
    // the button swells under the finger, as every button of the game does
    if (pressed) App::MgrTool()->TweenPress(&gameObject(), 0.2f, 1.2f);
}

void PushOnClick::OnClick() {
    if (!target) return;
    target->WakeUp();
    target->AddForce(impulse, ForceMode2D::Impulse);
    if (!clip.empty()) App::MgrAudio()->MultPlay(clip, 1, 1);
}

TT_REGISTER_COMPONENT(PushOnClick) {
    t.Field("target", &PushOnClick::target);
    t.Field("impulse", &PushOnClick::impulse);
    t.Field("clip", &PushOnClick::clip);
}

}  // namespace tt
