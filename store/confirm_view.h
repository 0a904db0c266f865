#pragma once
// The dialog that asks whether to leave the current scene for the title. The back key opens it (in a
// scene whose QuitApp asks first); while it is open the game stands still, and the dialog itself keeps
// working at time scale 0 because UI touches and tweens run on real time.
#include "platform/core/object.h"

namespace tt {

class ConfirmView : public Component {
    TT_COMPONENT(ConfirmView)
 public:
    // --- fields (the dialog's template)
    Ref<GameObject> _Chinese, _English, _Japanese, _Korean;  // the question per language, all inactive
    Ref<GameObject> closeButton;  // stay
    Ref<GameObject> trueButton;   // leave for the title

    // --- hooks
    void OnStart() override;
    void OnDestroy() override;

    // --- operations (the buttons' clicks)
    void OnCloseClick();
    void OnTrueClick();

 private:
    // Plays the press, gives the game its time back and closes; false when already closed.
    bool Close();
    bool m_paused = false;  // the dialog has stopped the game and not yet given it back
    bool m_closed = false;
};

}  // namespace tt
