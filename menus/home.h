#pragma once
// The home button: a two-tap guarded way out of a scene. The first tap turns it to its second face for
// two seconds; only a second tap in that time (and at least half a second after the first) leaves.
#include <string>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace tt {

class Home : public Component, public UIHandler {
    TT_COMPONENT(Home)
 public:
    Ref<UISprite> _LockSprite, _UnlockSprite;  // the two faces
    std::string _NextLevel;                    // loaded by the second tap
    bool m_Lock = true;
    bool m_PressLock = false;

    void OnStart() override;
    void OnPress(bool pressed) override;
    void OnClick() override;

 private:
    void SetLock(bool locked);
    Sequence Relock();
    UISprite* Shown() const { return m_Lock ? _LockSprite.get() : _UnlockSprite.get(); }
};

}  // namespace tt
