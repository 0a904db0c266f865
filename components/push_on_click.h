#pragma once
// A button that gives a body a push when it is tapped: the playground's "Go!" button.
#include "core/clips.h"
#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/ui/ui.h"

namespace tt {

class PushOnClick : public Component, public UIHandler {
    TT_COMPONENT(PushOnClick)
 public:
    Ref<Rigidbody2D> target;
    Vec2 impulse{6, 2};
    ClipName clip = clips::button_press;

    void OnPress(bool pressed) override;
    void OnClick() override;
};

}  // namespace tt
